#pragma once

#include "platform/input/input.h"
#include "platform/runtime/random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace replays {

// One input event of a round: the round's frame it came in (1 is the first frame the level ran), and
// whether it came with the frame's input or from the frame's own work (the built-in player acts there).
struct Entrada {
    long long frame = 0;
    bool enmarco = false;
    platform::InputEvent evento;
};

// Everything that makes one level round play again the same: where and how it was played, the random
// source as it stood when the level was built, the clock, every input, and what came out.
struct Ronda {
    std::string billete;   // the world boards' ticket it was played for ("" when none)
    std::string pantalla;  // catalogue name
    std::string escena;    // level scene
    std::string modalidad;
    std::string fichero;   // the score file it ranked in
    double dificultad = 1;
    std::string idioma = "english";
    std::string pospausa = "Derecha";
    std::string apuntado = "pointer"; // the mouse's aim scheme: "pointer" or "drag"
    double sonido = 1, vibracion = 1;
    int ancho = 960, alto = 640;
    platform::Random::State azar{};
    double inicio = 0;     // frame-clock time the level was built at (ms)
    bool relojreal = false; // played in a window: `pasos` holds each frame's step
    long long frames = 0;  // frames the level ran until its score came
    std::vector<double> pasos;
    std::vector<Entrada> entradas;
    long long puntos = 0;
    std::uint64_t arbol = 0; // digest of the display tree when the score came
};

struct Repeticion {
    std::string version;
    std::string huella;
    std::vector<Ronda> rondas;
};

// The fingerprint of what decides play besides the code's version: the screen catalogue's bytes and the
// revision of the level rules (raised whenever a level's rules change).
std::string huellajuego(std::string_view pantallas);

// The replay as text (described in the README).
std::string escribirrepeticion(const Repeticion& repeticion);

// Reads a replay; the message names the line at fault, or the version the file needs. An empty `huella`
// leaves the fingerprint unchecked (see comprobarhuella).
std::variant<Repeticion, std::string> leerrepeticion(std::string_view texto, std::string_view version,
                                                      std::string_view huella);

// nullopt when the replay's fingerprint is this game's; else the message.
std::optional<std::string> comprobarhuella(const Repeticion& repeticion, std::string_view huella);

// A world boards' ticket id as a replay carries it: 1 to 128 letters, digits, '-', '_' or '.', not only dots.
bool billetevalido(std::string_view billete);

// A short fixed-width digest (FNV-1a, 64 bits) as 16 hexadecimal digits.
std::uint64_t resumen(std::string_view bytes);
std::string hex16(std::uint64_t value);

} // namespace replays
