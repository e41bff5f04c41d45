#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <string_view>

namespace core {

// The game's reaction to the application's start, suspend, resume and exit events.
// `escenaactual` is the name of the scene on screen when the event comes.
void eventosistema(GameState& estado, platform::SystemServices& servicios, std::string_view escenaactual,
                   platform::LifecycleEvent evento);

} // namespace core
