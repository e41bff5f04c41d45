#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <memory>

namespace results {
class Modulo;
}

namespace tarvexa {

// The composition root of the game's scenes: registers every scene with the scene manager by its name, and
// makes the modules the scenes share (the result windows' module) and connects them to the game state for
// as long as it lives. The app and the state must outlive it.
class Escenas {
public:
    Escenas(platform::App& app, core::GameState& estado);
    ~Escenas();
    Escenas(const Escenas&) = delete;
    Escenas& operator=(const Escenas&) = delete;

    results::Modulo& resultados() { return *resultados_; }

private:
    core::GameState& estado_;
    std::unique_ptr<results::Modulo> resultados_;
};

} // namespace tarvexa
