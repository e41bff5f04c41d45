#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

namespace tarvexa {

// Registers every scene of the game with the scene manager, by its name.
void registrarescenas(platform::App& app, core::GameState& estado);

} // namespace tarvexa
