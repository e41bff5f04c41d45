/*
 * Loads the screen catalogue from XML and turns a board's name into the round its ticket plays.
 * leercatalogo comes first, since the others look screens up in its result; rondadetablero then
 * tries the tour, the daily board and the screen boards in that order, and rondasdeticket expands
 * a tour's round into one for every screen.
 */
#include "catalogo.h"

#include "core/tablamundial.h"
#include "core/xml.h"
#include "platform/storage/files.h"
#include "replays/diaria.h"
#include "results/ficheropuntuaciones.h"

#include <charconv>

namespace boards {

std::optional<Catalogo> leercatalogo(const std::filesystem::path& recursos)
{
    const auto texto = platform::read_file(recursos / "pantallas.xml");
    if (!texto)
        return std::nullopt;
    std::optional<core::XmlNode> raiz;
    try {
        raiz = core::XmlParser::ParseXmlText(*texto);
    } catch (const core::XmlParseError&) {
        return std::nullopt;
    }
    if (!raiz)
        return std::nullopt;
    Catalogo c;
    c.texto = *texto;
    for (const auto& p : raiz->child) {
        // An element lacking one of the three is passed over without failing the whole catalogue.
        const auto* nombre = p.child_at(1);
        const auto* escena = p.child_at(2);
        const auto* fichero = p.child_at(3);
        if (!nombre || !escena || !fichero)
            continue;
        // The file name goes in twice; the second copy is cut down to the board's name, from
        // "puntuacion_bolas.xml" to "bolas".
        Pantalla pantalla{nombre->text(), escena->text(), fichero->text(), fichero->text()};
        std::string& t = pantalla.tablero;
        if (t.rfind("puntuacion_", 0) == 0)
            t.erase(0, 11);
        if (t.size() > 4 && t.compare(t.size() - 4, 4, ".xml") == 0)
            t.erase(t.size() - 4);
        c.pantallas.push_back(std::move(pantalla));
    }
    // A catalogue returned from here has at least one screen, which rondadetablero relies on when
    // it takes the first.
    if (c.pantallas.empty())
        return std::nullopt;
    return c;
}

std::vector<Ronda> rondasdeticket(const Catalogo& catalogo, const Ronda& ronda)
{
    if (!ronda.gira)
        return {ronda};
    std::vector<Ronda> rondas;
    for (std::size_t i = 0; i < catalogo.pantallas.size(); ++i) {
        const Pantalla& p = catalogo.pantallas[i];
        Ronda r = ronda;
        r.pantalla = p.nombre;
        r.escena = p.escena;
        // The seed depends on the screen's position, so reordering the catalogue changes the
        // rounds of a tour.
        r.semilla = core::semillarondatour(ronda.semilla, i);
        rondas.push_back(std::move(r));
    }
    return rondas;
}

bool nombretablero(std::string_view tablero)
{
    if (tablero.empty() || tablero.size() > 64)
        return false;
    for (const char c : tablero)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::optional<Ronda> rondadetablero(const Catalogo& catalogo, std::string_view tablero, std::string_view hoy,
                                    std::uint64_t semilla)
{
    if (!nombretablero(tablero))
        return std::nullopt;
    if (tablero == core::kTablaTour) {
        const Pantalla& p = catalogo.pantallas.front();
        Ronda r{std::string(tablero), p.nombre, p.escena, std::string(results::kRankingTour), kDificultadTour, semilla, false};
        r.gira = true;
        return r;
    }
    if (tablero.rfind("daily-", 0) == 0) {
        const auto dia = replays::leerdia(tablero.substr(6));
        if (!dia || tablero.substr(6) != hoy)
            return std::nullopt;
        const auto reto = replays::retodiario(*dia, catalogo.pantallas.size());
        // The index counts from 1, hence the check against 0 and the subtraction below.
        if (reto.indice < 1 || reto.indice > catalogo.pantallas.size())
            return std::nullopt;
        const Pantalla& p = catalogo.pantallas[reto.indice - 1];
        return Ronda{std::string(tablero), p.nombre, p.escena, std::string(replays::kRankingDiario),
                     static_cast<int>(reto.dificultad), reto.semilla, true};
    }
    // The last hyphen splits name and difficulty, with exactly one character after it: in
    // "bolas-2" it is at 5 and the size is 7, while "bolas-12" has size 8 and is refused.
    const auto guion = tablero.rfind('-');
    if (guion == std::string_view::npos || guion + 2 != tablero.size())
        return std::nullopt;
    const char d = tablero.back();
    if (d < '1' || d > '3')
        return std::nullopt;
    for (const Pantalla& p : catalogo.pantallas)
        if (p.tablero == tablero.substr(0, guion))
            return Ronda{std::string(tablero), p.nombre, p.escena, p.fichero, d - '0', semilla, false};
    return std::nullopt;
}

} // namespace boards
