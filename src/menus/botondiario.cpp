/*
 * Builds the framed daily button as a group holding a rectangle, a title and a date, and returns
 * it for the caller to place. The rectangle carries the touch handler: a press tints it, and a
 * release inside it turns the current UTC day and the number of catalogued screens into a
 * challenge, which replays::jugarreto starts. The handler keeps a reference to the scene, so the
 * scene must outlive the button.
 */
#include "menus/botondiario.h"

#include "core/textos.h"
#include "replays/diaria.h"

namespace menus {

platform::GroupPtr botondiario(core::Escena& escena, platform::Group& padre, double ancho, double alto)
{
    auto grupo = platform::Group::create(&padre);
    grupo->tag = "botondiario";
    auto marco = platform::Rect::create(grupo.get(), ancho, alto, escena.u(10));
    marco->fill = {0, 0, 0, 0.7};
    marco->stroke = {1, 0.85, 0.2, 1};
    marco->stroke_width = escena.u(2);
    const replays::Dia hoy = replays::hoyutc();
    auto titulo = platform::Text::create(grupo.get(),
                                         core::textoidioma(escena.app().folders(), escena.estado().idioma, "daily"),
                                         "Helvetica-Bold", escena.u(22));
    titulo->color = {1, 0.85, 0.2, 1};
    // A longer word than "Daily" is narrowed into the frame rather than drawn across its edges.
    if (const double cabe = 0.9 * ancho; titulo->width() > cabe)
        titulo->xscale = titulo->yscale = cabe / titulo->width();
    titulo->set_position(0, -alto / 6);
    auto fecha = platform::Text::create(grupo.get(), replays::textodia(hoy).substr(5), "Helvetica", escena.u(16));
    fecha->color = {1, 1, 1, 1};
    fecha->set_position(0, alto / 5);

    // The handler is stored in the rectangle itself, so a shared pointer captured there would keep
    // the rectangle alive for good.
    std::weak_ptr<platform::Rect> debil = marco;
    marco->on_touch([&escena, debil, ancho, alto](const platform::TouchEvent& e) {
        auto m = debil.lock();
        if (!m)
            return true;
        auto& stage = escena.app().stage();
        if (e.phase == platform::TouchPhase::Began) {
            // With the focus taken, the release still arrives here after the finger slides off,
            // and the fill is put back.
            stage.set_focus(m, e.id);
            m->fill = {0.3, 0.25, 0.05, 0.85};
        } else if (e.phase == platform::TouchPhase::Ended || e.phase == platform::TouchPhase::Cancelled) {
            stage.clear_focus(e.id);
            m->fill = {0, 0, 0, 0.7};
            const platform::Point p = m->screen_to_local({e.x, e.y});
            const bool dentro = std::abs(p.x) <= ancho / 2 && std::abs(p.y) <= alto / 2;
            if (e.phase == platform::TouchPhase::Ended && dentro) {
                escena.reproducir(escena.estado().sonidocargarretroceso);
                // The day is read again here: a button drawn before midnight and released after it
                // starts the new day's round.
                const auto reto = replays::retodiario(replays::hoyutc(), escena.estado().infopantallas.child.size());
                replays::jugarreto(escena.app(), escena.estado(), reto);
            }
        }
        return true;
    });
    return grupo;
}

} // namespace menus
