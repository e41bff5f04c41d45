// Starts the game: reads the command line, opens the platform, runs the start-up and the frame loop.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/version.h"
#include "platform/runtime/log.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "menus/demo.h"
#include "platform/app/app.h"
#include "platform/storage/files.h"
#include "platform/runtime/options.h"
#include "platform/storage/stored_merge.h"
#include "replays/diaria.h"
#include "replays/grabadora.h"
#include "replays/repeticiones.h"
#include "replays/reproductor.h"
#include "results/mezcla.h"
#include "social/compartir.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* game_usage =
    "               [--player NAME] [--play SCREEN] [--autoplay] [--autoplay-skill P]\n"
    "               [--autoplay-input touch|mouse|pad] [--quit-after-result]\n"
    "               [--record FILE] [--replay FILE] [--daily [YYYY-MM-DD]]\n"
    "               [--ticket ID]\n"
    "  --player NAME        the alias the desktop leaderboard records scores under\n"
    "  --play SCREEN        start at once in a screen of the catalogue (its name or its level scene)\n"
    "  --autoplay           a built-in player plays the levels\n"
    "  --autoplay-skill P   its skill, 0 to 1 (default 0.8)\n"
    "  --autoplay-input D   how it plays: two fingers (touch, the default), the mouse aiming by the pointer\n"
    "                       (mouse) or a virtual game controller (pad)\n"
    "  --quit-after-result  exit once a level's result picture is written (headless runs print \"score: N\")\n"
    "  --record FILE        write the replay of the rounds played in this run to FILE\n"
    "  --replay FILE        play a replay (headless: as fast as it can, exit 0 when its score is the recorded\n"
    "                       one, 3 when it differs, 2 when the file is damaged or from another version)\n"
    "  --ticket ID          with --seed N: the rounds carry the world boards' ticket ID and start from seed N\n"
    "  --daily [YYYY-MM-DD] play the day's round (today in UTC, or the day given): its screen, difficulty and\n"
    "                       seed come from the date, so it takes no --seed\n"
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
    std::optional<std::string> record;
    std::optional<std::string> replay;
    std::optional<replays::Dia> daily;
    std::optional<std::string> ticket;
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
        } else if (a == "--record" || a == "--replay") {
            if (!has_value)
                return a + " needs a file";
            (a == "--record" ? g.record : g.replay).emplace(rest[++i]);
        } else if (a == "--daily") {
            g.daily = replays::hoyutc();
            if (has_value && rest[i + 1].front() != '-') {
                g.daily = replays::leerdia(rest[++i]);
                if (!g.daily)
                    return "--daily needs a day as YYYY-MM-DD (for example 2027-01-01)";
            }
        } else if (a == "--ticket") {
            if (!has_value || !replays::ticketvalido(rest[i + 1]))
                return "--ticket needs a ticket id (letters, digits, '-' or '_', at most 64)";
            g.ticket = rest[++i];
        } else if (a == "--autoplay") {
            g.autoplay = true;
        } else if (a == "--autoplay-skill") {
            const auto p = has_value ? platform::number_option(rest[i + 1], 0, 1) : std::nullopt;
            if (!p)
                return "--autoplay-skill needs a number from 0 to 1";
            g.skill = *p;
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
    if (g.replay && (g.play || g.autoplay || g.record || g.daily))
        return "--replay plays the recorded input alone: it takes no --play, --autoplay, --record or --daily";
    if (g.ticket && (!o.seed_given || g.replay))
        return "--ticket plays a round on its ticket's seed: it needs --seed N and takes no --replay";
    if (g.daily && o.seed_given)
        return "--daily plays on the day's own seed: it takes no --seed";
    if (g.daily && g.play)
        return "--daily plays the day's screen: it takes no --play";
    return std::nullopt;
}

