// Starts the game: reads the command line, opens the platform, runs the start-up and the frame loop.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/version.h"
#include "platform/runtime/log.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "menus/demo.h"
#include "menus/menu_play.h"
#include "platform/app/app.h"
#include "platform/storage/files.h"
#include "platform/runtime/options.h"
#include "platform/runtime/signals.h"
#include "platform/storage/stored_merge.h"
#include "replays/diaria.h"
#include "replays/grabadora.h"
#include "replays/repeticiones.h"
#include "replays/reproductor.h"
#include "replays/cabecera.h"
#include "replays/verificador.h"
#include "results/mezcla.h"
#include "results/pantallapuntuacionsingle.h"
#include "social/compartir.h"

#ifdef TARVEXA_WORLD_BOARDS
#include "core/escritorio.h"
#include "platform/network/boards.h"
#include "platform/network/crypto.h"
#include "platform/services/leaderboard.h"
#include "platform/storage/preferences.h"
#include "social/mundial.h"
#endif

#include <chrono>
#include <iostream>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace {

// Passed to platform::parse_command_line as the game's own help text. The rules it describes are
// enforced in take_game_options, and the exit codes it promises are produced by verificarreplay
// and submit_replay, so a change in any of them has to be made here too.
const char* game_usage =
    "               [--player NAME] [--play SCREEN] [--tour] [--autoplay] [--autoplay-skill P]\n"
    "               [--autoplay-input touch|mouse|pad] [--quit-after-result]\n"
    "               [--record FILE] [--replay FILE] [--daily [YYYY-MM-DD]]\n"
    "               [--boards URL] [--submit FILE] [--ticket ID]\n"
    "  --player NAME        the alias the desktop leaderboard records scores under\n"
    "  --play SCREEN        start at once in a screen of the catalogue (its name or its level scene)\n"
    "  --tour               start a new tour at once; headless, each screen's \"next\" is taken, and\n"
    "                       --quit-after-result exits after the tour's last screen\n"
    "  --autoplay           a built-in player plays the levels\n"
    "  --autoplay-skill P   its skill, 0 to 1 (default 0.8)\n"
    "  --autoplay-input D   how it plays: two fingers (touch, the default), the mouse aiming by the pointer\n"
    "                       (mouse) or a virtual game controller (pad)\n"
    "  --quit-after-result  exit once a level's result picture is written (headless runs print \"score: N\")\n"
    "  --record FILE        write the replay of the rounds played in this run to FILE\n"
    "  --replay FILE        play a replay (headless: as fast as it can, exit 0 when its score is the recorded\n"
    "                       one, 3 when it differs, 2 when the file is damaged or from another version)\n"
    "  --boards URL         turn the world boards on, at that server (also boards=URL in the desktop\n"
    "                       preferences file); --player NAME is the name there\n"
    "  --submit FILE        send a replay recorded for a ticket to the world boards, print its outcome and\n"
    "                       exit (0 verified, 3 rejected, 2 bad input, 4 the service could not be reached)\n"
    "  --ticket ID          with --seed N: the round played carries that world boards' ticket (with --tour,\n"
    "                       every round of the tour, each screen on its own seed from N)\n"
    "  --daily [YYYY-MM-DD] play the day's round (today in UTC, or the day given): its screen, difficulty and\n"
    "                       seed come from the date, so it takes no --seed\n"
    "How to play with a mouse: the sight follows the pointer and the left button fires (the right button\n"
    "and the space bar fire too); Escape pauses and resumes. The settings screen offers the drag scheme\n"
    "(hold the gun to aim) instead. A game controller aims with the left stick, fires with A or the right\n"
    "trigger and pauses with Start.";

// Filled by take_game_options and read by main. An empty optional means that the option was not
// given. The --player name is not kept here but in platform::AppOptions, and daily holds a
// resolved day even when the option came without one.
struct GameOptions {
    std::optional<std::string> play;
    bool tour = false;
    bool autoplay = false;
    double skill = 0.8;
    levels::Mando input = levels::Mando::Toque;
    bool quit_after_result = false;
    std::optional<std::string> record;
    std::optional<std::string> replay;
    std::optional<replays::Dia> daily;
    std::optional<std::string> boards;
    std::optional<std::string> submit;
    std::optional<std::string> ticket;
};

