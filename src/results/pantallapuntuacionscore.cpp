/*
 * Builds the score detail windows, one for a screen's ranking and one for a stored tour, and the
 * bar, button and confirmation pieces they are made of. Each window is created first and filled
 * afterwards: heading, list, rows, then footer, an order that matters because rows go into the
 * list and are measured against its width. Back, or a confirmed reset, slides the parent panel to
 * its resting place and then removes the window. Touch and timer callbacks hold weak pointers, so
 * a window can go while they are still registered.
 */
#include "results/pantallapuntuacionscore.h"

#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"
#include "results/listaventana.h"
#include "results/pantallapuntuacionsingle.h"

#include <array>
#include <cmath>
#include <string_view>

namespace results::pantallapuntuacionscore {

namespace {

const platform::Color kBlanco{1, 1, 1, 1};
const platform::Color kDorado = platform::Color::rgb(243, 227, 105);
const platform::Color kBordeClaro{0.8, 0.8, 0.8, 1};
constexpr double kDeslizamiento = 500; // ms of the panel's slide back to its list

// Where the rank number starts after the rank label's text, in design units right of the label's middle.
struct Desplazamiento {
    std::string_view idioma;
    double unidades;
};
constexpr std::array<Desplazamiento, 11> kDesplazamientos = {{
    {"english", 90}, {"spanish", 130}, {"chino", 56}, {"indonesio", 102}, {"frances", 137}, {"portugues", 135},
    {"italiano", 153}, {"catala", 130}, {"ruso", 164}, {"turco", 102}, {"aleman", 137},
}};

// A language not in the table gets the first entry's offset, 90 units.
double desplazamiento(const std::string& idioma)
{
    for (const auto& d : kDesplazamientos)
        if (d.idioma == idioma)
            return d.unidades;
    return kDesplazamientos[0].unidades;
}

using core::campo;
// Created without a parent so that the caller can measure its width first and then work out the
// left edge to give the scroll list.
std::shared_ptr<platform::Text> texto(core::Escena& e, const std::string& contenido, double tamano,
                                      const std::string& etiqueta)
{
    auto t = platform::Text::create(nullptr, contenido, "Arial", e.u(tamano));
    t->color = kBlanco;
    t->tag = etiqueta;
    return t;
}

// The play mark of an entry that has a replay, in the row's right margin that the texts leave free: a
// tap on it (released on it) watches the replay. It takes only its own touches; the rest of the row
// scrolls as before.
void marcarepeticion(core::Escena& e, widgets::ScrollView& scroll, double y, const std::string& ranking,
                     const std::string& clave)
{
    // No mark is drawn without a replay provider or when it has nothing for this key. The key is
    // the stored rank for a screen's row and field 1 of the record for a tour, and it must be the
    // same one that verrepeticion receives later.
    core::RepeticionesRanking* repeticiones = e.estado().eventos.repeticiones;
    if (!repeticiones || !repeticiones->tienerepeticion(ranking, clave))
        return;
    const double lado = e.u(26);
    auto marca = platform::Group::create();
    marca->tag = "verrepeticion";
    auto zona = platform::Rect::create(marca.get(), lado, lado, e.u(4));
    zona->fill = {1, 1, 1, 0.15};
    zona->hit_when_hidden = true;
    // The first point is repeated to close the outline. In design units, a side of 26 gives
    // corners at (-6.5, -8.67), (8.67, 0) and (-6.5, 8.67), measured from the mark's centre.
    auto triangulo = platform::Line::create(marca.get(), {{-lado / 4, -lado / 3}, {lado / 3, 0}, {-lado / 4, lado / 3},
                                                          {-lado / 4, -lado / 3}}, e.u(3));
    triangulo->color = kDorado;
    // The handler is stored in the zone itself, so capturing the shared pointer would make the
    // zone own itself and keep it from being freed.
    std::weak_ptr<platform::Rect> debil = zona;
    zona->on_touch([&e, debil, lado, ranking, clave](const platform::TouchEvent& t) {
        auto z = debil.lock();
        if (!z)
            return true;
        if (t.phase == platform::TouchPhase::Began) {
            // Focus sends the rest of this touch here even if the finger leaves the mark, so the
            // end of the touch is seen and the focus can be released.
            e.app().stage().set_focus(z, t.id);
        } else if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Cancelled) {
            e.app().stage().clear_focus(t.id);
            // The row may have scrolled, so the release point is converted to the zone's own
            // coordinates, with the origin at its centre. It counts within half a side, 13 design
            // units, each way; a cancelled touch clears the focus but opens nothing.
            const platform::Point p = z->screen_to_local({t.x, t.y});
            core::RepeticionesRanking* repeticiones = e.estado().eventos.repeticiones;
            if (t.phase == platform::TouchPhase::Ended && std::abs(p.x) <= lado / 2 && std::abs(p.y) <= lado / 2 &&
                repeticiones) {
                platform::log_line("Ver repeticion: " + ranking + " " + clave);
                repeticiones->verrepeticion(ranking, clave);
            }
        }
        return true;
    });
    scroll.insertarcontenido(marca, "Esquina", "Izquierda", "Fijo", scroll.anchoscroll() - e.u(28), y);
}

class VentanaSingleDetalle : public VentanaDetalle {
public:
    // The window must already belong to a shared_ptr when construir runs, because the footer and
    // the reset handler call shared_from_this, which fails inside a constructor. The inherited
    // constructor is protected, so make_shared could not reach it.
    static std::shared_ptr<VentanaSingleDetalle> crear(core::Escena& escena, const std::string& fichero)
    {
        auto v = std::shared_ptr<VentanaSingleDetalle>(new VentanaSingleDetalle(escena));
        v->construir(fichero);
        return v;
    }

private:
    using VentanaDetalle::VentanaDetalle;

