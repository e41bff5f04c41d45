#pragma once

#include "replays/diaria.h"
#include "replays/verificador.h"

#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

// A round played headless by the built-in player (its aim seeded with `semilla`, as is the game's random
// source) and recorded as the game records it: a screen of the catalogue, or the daily round of `dia`.
// Returns the replay's text.
std::string grabarronda(const std::string& pantalla, std::uint64_t semilla,
                        std::optional<replays::Dia> dia = std::nullopt, const std::string& ticket = "");

// Verification against the built resource folder, the built-in player's rounds allowed (they are what the
// tests record).
replays::OpcionesVerificacion opcionesverificacion();

} // namespace testing_support