// Takes the game's own options out of `rest`; a message when one is malformed.
std::optional<std::string> take_game_options(platform::AppOptions& o, GameOptions& g)
{
    // A reference, so the move after the loop replaces the list inside the caller's options; main
    // then treats whatever is still in it as unknown.
    auto& rest = o.rest;
    std::vector<std::string> left;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        // An option's value must exist and must not be an empty string. The size test comes first
        // because it guards the access to the next element.
        const bool has_value = i + 1 < rest.size() && !rest[i + 1].empty();
        if (a == "--player" || a == "--play") {
            // emplace() creates an empty string in g.play and returns a reference to it, so both
            // arms of the choice below are a std::string that the assignment can fill. Giving the
            // option twice keeps the last name.
            if (!has_value)
                return a + " needs a name";
            (a == "--player" ? o.player : g.play.emplace()) = rest[++i];
        } else if (a == "--record" || a == "--replay") {
            if (!has_value)
                return a + " needs a file";
            (a == "--record" ? g.record : g.replay).emplace(rest[++i]);
        } else if (a == "--boards" || a == "--submit" || a == "--ticket") {
            if (!has_value)
                return a + (a == "--boards" ? " needs an address" : a == "--submit" ? " needs a file" : " needs an id");
            (a == "--boards" ? g.boards : a == "--submit" ? g.submit : g.ticket).emplace(rest[++i]);
            // The id is checked as soon as it is read. Here a still names the option although i
            // has moved on to the value, because it is a reference to the earlier element.
            if (a == "--ticket" && !replays::billetevalido(*g.ticket))
                return "--ticket needs an id of letters, digits, '-', '_' or '.'";
        } else if (a == "--daily") {
            // Today is set first and replaced only when a day follows. With "--daily --autoplay"
            // the next argument starts with '-', so today stays and --autoplay is handled on the
            // next turn; with "--daily 2027-01-01" both arguments are consumed. Calling front() on
            // the next argument is valid because has_value has already ruled out an empty one.
            g.daily = replays::hoyutc();
            if (has_value && rest[i + 1].front() != '-') {
                g.daily = replays::leerdia(rest[++i]);
                if (!g.daily)
                    return "--daily needs a day as YYYY-MM-DD (for example 2027-01-01)";
            }
        } else if (a == "--autoplay") {
            g.autoplay = true;
        } else if (a == "--autoplay-skill") {
            // The value is looked at in place, and i moves past it only once it is accepted. A
            // missing value and one that number_option refuses both leave p empty and share one
            // message.
            const auto p = has_value ? platform::number_option(rest[i + 1], 0, 1) : std::nullopt;
            if (!p)
                return "--autoplay-skill needs a number from 0 to 1";
            g.skill = *p;
            ++i;
        } else if (a == "--autoplay-input") {
            // A missing value becomes an empty string, which matches none of the three words, so
            // one test covers both a missing and a wrong value.
            const std::string v = has_value ? rest[i + 1] : "";
            if (v != "touch" && v != "mouse" && v != "pad")
                return "--autoplay-input needs touch, mouse or pad";
            g.input = v == "touch" ? levels::Mando::Toque : v == "mouse" ? levels::Mando::Raton : levels::Mando::Pad;
            ++i;
        } else if (a == "--quit-after-result") {
            g.quit_after_result = true;
        } else if (a == "--tour") {
            g.tour = true;
        } else {
            // Unknown arguments keep their order, so main's message names the first of them.
            left.push_back(a);
        }
    }
    // Done only after the loop, since a refers to elements of rest. An error found inside the loop
    // returns before this and leaves the list as it was.
    rest = std::move(left);
    // Conflicts are tested after the whole line has been read, so the order of the options does
    // not matter: "--play X --replay F" and "--replay F --play X" get the same message.
    if (g.replay && (g.play || g.autoplay || g.record || g.daily))
        return "--replay plays the recorded input alone: it takes no --play, --autoplay, --record or --daily";
    if (g.tour && (g.play || g.replay || g.daily))
        return "--tour plays the tour's screens: it takes no --play, --replay or --daily";
    // The test asks whether a seed was typed, not what its value is, so a run without --seed is
    // refused here. Since --daily refuses a typed seed, a ticket and a daily round could not be
    // combined in any case.
    if (g.ticket && !o.seed_given)
        return "--ticket plays the ticket's seed: give it with --seed N";
    if (g.ticket && (g.replay || g.daily))
        return "--ticket plays one round of a screen: it takes no --replay or --daily";
    if (g.daily && o.seed_given)
        return "--daily plays on the day's own seed: it takes no --seed";
    if (g.daily && g.play)
        return "--daily plays the day's screen: it takes no --play";
    return std::nullopt;
}

