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
    std::string dia;       // the daily round's date (YYYY-MM-DD); "" for any other round
    double inicio = 0;     // frame-clock time the level was built at (ms)
    bool relojreal = false; // played in a window: `pasos` holds each frame's step
    bool autojugador = false; // played by the built-in player, not by a person
    long long frames = 0;  // frames the level ran until its score came
    std::vector<double> pasos;
    std::vector<Entrada> entradas;
    long long puntos = 0;
    std::uint64_t arbol = 0; // digest of the display tree when the score came
    // Running digest of every change of the round's score, each with the frame it came in: two rounds
    // that hit the same things on other frames differ here even when their final trees are alike.
    // Absent (`conaciertos` false) in files of the first format.
    std::uint64_t aciertos = 0;
    bool conaciertos = true;
};

struct Repeticion {
    std::string version;
    std::string huella;
    std::vector<Ronda> rondas;
    int formato = 2; // the text format's number: 2 is written; 1 (no hits digest) is still read
};

// The format written, and limits a replay must keep to be read at all.
inline constexpr int kFormatoRepeticion = 2;
inline constexpr std::size_t kMaximoBytes = 1 << 20;      // a whole file
inline constexpr std::size_t kMaximoRondas = 1000;        // rounds of one file
inline constexpr long long kMaximoFrames = 216000;        // an hour at 60 frames a second
inline constexpr std::size_t kMaximoEntradas = 200000;    // input events of one round
inline constexpr double kMaximoCoordenada = 100000;       // content units, either side of the content area
inline constexpr int kMaximoTamano = 8192;                // content width or height
inline constexpr double kMaximoInicio = 1e10;             // ms of the frame clock (about four months)
inline constexpr double kMaximoPaso = 1000;               // ms of one frame step

// One step of the running score digest: the score changed by `puntos` in `frame`.
std::uint64_t sumaraciertos(std::uint64_t digest, long long frame, double puntos);
inline constexpr std::uint64_t kAciertosIniciales = 0xcbf29ce484222325ULL;

// The fingerprint of what decides play besides the code's version: the screen catalogue's bytes and the
// revision of the level rules (raised whenever a level's rules change).
std::string huellajuego(std::string_view pantallas);

// The replay as text (described in the README).
std::string escribirrepeticion(const Repeticion& repeticion);

// Reads a replay; the message names the line at fault, or the version the file needs. An empty `huella`
// leaves the fingerprint unchecked (see comprobarhuella). Files over kMaximoBytes are refused unread;
// every count and number is checked against the limits above; CRLF line ends read as LF ones.
// `version`, when given, is set to whether the refusal is for another version, fingerprint or format
// (rather than a damaged file).
std::variant<Repeticion, std::string> leerrepeticion(std::string_view texto, std::string_view version,
                                                      std::string_view huella, bool* otraversion = nullptr);

// Whether an input event keeps to the limits a replay's may have (finite coordinates within
// kMaximoCoordenada, axis values within -1..1, wheel notches within ±1000, finger and pad numbers within
// ±1,000,000).
bool entradaenlimites(const platform::InputEvent& evento);

// nullopt when the replay's fingerprint is this game's; else the message.
std::optional<std::string> comprobarhuella(const Repeticion& repeticion, std::string_view huella);

// A world boards' ticket id as a replay carries it: 1 to 128 letters, digits, '-', '_' or '.', not only dots.
bool billetevalido(std::string_view billete);

// A short fixed-width digest (FNV-1a, 64 bits) as 16 hexadecimal digits.
std::uint64_t resumen(std::string_view bytes);
std::string hex16(std::uint64_t value);

} // namespace replays