    void construir(const std::string& fichero)
    {
        core::Escena& e = escena();
        const double W = e.W();
        tag = "ventanadetallesingle";
        const Puntuaciones puntuaciones = leerpuntuaciones(e.app().folders(), fichero);
        cabecera(0.7 * W, e.enidioma("ranking.png"), 827 * 0.6, 82 * 0.6);
        lista(0.15 * W, 0.7 * W);
        const double ancho = scroll->anchoscroll();
        for (const auto& entrada : puntuaciones.entradas) {
            // Each text is right-aligned in its box: its left edge is the box's right edge minus its width.
            auto orden = texto(e, entrada.orden, 40, "fila");
            // The first text of a row is placed with "Abajo" and returns the row's y; the score,
            // the date and the play mark reuse that y with "Fijo" so that they share one line.
            const double y = scroll->insertarcontenido(orden, "Esquina", "Izquierda", "Abajo",
                                                       e.u(30) + 0.07 * W - orden->width(), e.u(10));
            auto valor = texto(e, formatearpuntos(core::apuntos(entrada.valor)), 40, "fila");
            // The column's right edge is at 0.385 W: with W at 1000, a score 120 wide starts at
            // 265 and ends at 385.
            scroll->insertarcontenido(valor, "Esquina", "Izquierda", "Fijo", 0.385 * W - valor->width(), y);
            auto fecha = texto(e, entrada.fecha, 40, "fila");
            scroll->insertarcontenido(fecha, "Esquina", "Izquierda", "Fijo", ancho - e.u(30) - fecha->width(), y);
            marcarepeticion(e, *scroll, y, fichero, entrada.orden);
        }
        if (puntuaciones.entradas.empty()) {
            auto nada = platform::Image::create(nullptr, e.enidioma("text_noscores.png"), e.u(534 * 0.9),
                                                e.u(42 * 0.9));
            scroll->insertarcontenido(nada, "Esquina", "Izquierda", "Abajo", e.u(30), e.u(30));
        }
        scroll->posicionarcontenido(0, 750);

        // With no entries pie makes no reset button and returns null, so there is no handler to
        // attach.
        auto reset = pie(0.7 * W, !puntuaciones.entradas.empty());
        if (!reset)
            return;
        std::weak_ptr<VentanaSingleDetalle> yo = std::static_pointer_cast<VentanaSingleDetalle>(shared_from_this());
        reset->on_release = [yo, fichero](platform::Button&) {
            auto v = yo.lock();
            // A tap during the slide back is ignored; otherwise the question would open over a
            // window that is about to be removed.
            if (!v || v->volviendo())
                return;
            v->escena().reproducir(v->sonidogatillo_);
            // The confirmation hangs from the scene's view, not from this window, so the window
            // may be gone when "Yes" is released. That is why the weak pointer is locked again
            // inside. The rows shown are not refreshed after the reset, since the window leaves at
            // once.
            confirmacion(v->escena(), [yo, fichero] {
                auto w = yo.lock();
                if (!w)
                    return;
                reiniciarpuntuaciones(w->escena().app().folders(), fichero);
                w->volver();
            });
        };
    }
};

class VentanaTourDetalle : public VentanaDetalle {
public:
    // Two steps for the same reason as the single-screen window: pie needs shared_from_this.
    static std::shared_ptr<VentanaTourDetalle> crear(core::Escena& escena, const core::XmlNode& registro)
    {
        auto v = std::shared_ptr<VentanaTourDetalle>(new VentanaTourDetalle(escena));
        v->construir(registro);
        return v;
    }

private:
    using VentanaDetalle::VentanaDetalle;

