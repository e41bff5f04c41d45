/*
 * Keeps an index that ties rows of the stored rankings to replay files, and moves those ties as
 * the rankings change. The two linking functions load the index, ask a callback for the new
 * replay's file name, filter the links into a fresh list and save only when something changed.
 * Screen links are found by row number and checked against the row's score and date, while tour
 * links are found by the tour's id and carry row 0. Dropping a link usually deletes its file as
 * well, so the order of asking, checking and shifting matters.
 */
#include "results/indicerepeticiones.h"

#include "core/xml.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace results {

namespace fs = std::filesystem;

namespace {

// The form this code writes; an index without it was written by an earlier version.
constexpr std::string_view kForma = "2";
// The share bonus a single screen's entry may have taken since its round: an earlier index still matches it.
constexpr double kBonos[] = {0, 10000, 20000};

using core::campo;
using core::elemento;
using core::hoja;
// Cuts at the last dot, so "nivel.xml" gives "nivel"; a name without a dot comes back whole, since
// substr accepts npos as a length.
std::string raiz(std::string_view fichero)
{
    return std::string(fichero.substr(0, fichero.rfind('.')));
}

void retirar(const platform::Folders& folders, const EnlaceRepeticion& e)
{
    // The error code overload keeps a failed removal from throwing, and the caller drops the link
    // either way.
    std::error_code ec;
    fs::remove(rutarepeticion(folders, e.fichero), ec);
    platform::log_line("Repeticion retirada: " + e.fichero);
}

// An earlier version's links carry no row: each is placed on the first row not yet taken with its date
// and its score (plus a share bonus), once, and those that find none go with their files.
void convertir(const platform::Folders& folders, IndiceRepeticiones& indice)
{
    std::vector<std::string> rankings;
    // Each ranking is listed once, so its file is read once and its links share one set of taken
    // rows.
    for (const auto& e : indice.enlaces)
        if (e.ranking != kRankingTour && std::find(rankings.begin(), rankings.end(), e.ranking) == rankings.end())
            rankings.push_back(e.ranking);
    std::vector<EnlaceRepeticion> quedan;
    std::vector<Puntuaciones> leidos;
    for (const auto& r : rankings)
        leidos.push_back(rankingguardado(folders, r));
    std::vector<std::vector<bool>> tomadas;
    for (const auto& p : leidos)
        tomadas.emplace_back(p.entradas.size(), false);
    for (auto e : indice.enlaces) {
        if (e.ranking == kRankingTour) {
            // Tour links are matched by the id in `valor`, so they need no row and skip the
            // matching below.
            e.fila = 0;
            quedan.push_back(std::move(e));
            continue;
        }
        const auto k = static_cast<std::size_t>(std::find(rankings.begin(), rankings.end(), e.ranking) - rankings.begin());
        const Puntuaciones& p = leidos[k];
        int fila = 0;
        for (std::size_t i = 0; i < p.entradas.size() && fila == 0; ++i) {
            if (tomadas[k][i] || p.entradas[i].fecha != e.fecha)
                continue;
            // The row must exceed the link's score by exactly one of the bonuses: a link of 50000
            // matches a row of 70000 (difference 20000) but not one of 65000 (15000).
            const double d = core::anumero(p.entradas[i].valor) - core::anumero(e.valor);
            for (const double bono : kBonos)
                if (d == bono) {
                    tomadas[k][i] = true;
                    fila = static_cast<int>(i) + 1;
                    break;
                }
        }
        if (fila == 0) {
            retirar(folders, e);
            continue;
        }
        e.fila = fila;
        // The row's own text replaces the link's score, because enlacevalido compares text and
        // would reject a link still holding the score without its bonus.
        e.valor = p.entradas[static_cast<std::size_t>(fila) - 1].valor;
        quedan.push_back(std::move(e));
    }
    indice.enlaces = std::move(quedan);
}

} // namespace

