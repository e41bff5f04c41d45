#pragma once

// Playing a submitted replay again, in process, with the game's own simulation: the one place the server
// meets the replay code, so that it can move to the library's verifier without touching the rest.

#include "platform/storage/files.h"
#include "replays/repeticion.h"

#include <filesystem>
#include <memory>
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

    // Plays every round again as `tarvexa --replay` does, headless, and compares what came out. The game
    // it plays in is kept for the next replay of the same content size (its pictures stay decoded); a
    // replay that does not come out as recorded there is played again in a game of its own, whose verdict
    // is the one given, so that nothing left from an earlier replay can refuse a round.
    Veredicto reproducir(const replays::Repeticion& repeticion) const;
    // Starts the kept game for replays of this content size now, so that the first replay does not wait
    // for it.
    void preparar(int ancho, int alto) const { juego(ancho, alto); }
    // Replays that were played again in a game of their own after the kept game refused them.
    int repetidas() const { return repetidas_; }
    // Always in a game of its own, as `tarvexa --replay` does.
    Veredicto reproducirsolo(const replays::Repeticion& repeticion) const;

    Verificacion(const Verificacion&) = delete;
    Verificacion& operator=(const Verificacion&) = delete;
    ~Verificacion();

private:
    struct Juego;
    Juego& juego(int ancho, int alto) const;

    std::filesystem::path recursos_, documentos_;
    std::unique_ptr<platform::ScratchFolder> desechable_; // the documents go with the verifier: never synced
    std::string version_, huella_;
    mutable std::unique_ptr<Juego> juego_;
    mutable int repetidas_ = 0;
};

} // namespace boards
