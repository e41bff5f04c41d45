/*
 * Derives a ranking's key from a score file's name, testing two special names before the general
 * pattern, the only one that uses the difficulty.
 */
#include "core/tablamundial.h"

#include <string_view>

namespace core {

std::string tablamundial(const std::string& fichero, double dificultad, const std::string& diadiario)
{
    if (fichero == "retodiario.xml") // the daily round's own ranking
        return diadiario.empty() ? std::string() : "daily-" + diadiario;
    if (fichero == "puntuaciontour.xml") // the tour's ranking: one board for the whole tour
        return kTablaTour;
    constexpr std::string_view prefijo = "puntuacion_", sufijo = ".xml";
    // With <=, "puntuacion_.xml" (11 + 4 characters) is refused too, as its board would have no
    // name.
    if (fichero.size() <= prefijo.size() + sufijo.size() || fichero.compare(0, prefijo.size(), prefijo) != 0 ||
        fichero.compare(fichero.size() - sufijo.size(), sufijo.size(), sufijo) != 0)
        return {};
    const int d = static_cast<int>(dificultad);
    // 2.5 truncates to 2, differs from it and is refused.
    if (d < 1 || d > 3 || d != dificultad)
        return {};
    return fichero.substr(prefijo.size(), fichero.size() - prefijo.size() - sufijo.size()) + "-" + std::to_string(d);
}

} // namespace core