Puntuaciones rankingguardado(const platform::Folders& folders, const std::string& ranking)
{
    // An absent or empty ranking counts as having no rows; leerpuntuaciones would seed it from the
    // resource folder instead.
    if (core::ficherovacio(folders, ranking, platform::Folder::Documents)) {
        Puntuaciones vacias;
        vacias.fichero = ranking;
        return vacias;
    }
    return leerpuntuaciones(folders, ranking);
}

fs::path rutarepeticion(const platform::Folders& folders, std::string_view fichero)
{
    return folders.root(platform::Folder::Documents) / kCarpetaRepeticiones / fichero;
}

IndiceRepeticiones leerindicerepeticiones(const platform::Folders& folders)
{
    IndiceRepeticiones indice;
    // Most players' folders have none yet: nothing to read, and nothing to log.
    if (core::ficherovacio(folders, kIndiceRepeticiones, platform::Folder::Documents))
        return indice;
    const auto documento = core::cargardocumento(folders, kIndiceRepeticiones);
    if (!documento)
        return indice;
    // Fields are read by position, counted from 1, in the order guardarindicerepeticiones writes
    // them. The row is clamped before its cast to int, and one outside the ranking is later
    // refused by enlacevalido.
    indice.siguiente = std::max(1LL, static_cast<long long>(core::anumero(campo(*documento, 1))));
    if (const auto* enlaces = documento->child_at(2))
        for (const auto& e : enlaces->child)
            indice.enlaces.push_back({campo(e, 1), campo(e, 2), campo(e, 3), campo(e, 4),
                                      static_cast<int>(std::clamp(core::anumero(campo(e, 5)), 0.0, 1000.0))});
    const auto forma = documento->properties.find("forma");
    if (forma == documento->properties.end() || forma->second != kForma) {
        // Saving straight after the conversion stores the current form, so the next read finds it
        // and skips this step.
        convertir(folders, indice);
        platform::log_line("The replays index was written by an earlier version: its links now name their rows");
        guardarindicerepeticiones(folders, indice);
    }
    return indice;
}

bool guardarindicerepeticiones(const platform::Folders& folders, const IndiceRepeticiones& indice)
{
    core::XmlNode documento;
    documento.name = "repeticiones";
    documento.properties["forma"] = std::string(kForma);
    documento.child.push_back(hoja("siguiente", std::to_string(indice.siguiente)));
    core::XmlNode enlaces = elemento("enlaces", {});
    // The order of these five fields is what the reader relies on; a new field has to go after
    // them.
    for (const auto& e : indice.enlaces)
        enlaces.child.push_back(elemento("enlace", {hoja("ranking", e.ranking), hoja("entrada", e.valor),
                                                    hoja("fecha", e.fecha), hoja("fichero", e.fichero),
                                                    hoja("fila", std::to_string(e.fila))}));
    documento.child.push_back(std::move(enlaces));
    std::error_code ec;
    fs::create_directories(folders.root(platform::Folder::Documents) / kCarpetaRepeticiones, ec);
    return core::reemplazarfichero(folders, kIndiceRepeticiones, kIndiceRepeticionesTemporal,
                                   core::escribirdocumento(documento));
}

// Rows count from 1, so the range check must come before the subtraction. Score and date are
// compared as text, exactly as stored.
bool enlacevalido(const EnlaceRepeticion& enlace, const Puntuaciones& ranking)
{
    if (enlace.fila < 1 || static_cast<std::size_t>(enlace.fila) > ranking.entradas.size())
        return false;
    const EntradaPuntuacion& fila = ranking.entradas[static_cast<std::size_t>(enlace.fila) - 1];
    return fila.valor == enlace.valor && fila.fecha == enlace.fecha;
}

