#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

namespace levels {

// Registers every level scene and the desktop controls of play (space or the right button fires,
// losing the window's focus pauses).
void registrarniveles(platform::App& app, core::GameState& estado);

} // namespace levels
