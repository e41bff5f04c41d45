#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"
#include "replays/grabadora.h"
#include "replays/repeticion.h"

#include <functional>
#include <memory>

namespace replays {

// What one round came to when played again.
struct RondaRepetida {
    bool terminada = false; // its score came
    long long puntos = 0;   // replayed
    std::uint64_t arbol = 0, aciertos = 0; // the replayed display and hits digests
};

// What a replay came to: 0 every round gave its recorded score, display and hits digests, 3 one did not
// (or never ended); `motivo` says how the first that did not differs.
struct Resultado {
    int codigo = 0;
    long long puntos = 0;   // replayed, all rounds
    long long grabados = 0; // recorded, all rounds
    std::vector<RondaRepetida> rondas; // the rounds played so far
    enum class Diferencia { Ninguna, Puntos, Arbol, Aciertos, SinPuntos };
    Diferencia diferencia = Diferencia::Ninguna;
    std::string motivo;
    int otrosarboles = 0;   // rounds that gave their score with another display digest than the recorded one
};

struct AjustesReproductor {
    bool enventana = false;   // watched: a "Replay" mark, and any input of the player leaves
    std::string marca = "mark.replay"; // the mark's text key in the player's language
    // Inside a running game the clock is never set back: a round starts at its recorded time only when
    // that is still ahead (exact for rounds played in a window, whose steps are whole milliseconds).
    bool relojadelante = false;
    // Called once, when the last round's score came or the player left (`dejada`).
    std::function<void(const Resultado&, bool dejada)> alterminar;
};

// Plays a recorded replay: each round's level is entered at its recorded clock time, with its settings
// and random state, and the recorded input is handed to the app loop at the frame (and place in the frame)
// it came in, on the recorded frame steps. Nothing is recorded, ranked or written meanwhile.
class Reproductor {
public:
    Reproductor(platform::App& app, core::GameState& estado, Grabadora& grabadora, Repeticion repeticion,
                AjustesReproductor ajustes);
    ~Reproductor();
    Reproductor(const Reproductor&) = delete;
    Reproductor& operator=(const Reproductor&) = delete;

    // Starts the first round on the next frame.
    void empezar();
    bool terminado() const { return fase_ == Fase::Terminado; }
    const Resultado& resultado() const { return resultado_; }

private:
    enum class Fase { Parado, Preparar, Entrar, Jugar, Terminado };
    void entradaframe();
    void pasoframe();
    void entregar(bool enmarco);
    bool puntuada(long long puntos, std::uint64_t arbol);
    void diferencia(Resultado::Diferencia cual, const std::string& motivo);
    void acabar(bool dejada);
    const Ronda& ronda() const { return repeticion_.rondas[indice_]; }

    platform::App& app_;
    core::GameState& estado_;
    Grabadora& grabadora_;
    Repeticion repeticion_;
    AjustesReproductor ajustes_;
    Fase fase_ = Fase::Parado;
    std::size_t indice_ = 0;
    std::size_t siguiente_ = 0; // next input of the round
    long long frame_ = 0;       // frames the round's level has run
    bool entregando_ = false;
    core::GameState::Partida guardado_; // as it was before the replay
    Resultado resultado_;
    platform::TaskHandle tarea_;
    std::shared_ptr<platform::Text> marca_;
};

} // namespace replays
