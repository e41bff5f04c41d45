/*
 * Builds the pause panel as one display group and moves it between two heights: the constructor
 * parks it at the screen's bottom edge, realzarpausa() raises it and ocultarpausa() sends it back.
 */
#include "levels/pause.h"

#include "platform/runtime/log.h"

namespace levels {

MenuPausa::MenuPausa(double ancho, double alto) : grupo_(platform::Group::create()), alto_(alto)
{
    auto fondo = platform::Rect::create(grupo_.get(), ancho, alto);
    fondo->set_position(ancho / 2, alto / 2);
    fondo->fill = {0, 0, 0, 1};
    fondo->alpha = 0.01; // practically invisible, yet it still receives touches
    fondo->tag = "fondopausa";
    // The handler keeps a raw this, so the menu must outlive its group on screen.
    fondo->on_touch([this](const platform::TouchEvent&) { return activado_; });

    auto panel = platform::Rect::create(grupo_.get(), 0.7 * ancho, 0.5 * alto);
    panel->set_position(ancho / 2, alto / 2);
    panel->fill = {0, 0, 0, 150.0 / 255.0};
    panel->tag = "panelpausa";

    const auto caja = grupo_->local_bounds();
    grupo_->x = (ancho - caja.width()) / 2;
    grupo_->y = alto;
}

void MenuPausa::realzarpausa()
{
    // While the backdrop bounds the group, it is alto_ high: at 600, (660 - 600) / 2 = 30.
    grupo_->y = (1.1 * alto_ - grupo_->local_bounds().height()) / 2;
    activado_ = true;
}

void MenuPausa::ocultarpausa()
{
    grupo_->y = alto_;
    activado_ = false;
}

std::shared_ptr<MenuPausa> menupausa(double ancho, double alto)
{
    platform::log_line("Dentro de menu pausa");
    return std::make_shared<MenuPausa>(ancho, alto);
}

} // namespace levels