// A replay file's text, refused unread when it is larger than any replay; the message when it cannot be read.
std::optional<std::string> textoreplay(const std::string& fichero, std::string& texto)
{
    // The size is asked for first, so an oversized file is never loaded into memory. When the size
    // cannot be had, as for a missing file, ec is set and the limit is skipped, leaving read_file
    // to give the reason. The !ec test is needed because a failed file_size returns the largest
    // possible value, which would otherwise pass for a huge file. A file of exactly kMaximoBytes
    // is accepted.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(fichero, ec);
    if (!ec && bytes > replays::kMaximoBytes)
        return "replay " + fichero + ": damaged: " + std::to_string(bytes) + " bytes, more than a replay may have (" +
               std::to_string(replays::kMaximoBytes) + ")";
    std::string error;
    auto leido = platform::read_file(fichero, &error);
    if (!leido)
        return "cannot read the replay " + error;
    texto = std::move(*leido);
    return std::nullopt;
}

// The resource folder as the app finds it: --resources, or beside the executable.
std::filesystem::path carpetarecursos(const platform::AppOptions& o)
{
    if (!o.resources.empty())
        return o.resources;
    std::error_code ec;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory. Where the link cannot be read, default_resources gets an empty path
    // instead.
    const auto ejecutable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return platform::Folders::default_resources(ec ? std::filesystem::path() : ejecutable.parent_path());
}

// Verifies a replay headless, in process: every round played again and compared; the exit code.
int verificarreplay(const std::string& fichero, const platform::AppOptions& o)
{
    std::string texto;
    // An unreadable or oversized file ends with 2, the code the help text gives for a damaged one;
    // no round is played in that case.
    if (auto error = textoreplay(fichero, texto)) {
        std::cerr << "tarvexa: " << *error << '\n';
        return 2;
    }
    replays::OpcionesVerificacion opciones;
    opciones.recursos = carpetarecursos(o);
    opciones.permitirautojugador = true; // proving a person played is the world boards' concern
    opciones.capturarregistro = false;   // the rounds' lines (score: N) are this run's output
    const replays::Veredicto v = replays::verificarrepeticion(texto, opciones);
    // The reason goes to the error stream for every outcome other than verified; the exit code is
    // derived from the outcome itself and not from this text.
    if (!v.verificada())
        std::cerr << "tarvexa: replay " << fichero << ": " << v.motivo << '\n';
    return replays::codigosalida(v.desenlace);
}

// Reads a replay before the app opens (its rounds fix the content size); the message when it cannot be played.
std::optional<std::string> leerreplay(const std::string& fichero, replays::Repeticion& repeticion)
{
    std::string texto;
    if (auto error = textoreplay(fichero, texto))
        return error;
    auto leido = replays::leerrepeticion(texto, core::version_text(), "");
    // leerrepeticion returns a variant: a string is the error message, otherwise it holds the
    // parsed replay. The std::get below relies on this branch having returned.
    if (auto* mensaje = std::get_if<std::string>(&leido))
        return "replay " + fichero + ": " + *mensaje;
    repeticion = std::move(std::get<replays::Repeticion>(leido));
    return std::nullopt;
}

// The world boards' address: --boards, else the desktop preferences' boards=URL; empty when off.
std::string boards_address(const GameOptions& g, const platform::AppOptions& o)
{
    // The command line wins over the preferences file, which is then not even opened. A file that
    // fails to load and one without a boards entry both give an empty address, which main takes as
    // boards off.
    if (g.boards)
        return *g.boards;
    platform::Preferences preferences;
    const auto documents = o.data_dir.empty() ? platform::Folders::default_documents() : o.data_dir;
    if (preferences.load(documents / "preferencias_escritorio.txt"))
        return preferences.get("boards").value_or("");
    return {};
}

