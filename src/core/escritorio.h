#pragma once

// The desktop's own choices, beside the five settings of settings.xml: kept in a preferences file of their
// own in the documents folder and offered by the settings screen on a desktop only. Each choice is one
// entry of `opcionesescritorio`: adding a choice is adding an entry.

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
// The music's volume: "off", "low" or "normal" (the effects follow the game's sound setting alone).
inline constexpr const char* kPrefMusica = "music";
bool apuntadopuntero(const GameState& estado);

} // namespace core
