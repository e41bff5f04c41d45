#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <string>
#include <vector>

namespace core {

// Base of every scene of the game: it reaches the platform and the game state it was built with, and
// owns the sounds it loads (released when the scene is destroyed or when it asks).
class Escena : public platform::Scene {
public:
    Escena(platform::App& app, GameState& estado) : app_(app), estado_(estado) {}
    ~Escena() override { liberarsonidos(); }

    platform::App& app() { return app_; }
    GameState& estado() { return estado_; }

    // N u: a design size scaled to this screen.
    double u(double n) const { return n * estado_.ratiopantalla; }
    double W() const { return estado_.anchopantalla; }
    double H() const { return estado_.altopantalla; }

    // A text-bearing image of the player's language: idioma + "/" + file.
    std::string enidioma(const std::string& file) const { return estado_.idioma + "/" + file; }

    // Loads a sound of the resource folder, kept by the scene until liberarsonidos().
    platform::SoundPtr cargarsonido(const std::string& file);
    // Plays only when sound effects are on; returns the channel, or 0.
    int reproducir(const platform::SoundPtr& sound, const platform::PlayOptions& options = {});
    void liberarsonidos();

private:
    platform::App& app_;
    GameState& estado_;
    std::vector<platform::SoundPtr> sonidos_;
};

} // namespace core
