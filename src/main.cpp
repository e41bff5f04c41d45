// Starts the game: reads the command line, opens the platform, runs the start-up and the frame loop.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/version.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "platform/app.h"
#include "social/compartir.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* game_usage =
    "               [--player NAME] [--play SCREEN] [--autoplay] [--autoplay-skill P]\n"
    "               [--autoplay-input touch|mouse|pad] [--quit-after-result]\n"
    "  --player NAME        the alias the desktop leaderboard records scores under\n"
    "  --play SCREEN        start at once in a screen of the catalogue (its name or its level scene)\n"
    "  --autoplay           a built-in player plays the levels\n"
    "  --autoplay-skill P   its skill, 0 to 1 (default 0.8)\n"
    "  --autoplay-input D   how it plays: two fingers (touch, the default), the mouse aiming by the pointer\n"
    "                       (mouse) or a virtual game controller (pad)\n"
    "  --quit-after-result  exit once a level's result picture is written (headless runs print \"score: N\")\n"
    "How to play with a mouse: the sight follows the pointer and the left button fires (the right button\n"
    "and the space bar fire too); Escape pauses and resumes. The settings screen offers the drag scheme\n"
    "(hold the gun to aim) instead. A game controller aims with the left stick, fires with A or the right\n"
    "trigger and pauses with Start.";

struct GameOptions {
    std::optional<std::string> play;
    bool autoplay = false;
    double skill = 0.8;
    levels::Mando input = levels::Mando::Toque;
    bool quit_after_result = false;
};

// Takes the game's own options out of `rest`; a message when one is malformed.
std::optional<std::string> take_game_options(platform::AppOptions& o, GameOptions& g)
{
    auto& rest = o.rest;
    std::vector<std::string> left;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        const bool has_value = i + 1 < rest.size() && !rest[i + 1].empty();
        if (a == "--player" || a == "--play") {
            if (!has_value)
                return a + " needs a name";
            (a == "--player" ? o.player : g.play.emplace()) = rest[++i];
        } else if (a == "--autoplay") {
            g.autoplay = true;
        } else if (a == "--autoplay-skill") {
            double p = -1;
            if (has_value) {
                // strtod rather than from_chars: the browser build's C++ library has no floating from_chars.
                const std::string& v = rest[i + 1];
                char* end = nullptr;
                p = std::strtod(v.c_str(), &end);
                if (end != v.c_str() + v.size() || !(p == p))
                    p = -1;
            }
            if (p < 0 || p > 1)
                return "--autoplay-skill needs a number from 0 to 1";
            g.skill = p;
            ++i;
        } else if (a == "--autoplay-input") {
            const std::string v = has_value ? rest[i + 1] : "";
            if (v != "touch" && v != "mouse" && v != "pad")
                return "--autoplay-input needs touch, mouse or pad";
            g.input = v == "touch" ? levels::Mando::Toque : v == "mouse" ? levels::Mando::Raton : levels::Mando::Pad;
            ++i;
        } else if (a == "--quit-after-result") {
            g.quit_after_result = true;
        } else {
            left.push_back(a);
        }
    }
    rest = std::move(left);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = platform::parse_command_line(args, core::version_text(), game_usage);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << '\n';
        return parsed.exit_code;
    }
    GameOptions game;
    if (auto error = take_game_options(*parsed.options, game)) {
        std::cerr << "tarvexa: " << *error << '\n';
        return 2;
    }
    if (!parsed.options->rest.empty()) {
        std::cerr << "tarvexa: unknown option " << parsed.options->rest.front() << '\n';
        return 2;
    }

    platform::App app(*parsed.options);
    if (!app.init())
        return app.exit_code() != 0 ? app.exit_code() : 1;
    core::GameState estado;
    tarvexa::registrarescenas(app, estado);
    if (game.quit_after_result)
        estado.resultadocapturado = [&app](long long) { app.request_quit(0); };
    std::unique_ptr<levels::Autojugador> player;
    if (game.autoplay)
        player = levels::instalarautojugador(app, {game.skill, parsed.options->seed, game.input});
    std::function<void()> entry;
    if (game.play)
        entry = [&] {
            if (auto screen = levels::buscarpantalla(estado, *game.play)) {
                levels::jugarpantalla(app, estado, *screen);
            } else {
                std::cerr << "tarvexa: no screen named " << *game.play << '\n';
                app.request_quit(2);
            }
        };
    core::arrancar(app, estado, entry);
    // After start-up, which reads the Twitter credentials and the fan page; gone before the app.
    const auto compartir = social::instalarcompartir(app, estado);
    return app.run();
}
