#pragma once

// The boards the server keeps and the round each ticket names: one board per catalogue screen and
// difficulty ("bolas-2"), the daily round's board of the day ("daily-2027-01-04"), and the tour's ("tour":
// every screen of the catalogue in its order, in one replay, on one ticket).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boards {

struct Pantalla {
    std::string nombre;  // catalogue name
    std::string escena;  // level scene
    std::string fichero; // ranking file
    std::string tablero; // the ranking file without "puntuacion_" and ".xml"
};

struct Catalogo {
    std::vector<Pantalla> pantallas;
    std::string texto; // the catalogue's bytes, which the game's fingerprint covers
};

// The catalogue of a resource folder (its pantallas.xml); nothing when it cannot be read.
std::optional<Catalogo> leercatalogo(const std::filesystem::path& recursos);

// The round a ticket for `tablero` plays: what its replay must name. `seed` is the ticket's own for a
// screen's board and the day's for the daily one.
struct Ronda {
    std::string tablero, pantalla, escena, fichero;
    int dificultad = 1;
    std::uint64_t semilla = 0;
    bool diaria = false;
    bool gira = false; // the tour's: this is its first round, rondasdeticket gives them all
};

// The difficulty the tour's board is played at: the game's own default, one board for every player.
inline constexpr int kDificultadTour = 2;
// The rounds a ticket's replay must hold, in order: the ticket's one round, or for the tour every screen
// of the catalogue in its order at the tour's difficulty, each on the seed the game derives for it.
std::vector<Ronda> rondasdeticket(const Catalogo& catalogo, const Ronda& ronda);
// Nothing when no such board exists, or when it is a daily board of another day than `hoy` (YYYY-MM-DD).
std::optional<Ronda> rondadetablero(const Catalogo& catalogo, std::string_view tablero, std::string_view hoy,
                                    std::uint64_t semilla);

// A board's name as the API accepts it: at most 64 bytes of lowercase letters, digits, '-' and '_'.
bool nombretablero(std::string_view tablero);

} // namespace boards
