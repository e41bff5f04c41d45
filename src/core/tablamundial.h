#pragma once

#include <string>

namespace core {

// The world board of a round: its score file without "puntuacion_" and ".xml", with the difficulty
// ("bolas-2"); the daily round's ranking gives "daily-" + its day (YYYY-MM-DD); empty for anything else.
std::string tablamundial(const std::string& fichero, double dificultad, const std::string& diadiario);

} // namespace core
