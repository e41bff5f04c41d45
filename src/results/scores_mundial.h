#pragma once

// The scores browser's World view, when the world boards are on: a "World" control over the frame opens
// a panel of one world board at a time (each screen at each difficulty, the day's round, the tour), its
// top 25 and the player's own row, read from the service only while the panel is shown, with a visible
// offline state when the service cannot be reached.

#include "core/escena.h"
#include "platform/display/display.h"

#include <string>
#include <vector>

namespace results {

struct TablaVista {
    std::string nombre;   // the board's name on the service ("bolas-2")
    std::string etiqueta; // as the panel heads it
};

// The boards the view offers, in its order: the catalogue's screens at difficulties 1 to 3, the day's
// round (`hoy`, YYYY-MM-DD) and the tour.
std::vector<TablaVista> tablasvista(const core::GameState& estado, const platform::Folders& carpetas, const std::string& hoy);

// The control and its panel over the frame at (x, y) of `ancho` x `alto`; the control stands at `ycontrol`.
platform::GroupPtr vistamundial(core::Escena& escena, double x, double y, double ancho, double alto, double ycontrol);

} // namespace results
