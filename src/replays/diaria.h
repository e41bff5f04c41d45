#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"
#include "replays/repeticion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replays {

// A calendar day (UTC).
struct Dia {
    int anio = 1970, mes = 1, dia = 1;
    bool operator==(const Dia&) const = default;
};

// "YYYY-MM-DD" of a real calendar day, or nothing.
std::optional<Dia> leerdia(std::string_view texto);
std::string textodia(const Dia& dia);
// Today in UTC, from the system clock.
Dia hoyutc();

// The day's round: one screen of the catalogue (1-based), one difficulty and one seed, from the date alone.
struct RetoDiario {
    Dia dia;
    std::size_t indice = 1;
    double dificultad = 1;
    std::uint64_t semilla = 0;
};
RetoDiario retodiario(const Dia& dia, std::size_t pantallas);

// The day's ranking, in the layout of a screen's score file, so that the result window ranks in it.
inline constexpr std::string_view kRankingDiario = "retodiario.xml";
// Which day that ranking is for, with the bests of the last days before it.
inline constexpr std::string_view kHistorialDiario = "retosdiarios.xml";
// The replay of the day's best round.
inline constexpr std::string_view kRepeticionDiaria = "replays/retodiario.replay";
inline constexpr std::size_t kDiasHistorial = 30;

struct MejorDia {
    std::string dia;      // YYYY-MM-DD
    std::string pantalla;
    std::string dificultad;
    std::string puntos;
};

struct HistorialDiario {
    std::string dia; // the day the daily ranking holds; "" before the first daily round
    std::string pantalla;
    std::string dificultad;
    std::vector<MejorDia> mejores; // most recent first, at most kDiasHistorial
};

HistorialDiario leerhistorial(const platform::Folders& folders);
std::string textohistorial(const HistorialDiario& historial);

// Makes the daily files ready for `reto`: on a new day the last day's best joins the history and the
// day's ranking and replay start empty.
void prepararreto(const platform::Folders& folders, const RetoDiario& reto, const core::XmlNode& infopantallas);

// Starts the day's round, as the screen selection starts a screen, with the day's ranking as its score file.
void jugarreto(platform::App& app, core::GameState& estado, const RetoDiario& reto);

// Keeps `ronda`'s replay as the day's best when it is a daily round that ranks first in the day's ranking.
void guardarmejordiaria(const platform::Folders& folders, const Repeticion& cabecera, const Ronda& ronda);

} // namespace replays
