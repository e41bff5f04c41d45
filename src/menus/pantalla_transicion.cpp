#include "menus/pantalla_transicion.h"

#include "platform/runtime/log.h"

#include <string>

namespace menus {

void PantallaTransicion::create()
{
    const double r = estado().ratiopantalla;
    auto fondo = platform::Image::create(&view(), enidioma("loading.png"), 558 * r, 83 * r);
    fondo->set_position(W() / 2, H() / 2);
    banda_ = platform::Image::create(&view(), enidioma("loadingfondo.png"), 558 * r, 79 * r);
    banda_->set_position(W() / 2, H() / 2);
    barrido();
}

// The band slides right by half its width every second and jumps back, for as long as the scene exists.
void PantallaTransicion::barrido()
{
    banda_->x = W() / 2;
    platform::TweenDef def;
    def.time_ms = 1000;
    def.delta = true;
    def.x = 279 * estado().ratiopantalla;
    def.on_complete = [this] { barrido(); };
    scheduler().tween(banda_, def);
}

void PantallaTransicion::show()
{
    app().scenes().remove_others();
    scheduler().timer(500, [this](const platform::TimerEvent&) {
        platform::log_line("Lanzando siguiente pantalla");
        // Read now: the level is whatever the game state names when the delay ends.
        const std::string siguiente = estado().ficpantallaenjuego;
        if (siguiente.empty()) {
            // Nothing to launch would leave the player on a scene without buttons.
            platform::log_line("Sin pantalla en juego: vuelta a menu_play");
            app().scenes().go_to("menu_play", {platform::Effect::Fade, 300});
            return;
        }
        app().scenes().go_to(siguiente, {platform::Effect::Fade, 300});
    });
}

void PantallaTransicion::hide()
{
    platform::log_line("Saliendo de 'pantalla_transicion'");
}

void PantallaTransicion::destroy()
{
    platform::log_line("Destruyendo 'pantalla_transicion'");
}

} // namespace menus
