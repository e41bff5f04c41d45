#pragma once

// Which stored replay belongs to which ranking row: our own index "replays/indice.xml" in the documents
// folder. The ranking writers keep it: a write that places, moves or drops rows moves, links or drops
// their replays in the same step, right after the ranking itself is stored (and after the new row's
// replay is written), so nothing is ever matched again by score and date. The score and tour files
// stay exactly as they are.
//
// A per-screen link names its row and what the row held when it was linked (score and date); a link
// whose row no longer holds that (a kill between the ranking's write and the index's) is dropped rather
// than shown beside another round. A tour's link names the tour by its id.

#include "platform/storage/files.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace results {

struct Puntuaciones;
struct RankingTour;

inline constexpr std::string_view kCarpetaRepeticiones = "replays";
inline constexpr std::string_view kIndiceRepeticiones = "replays/indice.xml";
inline constexpr std::string_view kIndiceRepeticionesTemporal = "replays/indicetmp.xml";

struct EnlaceRepeticion {
    std::string ranking; // the ranking file
    std::string valor;   // a per-screen row's score as stored, or a tour's id
    std::string fecha;   // a per-screen row's date as stored ("" for a tour)
    std::string fichero; // the replay's file name inside "replays/"
    int fila = 0;        // a per-screen row's rank (1-based); 0 for a tour
};

struct IndiceRepeticiones {
    long long siguiente = 1; // number of the next replay file
    std::vector<EnlaceRepeticion> enlaces;
};

// The index. One written by an earlier version (links by score and date only) is read once, its links
// matched to their rows (a share bonus of 0, 10,000 or 20,000 allowed for), and rewritten in the current
// form; links it cannot place are dropped with their files. Missing or damaged: an empty index.
IndiceRepeticiones leerindicerepeticiones(const platform::Folders& folders);
bool guardarindicerepeticiones(const platform::Folders& folders, const IndiceRepeticiones& indice);

// The path of a replay file named by the index.
std::filesystem::path rutarepeticion(const platform::Folders& folders, std::string_view fichero);

// A per-screen ranking as stored, read without seeding it: one never stored has no entries.
Puntuaciones rankingguardado(const platform::Folders& folders, const std::string& ranking);

// True when the per-screen link still holds its row of `ranking` (the same score and date there).
bool enlacevalido(const EnlaceRepeticion& enlace, const Puntuaciones& ranking);

// The replay kept for the row a ranking write places, asked once the ranking is stored: given the row's
// rank (past 25 when it took none) and a fresh file name to write it to, returns the name of the replay
// now kept for that row (the fresh one once written there, one the caller already had, or "" for none).
using RepeticionFila = std::function<std::string(int rango, const std::string& propuesto)>;

// The index after a per-screen ranking's write, as the ranking writer records it (the ranking file already
// stored). `antes` is the ranking as it was before the write: links that do not hold their row in it are
// dropped first. Then:
//  - an insertion at `rango`: rows from it move down one, those past 25 lose their replays, and the new
//    row gets what `repeticion` returns;
//  - a removal of the row at `rango`: rows below it move up one; the removed row's link goes but its
//    file stays, for the insertion that places the row again (a share bonus);
//  - an empty ranking: every link of it goes with its file.
enum class CambioRanking { Insercion, Retirada, Vaciado };
void enlazarfilas(const platform::Folders& folders, const Puntuaciones& antes, CambioRanking cambio, int rango,
                  long long puntos, const std::string& fecha, const RepeticionFila& repeticion);

// The same for the tour ranking `despues` as just stored: links of tours no longer in it go with their
// files; the tour `id`, when it entered at `rango`, gets what `repeticion` returns.
void enlazartours(const platform::Folders& folders, const RankingTour& despues, const std::string& id, int rango,
                  const RepeticionFila& repeticion);

} // namespace results
