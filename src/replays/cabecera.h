#pragma once

#include "core/xml.h"
#include "platform/runtime/random.h"
#include "replays/repeticion.h"

#include <cstdint>
#include <optional>
#include <string>

namespace replays {

// The play modes a level round can be played in.
bool modalidadconocida(const std::string& modalidad);

// The random source's state right after a level reseeds it with `semilla` (the daily round does so as
// its level is built, and so does a round played for a given seed).
platform::Random::State azardesemilla(std::uint64_t semilla);

// Checks a round's header against the screen catalogue and against itself: the scene is a catalogue
// screen, the screen name, mode and ranking file are that screen's (a daily round's ranking is the day's,
// a tour's the tour's), and a daily round is exactly the round its date gives (screen, difficulty and
// random state). Fields that do not change play still have to hold sense (a known language, a pause side).
// nullopt when the round holds together; else why not, naming the field.
std::optional<std::string> comprobarronda(const Ronda& ronda, const core::XmlNode& catalogo);

} // namespace replays
