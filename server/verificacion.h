#pragma once

// Playing a submitted replay again, in process, with the game's own simulation: the one place the server
// meets the replay code, so that it can move to the library's verifier without touching the rest.

#include "replays/repeticion.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace boards {

struct Veredicto {
    std::string motivo;  // empty: it played to its recorded score and display; else "score" or "display"
    std::string detalle; // for the log
    long long puntos = 0;
    bool interrumpido = false; // a signal or a failure of the machine, not of the replay: leave the job
};

class Verificacion {
public:
    // `documentos` is a scratch folder the headless game may write into; `recursos` the game's resources.
    Verificacion(std::filesystem::path recursos, std::filesystem::path documentos);

    const std::string& version() const { return version_; }
    const std::string& huella() const { return huella_; }

    // Reads a replay for this game: nothing left but the replay, or the reason code ("damaged",
    // "version") with its message.
    struct Fallo {
        std::string motivo, detalle;
    };
    std::variant<replays::Repeticion, Fallo> leer(std::string_view texto) const;

    // Plays every round again as `tarvexa --replay` does, headless, and compares what came out.
    Veredicto reproducir(const replays::Repeticion& repeticion) const;

private:
    std::filesystem::path recursos_, documentos_;
    std::string version_, huella_;
};

} // namespace boards
