#pragma once

#include "core/game_state.h"
#include "platform/storage/files.h"
#include "replays/repeticion.h"
#include "results/indicerepeticiones.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace replays {

// The replays of the stored rankings, in the documents folder's "replays/": one file per stored score
// (a tour's holds its ten rounds), linked to its ranking row by the index the ranking writers keep
// (results/indicerepeticiones.h). The rankings stay exactly as they are: a replay follows its row, and
// goes when the row goes; a missing or damaged replay or index only means an entry without a replay.
using results::kCarpetaRepeticiones;
using results::kIndiceRepeticiones;

class MejoresRepeticiones {
public:
    MejoresRepeticiones(const platform::Folders& folders, Repeticion cabecera);

    // A finished round whose result window has stored its score at `donde`: kept for its row when it
    // took one (written to the fresh name the ranking's writer proposed), a tour round added to the
    // tour's chain, kept whole when the completed tour entered the tour ranking, a daily round kept as
    // the day's best when it ranks first. Returns the name kept for the row ("" for none).
    std::string guardar(const Ronda& ronda, const core::PuntuacionGuardada& donde);

    // The replay of a stored entry: a per-screen ranking's entry by rank (1-based), a tour by its id.
    std::optional<std::filesystem::path> deentrada(std::string_view ranking, int rango);
    std::optional<std::filesystem::path> detour(const std::string& id);

    // At start: drops the links whose rows are gone (a kill between a ranking's write and its index's,
    // a ranking reset by hand) with their files, and removes replay files no link names.
    void conciliar();

private:
    std::filesystem::path ruta(std::string_view fichero) const;
    bool escribir(const std::string& fichero, const std::vector<Ronda>& rondas) const;
    std::string rondatour(const Ronda& ronda, const core::PuntuacionGuardada& donde);
    void retirarhuerfanas(const results::IndiceRepeticiones& indice) const;

    const platform::Folders& folders_;
    Repeticion cabecera_;
};

} // namespace replays
