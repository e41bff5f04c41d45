#pragma once

#include "replays/diaria.h"

#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

// A round played headless by the built-in player (its aim seeded with `semilla`, as is the game's random
// source) and recorded as the game records it: a screen of the catalogue, or the daily round of `dia`.
// Returns the replay's text.
std::string grabarronda(const std::string& pantalla, std::uint64_t semilla,
                        std::optional<replays::Dia> dia = std::nullopt, const std::string& ticket = "");

} // namespace testing_support
