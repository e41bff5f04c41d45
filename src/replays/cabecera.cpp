/*
 * Checks that a round's data agree with each other and with the catalogue of screens.
 * comprobarronda() returns nothing when all its checks pass, otherwise a text naming the first
 * mismatch. It settles the screen first, because later checks use its entry, and then the ranking
 * file by kind of round: dated, tour or single. For a dated round the expected values are worked
 * out again from the date and compared.
 */
#include "replays/cabecera.h"

#include "core/xml.h"
#include "core/settings.h"
#include "platform/runtime/log.h"
#include "replays/diaria.h"

#include <array>

namespace replays {

using core::campo;
using core::elemento;
using core::hoja;

namespace {
constexpr std::array<std::string_view, 5> kModalidades = {"Single-Seleccionar", "Single-Aleatorio", "Tour-Nuevo",
                                                          "Tour-Continuar", "Tour-Restart"};
constexpr std::string_view kRankingTour = "puntuaciontour.xml";

std::string citar(const std::string& texto)
{
    return "\"" + platform::log_excerpt(texto, 80) + "\"";
}

std::string dificultad(double d)
{
    return platform::format_number(d);
}
} // namespace

bool modalidadconocida(const std::string& modalidad)
{
    for (const auto m : kModalidades)
        if (m == modalidad)
            return true;
    return false;
}

// A fresh generator makes the state depend on the seed alone, so a round's stored state can be
// compared with it.
platform::Random::State azardesemilla(std::uint64_t semilla)
{
    platform::Random azar;
    azar.reseed(semilla);
    return azar.state();
}

std::optional<std::string> comprobarronda(const Ronda& r, const core::XmlNode& catalogo)
{
    // Screens may share a level scene (the two duck screens do): the pair names the screen.
    std::size_t indice = 0;
    std::string nombres;
    // indice counts from 1, with 0 for no match. Names are gathered from every entry with this
    // scene: none means an unknown scene, while some with indice still 0 mean a wrong name for a
    // known one.
    for (std::size_t i = 1; i <= catalogo.child.size(); ++i)
        if (campo(catalogo.child[i - 1], 2) == r.escena) {
            nombres += (nombres.empty() ? "" : ", ") + campo(catalogo.child[i - 1], 1);
            if (campo(catalogo.child[i - 1], 1) == r.pantalla)
                indice = i;
        }
    if (nombres.empty())
        return "scene " + citar(r.escena) + " is not a screen of the catalogue";
    if (indice == 0)
        return "screen " + citar(r.pantalla) + " is not the name of scene " + r.escena + " (" + nombres + ")";
    const core::XmlNode& entrada = catalogo.child[indice - 1];
    if (!modalidadconocida(r.modalidad))
        return "mode " + citar(r.modalidad) + " is not a play mode";
    const bool tour = r.modalidad.rfind("Tour-", 0) == 0;
    if (!r.dia.empty()) {
        const auto dia = leerdia(r.dia);
        if (!dia)
            return "date " + citar(r.dia) + " is not a day";
        // retodiario() gets only the day and the number of screens, not the round's own claims, so
        // its result can be held against them.
        const RetoDiario reto = retodiario(*dia, catalogo.child.size());
        if (reto.indice != indice)
            return "date " + r.dia + " plays " + campo(*catalogo.child_at(reto.indice), 1) + ", not " + r.pantalla;
        // Compared without tolerance: the value must be the very double that retodiario() yields.
        if (r.dificultad != reto.dificultad)
            return "difficulty " + dificultad(r.dificultad) + " is not the daily round's of " + r.dia + " (" +
                   dificultad(reto.dificultad) + ")";
        if (r.azar != azardesemilla(reto.semilla))
            return "random state is not the daily round's of " + r.dia;
        if (r.modalidad != "Single-Seleccionar")
            return "mode " + citar(r.modalidad) + " is not the daily round's";
        if (r.fichero != kRankingDiario)
            return "scores " + citar(r.fichero) + " is not the daily round's ranking (" + std::string(kRankingDiario) + ")";
    } else if (r.fichero == kRankingDiario) {
        // Tested before the tour branch, so that an undated round is refused the daily ranking
        // whether tour or single.
        return "scores " + r.fichero + " is the daily round's ranking, but the round has no date";
    } else if (tour) {
        if (r.fichero != kRankingTour)
            return "scores " + citar(r.fichero) + " is not the tour's ranking (" + std::string(kRankingTour) + ")";
    } else if (r.fichero != campo(entrada, 3)) {
        return "scores " + citar(r.fichero) + " is not the ranking of " + r.pantalla + " (" + campo(entrada, 3) + ")";
    }
    // From here on the checks apply to every kind of round.
    if (!core::idiomavalido(r.idioma))
        return "language " + citar(r.idioma) + " is not one of the game's languages";
    if (r.pospausa != "Derecha" && r.pospausa != "Izquierda")
        return "pause " + citar(r.pospausa) + " is neither side (Derecha, Izquierda)";
    return std::nullopt;
}

} // namespace replays
