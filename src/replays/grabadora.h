#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"
#include "replays/repeticion.h"

#include <functional>
#include <optional>
#include <vector>

namespace replays {

// Records every level round as it is played: the round's settings and random state when its level is
// built, each frame's step on a real clock, every input event the app loop hands to the game, and the
// score with a digest of the display tree when the score comes. Install it before anything that injects
// input from a frame hook (the built-in player), so that it counts each frame before that input.
class Grabadora final : private core::OyenteRonda {
public:
    Grabadora(platform::App& app, core::GameState& estado);
    ~Grabadora() override;
    Grabadora(const Grabadora&) = delete;
    Grabadora& operator=(const Grabadora&) = delete;

    // Called with every round that reached its score.
    void alterminar(std::function<void(const Ronda&)> fn) { oyentes_.push_back(std::move(fn)); }

    // While a replay or a demo plays, nothing is recorded and its rounds' scores go to `fn` instead (with
    // the display digest); what it returns is whether the result window stays away.
    void ceder(std::function<bool(long long puntos, std::uint64_t arbol)> fn) { cedida_ = std::move(fn); }
    // Recording comes back with the next round; a round the replay left unfinished never gets its result.
    void recuperar();
    bool cedida() const { return static_cast<bool>(cedida_); }

    const std::string& version() const { return version_; }
    const std::string& huella() const { return huella_; }
    // The display tree's digest as it stands.
    std::uint64_t resumenarbol() const;
    // The running digest of the current round's score changes (replayed rounds too), as it stands.
    std::uint64_t aciertos() const { return aciertos_; }

    // Rounds from now on are marked as the built-in player's (rounds with input made during a frame's
    // work, which only the built-in player makes, are marked so in any case).
    void autojugador(bool si) { autojugador_ = si; }
    // The next round recorded carries this world boards' ticket.
    void ticket(std::string id) { ticket_ = std::move(id); }

private:
    void rondaempezada(double ahora) override { empezar(ahora); }
    bool rondaterminada(long long puntos) override { return terminar(puntos); }
    void rondaabandonada() override
    {
        ronda_.reset();
        enronda_ = false;
    }
    void puntossumados(double puntos) override
    {
        if (enronda_)
            aciertos_ = sumaraciertos(aciertos_, frameronda_, puntos);
    }
    void empezar(double ahora);
    bool terminar(long long puntos);

    platform::App& app_;
    core::GameState& estado_;
    std::string version_, huella_;
    std::optional<Ronda> ronda_;
    platform::TaskHandle tarea_;
    int observador_ = 0;
    std::vector<std::function<void(const Ronda&)>> oyentes_;
    std::function<bool(long long, std::uint64_t)> cedida_;
    bool tragar_ = false; // until the next round begins, scores are kept from their result window
    bool autojugador_ = false;
    std::string ticket_;
    // The current round's frames and score digest, kept whether it is recorded or replayed.
    bool enronda_ = false;
    long long frameronda_ = 0;
    std::uint64_t aciertos_ = kAciertosIniciales;
};

} // namespace replays
