#pragma once

#include "core/escena.h"

namespace menus {

// The daily round's control: a small framed "Daily" with the day's date, acting on release like the
// menu buttons. It starts the day's round (replays::jugarreto) and is placed by the menu that shows it.
platform::GroupPtr botondiario(core::Escena& escena, platform::Group& padre, double ancho, double alto);

} // namespace menus
