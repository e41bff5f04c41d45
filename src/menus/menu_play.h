#pragma once

#include "core/escena.h"
#include "results/ficheropuntuaciones.h"

#include <functional>
#include <string>

namespace menus {

// A new tour (`modalidad` "Tour-Nuevo") or `actual` restarted ("Tour-Restart"), from the first screen listed
// in `actual` (else the catalogue's): the tour file rewritten, the mode and the tour's ranking set, `antes`
// called, then the first screen entered. False, with nothing done, when there is no screen to start from.
bool empezartour(platform::App& app, core::GameState& estado, const results::TourEnCurso& actual,
                 const std::string& modalidad, const std::function<void()>& antes = {});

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

    results::TourEnCurso tour_; // the tour file as it was when the scene was built
    platform::GroupPtr panel_;  // the panel holding the buttons, Back among them
};

} // namespace menus
