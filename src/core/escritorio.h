#pragma once

// The desktop's own choices, beside the five settings of settings.xml: kept in a preferences file of their
// own in the documents folder and offered by the settings screen on a desktop only. Each choice is one
// entry of `opcionesescritorio`: adding a choice is adding an entry.

#include "platform/input/actions.h"
#include "platform/storage/files.h"

#include <string>
#include <vector>

namespace core {

class GameState;

inline constexpr const char* kFicheroPreferencias = "preferencias_escritorio.txt";

struct OpcionEscritorio {
    std::string clave;    // the key in the preferences file
    std::string cabecera; // the heading's picture on the settings screen, in the language folder
    struct Valor {
        std::string valor;  // as stored
        std::string imagen; // the option's picture, in the language folder
    };
    std::vector<Valor> valores;
    std::string porfalta; // when nothing (or something unknown) is stored
    // A volume, 0 to 100: any whole number in range is stored (today's "normal", "low" and "off" read as
    // 100, 40 and 0), and the value shown as chosen is the step nearest to it.
    bool volumen = false;
};

// The desktop choices, in the order the settings screen shows them.
const std::vector<OpcionEscritorio>& opcionesescritorio();

// Reads the preferences file of the documents folder into the game state.
void cargarpreferencias(GameState& estado, const platform::Folders& folders);
// The current value of a choice: the stored one when it is one of its values, its default otherwise.
std::string preferencia(const GameState& estado, const std::string& clave);
// Stores a choice's value and rewrites the file; false when the value is not one of the choice's.
bool fijarpreferencia(GameState& estado, const std::string& clave, const std::string& valor);

// The aim scheme of a mouse: the sight under the pointer ("pointer"), or the gun dragged ("drag").
inline constexpr const char* kPrefApuntado = "aim";
// The music's and the effects' volumes, 0 to 100 (the game's sound setting still silences both).
inline constexpr const char* kPrefMusica = "music";
inline constexpr const char* kPrefEfectos = "effects";
// The look: "normal", or "high" contrast (targets outlined, the sight ringed, the time bar marked). Only
// drawing reads it: a round plays and scores the same in both.
inline constexpr const char* kPrefContraste = "contrast";
bool altocontraste(const GameState& estado);
// A volume choice as a share, 0 to 1.
double volumen(const GameState& estado, const std::string& clave);
bool apuntadopuntero(const GameState& estado);

// The player's controls: the preferences' key.ACTION, pad.ACTION, pad.sensitivity, pad.deadzone and
// key.speed entries over today's bindings (a file written by hand works too).
platform::Bindings controlesdepreferencias(const GameState& estado);
// Stores every entry of a binding table, rewriting the file once.
bool fijarcontroles(GameState& estado, const platform::Bindings& controles);

} // namespace core
