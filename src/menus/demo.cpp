/*
 * Counts idle time on the main menu frame by frame and, at the limit, shows a demo: a stored
 * replay of a random screen, or the built-in player when no replay can be shown. Both kinds end in
 * terminar(), which undoes what the built-in player's round changed and goes back to the menu from
 * a timer. enmarcha_ stays set from empezar() until that timer runs, and holds the idle count at
 * zero meanwhile.
 */
#include "menus/demo.h"

#include "core/textos.h"
#include "platform/runtime/log.h"
#include "replays/mejores.h"

namespace menus {

namespace {
using core::campo;
} // namespace

DemoMenu::DemoMenu(platform::App& app, core::GameState& estado, replays::Grabadora& grabadora,
                   replays::Repeticiones& repeticiones)
    : app_(app), estado_(estado), grabadora_(grabadora), repeticiones_(repeticiones)
{
    tarea_ = app_.on_frame([this](double dt) { paso(dt); });
    observador_ = app_.add_input_observer([this](const platform::InputEvent&, bool enmarco) {
        if (!enmarco)
            quieto_ms_ = 0;
    });
}

DemoMenu::~DemoMenu()
{
    tarea_.cancel();
    vuelta_.cancel();
    app_.remove_input_observer(observador_);
    // The input filter and the recorder's callback both hold this object, so they are taken back
    // before it goes. A replay demo sets neither here.
    if (conautojugador_) {
        app_.set_input_filter(nullptr);
        grabadora_.recuperar();
    }
    if (marca_)
        marca_->remove_self();
}

void DemoMenu::paso(double dt)
{
    auto& escenas = app_.scenes();
    // Anything but a settled menu restarts the count from zero rather than pausing it.
    if (enmarcha_ || escenas.current_name() != "menu" || escenas.transitioning() || estado_.iniciojuego ||
        app_.services().alert_open()) {
        quieto_ms_ = 0;
        return;
    }
    quieto_ms_ += dt;
    if (quieto_ms_ >= esperams)
        empezar();
}

void DemoMenu::empezar()
{
    const auto& catalogo = estado_.infopantallas.child;
    if (catalogo.empty())
        return;
    enmarcha_ = true;
    quieto_ms_ = 0;
    // k counts from 1, so the catalogue is read at k - 1: with 30 screens, 1 is the first and 30
    // the last.
    const auto k = static_cast<std::size_t>(app_.random().between(1, static_cast<double>(catalogo.size())));
    const std::string fichero = campo(catalogo[k - 1], 3);
    platform::log_line("Demo: " + campo(catalogo[k - 1], 1));
    // Ranks are tried from 1 upwards and the first replay found is the one used. If it can't be
    // shown, the break leads to the built-in player without trying a lower rank.
    for (int rango = 1; rango <= 25; ++rango)
        if (auto repeticion = repeticiones_.mejores().deentrada(fichero, rango)) {
            if (repeticiones_.ver(*repeticion, "mark.demo", [this] { terminar(); })) {
                platform::log_line("Demo: repeticion " + repeticion->filename().string());
                return;
            }
            break;
        }
    conjugador(k);
}

void DemoMenu::conjugador(std::size_t indice)
{
    platform::log_line("Demo: jugador automatico");
    conautojugador_ = true;
    // Saved before the lines below change the game's state; terminar() puts it back.
    guardado_ = estado_.guardarpartida();
    estado_.diaria.reset();
    // The round's score goes nowhere: no result window, no file, no leaderboard.
    grabadora_.ceder([this](long long, std::uint64_t) {
        terminar();
        return true;
    });
    // The built-in player's touches come from its frame hook; the player's own input ends the demo.
    app_.set_input_filter([this](const platform::InputEvent&) {
        // False lets the event through, true swallows it.
        if (app_.in_frame_work())
            return false;
        terminar();
        return true;
    });
    jugador_ = levels::instalarautojugador(app_, {0.8, app_.random().next_u64()});
    marca_ = platform::Text::create(app_.stage().overlay().get(),
                                    core::textoidioma(app_.folders(), estado_.idioma, "mark.demo"), "Helvetica-Bold",
                                    22 * estado_.ratiopantalla);
    marca_->color = {1, 1, 1, 0.85};
    marca_->set_anchor(0, 1);
    marca_->set_position(12 * estado_.ratiopantalla, app_.content_height() - 10 * estado_.ratiopantalla);
    marca_->tag = "marcademo";
    const core::XmlNode& pantalla = estado_.infopantallas.child[indice - 1];
    estado_.actualizar_modalidad("Single-Seleccionar");
    estado_.actualizar_ficheropuntuacion(campo(pantalla, 3), campo(pantalla, 1), campo(pantalla, 2),
                                         std::string_view(campo(pantalla, 7)));
    app_.scenes().go_to(campo(pantalla, 2), {platform::Effect::Fade, 1000});
}

void DemoMenu::terminar()
{
    // A second call while the return is pending does nothing, so the recorder and the state are
    // restored once.
    if (!enmarcha_ || vuelta_.active())
        return;
    if (conautojugador_) {
        conautojugador_ = false;
        app_.set_input_filter(nullptr);
        grabadora_.recuperar();
        estado_.restaurarpartida(guardado_);
        if (marca_) {
            marca_->remove_self();
            marca_.reset();
        }
    }
    platform::log_line("Demo: fin");
    // Freed on the next frame: this may run inside the built-in player's or the replay's own calls.
    vuelta_ = app_.scheduler().timer(0, [this](const platform::TimerEvent&) {
        jugador_.reset();
        enmarcha_ = false;
        quieto_ms_ = 0;
        app_.scenes().go_to("menu", {platform::Effect::Fade, 500});
    });
}

} // namespace menus
