#pragma once

#include "core/escena.h"
#include "results/ficheropuntuaciones.h"

#include <string>

namespace menus {

// The play menu `menu_play`: choose a screen, play a random one, or start, continue or restart the tour.
// Each choice sets `modalidad` and the current screen, then enters the level.
class MenuPlay : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    void on_back() override;

private:
    void seleccionar();
    void aleatoria();
    void continuartour();
    // New and restarted tours: the same rewrite of the tour file, from the catalogue's first screen.
    void empezartour(const std::string& modalidad);
    void registrartour(const std::string& nombre);

    results::TourEnCurso tour_; // the tour file as it was when the scene was built
    platform::GroupPtr panel_;  // the panel holding the buttons, Back among them
};

} // namespace menus
