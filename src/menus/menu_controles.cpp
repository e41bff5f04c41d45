/*
 * Lays out the controls screen, where each action has a key cell and a button cell and three
 * numbers have minus and plus cells, and adds the entry that leads to it to the settings list. A
 * tap on a cell calls esperar(), which starts a pick with a time limit; elegido() receives the
 * choice, exchanges it with an action that already had it and saves. Changes to the bindings go
 * through guardar(), which applies them, stores them and redraws the labels. esperando_ marks a
 * pick in progress, and cancelar() is the common way to drop one.
 */
#include "menus/menu_controles.h"

#include "core/escritorio.h"
#include "core/textos.h"
#include "menus/menu_settings_panel.h"
#include "platform/runtime/log.h"
#include "platform/display/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace menus {

using platform::Action;
using platform::Bindings;

namespace {

// Sizes in design units (times ratiopantalla).
constexpr double altofila = 40, pasofila = 46, tamanotexto = 22;
// A key cell runs from 330 to 580, which leaves 30 before the button cell; that one ends at 860.
constexpr double columnaaccion = 70, columnateclas = 330, columnamando = 610, anchocelda = 250;
constexpr double plazoespera_ms = 5000;
const platform::Color fondocelda{1, 1, 1, 0.12};
const platform::Color fondopulsado{1, 1, 1, 0.3};
const platform::Color fondoesperando{1, 0.8, 0.2, 0.5}; // the cell waiting for its key or button

// The steps of the numbers: the sensitivity and the keyboard's speed, and the dead zone.
const std::vector<double> pasosvelocidad = {0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4};
// Must stay in rising order, like the steps above, because cambiarnumero() searches by halves.
const std::vector<double> pasoszona = {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5};

// Replaces the first occurrence of the marker alone; a text without the marker comes back
// unchanged.
std::string sustituir(std::string texto, const std::string& marca, const std::string& valor)
{
    if (const auto at = texto.find(marca); at != std::string::npos)
        texto.replace(at, marca.size(), valor);
    return texto;
}

std::string numero(double v)
{
    char buffer[16];
    // %g drops trailing zeros, so 1 prints as "1" and 0.25 as "0.25". Its six significant digits
    // fit the buffer even with a sign and an exponent.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The cell on a release inside it, as the option rows of the settings screen choose; a press that
// becomes a scroll or leaves the cell chooses nothing.
void alsoltar(const std::shared_ptr<platform::Rect>& celda, std::function<void()> pulsar)
{
    // The handler lives inside the cell, so a plain pointer is enough and a shared one would keep
    // the cell alive in a circle.
    platform::Rect* crudo = celda.get();
    celda->on_touch([crudo, pulsar = std::move(pulsar)](const platform::TouchEvent& e) {
        auto* stage = platform::Stage::of(*crudo);
        switch (e.phase) {
        case platform::TouchPhase::Began:
            crudo->fill = fondopulsado;
            if (stage)
                stage->set_focus(crudo->shared_from_this(), e.id);
            break;
        case platform::TouchPhase::Moved:
            break;
        case platform::TouchPhase::Ended:
        case platform::TouchPhase::Cancelled:
            // The fill is put back before pulsar() runs, because esperar() paints the same cell as
            // waiting and that colour would otherwise be lost.
            crudo->fill = fondocelda;
            if (stage)
                stage->clear_focus(e.id);
            // The focus also delivers releases that happen outside, so the position is tested
            // again. A cancelled touch chooses nothing wherever it ends.
            if (e.phase == platform::TouchPhase::Ended && crudo->hit_test({e.x, e.y}))
                pulsar();
            break;
        }
        return true;
    });
}

} // namespace

std::string MenuControles::texto(const std::string& clave)
{
    return core::textoidioma(app().folders(), estado().idioma, clave);
}

std::string MenuControles::nombreaccion(Action a)
{
    // The translation key is built from the action's name, so an action needs a text under "ctl."
    // plus that name.
    return texto("ctl." + std::string(platform::action_name(a)));
}

std::shared_ptr<platform::Text> MenuControles::etiqueta(const std::string& t, double x, double y, double tamano,
                                                       bool negrita)
{
    auto e = platform::Text::create(&view(), t, negrita ? "Arial Bold" : "Arial", u(tamano));
    e->color = {1, 1, 1, 1};
    // Anchored at the left edge and mid-height: x is where the text begins and y is the middle of
    // the row. The cells use the same anchor, so a label and its cell share one y.
    e->set_anchor(0, 0.5);
    e->set_position(x, y);
    return e;
}

std::shared_ptr<platform::Rect> MenuControles::celda(double x, double y, double ancho, double alto,
                                                     const std::string& tag, std::function<void()> pulsar)
{
    auto c = platform::Rect::create(&view(), ancho, alto, u(8));
    c->set_anchor(0, 0.5);
    c->set_position(x, y);
    c->fill = fondocelda;
    c->focusable = true;
    c->tag = tag;
    alsoltar(c, std::move(pulsar));
    return c;
}

void MenuControles::create()
{
    auto fondo = platform::Image::create(&view(), "presentacion.png", W(), H());
    fondo->set_position(W() / 2, H() / 2);
    auto panel = platform::Rect::create(&view(), W() - u(60), H() - u(30), u(12));
    panel->set_position(W() / 2, H() / 2);
    panel->fill = {0, 0, 0, 0.75};

    etiqueta(texto("ctl.title"), u(columnaaccion - 20), u(42), 36, true);
    // Goes through on_back(), so during a pick this cell drops the pick first and leaves the
    // screen on the next tap.
    auto atras = celda(W() - u(250), u(42), u(190), u(altofila), "controles:atras", [this] { on_back(); });
    etiqueta(texto("back"), atras->x + u(20), atras->y, tamanotexto, true);

    double y = u(92);
    etiqueta(texto("ctl.action"), u(columnaaccion), y, 18, true)->color = {1, 1, 1, 0.7};
    etiqueta(texto("ctl.keys"), u(columnateclas), y, 18, true)->color = {1, 1, 1, 0.7};
    etiqueta(texto("ctl.pad"), u(columnamando), y, 18, true)->color = {1, 1, 1, 0.7};
    y += u(36);

    for (std::size_t i = 0; i < platform::bindable_action_count; ++i) {
        const auto accion = static_cast<Action>(i);
        const std::string nombre(platform::action_name(accion));
        etiqueta(nombreaccion(accion), u(columnaaccion), y, tamanotexto);
        auto tecla = celda(u(columnateclas), y, u(anchocelda), u(altofila), "controles:key:" + nombre,
                           [this, accion] { esperar(accion, false); });
        // Labels and cells are added in the order of the actions, so index i in the four lists is
        // action i. esperar(), cancelar(), elegido() and refrescar() rely on that.
        teclas_.push_back(etiqueta("", tecla->x + u(14), y, tamanotexto));
        celdasteclas_.push_back(tecla);
        auto boton = celda(u(columnamando), y, u(anchocelda), u(altofila), "controles:pad:" + nombre,
                           [this, accion] { esperar(accion, true); });
        botones_.push_back(etiqueta("", boton->x + u(14), y, tamanotexto));
        celdasbotones_.push_back(boton);
        y += u(pasofila);
    }

    y += u(6);
    struct Numero {
        const char* clave;
        const char* nombre;
        // A pointer to a member lets one function change any of the three numbers.
        double Bindings::*campo;
        const std::vector<double>* pasos;
    };
    // The order of these rows fixes the indexes 0, 1 and 2 that refrescar() uses for numeros_.
    const Numero numeros[] = {{"ctl.sensitivity", "sensitivity", &Bindings::pad_sensitivity, &pasosvelocidad},
                              {"ctl.deadzone", "deadzone", &Bindings::pad_deadzone, &pasoszona},
                              {"ctl.keyspeed", "keyspeed", &Bindings::key_speed, &pasosvelocidad}};
    for (const Numero& n : numeros) {
        etiqueta(texto(n.clave), u(columnaaccion), y, tamanotexto);
        // The row is captured by copy because the table ends with create(). The steps it points to
        // are constants of this source, which last as long as the program.
        auto menos = celda(u(columnamando), y, u(altofila), u(altofila), std::string("controles:") + n.nombre + ":-",
                           [this, n] { cambiarnumero(n.campo, *n.pasos, -1); });
        etiqueta("-", menos->x + u(15), y, 26, true);
        numeros_.push_back(etiqueta("", u(columnamando + 70), y, tamanotexto));
        // Lined up with the right edge of the button column: 610 + 250 - 40 = 820, so it ends at
        // 860.
        auto mas = celda(u(columnamando + anchocelda - altofila), y, u(altofila), u(altofila),
                         std::string("controles:") + n.nombre + ":+", [this, n] { cambiarnumero(n.campo, *n.pasos, 1); });
        etiqueta("+", mas->x + u(12), y, 26, true);
        y += u(pasofila);
    }

    y += u(6);
    auto porfalta = celda(u(columnaaccion), y, u(anchocelda), u(altofila), "controles:defaults", [this] {
        // Cancelling first stops a running pick from writing over the defaults afterwards. It also
        // clears the message line, so the new message has to come last.
        cancelar();
        guardar(Bindings::defaults());
        linea_->set_text(texto("ctl.restored"));
    });
    etiqueta(texto("ctl.defaults"), porfalta->x + u(14), y, tamanotexto, true);
    linea_ = etiqueta("", u(columnateclas), y, 18);
    linea_->color = {1, 0.9, 0.5, 1};
    // Last, because it fills labels that must exist by then; they were created empty above.
    refrescar();
}

void MenuControles::show()
{
    app().scenes().remove_others();
}

void MenuControles::destroy()
{
    // The pick's callback and the timer hold this scene, so neither may be left waiting once it
    // goes.
    cancelar();
    platform::log_line("Destruyendo 'menu_controles'");
}

void MenuControles::on_back()
{
    // During a pick, going back means giving up the pick, and the screen stays.
    if (esperando_) {
        cancelar();
        return;
    }
    reproducir(estado().sonidocargarretroceso);
    app().scenes().go_to("menu_settings", {platform::Effect::SlideRight, 500});
}

std::string MenuControles::estado_linea() const
{
    return linea_ ? linea_->text() : "";
}

void MenuControles::esperar(Action accion, bool mando)
{
    // A pick already running on another cell is dropped first, which gives that cell its normal
    // colour back and stops its time limit.
    cancelar();
    esperando_ = Espera{accion, mando};
    // The {a} in the translated prompt becomes the action's name.
    linea_->set_text(sustituir(texto(mando ? "ctl.pressbutton" : "ctl.presskey"), "{a}", nombreaccion(accion)));
    (mando ? celdasbotones_ : celdasteclas_)[static_cast<std::size_t>(accion)]->fill = fondoesperando;
    app().controls().start_picking([this](std::optional<platform::Key> k, std::optional<platform::PadButton> b) {
        elegido(k, b);
    });
    plazo_ = scheduler().timer(plazoespera_ms, [this](const platform::TimerEvent&) {
        // cancelar() empties the message line, so the notice is written after it.
        cancelar();
        linea_->set_text(texto("ctl.cancelled"));
    });
}

void MenuControles::cancelar()
{
    plazo_.cancel();
    // With no pick running this part is skipped, so the function can be called at any moment and
    // leaves the message line as it is.
    if (esperando_) {
        const auto i = static_cast<std::size_t>(esperando_->accion);
        (esperando_->mando ? celdasbotones_ : celdasteclas_)[i]->fill = fondocelda;
        app().controls().stop_picking();
        esperando_.reset();
        if (linea_)
            linea_->set_text("");
    }
}

void MenuControles::elegido(std::optional<platform::Key> tecla, std::optional<platform::PadButton> boton)
{
    // A choice that arrives after the pick was dropped is ignored.
    if (!esperando_)
        return;
    // Copied because esperando_ is cleared before the action and the kind of device are last used.
    const Espera espera = *esperando_;
    if (tecla == platform::Key::Escape) { // Escape cancels, whichever is being picked
        cancelar();
        linea_->set_text(texto("ctl.cancelled"));
        return;
    }
    // The time limit is not renewed here: input from the wrong device at 3 s leaves 2 s for the
    // right one.
    if (espera.mando != boton.has_value()) {
        // The other device: keep waiting for the kind asked for.
        app().controls().start_picking([this](std::optional<platform::Key> k, std::optional<platform::PadButton> b) {
            elegido(k, b);
        });
        return;
    }
    plazo_.cancel();
    esperando_.reset();
    const auto i = static_cast<std::size_t>(espera.accion);
    (espera.mando ? celdasbotones_ : celdasteclas_)[i]->fill = fondocelda;
    // Changes are made on a copy and saved in one go, so the exchange is not seen half done.
    Bindings nuevos = app().controls().bindings();
    std::string aviso;
    // The key or button goes to this action alone; the action that had it takes this one's first in
    // exchange.
    auto cambiar = [&](auto& listas, auto elegida, auto nombre) {
        // A copy, because the first entry of the old list may be handed to another action below,
        // before the list itself is replaced. If this action has Space and another has Enter and
        // X, picking Enter leaves this one with Enter and the other with Space and X.
        const auto anterior = listas[i];
        for (std::size_t j = 0; j < listas.size(); ++j) {
            if (j == i)
                continue;
            auto& otra = listas[j];
            auto it = std::find(otra.begin(), otra.end(), elegida);
            if (it == otra.end())
                continue;
            // With nothing to give in exchange, or when the other action already has it, the entry
            // is erased instead, which avoids a duplicate. The other action may then be left
            // without any.
            if (!anterior.empty() && std::find(otra.begin(), otra.end(), anterior.front()) == otra.end())
                *it = anterior.front();
            else
                otra.erase(it);
            aviso = sustituir(sustituir(texto("ctl.swapped"), "{k}", nombre(elegida)), "{b}",
                              nombreaccion(static_cast<Action>(j)));
        }
        // The choice replaces the whole list, so further keys or buttons this action had are
        // dropped.
        listas[i] = {elegida};
    };
    if (espera.mando)
        cambiar(nuevos.buttons, *boton, [](platform::PadButton b) { return std::string(platform::pad_button_name(b)); });
    else
        cambiar(nuevos.keys, *tecla, [](platform::Key k) { return std::string(platform::key_name(k)); });
    guardar(nuevos);
    // Without an exchange the notice is empty, and this then clears the prompt.
    linea_->set_text(aviso);
}

void MenuControles::cambiarnumero(double Bindings::*campo, const std::vector<double>& pasos, int sentido)
{
    cancelar();
    Bindings nuevos = app().controls().bindings();
    const double v = nuevos.*campo;
    // The next step each way from the value, whatever (a hand-written value) it is.
    double siguiente = v;
    if (sentido > 0) {
        // The first step clearly above the value: 1 gives 1.5 and a hand-written 0.6 gives 0.75.
        // The small margin makes a value that is off by rounding count as the step itself. At the
        // top the last step stays.
        auto it = std::upper_bound(pasos.begin(), pasos.end(), v + 1e-9);
        siguiente = it == pasos.end() ? pasos.back() : *it;
    } else {
        // Finds the first step not below the value and takes the one before it: 1 gives 0.75 and
        // 0.6 gives 0.5. A value above the list, such as 9, comes down to the last step, and at
        // the bottom the first one stays.
        auto it = std::lower_bound(pasos.begin(), pasos.end(), v - 1e-9);
        siguiente = it == pasos.begin() ? pasos.front() : *std::prev(it);
    }
    nuevos.*campo = siguiente;
    guardar(nuevos);
}

void MenuControles::guardar(const Bindings& nuevos)
{
    // Applied before the redraw, because refrescar() reads the bindings back from the controls and
    // not from its caller.
    app().controls().set_bindings(nuevos);
    core::fijarcontroles(estado(), nuevos);
    refrescar();
}

void MenuControles::refrescar()
{
    const Bindings& b = app().controls().bindings();
    // Shown for an action whose list is empty, which an exchange can cause.
    const std::string ninguno = texto("ctl.none");
    for (std::size_t i = 0; i < platform::bindable_action_count; ++i) {
        std::string teclas, botones;
        for (const auto k : b.keys[i])
            teclas += (teclas.empty() ? "" : ", ") + std::string(platform::key_name(k));
        for (const auto p : b.buttons[i])
            botones += (botones.empty() ? "" : ", ") + std::string(platform::pad_button_name(p));
        teclas_[i]->set_text(teclas.empty() ? ninguno : teclas);
        botones_[i]->set_text(botones.empty() ? ninguno : botones);
    }
    numeros_[0]->set_text(numero(b.pad_sensitivity) + " x");
    numeros_[1]->set_text(numero(b.pad_deadzone));
    numeros_[2]->set_text(numero(b.key_speed) + " x");
}

void insertarentradacontroles(core::Escena& escena, widgets::ScrollView& scroll)
{
    // Drawn as the section's other entries are: a ribbon heading and one plank.
    const double r = escena.estado().ratiopantalla;
    // Created without a parent; the scroll view takes it and places it below what is already
    // there.
    auto cabecera = platform::Image::create(nullptr, escena.enidioma("ajuste_controles.png"), 727 * r, 102 * r);
    cabecera->tag = "escritorio:controles:cabecera";
    scroll.insertarcontenido(cabecera, "Esquina", "Izquierda", "Abajo", 0, 60 * r);
    scroll.insertarcontenido(espaciador(20 * r), "Esquina", "Izquierda", "Abajo", 0, 0);
    const std::string imagen = escena.enidioma("opcion_controles.png");
    const auto size = medidaimagen(escena.app(), imagen, {560, 84});
    // The same picture serves as normal and pressed, so the plank looks no different while held.
    auto fila = platform::Button::create(nullptr, "controles", imagen, imagen, size.width, size.height);
    fila->xscale = fila->yscale = r;
    fila->tag = "escritorio:controles";
    // Holds the scene by reference, so the row must not outlive the scene it was made for.
    fila->on_release = [&escena](platform::Button&) {
        escena.reproducir(escena.estado().sonidocargar);
        escena.app().scenes().go_to("menu_controles", {platform::Effect::SlideLeft, 500});
    };
    scroll.insertarcontenido(fila, "Esquina", "Izquierda", "Abajo", 50 * r, 0);
}

} // namespace menus
