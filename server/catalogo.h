#pragma once

// The boards the server keeps and the round each ticket names: one board per catalogue screen and
// difficulty ("bolas-2"), the daily round's board of the day ("daily-2027-01-04").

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
};
// Nothing when no such board exists, or when it is a daily board of another day than `hoy` (YYYY-MM-DD).
std::optional<Ronda> rondadetablero(const Catalogo& catalogo, std::string_view tablero, std::string_view hoy,
                                    std::uint64_t semilla);

// A board's name as the API accepts it: at most 64 bytes of lowercase letters, digits, '-' and '_'.
bool nombretablero(std::string_view tablero);

} // namespace boards
