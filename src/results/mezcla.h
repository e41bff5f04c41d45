#pragma once

#include "platform/storage/stored_merge.h"

#include <optional>
#include <string>

namespace results {

// The game's files written by two copies of the game at once, made into one (platform::set_stored_merger):
// a screen's ranking and the tour ranking keep every entry either copy added and drop those either copy
// removed, ranked again and cut to 25; the settings keep each setting either copy changed (this one's where
// both did). Any other file, or a copy that does not convert, gives nothing (this copy is stored).
std::optional<std::string> mezclarguardados(const platform::StoredCopies& copias);

} // namespace results
