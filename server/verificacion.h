#pragma once

// Playing a submitted replay again, in process, with the game's own verifier (`replays::verificarrepeticion`,
// the code behind `tarvexa --replay FILE --headless`): the one place the server meets the replay code. Its
// outcomes come back as the boards' reason codes.

#include "replays/repeticion.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace boards {

struct Veredicto {
    std::string motivo;  // empty: every round played to its recorded score and display; else a reason code
    std::string detalle; // for the log
    long long puntos = 0; // the replayed score, all rounds together (a tour's total)
    bool interrumpido = false; // a failure of the machine, not of the replay: leave the job
};

// What the replay must have been recorded for (an empty field is not checked).
struct Esperado {
    std::string ticket;
    std::string tablero;             // the board ("bolas-2", "daily-2027-01-04", "tour")
    std::optional<std::uint64_t> semilla; // the first round's seed (the ticket's)
    bool autojugador = false;        // rounds of the built-in player are accepted
};

class Verificacion {
public:
    // `temporal` is where each verification makes (and removes) a documents folder of its own;
    // `recursos` the game's resources.
    Verificacion(std::filesystem::path recursos, std::filesystem::path temporal);

    const std::string& version() const { return version_; }
    const std::string& huella() const { return huella_; }

    // Reads a replay for this game: nothing left but the replay, or the reason code ("damaged",
    // "version") with its message.
    struct Fallo {
        std::string motivo, detalle;
    };
    std::variant<replays::Repeticion, Fallo> leer(std::string_view texto) const;

    // Verifies the replay's text as `tarvexa --replay` does: every round played again headless, in a game
    // of its own, and compared with what it recorded.
    Veredicto reproducir(std::string_view texto, const Esperado& esperado) const;

private:
    std::filesystem::path recursos_, temporal_;
    std::string version_, huella_;
};

} // namespace boards