// Reads a replay before the app opens (its rounds fix the content size); the message when it cannot be played.
std::optional<std::string> leerreplay(const std::string& fichero, replays::Repeticion& repeticion)
{
    std::string error;
    const auto texto = platform::read_file(fichero, &error);
    if (!texto)
        return "cannot read the replay " + error;
    auto leido = replays::leerrepeticion(*texto, core::version_text(), "");
    if (auto* mensaje = std::get_if<std::string>(&leido))
        return "replay " + fichero + ": " + *mensaje;
    repeticion = std::move(std::get<replays::Repeticion>(leido));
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
        return platform::kExitUsage;
    }
    if (!parsed.options->rest.empty()) {
        std::cerr << "tarvexa: unknown option " << parsed.options->rest.front() << '\n';
        return platform::kExitUsage;
    }

    replays::Repeticion repeticion;
    if (game.replay) {
        if (auto error = leerreplay(*game.replay, repeticion)) {
            std::cerr << "tarvexa: " << *error << '\n';
            return 2;
        }
        parsed.options->width = repeticion.rondas.front().ancho;
        parsed.options->height = repeticion.rondas.front().alto;
    }

    // Another copy of the game (a second browser tab) may store the same files: its change and ours are merged.
    platform::set_stored_merger(results::mezclarguardados);
    platform::App app(*parsed.options);
    if (!app.init())
        return app.exit_code() != 0 ? app.exit_code() : 1;
    core::GameState estado;
    tarvexa::Escenas escenas(app, estado);
    std::optional<core::AlCapturar> alcapturar;
    if (game.ticket)
        estado.ticket = core::GameState::RondaTicket{*game.ticket, parsed.options->seed};
    if (game.quit_after_result)
        alcapturar.emplace(estado.eventos, [&app](long long) { app.request_quit(0); });
    // Before the built-in player: the recorder counts each frame before the player's input of that frame.
    replays::Grabadora grabadora(app, estado);
    replays::Repeticion grabada{grabadora.version(), grabadora.huella(), {}};
    // Kept replays and watching them; a replay run from the command line keeps nothing. The menu's demo
    // stays away while the built-in player plays everything anyway.
    std::unique_ptr<replays::Repeticiones> repeticiones;
    std::unique_ptr<menus::DemoMenu> demo;
    if (!game.replay)
        repeticiones = std::make_unique<replays::Repeticiones>(app, estado, grabadora);
    if (repeticiones && !game.autoplay)
        demo = std::make_unique<menus::DemoMenu>(app, estado, grabadora, *repeticiones);
    if (game.record)
        grabadora.alterminar([&grabada, fichero = std::filesystem::path(*game.record)](const replays::Ronda& ronda) {
            grabada.rondas.push_back(ronda);
            if (platform::replace_file_atomically(fichero, fichero.string() + ".tmp", replays::escribirrepeticion(grabada)))
                platform::log_line("Replay written: " + fichero.string());
        });
    std::unique_ptr<replays::Reproductor> reproductor;
    if (game.replay) {
        if (auto error = replays::comprobarhuella(repeticion, grabadora.huella())) {
            std::cerr << "tarvexa: replay " << *game.replay << ": " << *error << '\n';
            return 2;
        }
        replays::AjustesReproductor ajustes;
        ajustes.enventana = !app.headless();
        ajustes.alterminar = [&app](const replays::Resultado& r, bool dejada) { app.request_quit(dejada ? 0 : r.codigo); };
        reproductor = std::make_unique<replays::Reproductor>(app, estado, grabadora, std::move(repeticion), ajustes);
    }
    std::unique_ptr<levels::Autojugador> player;
    if (game.autoplay)
        player = levels::instalarautojugador(app, {game.skill, parsed.options->seed, game.input});
    std::function<void()> entry;
    if (reproductor)
        entry = [&] { reproductor->empezar(); };
    else if (game.daily)
        entry = [&] { replays::jugarreto(app, estado, replays::retodiario(*game.daily, estado.infopantallas.child.size())); };
    else if (game.play)
        entry = [&] {
            if (auto screen = levels::buscarpantalla(estado, *game.play)) {
                levels::jugarpantalla(app, estado, *screen);
            } else {
                std::cerr << "tarvexa: no screen named " << *game.play << '\n';
                app.request_quit(platform::kExitUsage);
            }
        };
    core::arrancar(app, estado, entry);
    // After start-up, which reads the Twitter credentials and the fan page; gone before the app.
    const auto compartir = social::instalarcompartir(app, estado, escenas.resultados());
    return app.run();
}
