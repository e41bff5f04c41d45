#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <optional>
#include <string>

namespace levels {

// A screen of the catalogue: its position (1-based) when `nombre` is its name (field 1) or, failing
// that, its level scene (field 2).
std::optional<std::size_t> buscarpantalla(const core::GameState& estado, const std::string& nombre);

// Starts catalogue screen `indice` at once, as the screen selection would: mode "Single-Seleccionar", the
// current screen set, and its level entered with the 1000 ms fade.
void jugarpantalla(platform::App& app, core::GameState& estado, std::size_t indice);

} // namespace levels
