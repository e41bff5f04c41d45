/*
 * Keeps replay files next to the stored rankings and ties them together through an index of links.
 * A finished round goes through ronda to rondasingle or rondatour, which read the ranking as it
 * stands before the new score is stored, drop stale links, write the replay and save the index
 * last. emparejar works out which link belongs to which entry, and both cleaning and lookup of
 * per-screen rankings rest on it. Tours are matched by id instead, and their rounds gather in a
 * chain file until the last screen is played.
 */
#include "replays/mejores.h"

#include "core/xml.h"
#include "platform/runtime/log.h"
#include "replays/diaria.h"
#include "replays/nodos.h"
#include "results/ficheropuntuaciones.h"

#include <set>

namespace replays {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCadenaTour = "tourencurso-";
// The share bonus a single screen's entry may have taken since its round: its replay still matches it.
constexpr double kBonos[] = {0, 10000, 20000};

// Cuts at the last dot: "a.b.xml" gives "a.b", and a name without a dot comes back whole.
std::string raiz(std::string_view fichero)
{
    const auto punto = fichero.rfind('.');
    return std::string(fichero.substr(0, punto));
}

bool estour(const std::string& modalidad)
{
    return modalidad.rfind("Tour-", 0) == 0;
}

} // namespace

// Only the version and huella of `cabecera` are wanted, so its rounds are emptied; escribir fills
// them in on a copy. `folders` is held by reference and must outlive this object.
MejoresRepeticiones::MejoresRepeticiones(const platform::Folders& folders, Repeticion cabecera)
    : folders_(folders), cabecera_(std::move(cabecera))
{
    cabecera_.rondas.clear();
}

fs::path MejoresRepeticiones::ruta(std::string_view fichero) const
{
    return folders_.root(platform::Folder::Documents) / kCarpetaRepeticiones / fichero;
}

// A document that can't be loaded gives no links and starts numbering at 1. The lower bound of 1
// also covers a stored number that is zero or negative.
Indice MejoresRepeticiones::leerindice() const
{
    Indice indice;
    const auto documento = core::cargardocumento(folders_, kIndiceRepeticiones);
    if (!documento)
        return indice;
    indice.siguiente = std::max(1LL, static_cast<long long>(core::anumero(campo(*documento, 1))));
    if (const auto* enlaces = documento->child_at(2))
        for (const auto& e : enlaces->child)
            indice.enlaces.push_back({campo(e, 1), campo(e, 2), campo(e, 3), campo(e, 4)});
    return indice;
}

// leerindice reads these fields by position, so the order in which the children are added is the
// file format.
void MejoresRepeticiones::guardarindice(const Indice& indice) const
{
    core::XmlNode documento;
    documento.name = "repeticiones";
    documento.child.push_back(hoja("siguiente", std::to_string(indice.siguiente)));
    core::XmlNode enlaces;
    enlaces.name = "enlaces";
    for (const auto& e : indice.enlaces) {
        core::XmlNode n;
        n.name = "enlace";
        n.child = {hoja("ranking", e.ranking), hoja("entrada", e.valor), hoja("fecha", e.fecha),
                   hoja("fichero", e.fichero)};
        enlaces.child.push_back(std::move(n));
    }
    documento.child.push_back(std::move(enlaces));
    std::error_code ec;
    fs::create_directories(folders_.root(platform::Folder::Documents) / kCarpetaRepeticiones, ec);
    core::reemplazarfichero(folders_, kIndiceRepeticiones, "replays/indicetmp.xml", core::escribirdocumento(documento));
}

bool MejoresRepeticiones::escribir(const std::string& fichero, const std::vector<Ronda>& rondas) const
{
    Repeticion r = cabecera_;
    r.rondas = rondas;
    const fs::path destino = ruta(fichero);
    std::error_code ec;
    fs::create_directories(destino.parent_path(), ec);
    return platform::replace_file_atomically(destino, destino.string() + ".tmp", escribirrepeticion(r));
}

