#pragma once

#include "core/game_state.h"
#include "platform/storage/files.h"
#include "replays/repeticion.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replays {

// The replays of the stored rankings, in the documents folder's "replays/": one file per stored score
// (a tour's holds its ten rounds), linked to its ranking entry by our own index "replays/indice.xml".
// The rankings stay exactly as they are: a replay follows its entry, and goes when the entry goes;
// a missing or damaged replay or index only means an entry without a replay.
inline constexpr std::string_view kCarpetaRepeticiones = "replays";
inline constexpr std::string_view kIndiceRepeticiones = "replays/indice.xml";

// One link: the ranking file, the entry (a per-screen entry by its score and date, a tour by its id) and
// the replay's file name inside "replays/".
struct Enlace {
    std::string ranking;
    std::string valor;
    std::string fecha;
    std::string fichero;
};

struct Indice {
    long long siguiente = 1; // number of the next replay file
    std::vector<Enlace> enlaces;
};

class MejoresRepeticiones {
public:
    MejoresRepeticiones(const platform::Folders& folders, Repeticion cabecera);

    // A finished round: kept when its score enters its screen's ranking; a tour round joins the tour's
    // chain, kept whole when the completed tour enters the tour ranking. Call before the result window
    // stores the score.
    void ronda(const Ronda& ronda);

    // The replay of a stored entry: a per-screen ranking's entry by rank (1-based), a tour by its id.
    std::optional<std::filesystem::path> deentrada(std::string_view ranking, int rango);
    std::optional<std::filesystem::path> detour(const std::string& id);

    // Drops the links (and replays) of entries no longer in their rankings.
    void conciliar();

    Indice leerindice() const;

private:
    void guardarindice(const Indice& indice) const;
    std::filesystem::path ruta(std::string_view fichero) const;
    bool escribir(const std::string& fichero, const std::vector<Ronda>& rondas) const;
    // The per-screen ranking's links matched to its entries: rank (1-based) of each link, 0 for none.
    std::vector<int> emparejar(const Indice& indice, std::string_view ranking) const;
    void conciliarranking(Indice& indice, std::string_view ranking) const;
    void rondasingle(const Ronda& ronda);
    void rondatour(const Ronda& ronda);

    const platform::Folders& folders_;
    Repeticion cabecera_;
};

} // namespace replays
