#pragma once

#include "platform/display/display.h"

#include <memory>

namespace levels {

// The pause panel of every level: a nearly invisible backdrop that swallows touches while shown and a
// dark panel in the middle; the level adds its Resume and Exit buttons. Hidden below the screen at first.
class MenuPausa {
public:
    MenuPausa(double ancho, double alto);

    const platform::GroupPtr& grupo() const { return grupo_; }
    bool activado() const { return activado_; }

    // Shows the panel 5 % of the screen height below the middle; the top strip stays uncovered.
    void realzarpausa();
    // Hides it below the screen and lets touches through again.
    void ocultarpausa();

private:
    platform::GroupPtr grupo_;
    double alto_;
    bool activado_ = false;
};

// Builds the hidden panel and logs "Dentro de menu pausa"; the caller inserts it into its view, last.
std::shared_ptr<MenuPausa> menupausa(double ancho, double alto);

} // namespace levels
