/*
 * Builds a vertically scrolling view from nested groups and keeps its background, bar and clip in
 * step with the content. The outer group carries the clip, the inner one holds the base, the
 * content, the bar and the frames, and the content group is what scrolls inside it. construir must
 * run first, since the other methods use the groups and sizes it sets up. Each insertion reads the
 * current content height, places the object, resizes the background, then measures again and
 * rebuilds the bar. Clearing follows the same measure, bar and mask sequence, and positioning
 * slides the content group to a clamped y.
 */
#include "widgets/libscrollView.h"

#include "core/escena.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>

namespace widgets {

using platform::log_line;
using platform::format_number;

namespace {
enum class Modo { Esquina, Centro };
enum class Alineacion { Izquierda, Centrado, Derecha };
enum class Colocacion { Abajo, Fijo };

// Matches the argument's text exactly against the allowed words. A number, a missing argument or
// an unknown word gives the default instead of an error.
template <typename T>
T palabra(const Argumento& a, std::initializer_list<std::pair<const char*, T>> validas, T pordefecto)
{
    if (a.texto)
        for (const auto& [nombre, valor] : validas)
            if (*a.texto == nombre)
                return valor;
    return pordefecto;
}

double numero(const Argumento& a)
{
    return a.numero.value_or(0);
}

// Size of an object as drawn in its parent (its box after scale and rotation), and that box's top-left.
platform::Bounds caja(const platform::DisplayObject& o)
{
    // An empty box counts as zero size at the origin, so an object without content is still placed
    // but takes no room.
    const platform::Bounds b = o.local_bounds();
    if (b.empty())
        return {0, 0, 0, 0};
    platform::Affine m = o.local_transform();
    // The translation is dropped so that the box is relative to the object's own origin.
    // insertarcontenido relies on this when it subtracts x_min and y_min to find the position.
    m.tx = m.ty = 0;
    platform::Bounds out = platform::Bounds::none();
    bool primero = true;
    // All four corners are needed because a rotation can make any of them the outermost one.
    for (const platform::Point c : {platform::Point{b.x_min, b.y_min}, platform::Point{b.x_max, b.y_min},
                                    platform::Point{b.x_min, b.y_max}, platform::Point{b.x_max, b.y_max}}) {
        const platform::Point p = m.apply(c);
        if (primero)
            out = {p.x, p.y, p.x, p.y};
        else
            out.include(p);
        primero = false;
    }
    return out;
}

double canal(double c, int i)
{
    return std::max(0.0, std::floor(c * 255 - 50.0 * (20 - i) / 20)) / 255;
}
} // namespace

ScrollPtr nuevoscroll(const PantallaScroll& pantalla, const DefinicionScroll& def)
{
    auto view = std::shared_ptr<ScrollView>(new ScrollView());
    view->construir(pantalla, def);
    return view;
}

ScrollPtr nuevoscroll(core::Escena& escena, const DefinicionScroll& def)
{
    return nuevoscroll(PantallaScroll{&escena.scheduler(), escena.W(), escena.H(), escena.estado().ratiopantalla}, def);
}

void ScrollView::construir(const PantallaScroll& pantalla, const DefinicionScroll& def)
{
    def_ = def;
    pantalla_ = pantalla;
    // The content area is the whole screen, so the screen-origin offset added to the margins is 0.
    top_ = def.top;
    bottom_ = def.bottom;
    ancho_ = def.anchoscroll.value_or(pantalla.ancho);
    alto_ = def.altoscroll != 0 ? def.altoscroll : pantalla.alto - top_ - bottom_;

    exterior_ = platform::Group::create();
    exterior_->tag = "scrollview";
    interior_ = platform::Group::create(exterior_.get());
    base_ = platform::Group::create(interior_.get());

    fondobase_ = platform::Rect::create(base_.get(), ancho_, alto_);
    fondobase_->set_anchor(0, 0);
    fondobase_->set_position(0, top_);
    fondobase_->fill = def.colorfondobase;
    if (def.fondobasedegradado) {
        const double abajo = top_ + alto_;
        for (int i = 1; i <= 20; ++i) {
            const platform::Color c{canal(def.colorfondobase.r, i), canal(def.colorfondobase.g, i),
                                    canal(def.colorfondobase.b, i), def.colorfondobase.a};
            for (const double y : {top_ + i, abajo - i}) {
                auto linea = platform::Line::create(base_.get(), {{0, y}, {ancho_, y}});
                linea->color = c;
            }
        }
    }

    // The content takes a bottom margin rather than a height, so an explicit height is converted.
    // On a screen 480 high with top 40 and altoscroll 300, the margin is 140 and the content area
    // ends at 340, as alto_ does.
    const double bottomcontenido = def.altoscroll == 0 ? bottom_ : pantalla.alto - (top_ + def.altoscroll);
    contenido_ = ContenidoScroll::crear(pantalla, top_, bottomcontenido, def.origeny, ancho_);
    fondotexto_ = platform::Rect::create(nullptr, ancho_, 0);
    fondotexto_->tag = "scrollcontentbackground";
    fondotexto_->set_anchor(0, 0);
    fondotexto_->fill = def.colorfondotexto;
    if (fondotexto_->fill.a == 0)
        fondotexto_->fill.a = 0.01; // fully transparent objects take no touches
    contenido_->grupo().insert_at(0, fondotexto_);
    contenido_->medir();
    interior_->insert(contenido_->grupo_ptr());
    contenido_->escuchar(*fondotexto_, *fondobase_);

    rehacerbarra();

    marcosvista(*interior_, {ancho_, top_, alto_, bottom_, def.colorcuadrosup, def.colorcuadroinf, false});
    interior_->set_position(def.origenx, def.origeny);
}

void ScrollView::rehacerbarra()
{
    contenido_->removeScrollBar();
    auto barra = contenido_->addScrollBar(def_.colorscrollbar);
    if (!barra)
        return;
    log_line("Existe scrollBar");
    log_line("scrollView.scrollBar.y: " + format_number(barra->y));
    // The bar goes directly in front of the content group, so children that already come later,
    // such as the frames on a rebuild, stay in front of it.
    const auto indice = interior_->index_of(&contenido_->grupo()).value_or(interior_->num_children() - 1);
    interior_->insert_at(indice + 1, barra);
}

double ScrollView::insertarcontenido(const platform::DisplayPtr& objeto, Argumento modo_, Argumento alineacion_,
                                     Argumento colocacion_, Argumento dx_, Argumento dy_)
{
    if (!objeto)
        return 0;
    const Modo modo = palabra(modo_, {{"Esquina", Modo::Esquina}, {"Centro", Modo::Centro}}, Modo::Esquina);
    const Alineacion alineacion = palabra(alineacion_,
        {{"Izquierda", Alineacion::Izquierda}, {"Centrado", Alineacion::Centrado}, {"Derecha", Alineacion::Derecha}},
        Alineacion::Izquierda);
    const Colocacion colocacion = palabra(colocacion_, {{"Abajo", Colocacion::Abajo}, {"Fijo", Colocacion::Fijo}},
                                          Colocacion::Abajo);
    double dx = numero(dx_), dy = numero(dy_);

    // Read before the object goes in, because "Abajo" stacks it under the height the content has
    // now.
    const double H = contenido_->alto();
    if (!dynamic_cast<platform::Group*>(objeto.get()))
        objeto->set_anchor(0, 0);
    const platform::Bounds b = caja(*objeto);
    const double wo = b.width(), ho = b.height();
    if (modo == Modo::Centro) {
        dx += wo / 2;
        dy += ho / 2;
    }
    // For "Abajo" with H = 200, dy = 10 and an object 40 high, "Esquina" puts its top at 210 and
    // returns 230, its middle. "Centro" has already added half the height to dy, so the top is at
    // 230 and the result 250.
    double y = std::floor(H + dy);
    double x = dx;
    double referencia = y + ho / 2;
    // "Fijo" ignores the stacked height and returns the dy the caller gave. With dy = 100 and a
    // height of 40, "Esquina" centres the object on 100, top at 80, while "Centro" puts its top at
    // 100.
    if (colocacion == Colocacion::Fijo) {
        y = dy - ho / 2;
        referencia = dy;
        if (modo == Modo::Centro)
            referencia -= ho / 2;
    }
    switch (alineacion) {
    case Alineacion::Izquierda:
        x = dx;
        log_line("objeto_insertar.x: " + format_number(x));
        break;
    case Alineacion::Centrado:
        log_line("AnchorX: " + format_number(x));
        x = (ancho_ - wo) / 2 + dx;
        break;
    case Alineacion::Derecha:
        x = ancho_ - wo + dx;
        break;
    }
    // The object's box, not its anchor, goes to (x, y): groups have their origin wherever their children are.
    objeto->set_position(x - b.x_min, y - b.y_min);
    contenido_->grupo().insert(objeto);

    // A fixed object only extends the background when it reaches below the current height, whereas
    // a stacked one adds its height and offset.
    fondotexto_->height = colocacion == Colocacion::Fijo ? std::max(H, y + ho) : H + ho + dy;
    contenido_->medirnuevo(*objeto);
    rehacerbarra();
    aplicarmascara(def_.mascara, def_.anchomascara, def_.altomascara);
    contenido_->sellarmedida(); // the bar is rebuilt beside the content group, not in it
    return referencia;
}

void ScrollView::limpiarcontenido()
{
    auto& grupo = contenido_->grupo();
    // A copy of the child list, since remove_self changes the group's own list during the loop.
    // The background stays because later insertions resize it.
    const auto hijos = grupo.children();
    for (const auto& hijo : hijos)
        if (hijo != fondotexto_)
            hijo->remove_self();
    // Whatever was moving the old content stops with it.
    contenido_->detener();
    fondotexto_->height = 1;
    grupo.y = contenido_->top;
    contenido_->medir();
    rehacerbarra();
    aplicarmascara(def_.mascara, def_.anchomascara, def_.altomascara);
}

void ScrollView::posicionarcontenido(double y, double tiempo_ms)
{
    auto& c = *contenido_;
    const double L = c.limiteinferior();
    // Brings content position y to alto_ / 2, within the scroll limits. With top 0, alto_ 400 and
    // a lower limit of -600, y = 1000 asks for -800 and gets -600, and y = 100 asks for 100 and
    // gets 0. A lower limit above top means the content is shorter than the view, so it rests at
    // top.
    double destino = -(y - alto_ / 2);
    if (destino > c.top)
        destino = c.top;
    else if (destino < L && L - c.top > 0)
        destino = c.top;
    else if (destino < L)
        destino = L;
    c.detener();
    // The slide starts two view heights below its destination, so the content comes in from
    // underneath. Any earlier movement is stopped first so that it can't compete for y.
    c.grupo().y = destino + 2 * alto_;
    if (!pantalla_.scheduler)
        return;
    platform::TweenDef def;
    def.time_ms = tiempo_ms;
    def.y = destino;
    // The callback holds a weak pointer, so a pending slide doesn't keep the content alive through
    // it and does nothing once the content is gone.
    std::weak_ptr<ContenidoScroll> weak = contenido_;
    def.on_complete = [weak] {
        if (auto self = weak.lock()) {
            self->tween = {};
            self->moveScrollBar();
        }
    };
    c.tween = pantalla_.scheduler->tween(c.grupo_ptr(), def);
}

void ScrollView::aplicarmascara(const std::string& fichero, double mw, double mh)
{
    // The image's inner area lies inside an 8-pixel border, so sizes of 16 or less hold no area.
    if (fichero.empty() || mw <= 16 || mh <= 16)
        return;
    const double h = top_ + bottom_ + alto_;
    Mascara m;
    m.fichero = fichero;
    // The clear area is made 10% wider than the view and starts at origenx. With ancho_ 320 and mw
    // 216, the scale is 352 / 200 = 1.76, the centre is 176 and the clip runs from 0 to 352.
    // Vertically it spans both margins as well as the view.
    m.xscale = ancho_ * 1.1 / (mw - 16);
    m.x = std::floor(mw * m.xscale / 2 - 8 * m.xscale + 0.5) + def_.origenx;
    m.yscale = h / (mh - 16);
    m.y = std::floor(mh * m.yscale / 2 - 8 * m.yscale + 0.5) + def_.origeny;
    // The inner area, stretched over the view, is what stays visible and touchable.
    const double ancho = (mw - 16) * m.xscale, alto = (mh - 16) * m.yscale;
    // The clip sits on the outer group, so it stays still while the content scrolls. That group
    // doesn't carry the origin offset, which is why origenx and origeny are added to the centre.
    exterior_->set_clip(platform::ClipRect{m.x - ancho / 2, m.y - alto / 2, ancho, alto});
    mascara_ = m;
}

void ScrollView::eliminareventos()
{
    contenido_->cleanUp();
    log_line("Eventos eliminados");
}

} // namespace widgets
