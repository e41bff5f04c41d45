#pragma once

// Verifying a replay held in memory: the library entry point behind `tarvexa --replay FILE --headless` and
// the world boards' verifier.
//
//     replays::OpcionesVerificacion opciones;
//     opciones.recursos = "/usr/share/tarvexa";      // the game's resource folder
//     opciones.ticket = "t-81f2";                     // what the round must have been played for, when known
//     opciones.tablero = "bolas-2";
//     const replays::Veredicto v = replays::verificarrepeticion(texto, opciones);
//     if (v.desenlace == replays::Desenlace::Verificada) ... v.rondas[0].repetidos ...
//     else log(replays::codigorazon(v.desenlace), v.motivo);
//
// A verification reads the text within the replay format's limits (1 MiB, every count and number
// range-checked: nothing unchecked reaches the physics or an allocation), checks every header field against
// the screen catalogue and the expectations given, then plays every round again headless, in process, on
// the recorded clock with the recorded input, and compares each round's score, display digest and hits
// digest with the recorded ones. Nothing it does outlives the call: each verification runs in an app and
// game state of its own, with a documents folder of its own (made under `temporal` and removed at the
// end); no result picture is drawn or prepared, no score or file of the player is written, and the
// process's signal handlers are left alone.
//
// Threads and processes: the platform under a headless app (SDL, the font cache) is one per process, so
// calls from several threads of one process are safe but run one at a time (a process-wide lock). For
// verifications in parallel, run several processes (the world boards' verifier workers do).

#include "platform/runtime/random.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replays {

enum class Desenlace {
    Verificada,        // every round played again to its recorded score and digests
    PuntosDistintos,   // a round scored otherwise (or never came to its score, or the replay to its end)
    ArbolDistinto,     // same score, but the display tree when it came differs
    AciertosDistintos, // same score and tree, but what scored came on other frames
    Danada,            // not a replay, cut, over a limit, a number out of range, a header that disagrees
    Version,           // another game version, build (fingerprint) or replay format
    Ticket,            // not recorded for the expected ticket
    NoCoincide,        // screen, board, day or seed other than those expected
    Autojugador,       // played by the built-in player, and that was not allowed
    Error,             // the verification itself could not run (no resource folder, the platform did not start)
};

// The world boards' reason code of an outcome: "" (verified), "score", "display", "damaged", "version",
// "ticket", "mismatch", "built_in_player" or "error".
const char* codigorazon(Desenlace desenlace);
// The exit code `tarvexa --replay` gives it: 0 verified, 3 a difference in play, 2 a refused file,
// 1 an error of the verification itself.
int codigosalida(Desenlace desenlace);

struct OpcionesVerificacion {
    std::filesystem::path recursos;  // the game's resource folder (required)
    std::filesystem::path temporal;  // where each verification's own folder goes; empty: the system's
    // Rounds of the built-in player (marked `autoplay`, or with input made during a frame's work).
    bool permitirautojugador = false;
    // Files of the first replay format, which carry no hits digest (verified on score and display alone).
    bool permitirformatoantiguo = false;
    // When given, every round must carry this ticket id.
    std::optional<std::string> ticket;
    // When given, the (first) round's random state must be that of the random source reseeded with it;
    // for the tour's board, every round's, each on the seed its place in the tour gives.
    std::optional<std::uint64_t> semilla;
    // When given, the rounds must be for this world board: a screen's ranking and difficulty ("bolas-2":
    // the ranking file without `puntuacion_` and `.xml`), "daily-YYYY-MM-DD" (that day's round) or "tour"
    // (a tour's ten rounds).
    std::optional<std::string> tablero;
    // The game's log lines of the verification go into Veredicto::registro instead of standard output.
    // The log is one per process: while a verification runs, other threads' lines are taken in too.
    bool capturarregistro = true;
    // When given, play stops after this many frames in all (outcome Error, "stopped after N frames"): for
    // a fuzzer, which must spend a bounded time on each input.
    std::optional<long long> limiteframes;
};

// One round: its header as recorded, and what playing it again came to.
struct RondaVeredicto {
    std::string ticket; // "" when none
    std::string pantalla, escena, modalidad, fichero, idioma;
    double dificultad = 1;
    platform::Random::State azar{};
    std::string dia;       // the daily round's date, "" for others
    bool relojreal = false;  // a window's clock (steps recorded) or the virtual one
    long long frames = 0;
    double pasosms = 0;     // the sum of its frame steps (ms): how long the round took on its clock
    double pasominimo = 0, pasomaximo = 0; // its shortest and longest frame step (ms)
    bool autojugador = false;
    long long grabados = 0;  // the recorded score
    bool repetida = false;   // it was played again and came to a score
    long long repetidos = 0; // the replayed score
    std::uint64_t arbol = 0, arbolrepetido = 0;       // display digests, recorded and replayed
    std::uint64_t aciertos = 0, aciertosrepetidos = 0; // hits digests, recorded and replayed
};

struct Veredicto {
    Desenlace desenlace = Desenlace::Error;
    std::string motivo; // why, in one line naming the round and field; "" when verified
    std::string version, huella;
    int formato = 0;
    std::vector<RondaVeredicto> rondas; // every round read (empty when the file could not be read)
    std::string registro; // the log of the verification, when captured
    bool verificada() const { return desenlace == Desenlace::Verificada; }
};

Veredicto verificarrepeticion(std::string_view texto, const OpcionesVerificacion& opciones);

} // namespace replays