// The result runs parallel to indice.enlaces, one rank per link, and links of other rankings hold
// their place with 0. Callers index both with the same `i`, so the ranks are void once the links
// change.
std::vector<int> MejoresRepeticiones::emparejar(const Indice& indice, std::string_view ranking) const
{
    // A ranking never stored has no entries: reading it would seed it, and looking must change no file.
    const results::Puntuaciones p = core::ficherovacio(folders_, ranking, platform::Folder::Documents)
                                        ? results::Puntuaciones{}
                                        : results::leerpuntuaciones(folders_, ranking);
    // Each entry can be claimed once. Two links with the same score and date, whose entries stand
    // at ranks 3 and 4, get 3 and 4 in the order of the index instead of both getting 3.
    std::vector<bool> tomada(p.entradas.size(), false);
    std::vector<int> rangos;
    for (const auto& e : indice.enlaces) {
        if (e.ranking != ranking) {
            rangos.push_back(0);
            continue;
        }
        int rango = 0;
        for (std::size_t i = 0; i < p.entradas.size() && rango == 0; ++i) {
            if (tomada[i] || p.entradas[i].fecha != e.fecha)
                continue;
            // The entry may exceed the linked score by exactly one of the bonuses: a link of 50000
            // matches an entry of 50000, 60000 or 70000 with its date, but not one of 55000.
            const double d = core::anumero(p.entradas[i].valor) - core::anumero(e.valor);
            for (const double bono : kBonos)
                if (d == bono) {
                    tomada[i] = true;
                    rango = static_cast<int>(i) + 1;
                    break;
                }
        }
        rangos.push_back(rango);
    }
    return rangos;
}

// Changes `indice` in memory and deletes replay files at once, so the caller has to save the index
// afterwards.
void MejoresRepeticiones::conciliarranking(Indice& indice, std::string_view ranking) const
{
    std::set<std::string> tours;
    if (ranking == results::kRankingTour)
        for (const auto& t : results::leerrankingtour(folders_).tours)
            tours.insert(t.id);
    // Tours need no ranks, so the vector stays empty for them; the test below reads it only for
    // per-screen rankings.
    const std::vector<int> rangos = ranking == results::kRankingTour ? std::vector<int>() : emparejar(indice, ranking);
    std::vector<Enlace> quedan;
    for (std::size_t i = 0; i < indice.enlaces.size(); ++i) {
        const Enlace& e = indice.enlaces[i];
        const bool vale = e.ranking != ranking ||
                          (ranking == results::kRankingTour ? tours.count(e.valor) > 0 : rangos[i] > 0);
        if (vale) {
            quedan.push_back(e);
        } else {
            // A failed removal is ignored and the link is dropped all the same.
            std::error_code ec;
            fs::remove(ruta(e.fichero), ec);
            platform::log_line("Repeticion retirada: " + e.fichero);
        }
    }
    indice.enlaces = std::move(quedan);
}

// The ranking names are gathered first, since conciliarranking replaces the vector of links, and
// the set has each ranking read once. Links are only ever removed here, so an unchanged count
// means there is nothing to save.
void MejoresRepeticiones::conciliar()
{
    Indice indice = leerindice();
    const std::size_t antes = indice.enlaces.size();
    std::set<std::string> rankings;
    for (const auto& e : indice.enlaces)
        rankings.insert(e.ranking);
    for (const auto& r : rankings)
        conciliarranking(indice, r);
    if (indice.enlaces.size() != antes)
        guardarindice(indice);
}

// Daily rounds are left out because guardarmejordiaria keeps their replay in a file of its own.
void MejoresRepeticiones::ronda(const Ronda& ronda)
{
    if (ronda.fichero.empty() || ronda.fichero == kRankingDiario)
        return;
    if (estour(ronda.modalidad))
        rondatour(ronda);
    else
        rondasingle(ronda);
}

// Stale links are dropped before the new one is added: its entry isn't stored yet, so cleaning
// afterwards would delete the fresh replay.
void MejoresRepeticiones::rondasingle(const Ronda& ronda)
{
    const results::Puntuaciones cargadas = results::leerpuntuaciones(folders_, ronda.fichero);
    const int rango = results::rangopuntuacion(cargadas, ronda.puntos);
    Indice indice = leerindice();
    conciliarranking(indice, ronda.fichero);
    if (rango <= results::kMaximoRanking) {
        // The entries from `rango` on move down one: those pushed past the last place lose their replays.
        const std::vector<int> rangos = emparejar(indice, ronda.fichero);
        // With the new score coming in at or above it, only a link at the last permitted rank is
        // pushed out; one a place higher moves into the last place and stays. Links with rank 0,
        // from other rankings, fail the first comparison.
        std::vector<Enlace> quedan;
        for (std::size_t i = 0; i < indice.enlaces.size(); ++i) {
            if (indice.enlaces[i].ranking == ronda.fichero && rangos[i] >= rango && rangos[i] + 1 > results::kMaximoRanking) {
                std::error_code ec;
                fs::remove(ruta(indice.enlaces[i].fichero), ec);
                continue;
            }
            quedan.push_back(indice.enlaces[i]);
        }
        indice.enlaces = std::move(quedan);
        // The number goes up even when writing fails, and the index is saved in any case, so a
        // number isn't handed out twice. With 7 next, "a.xml" gives "a-7.replay".
        const std::string fichero = raiz(ronda.fichero) + "-" + std::to_string(indice.siguiente++) + ".replay";
        // The link is added only once its file is written. Its score and date are what emparejar
        // later looks for in the ranking.
        if (escribir(fichero, {ronda})) {
            indice.enlaces.push_back({ronda.fichero, std::to_string(ronda.puntos),
                                      results::textofecha(results::fechalocal()), fichero});
            platform::log_line("Repeticion guardada: " + fichero);
        }
    }
    guardarindice(indice);
}

