/*
 * Merges files that two copies of the game stored, choosing the method by file name. Settings are
 * merged as lines, while both kinds of ranking are parsed into entries, compared with the common
 * base as multisets, sorted by score, cut to the maximum, renumbered and turned back into text.
 * The two ranking merges share one template and differ in their parser, their entry key and the
 * field that holds the rank. No state is kept between calls, and an empty optional anywhere along
 * the way means that no merged text is offered.
 */
#include "results/mezcla.h"

#include "results/ficheropuntuaciones.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace results {

namespace {

// What is in `theirs`, less what this copy removed since `base`, plus what it added: entries counted as a
// multiset by `clave`, since two rounds can leave equal entries. Theirs come first, in their order.
template <class T, class Clave>
std::vector<T> unirentradas(const std::vector<T>& base, const std::vector<T>& ours, const std::vector<T>& theirs,
                            Clave clave)
{
    // Counts rather than sets, so that one of two equal entries can be removed. With base A A,
    // ours A and theirs A A B, one A counts as removed: theirs gives A B, and the A of ours is
    // matched against the base and not added again.
    std::map<std::string, int> enbase, ennuestra;
    for (const auto& e : base)
        ++enbase[clave(e)];
    for (const auto& e : ours)
        ++ennuestra[clave(e)];
    std::map<std::string, int> quitadas; // removed by this copy: base minus ours
    // Reading ennuestra[k] creates a zero for a key this copy no longer has, so an entry gone
    // altogether counts as removed n times.
    for (const auto& [k, n] : enbase)
        if (n > ennuestra[k])
            quitadas[k] = n - ennuestra[k];
    std::vector<T> unidas;
    for (const auto& e : theirs) {
        auto q = quitadas.find(clave(e));
        if (q != quitadas.end() && q->second > 0) {
            --q->second;
            continue;
        }
        unidas.push_back(e);
    }
    for (const auto& e : ours) {
        const auto k = clave(e);
        auto b = enbase.find(k);
        if (b != enbase.end() && b->second > 0) {
            --b->second; // there before this copy's change: not an addition
            continue;
        }
        unidas.push_back(e);
    }
    return unidas;
}

// Compares as numbers, not as text, so "900" loses to "1000". A tie returns `a`. The result refers
// to one of the arguments, so both must outlive its use; the callers copy it at once.
const std::string& mayor(const std::string& a, const std::string& b)
{
    return core::anumero(b) > core::anumero(a) ? b : a;
}

std::optional<std::string> mezclarpuntuaciones(const platform::StoredCopies& c, const std::string& fichero)
{
    const auto ours = puntuacionesdeltexto(c.ours, fichero);
    const auto theirs = puntuacionesdeltexto(c.theirs, fichero);
    if (!ours || !theirs)
        return std::nullopt;
    // A base that does not parse counts as empty: nothing is then seen as removed, and each entry
    // of ours counts as an addition.
    const auto base = puntuacionesdeltexto(c.base, fichero).value_or(Puntuaciones{});
    // The rank is left out of the key because another entry's arrival changes it without making
    // this a different entry.
    auto entradas = unirentradas(base.entradas, ours->entradas, theirs->entradas,
                                 [](const EntradaPuntuacion& e) { return e.fecha + '\n' + e.valor; });
    // Stable, so entries with equal scores keep the order of the union, theirs before ours. It
    // must come before the cut, which drops from the end and so loses the lowest scores.
    std::stable_sort(entradas.begin(), entradas.end(), [](const auto& a, const auto& b) {
        return core::anumero(a.valor) > core::anumero(b.valor);
    });
    if (entradas.size() > static_cast<std::size_t>(kMaximoRanking))
        entradas.resize(kMaximoRanking);
    Puntuaciones unidas;
    unidas.fichero = fichero;
    unidas.puntuacionmaxima = mayor(theirs->puntuacionmaxima, ours->puntuacionmaxima);
    // Stored ranks are out of date once the lists are joined, so they are rewritten from the
    // sorted position, starting at 1.
    for (std::size_t i = 0; i < entradas.size(); ++i) {
        entradas[i].orden = std::to_string(i + 1);
        unidas.entradas.push_back(std::move(entradas[i]));
    }
    return textopuntuaciones(unidas);
}

std::optional<std::string> mezclartours(const platform::StoredCopies& c)
{
    const auto ours = rankingtourdeltexto(c.ours);
    const auto theirs = rankingtourdeltexto(c.theirs);
    if (!ours || !theirs)
        return std::nullopt;
    const auto base = rankingtourdeltexto(c.base).value_or(RankingTour{});
    // A tour is what it stored, whatever place it holds now.
    auto tours = unirentradas(base.tours, ours->tours, theirs->tours, [](const TourGuardado& t) {
        std::string clave = t.id + '\n' + t.scoretotal + '\n' + t.fecha;
        for (const auto& p : t.pantallas)
            clave += '\n' + p.nombre + ' ' + p.score;
        return clave;
    });
    std::stable_sort(tours.begin(), tours.end(), [](const auto& a, const auto& b) {
        return core::anumero(a.scoretotal) > core::anumero(b.scoretotal);
    });
    if (tours.size() > static_cast<std::size_t>(kMaximoRanking))
        tours.resize(kMaximoRanking);
    RankingTour unido;
    unido.puntuacionmaxima = mayor(theirs->puntuacionmaxima, ours->puntuacionmaxima);
    for (std::size_t i = 0; i < tours.size(); ++i) {
        tours[i].ranking = std::to_string(i + 1);
        unido.tours.push_back(std::move(tours[i]));
    }
    return textorankingtour(unido);
}

} // namespace

std::optional<std::string> mezclarguardados(const platform::StoredCopies& copias)
{
    const std::filesystem::path ruta(copias.name);
    if (ruta.has_parent_path())
        return std::nullopt; // only the folder's own files are rankings or settings
    const std::string nombre = ruta.filename().string();
    if (nombre == "settings.xml")
        return platform::merge_lines(copias.own, copias.ours, copias.theirs);
    if (nombre == kRankingTour)
        return mezclartours(copias);
    // With position 0, rfind tests just the start of the name. The tour ranking is tested earlier,
    // so it goes to its own parser whatever its name begins with.
    if (nombre.rfind("puntuacion", 0) == 0 || nombre == "retodiario.xml")
        return mezclarpuntuaciones(copias, nombre);
    return std::nullopt;
}

} // namespace results