    void construir(const core::XmlNode& registro)
    {
        core::Escena& e = escena();
        const double W = e.W();
        tag = "ventanadetalletour";
        cabecera(0.9 * W, e.enidioma("scoredetail.png"), 1014 * 0.6, 99 * 0.6);
        lista(0.05 * W, 0.9 * W);
        const double ancho = scroll->anchoscroll();

        // The column headings of the tour table, right-aligned over the two number columns.
        auto individual = platform::Image::create(nullptr, e.enidioma("text_tour_individual.png"), e.u(236), e.u(61));
        auto total = platform::Image::create(nullptr, e.enidioma("text_tour_total.png"), e.u(236), e.u(61));
        const double ycabecera = scroll->insertarcontenido(individual, "Esquina", "Izquierda", "Abajo",
                                                           ancho - 0.315 * W - individual->width);
        scroll->insertarcontenido(total, "Esquina", "Izquierda", "Fijo", ancho - e.u(20) - total->width, ycabecera);

        // A record without this child still shows the headings, the rank and the footer, just no
        // screen rows. The running total is read from the record, not added up here.
        if (const core::XmlNode* pantallas = registro.child_at(2))
            for (const auto& pantalla : pantallas->child) {
                auto nombre = texto(e, campo(pantalla, 1), 35, "fila");
                const double y = scroll->insertarcontenido(nombre, "Esquina", "Izquierda", "Abajo", e.u(30), e.u(10));
                auto puntos = texto(e, formatearpuntos(core::apuntos(campo(pantalla, 2))), 40, "fila");
                puntos->align = platform::TextAlign::Right;
                // Both number columns end 30 design units inside the right edge of their heading:
                // this one against 0.315 W from the list's right side, the total at 50 units
                // against its heading's 20.
                scroll->insertarcontenido(puntos, "Esquina", "Izquierda", "Fijo",
                                          ancho - 0.315 * W - e.u(30) - puntos->width(), y);
                auto suma = texto(e, formatearpuntos(core::apuntos(campo(pantalla, 3))), 40, "fila");
                suma->align = platform::TextAlign::Right;
                scroll->insertarcontenido(suma, "Esquina", "Izquierda", "Fijo", ancho - e.u(50) - suma->width(), y);
            }

        const std::string ranking = campo(registro, 4);
        // A two-digit rank is wider, so the label moves twice as far left. The number moves by the
        // same amount, which keeps the pair together.
        const double izquierda = core::anumero(ranking) < 10 ? 11 : 22; // design units the label moves left
        auto etiqueta = platform::Image::create(nullptr, e.enidioma("text_tour_ranking.png"), e.u(861), e.u(109));
        etiqueta->tag = "lineaclasificacion";
        const double y = scroll->insertarcontenido(etiqueta, "Esquina", "Centrado", "Abajo", -e.u(izquierda), e.u(20));
        auto numero = platform::Text::create(nullptr, ranking, "Arial", e.u(40));
        numero->tag = "rango";
        numero->color = kDorado;
        // For English, rank 7 starts 90 - 11 = 79 units right of the list's middle, and rank 12
        // starts 90 - 22 = 68 units right of it.
        scroll->insertarcontenido(numero, "Esquina", "Izquierda", "Fijo",
                                  ancho / 2 + e.u(desplazamiento(e.estado().idioma) - izquierda), y + e.u(3));
        marcarepeticion(e, *scroll, y, std::string(kRankingTour), campo(registro, 1));
        scroll->posicionarcontenido(0, 750);
        pie(0.9 * W, false);
    }
};

} // namespace