// The tour in progress is the yardstick: the chain must hold one round for each screen before the
// next one due, and this round must be for that screen.
void MejoresRepeticiones::rondatour(const Ronda& ronda)
{
    const results::TourEnCurso tour = results::leertourencurso(folders_);
    // The position of the next screen equals the number already played. If its name isn't found
    // the count reaches the size of the list, which the check below refuses.
    std::size_t jugadas = 0;
    while (jugadas < tour.pantallas.size() && tour.pantallas[jugadas].nombre != tour.siguiente_nombre)
        ++jugadas;
    const std::string cadena = std::string(kCadenaTour) + tour.id + ".replay";
    std::vector<Ronda> rondas;
    // The first screen starts from an empty chain, whatever file may be there. Anything other than
    // a readable Repeticion also leaves `rondas` empty, and the count below then ends the chain.
    if (jugadas > 0)
        if (const auto texto = platform::read_file(ruta(cadena))) {
            auto leido = leerrepeticion(*texto, cabecera_.version, cabecera_.huella);
            if (auto* r = std::get_if<Repeticion>(&leido))
                rondas = std::move(r->rondas);
        }
    std::error_code ec;
    if (rondas.size() != jugadas || jugadas >= tour.pantallas.size() || tour.siguiente_nombre != ronda.pantalla) {
        // A chain broken (a round played before this feature, or a damaged file): this tour has no replay.
        fs::remove(ruta(cadena), ec);
        return;
    }
    rondas.push_back(ronda);
    // In a tour of ten, the ninth screen has 8 before it and 8 + 1 < 10, so the chain is written
    // back; the tenth gives 9 + 1 = 10 and goes on to the ranking.
    if (jugadas + 1 < tour.pantallas.size()) {
        escribir(cadena, rondas);
        return;
    }
    // The tour's last round: the whole chain is kept when the tour enters the ranking.
    fs::remove(ruta(cadena), ec);
    long long total = 0;
    for (const Ronda& r : rondas)
        total += r.puntos;
    // The tour is added to a ranking in memory only, to learn whether its id would be in the
    // result. Nothing is stored in the ranking here.
    results::TourGuardado nuevo;
    nuevo.id = tour.id;
    nuevo.scoretotal = std::to_string(total);
    const results::RankingTour despues = results::contour(results::leerrankingtour(folders_), nuevo);
    Indice indice = leerindice();
    // This has to come before the new link, because the stored ranking doesn't hold this tour's id
    // yet and the link would be taken for a stale one.
    conciliarranking(indice, results::kRankingTour);
    const bool entra = std::any_of(despues.tours.begin(), despues.tours.end(),
                                   [&](const results::TourGuardado& t) { return t.id == tour.id; });
    if (entra) {
        const std::string fichero = "tour-" + std::to_string(indice.siguiente++) + ".replay";
        if (escribir(fichero, rondas)) {
            indice.enlaces.push_back({std::string(results::kRankingTour), tour.id, "", fichero});
            platform::log_line("Repeticion guardada: " + fichero);
        }
    }
    guardarindice(indice);
}

// `rango` must be 1 or more, since emparejar marks links without an entry with 0. A link whose
// file is gone is passed over, as if the entry had no replay.
std::optional<fs::path> MejoresRepeticiones::deentrada(std::string_view ranking, int rango)
{
    const Indice indice = leerindice();
    const std::vector<int> rangos = emparejar(indice, ranking);
    for (std::size_t i = 0; i < indice.enlaces.size(); ++i)
        if (indice.enlaces[i].ranking == ranking && rangos[i] == rango && fs::exists(ruta(indice.enlaces[i].fichero)))
            return ruta(indice.enlaces[i].fichero);
    return std::nullopt;
}

// The id alone identifies the link, so the tour ranking isn't read: a link stays findable until
// conciliarranking drops it.
std::optional<fs::path> MejoresRepeticiones::detour(const std::string& id)
{
    for (const auto& e : leerindice().enlaces)
        if (e.ranking == results::kRankingTour && e.valor == id && fs::exists(ruta(e.fichero)))
            return ruta(e.fichero);
    return std::nullopt;
}

} // namespace replays