// `antes` must be the ranking as it stood before the change, as the links still carry its row
// numbers.
void enlazarfilas(const platform::Folders& folders, const Puntuaciones& antes, CambioRanking cambio, int rango,
                  long long puntos, const std::string& fecha, const RepeticionFila& repeticion)
{
    IndiceRepeticiones indice = leerindicerepeticiones(folders);
    const std::string propuesto = raiz(antes.fichero) + "-" + std::to_string(indice.siguiente) + ".replay";
    // The callback is asked before any link is dropped, so that a file it returns can be spared
    // below even if an old link names it.
    const std::string nuevo =
        cambio == CambioRanking::Insercion && repeticion ? repeticion(rango, propuesto) : std::string();
    bool cambiado = false;
    // The number is used up only when the proposed name was taken; with 7 next, "nivel-7.replay"
    // moves it to 8, while another name leaves it at 7.
    if (!nuevo.empty() && nuevo == propuesto) {
        ++indice.siguiente;
        cambiado = true;
    }
    std::vector<EnlaceRepeticion> quedan;
    for (auto e : indice.enlaces) {
        if (e.ranking != antes.fichero) {
            quedan.push_back(std::move(e));
            continue;
        }
        cambiado = true;
        // Validity is tested before any shifting, while `fila` still refers to a row of `antes`.
        if (!enlacevalido(e, antes) || cambio == CambioRanking::Vaciado) {
            if (e.fichero != nuevo)
                retirar(folders, e);
            continue;
        }
        if (cambio == CambioRanking::Insercion && e.fila >= rango) {
            // Inserting at rank 3 moves a link from row 3 to 4, and one on row 25 becomes 26 and
            // leaves with its file.
            if (++e.fila > kMaximoRanking) {
                retirar(folders, e);
                continue;
            }
        } else if (cambio == CambioRanking::Retirada && e.fila == rango) {
            continue; // its file waits for the row to be placed again
        } else if (cambio == CambioRanking::Retirada && e.fila > rango) {
            --e.fila;
        }
        quedan.push_back(std::move(e));
    }
    if (!nuevo.empty() && rango >= 1 && rango <= kMaximoRanking) {
        // The score is written with to_string because later checks compare it with the row's text.
        quedan.push_back({antes.fichero, std::to_string(puntos), fecha, nuevo, rango});
        platform::log_line("Repeticion guardada: " + nuevo);
        cambiado = true;
    }
    indice.enlaces = std::move(quedan);
    if (cambiado)
        guardarindicerepeticiones(folders, indice);
}

// Unlike enlazarfilas, this takes the ranking after the insertion: a link survives by its id still
// being present, so no rows are shifted.
void enlazartours(const platform::Folders& folders, const RankingTour& despues, const std::string& id, int rango,
                  const RepeticionFila& repeticion)
{
    IndiceRepeticiones indice = leerindicerepeticiones(folders);
    const std::string propuesto = "tour-" + std::to_string(indice.siguiente) + ".replay";
    const std::string nuevo = repeticion ? repeticion(rango, propuesto) : std::string();
    bool cambiado = false;
    if (!nuevo.empty() && nuevo == propuesto) {
        ++indice.siguiente;
        cambiado = true;
    }
    std::set<std::string> tours;
    for (const auto& t : despues.tours)
        tours.insert(t.id);
    std::vector<EnlaceRepeticion> quedan;
    for (auto e : indice.enlaces) {
        // Links of the id being stored go too, which leaves at most one link for it once the new
        // one is added.
        if (e.ranking == kRankingTour && (tours.count(e.valor) == 0 || e.valor == id)) {
            cambiado = true;
            if (e.fichero != nuevo)
                retirar(folders, e);
            continue;
        }
        quedan.push_back(std::move(e));
    }
    // A rank within 25 is not enough: the id must also be in the stored ranking, or the next call
    // would drop the link.
    if (!nuevo.empty() && rango >= 1 && rango <= kMaximoRanking && tours.count(id) > 0) {
        quedan.push_back({std::string(kRankingTour), id, "", nuevo, 0});
        platform::log_line("Repeticion guardada: " + nuevo);
        cambiado = true;
    }
    indice.enlaces = std::move(quedan);
    if (cambiado)
        guardarindicerepeticiones(folders, indice);
}

} // namespace results
