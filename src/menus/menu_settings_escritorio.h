#pragma once

// The desktop's own section of the settings screen, below the five settings and in their look: one heading
// and one plank per choice for each entry of core::opcionesescritorio(), the current value marked. A choice is stored in
// the desktop preferences file at once; settings.xml is not touched.

#include "core/escena.h"
#include "widgets/libscrollView.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menus {

struct EntradaEscritorio {
    std::string clave;
    std::vector<std::pair<std::string, std::shared_ptr<platform::Image>>> marcas; // (value, mark)
};

// Appends the section to the settings screen's scroll view; the screen calls it on a desktop only.
std::vector<std::shared_ptr<EntradaEscritorio>> insertarescritorio(core::Escena& escena, widgets::ScrollView& scroll);

// Chooses a value: stores it and moves the mark.
void elegirescritorio(core::Escena& escena, EntradaEscritorio& entrada, const std::string& valor);

} // namespace menus
