#pragma once

// The player's records in the documents folder: the per-screen score files (25 best scores of a screen),
// the tour ranking "puntuaciontour.xml" (25 best tours) and the tour in progress "tourencurso.xml".
// Every reader seeds a missing or empty file from the resource folder; a file that cannot be parsed or
// does not follow its layout is kept as NAME.damaged (one log line) and read from the seed instead.
// Every writer replaces the whole file through its temporary sibling (core::reemplazarfichero).
// Texts read from the files (ranks, dates, scores) are kept as stored, so a rewrite reproduces them.

#include "core/game_state.h"
#include "core/xml.h"
#include "platform/storage/files.h"
#include "results/indicerepeticiones.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace results {

inline constexpr int kMaximoRanking = 25;
inline constexpr std::string_view kRankingTour = "puntuaciontour.xml";
inline constexpr std::string_view kTourEnCurso = "tourencurso.xml";
inline constexpr std::string_view kNoIniciado = "No Iniciado";
inline constexpr std::string_view kIniciado = "Iniciado";

// A local calendar date.
struct Fecha {
    int dia = 1;
    int mes = 1;
    int anio = 1970;
};

// Today, from the local clock.
Fecha fechalocal();
// Day/month/year without leading zeros, the year in full: "7/3/2026".
std::string textofecha(const Fecha& fecha);

// ---- Per-screen score files

struct EntradaPuntuacion {
    std::string orden; // rank, 1 = best
    std::string fecha;
    std::string valor; // the score
};

struct Puntuaciones {
    std::string fichero;                     // the file's name, also the screen element's `nombre`
    std::string puntuacionmaxima = "0";      // best score ever stored, as written
    std::vector<EntradaPuntuacion> entradas; // rank order
};

// The screen's file, seeded and checked as described above; only its first screen element of its own name
// and the first 25 entries of it are read (the rest is still checked for nesting).
Puntuaciones leerpuntuaciones(const platform::Folders& folders, std::string_view fichero);

// A score file's text as the game reads it (its screen element named `fichero`), or nothing when it does not
// convert.
std::optional<Puntuaciones> puntuacionesdeltexto(std::string_view texto, std::string_view fichero);

// Rank a new score would take: before the first stored entry it equals or beats, else after the last.
// Greater than kMaximoRanking when it does not enter the ranking.
int rangopuntuacion(const Puntuaciones& puntuaciones, long long puntos);

// The record with `puntos` placed at `rango` (entries pushed past 25 are dropped, `puntuacionmaxima`
// raised when beaten). Unchanged when rango is greater than 25.
Puntuaciones conpuntuacion(const Puntuaciones& cargadas, int rango, long long puntos, const std::string& fecha);

// The whole file, line by line.
std::string textopuntuaciones(const Puntuaciones& puntuaciones);

enum class Operacion { Insertar, Eliminar };

// Writes the screen's file from `cargadas`, the record as loaded before the score was placed.
// Insertar: places `puntos` at `rango` dated `hoy`; nothing is written when rango is greater than 25;
// with `enviar`, a record beating the player's best on board estado.indicepuntuacionGC is submitted.
// Eliminar: writes `cargadas` back as it was, taking out what the last insertion placed.
// Once the file is stored, the replays index follows its rows (see enlazarfilas): an insertion's new row
// gets the replay `repeticion` keeps for it, a removed row's replay waits for the row's next insertion.
// An insertion that stores nothing still asks `repeticion`, with a rank past 25.
// True when the file was written.
bool escribirpuntuaciones(const platform::Folders& folders, const Puntuaciones& cargadas, int rango,
                          Operacion operacion, long long puntos, core::GameState* enviar = nullptr,
                          Fecha hoy = fechalocal(), const RepeticionFila& repeticion = {});

// Empties the ranking, keeping the file's first three lines (and so its `puntuacionmaxima`); its rows'
// replays go.
bool reiniciarpuntuaciones(const platform::Folders& folders, std::string_view fichero);

// ---- Tour in progress

struct PantallaTour {
    std::string nombre;
    std::string fic_lua; // the level scene; not stored in the tour ranking
    std::string score;   // "" while not played
    std::string scoreacump;
};

struct TourEnCurso {
    std::string id = "1";
    std::string estado{kNoIniciado};
    std::vector<PantallaTour> pantallas; // play order
    std::string siguiente_nombre;
    std::string siguiente_fic_lua;

    // Anything but exactly "No Iniciado" counts as a tour running.
    bool iniciado() const { return estado != kNoIniciado; }
};

TourEnCurso leertourencurso(const platform::Folders& folders);

// The file as the rewrite produces it: scores kept for the screens before the first one named
// `siguiente_nombre`, written empty for that screen and every one after it.
std::string textotourencurso(const TourEnCurso& tour);
bool guardartour(const platform::Folders& folders, const TourEnCurso& tour);

// A new or restarted tour: the same `id`, "Iniciado", every catalogue screen in order with empty
// values, the catalogue's first screen as the next one.
TourEnCurso tournuevo(std::string id, const core::XmlNode& infopantallas);

// ---- Tour ranking

struct TourGuardado {
    std::string id;
    std::vector<PantallaTour> pantallas; // catalogue order; fic_lua is empty. May be shorter than the catalogue.
    std::string scoretotal;
    std::string ranking; // 1 = best
    std::string fecha;
};

struct RankingTour {
    std::string puntuacionmaxima = "0";
    std::vector<TourGuardado> tours; // ranking order
};

// The tour ranking, seeded and checked as described above; only the first 25 tours the file holds are read
// (the rest is still checked for nesting). `documento`, when given, receives those tours as the tree they
// were read from, for the lists that show the records themselves.
RankingTour leerrankingtour(const platform::Folders& folders, core::XmlNode* documento = nullptr);
std::string textorankingtour(const RankingTour& ranking);
// The tour ranking's text as the game reads it, or nothing when it does not convert.
std::optional<RankingTour> rankingtourdeltexto(std::string_view texto);

// The ranking with `nuevo` placed before the first stored tour of a strictly lower total (so below
// equal ones); tours pushed past 25 are dropped, `puntuacionmaxima` raised when beaten.
RankingTour contour(const RankingTour& ranking, const TourGuardado& nuevo);

// The tour just completed as the ranking stores it: id, names, scores and totals from the tour in
// progress, its total being the running total after the last screen.
TourGuardado tourcompletado(const TourEnCurso& tour, Fecha hoy = fechalocal());

// Stores the completed tour in the ranking file (always rewritten). With `enviar`, a total beating the
// player's best on board estado.indicepuntuacionGC is submitted, whether or not it enters the ranking.
// Once stored, the replays index follows (see enlazartours): the tour gets the replay `repeticion` keeps.
bool insertartour(const platform::Folders& folders, const TourEnCurso& tour, core::GameState* enviar = nullptr,
                  Fecha hoy = fechalocal(), const RepeticionFila& repeticion = {});
// The same from `leido`, the ranking as leerrankingtour read it just before (the file unchanged since).
bool insertartour(const platform::Folders& folders, const RankingTour& leido, const TourEnCurso& tour,
                  core::GameState* enviar = nullptr, Fecha hoy = fechalocal(), const RepeticionFila& repeticion = {});

// Empties the tour ranking, keeping the file's first two lines (and so its `puntuacionmaxima`); the tours'
// replays go.
bool reiniciarrankingtour(const platform::Folders& folders);

// ---- Leaderboard

// Submits `puntos` to board estado.indicepuntuacionGC when the player is signed in and it beats the
// best the service holds there. True when it was handed to the client.
bool enviarsirecord(core::GameState& estado, double puntos);

} // namespace results