VentanaDetalle::~VentanaDetalle() = default;

// Also loads the trigger sound that volver and the reset handler play, so it has to run before
// either can be reached. With H at 1000 and one pixel per design unit, the heading covers y 150 to
// 220, the list 220 to 720 and the footer 720 to 790.
void VentanaDetalle::cabecera(double ancho, const std::string& titulo, double anchotitulo, double altotitulo)
{
    core::Escena& e = escena_;
    sonidogatillo_ = e.cargarsonido("sonidogatillo.mp3");
    const double y = 0.15 * e.H() + e.u(35);
    barra(*this, ancho, e.u(70), e.W() / 2, y, 0.58);
    auto imagen = platform::Image::create(this, titulo, e.u(anchotitulo), e.u(altotitulo));
    imagen->set_position(e.W() / 2, y);
}

// Must run before rows are inserted, since it creates `scroll`. The heights here are repeated in
// cabecera and pie, so a change to one has to be made in all three or the bars part from the list.
void VentanaDetalle::lista(double izquierda, double ancho)
{
    core::Escena& e = escena_;
    scroll = widgets::nuevoscroll(e, deflistaventana(izquierda, 0.15 * e.H() + e.u(70), ancho, 0.5 * e.H(), 0.58));
    insert(scroll->grupo());
}

std::shared_ptr<platform::Button> VentanaDetalle::pie(double ancho, bool conreset)
{
    core::Escena& e = escena_;
    const double W = e.W();
    const double y = 0.15 * e.H() + e.u(70) + 0.5 * e.H() + e.u(35);
    barra(*this, ancho, e.u(70), W / 2, y, 0.58);
    // Back sits in the middle when alone. With Reset, the two stand a quarter of the bar's width
    // either side: for a bar of 0.7 W, at 0.325 W and 0.675 W.
    auto atras = boton(e, *this, "back", e.enidioma("back_cuadrado_nosel.png"), e.enidioma("back_cuadrado_sel.png"),
                       conreset ? W / 2 - ancho / 4 : W / 2, y);
    std::weak_ptr<VentanaDetalle> yo = std::static_pointer_cast<VentanaDetalle>(shared_from_this());
    atras->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock())
            v->volver();
    };
    if (!conreset)
        return nullptr;
    return boton(e, *this, "reset", e.enidioma("reset_score_nosel.png"), e.enidioma("reset_score_sel.png"),
                 W / 2 + ancho / 4, y);
}

// The flag is set on the first call and is not cleared again, so repeated taps neither restart the
// slide nor replay the sound.
void VentanaDetalle::volver()
{
    if (volviendo_)
        return;
    volviendo_ = true;
    escena_.reproducir(sonidogatillo_);
    // It is the panel that moves, carrying the window with it. Without a panel there is nothing to
    // slide and the window closes at once.
    platform::Group* panel = parent();
    if (!panel) {
        cerrar();
        return;
    }
    // The browser's panels rest at x 0; a slide still bringing the window in is taken over from where it is.
    escena_.scheduler().cancel_tweens(panel);
    platform::TweenDef def;
    def.time_ms = kDeslizamiento;
    def.x = 0;
    std::weak_ptr<VentanaDetalle> yo = std::static_pointer_cast<VentanaDetalle>(shared_from_this());
    // The window stays in the panel until the slide ends, so it is seen leaving. If cerrar removed
    // it earlier and it was freed, the lock fails and nothing more happens.
    def.on_complete = [yo] {
        if (auto v = yo.lock())
            v->cerrar();
    };
    escena_.scheduler().tween(panel->shared_from_this(), def);
}

