#pragma once

#include "core/escena.h"
#include "platform/display/display.h"

#include <memory>

namespace menus {

// The loading scene `pantalla_transicion`: a loading banner for half a second between a finished screen
// and the next level, which is entered by the name in `ficpantallaenjuego` when the delay ends.
class PantallaTransicion : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;

private:
    void barrido();

    std::shared_ptr<platform::Image> banda_;
};

} // namespace menus
