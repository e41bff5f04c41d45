// Starts the game: reads the command line, opens the platform, runs the start-up and the frame loop.
#include "core/escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/version.h"
#include "platform/app.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = platform::parse_command_line(args, core::version_text());
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << '\n';
        return parsed.exit_code;
    }
    auto& rest = parsed.options->rest;
    // --player NAME: the alias the desktop leaderboard records scores under.
    for (auto it = rest.begin(); it != rest.end();) {
        if (*it != "--player") {
            ++it;
        } else if (it + 1 == rest.end() || (it + 1)->empty()) {
            std::cerr << "tarvexa: --player needs a name\n";
            return 2;
        } else {
            parsed.options->player = *(it + 1);
            it = rest.erase(it, it + 2);
        }
    }
    if (!parsed.options->rest.empty()) {
        std::cerr << "tarvexa: unknown option " << parsed.options->rest.front() << '\n';
        return 2;
    }

    platform::App app(*parsed.options);
    if (!app.init())
        return app.exit_code() != 0 ? app.exit_code() : 1;
    core::GameState estado;
    core::registrarescenas(app, estado);
    core::arrancar(app, estado);
    return app.run();
}