void VentanaDetalle::cerrar()
{
    // The list's events are removed while the window is still in place, and the check covers a
    // window whose list was not made. Nothing uses the window after remove_self, which may drop
    // its last owner.
    if (scroll)
        scroll->eliminareventos();
    remove_self();
}

platform::GroupPtr ventanasingle(core::Escena& escena, const std::string& fichero)
{
    return VentanaSingleDetalle::crear(escena, fichero);
}

platform::GroupPtr ventanatour(core::Escena& escena, const core::XmlNode& registro)
{
    return VentanaTourDetalle::crear(escena, registro);
}

platform::GroupPtr confirmacion(core::Escena& escena, std::function<void()> si, const std::string& pregunta)
{
    const double W = escena.W(), H = escena.H();
    auto capa = platform::Group::create(&escena.view());
    capa->tag = "confirmacion";
    auto fondo = platform::Rect::create(capa.get(), W, H);
    fondo->set_position(W / 2, H / 2);
    fondo->fill = {0, 0, 0, 0.58};
    fondo->on_touch([](const platform::TouchEvent&) { return true; }); // nothing below is reachable

    const double ancho = 0.75 * W, alto = 0.5 * H;
    auto panel = platform::Rect::create(capa.get(), ancho, alto);
    panel->set_position(W / 2, H / 2);
    panel->fill = {0, 0, 0, 0.86};
    panel->stroke = {1, 1, 1, 0.58};
    panel->stroke_width = 2;
    auto texto = platform::Image::create(capa.get(), escena.enidioma(pregunta), escena.u(719), escena.u(187));
    // With W and H at 1000 the panel is 750 by 500: the question is centred at y 400 and the
    // buttons at y 625, with "Yes" at x 312.5 and "No" at 687.5.
    texto->set_position(W / 2, H / 2 - 0.2 * alto);

    auto sibtn = boton(escena, *capa, "yes", escena.enidioma("yes_nosel.png"), escena.enidioma("yes_sel.png"),
                       W / 2 - ancho / 4, H / 2 + alto / 4);
    auto nobtn = boton(escena, *capa, "no", escena.enidioma("no_nosel.png"), escena.enidioma("no_sel.png"),
                       W / 2 + ancho / 4, H / 2 + alto / 4);
    std::weak_ptr<platform::Group> debil = capa;
    // Returns true just for the call that removes the overlay. If both buttons are released, the
    // second finds it removed and gets false, so `si` runs at most once.
    auto quitar = [debil] {
        auto c = debil.lock();
        if (!c || c->removed())
            return false;
        c->remove_self();
        return true;
    };
    sibtn->on_release = [quitar, si = std::move(si)](platform::Button&) {
        if (quitar() && si)
            si();
    };
    nobtn->on_release = [quitar](platform::Button&) { quitar(); };
    return capa;
}

std::shared_ptr<platform::Rect> barra(platform::Group& padre, double ancho, double alto, double cx, double cy,
                                      double opacidad)
{
    auto rect = platform::Rect::create(&padre, ancho, alto);
    rect->fill = {0, 0, 0, opacidad};
    rect->stroke = kBordeClaro;
    rect->stroke_width = 2;
    rect->set_position(cx, cy);
    return rect;
}

std::shared_ptr<platform::Button> boton(core::Escena& escena, platform::Group& padre, const std::string& id,
                                        const std::string& normal, const std::string& pulsado, double x, double y)
{
    // The normal picture sets the size for both states, so the pressed one should have the same
    // proportions. A picture that cannot be measured is logged and gets 100 by 100 design units,
    // which keeps the button usable.
    const auto tamano = platform::image_size(escena.app(), normal);
    if (!tamano)
        platform::log_line("Sin medida para " + normal);
    const auto t = tamano.value_or(platform::ImageSize{100, 100});
    auto b = platform::Button::create(&padre, id, normal, pulsado, escena.u(t.width), escena.u(t.height));
    b->set_position(x, y);
    return b;
}

} // namespace results::pantallapuntuacionscore