// --submit waits for its answers in a loop of its own, which a browser page cannot do (its fetches are
// answered between frames): the browser build plays rounds for the boards but does not send files.
#if defined(TARVEXA_WORLD_BOARDS) && !defined(__EMSCRIPTEN__)
#define TARVEXA_SUBMIT
#endif

#ifdef TARVEXA_SUBMIT
// Exit codes of --submit.
constexpr int kSubmitVerified = 0, kSubmitRejected = 3, kSubmitUnreachable = 4;

// --submit FILE: sends the replay's finish and the replay, waits for the verdict and prints it.
int submit_replay(const std::string& address, const platform::AppOptions& o, const std::string& file)
{
    // Shared by the checks made before the first request: each prints its reason and returns the
    // usage code, so nothing has been sent to the service when one of them fails.
    auto bad = [](const std::string& why) {
        std::cerr << "tarvexa: " << why << '\n';
        return platform::kExitUsage;
    };
    if (address.empty())
        return bad("--submit needs the world boards' address: --boards URL (or boards=URL in the preferences)");
    std::string error;
    const auto text = platform::read_file(file, &error);
    if (!text)
        return bad("cannot read the replay " + error);
    if (text->size() > platform::BoardsClient::kMaxReplayBytes)
        return bad("the replay " + file + " is larger than the boards take (256 KiB)");
    auto read = replays::leerrepeticion(*text, core::version_text(), "");
    if (auto* message = std::get_if<std::string>(&read))
        return bad("replay " + file + ": " + *message);
    // A reference into read, which therefore has to stay alive as long as rounds is used. The
    // emptiness test must precede front(), which is undefined on an empty vector. Only the first
    // round's ticket is used for the submission.
    const auto& rounds = std::get<replays::Repeticion>(read).rondas;
    if (rounds.empty() || rounds.front().billete.empty())
        return bad("the replay " + file + " was not recorded for a ticket (it has no ticket line)");
    const std::string ticket = rounds.front().billete;
    const auto documents = o.data_dir.empty() ? platform::Folders::default_documents() : o.data_dir;
    auto identity = platform::read_boards_key(documents / social::kFicheroClave, &error);
    // The scheduler is declared before the HTTP client and the boards client built on it, so it is
    // destroyed after both.
    platform::Scheduler frames;
    platform::HttpClient http(frames);
    platform::BoardsClient client(http, address);
    // The stored key belongs to one server, so it is accepted only when that server equals the
    // client's own form of the address, client.base(), and a player name is present. The
    // comparison needs the client, which is why it is built before the check.
    if (!identity || identity->server != client.base() || identity->player.empty())
        return bad("no player of this game is registered at " + client.base() +
                   ": play a round with --boards first (it makes and registers the key)");
    client.set_identity(*identity);

    // A small frame loop of its own: the requests are answered on frames.
    double now = 0;
    // Waits until done becomes true or the limit passes, and returns whether it became true. done
    // is taken by reference because the answer callbacks change it while the loop advances the
    // frames. The limit is real time from the steady clock; now is only the frame clock, moved
    // about 16.7 ms a pass whatever time the pass really took.
    auto run_until = [&](const bool& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            now += 1000.0 / 60;
            frames.advance(now, 1000.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done;
    };
    // A server error or a 429 (too many requests) counts like no answer at all, because it says
    // nothing about the replay itself. A status such as 404 does not, and goes on to be judged as
    // a refusal.
    auto unreachable = [](const platform::BoardsAnswer& r) {
        return !r.reached || r.status >= 500 || r.status == 429;
    };
    bool done = false;
    platform::BoardsAnswer answer;
    // The hash is taken over the same text that submit sends below; altering the text between the
    // two calls would leave the announced hash describing other bytes.
    client.finish(ticket, platform::to_hex(platform::sha256(*text)), 15000, [&](const platform::BoardsAnswer& r) {
        answer = r;
        done = true;
    });
    // run_until has to be the left operand: answer is filled while it runs, and unreachable reads
    // it afterwards. A wait that times out ends the test at once.
    if (!run_until(done, std::chrono::seconds(20)) || unreachable(answer)) {
        std::cout << "world: unreachable (" << answer.describe() << ")\n";
        return kSubmitUnreachable;
    }
    // A ticket finished before (by the round itself) may refuse a second finish; the submission decides.
    done = false;
    std::string submission;
    // The id handed to this callback is what the verdict is later asked for with; if it stays
    // empty, the submission is treated as refused even when the status is a success.
    client.submit(ticket, *text, 30000, [&](const platform::BoardsAnswer& r, std::string id) {
        answer = r;
        submission = std::move(id);
        done = true;
    });
    if (!run_until(done, std::chrono::seconds(35)) || unreachable(answer)) {
        std::cout << "world: unreachable (" << answer.describe() << ")\n";
        return kSubmitUnreachable;
    }
    if (!answer.ok() || submission.empty()) {
        // Statuses 400 and 413 blame the file and return the usage code; other refusals return
        // kSubmitRejected. A 409, for example, prints the service's error word and exits with 3.
        const bool input = answer.status == 400 || answer.status == 413;
        std::cout << "world: not counted " << (answer.error.empty() ? "ticket" : answer.error) << '\n';
        return input ? platform::kExitUsage : kSubmitRejected;
    }
    // Asks for the verdict repeatedly. The deadline is tested only between questions, so one begun
    // just before it can still take its 12 seconds: the whole wait may pass two minutes by that
    // much.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        done = false;
        std::optional<platform::BoardsVerdict> verdict;
        client.verdict(submission, 10000, [&](const platform::BoardsAnswer& r, std::optional<platform::BoardsVerdict> v) {
            answer = r;
            verdict = std::move(v);
            done = true;
        });
        // The result is not needed: without an answer verdict stays empty, neither test below
        // matches, and the loop asks again after a short pause.
        run_until(done, std::chrono::seconds(12));
        if (verdict && verdict->status == "verified") {
            std::cout << "world: #" << verdict->rank << '\n';
            return kSubmitVerified;
        }
        if (verdict && verdict->status == "rejected") {
            std::cout << "world: not counted " << verdict->reason << '\n';
            return kSubmitRejected;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // No final verdict came in time. This shares the exit code of an unreachable service, so a
    // script has to read the printed word to tell the two apart.
    std::cout << "world: pending\n";
    return kSubmitUnreachable;
}
#endif

} // namespace

// Settles everything that needs no app first: option errors, headless replay checks and --submit
// all return before App is built. After that, the order of the locals matters: hooks and lambdas
// refer to objects declared earlier, and destruction runs in reverse, so the sharing object goes
// first and the app goes before the state. Start-up comes near the end, when the recorder, the
// players and the boards are in place.
int main(int argc, char** argv)
{
    // Before anything else: a signal from here on ends the game between two frames, never in a write.
    platform::install_signal_handling();
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = platform::parse_command_line(args, core::version_text(), game_usage);
    // Missing options do not always mean an error: with exit code 0 the message is the requested
    // output and goes to standard output, otherwise to the error stream.
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << '\n';
        return parsed.exit_code;
    }
    GameOptions game;
    if (auto error = take_game_options(*parsed.options, game)) {
        std::cerr << "tarvexa: " << *error << '\n';
        return platform::kExitUsage;
    }
    // Valid only after take_game_options has removed the game's own options; before that they
    // would all count as unknown here.
    if (!parsed.options->rest.empty()) {
        std::cerr << "tarvexa: unknown option " << parsed.options->rest.front() << '\n';
        return platform::kExitUsage;
    }

    // The headless check takes the place of the normal run. A replay shown in a window goes on
    // below and is played by Reproductor.
    if (game.replay && parsed.options->headless)
        return verificarreplay(*game.replay, *parsed.options);
    // A replay gets an empty address even when the preferences name a server, so watching one
    // never turns the world boards on.
    const std::string boards = game.replay ? std::string() : boards_address(game, *parsed.options);
    if (game.submit) {
#ifdef TARVEXA_SUBMIT
        return submit_replay(boards, *parsed.options, *game.submit);
#else
        std::cerr << "tarvexa: --submit needs the desktop game (this build has no network client)\n";
        return platform::kExitUsage;
#endif
    }

    replays::Repeticion repeticion;
    if (game.replay) {
        if (auto error = leerreplay(*game.replay, repeticion)) {
            std::cerr << "tarvexa: " << *error << '\n';
            return 2;
        }
        // The first round's size overrides any size from the command line. It has to be set before
        // App is built from these options.
        parsed.options->width = repeticion.rondas.front().ancho;
        parsed.options->height = repeticion.rondas.front().alto;
    }

    // Another copy of the game (a second browser tab) may store the same files: its change and ours are merged.
    platform::set_stored_merger(results::mezclarguardados);
    // The state outlives the app: the scenes the app still holds at the end read it as they go.
    core::GameState estado;
    platform::App app(*parsed.options);
    // A failed start must not look like success, so an exit code of 0 is turned into 1.
    if (!app.init())
        return app.exit_code() != 0 ? app.exit_code() : 1;
    tarvexa::Escenas escenas(app, estado);
#ifdef TARVEXA_WORLD_BOARDS
    // Declared ahead of the result hook because the hook captures it by reference. It stays null
    // when the boards are off, which is why the hook tests it before use.
    std::unique_ptr<social::Mundial> mundial; // made once the recorder is, below
#endif
    // The hook exists only when a finished result must lead to something. In a headless tour
    // seguirtour() is tried first: while it returns true the run goes on, and once it returns
    // false --quit-after-result decides whether the run ends. The test order matters, since
    // seguirtour() itself moves the tour on and must not be called in other runs.
    std::optional<core::AlCapturar> alcapturar;
    if (game.quit_after_result || (game.tour && app.headless()))
        alcapturar.emplace(estado.eventos, [&](long long) {
            // A headless tour goes on to its next screen as a player tapping "next" would.
            if (game.tour && app.headless() && escenas.resultados().seguirtour())
                return;
            if (!game.quit_after_result)
                return;
#ifdef TARVEXA_WORLD_BOARDS
            // A round played for the world boards ends once its verdict is told (at most 15 s).
            if (mundial) {
                mundial->alresolver([&app] { app.request_quit(0); });
                return;
            }
#endif
            app.request_quit(0);
        });
    // Before the built-in player: the recorder counts each frame before the player's input of that frame.
    replays::Grabadora grabadora(app, estado);
    // Starts with the recorder's version and fingerprint and no rounds. The handler set for
    // --record captures it by reference and adds to it, so it has to live in main rather than in
    // that block.
    replays::Repeticion grabada{grabadora.version(), grabadora.huella(), {}};
    // Kept replays and watching them; a replay run from the command line keeps nothing. The menu's demo
    // stays away while the built-in player plays everything anyway.
    std::unique_ptr<replays::Repeticiones> repeticiones;
    std::unique_ptr<menus::DemoMenu> demo;
    if (!game.replay)
        repeticiones = std::make_unique<replays::Repeticiones>(app, estado, grabadora);
    // The demo is built on the kept replays, so it needs repeticiones to exist; being declared
    // after it, the demo is destroyed first.
    if (repeticiones && !game.autoplay)
        demo = std::make_unique<menus::DemoMenu>(app, estado, grabadora, *repeticiones);
    grabadora.autojugador(game.autoplay);
    if (game.record) {
        // A write of this file that a kill cut short left its temporary sibling.
        std::error_code ec;
        // The name must stay the same as the temporary one given to replace_file_atomically below.
        // The error-code overload does not throw, and a missing file simply returns false, so
        // nothing is logged then.
        if (std::filesystem::remove(*game.record + ".tmp", ec))
            platform::log_line("Removed " + *game.record + ".tmp, left by a write that was interrupted");
    }
    if (game.record)
        grabadora.alterminar([&grabada, fichero = std::filesystem::path(*game.record)](const replays::Ronda& ronda,
                                                                                      const replays::Grabadora::Guardada&) {
            // The whole file is written again after each round: after the third one it holds all
            // three. Writing to a temporary file first keeps the previous rounds readable if the
            // write is cut short. The log line appears only when the replacement succeeded.
            grabada.rondas.push_back(ronda);
            if (platform::replace_file_atomically(fichero, fichero.string() + ".tmp", replays::escribirrepeticion(grabada)))
                platform::log_line("Replay written: " + fichero.string());
            return std::string();
        });
    std::unique_ptr<replays::Reproductor> reproductor;
    if (game.replay) {
        // The fingerprint to compare with comes from the recorder, so this cannot be checked when
        // the replay is first read.
        if (auto error = replays::comprobarhuella(repeticion, grabadora.huella())) {
            std::cerr << "tarvexa: replay " << *game.replay << ": " << *error << '\n';
            return 2;
        }
        // Rounds are checked one by one against the screen catalogue before any is played. The
        // message counts from 1, so index 0 is reported as round 1.
        if (const auto catalogo = core::XmlParser().loadFile(core::kFicheroPantallas, app.folders()))
            for (std::size_t i = 0; i < repeticion.rondas.size(); ++i)
                if (auto error = replays::comprobarronda(repeticion.rondas[i], *catalogo)) {
                    std::cerr << "tarvexa: replay " << *game.replay << ": damaged: round " << i + 1 << ": " << *error << '\n';
                    return 2;
                }
        replays::AjustesReproductor ajustes;
        ajustes.enventana = !app.headless();
        // When dejada is true the exit code is 0 whatever the result holds; otherwise it is the
        // code carried by the result.
        ajustes.alterminar = [&app](const replays::Resultado& r, bool dejada) { app.request_quit(dejada ? 0 : r.codigo); };
        // repeticion is moved away here, so the checks above must come first and nothing below may
        // read it.
        reproductor = std::make_unique<replays::Reproductor>(app, estado, grabadora, std::move(repeticion), ajustes);
    }
    std::unique_ptr<levels::Autojugador> player;
    if (game.autoplay)
        player = levels::instalarautojugador(app, {game.skill, parsed.options->seed, game.input});
    // Stays empty when no option asks for a particular start. The lambdas capture main's locals by
    // reference and are only stored here; the option checks have already refused pairs such as
    // --tour with --play, so the order of the branches does not decide between them.
    std::function<void()> entry;
    if (reproductor)
        entry = [&] { reproductor->empezar(); };
    else if (game.tour)
        entry = [&] {
            // If the tour cannot be started, the run ends with code 1.
            if (!menus::empezartour(app, estado, results::leertourencurso(app.folders()), "Tour-Nuevo"))
                app.request_quit(1);
        };
    else if (game.daily)
        entry = [&] { replays::jugarreto(app, estado, replays::retodiario(*game.daily, estado.infopantallas.child.size())); };
    else if (game.play)
        entry = [&] {
            // The name is looked up when the entry runs, because the search goes through estado.
            // An unknown name therefore shows up only after the app has opened, and still ends
            // with the usage code.
            if (auto screen = levels::buscarpantalla(estado, *game.play)) {
                levels::jugarpantalla(app, estado, *screen);
            } else {
                std::cerr << "tarvexa: no screen named " << *game.play << '\n';
                app.request_quit(platform::kExitUsage);
            }
        };
    // The world boards: on before the first round can start, so that it asks for its ticket.
    if (game.ticket)
        estado.mundial = core::GameState::RondaMundial{*game.ticket, parsed.options->seed};
#ifdef TARVEXA_WORLD_BOARDS
    if (!boards.empty()) {
        // Without --player, the login name stands in. The ticket from the command line is handed
        // over in estado.mundial, so the reset below must come after this; in the other order the
        // ticket would be lost.
        social::AjustesMundial ajustes{boards,
                                       parsed.options->player.empty() ? platform::login_name() : parsed.options->player,
                                       estado.mundial};
        estado.mundial.reset();
        mundial = std::make_unique<social::Mundial>(app, estado, grabadora, std::move(ajustes));
    }
#else
    if (!boards.empty())
        platform::log_line("World boards: this build has no network client; rounds play offline");
#endif
    // Called once the objects that entry refers to exist, and after the boards have been set up.
    core::arrancar(app, estado, entry);
    // After start-up, which reads the Twitter credentials and the fan page; gone before the app.
    const auto compartir = social::instalarcompartir(app, estado, escenas.resultados());
    return app.run();
}
