#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// The world board of a round: its score file without "puntuacion_" and ".xml", with the difficulty
// ("bolas-2"); the daily round's ranking gives "daily-" + its day (YYYY-MM-DD), the tour's ranking the
// tour's board; empty for anything else.
std::string tablamundial(const std::string& fichero, double dificultad, const std::string& diadiario);

// The tour's board: the ten screens in the catalogue's order, in one replay, on one ticket.
inline constexpr const char* kTablaTour = "tour";

// The seed the tour's round `ronda` (0 for the catalogue's first screen) plays on, from its ticket's seed:
// each screen of a tour has a random stream of its own, and anyone holding the ticket knows every round's.
constexpr std::uint64_t semillarondatour(std::uint64_t semilla, std::size_t ronda)
{
    return semilla + ronda;
}

} // namespace core
