/*
 * Builds a scrolling list whose rows open a detail window when held and released. construir nests
 * a container, a content group and the ListView itself, the layer that holds the rows and whose y
 * is the scroll position; nuevoitem then adds rows whose touches come back to tocar. A press leads
 * either to a highlight, which opens the row on release, or to a drag, which ends in a glide run
 * by enterFrame and, past an end, a spring-back by rebotar. The scroll bar is sized from the rows,
 * so they must be added before it.
 */
#include "widgets/liblistView.h"

#include "core/escena.h"
#include "platform/runtime/log.h"
#include "platform/display/stage.h"

#include <algorithm>
#include <cmath>

namespace widgets {

using platform::TouchEvent;
using platform::TouchPhase;

namespace {

double componente(double c)
{
    return std::clamp(c, 0.0, 1.0);
}

} // namespace

// The object needs a shared_ptr before construir runs, because that calls shared_from_this().
// Afterwards the returned container keeps the list alive through its children.
platform::GroupPtr nuevolist(const PantallaScroll& pantalla, DefinicionLista def)
{
    auto lista = std::shared_ptr<ListView>(new ListView());
    return lista->construir(pantalla, std::move(def));
}

// Relies on the order in which construir inserts things: the container's first child is the
// content, and the content's second child, after fondobase_, is the row layer. Another shape gives
// nullptr.
ListaPtr capaitems(const platform::Group& lista)
{
    const auto* contenido = dynamic_cast<const platform::Group*>(lista.child(0));
    if (!contenido || contenido->num_children() < 2)
        return nullptr;
    return std::dynamic_pointer_cast<ListView>(contenido->children()[1]);
}

platform::GroupPtr nuevolist(core::Escena& escena, DefinicionLista def)
{
    return nuevolist(PantallaScroll{&escena.scheduler(), escena.W(), escena.H(), escena.estado().ratiopantalla},
                     std::move(def));
}

// An altoscroll of 0 means what the margins leave: a 480-unit screen with top 50 and bottom 30
// gives 400. No rows are made here.
platform::GroupPtr ListView::construir(const PantallaScroll& pantalla, DefinicionLista def)
{
    def_ = std::move(def);
    pantalla_ = pantalla;
    // The content area is the whole screen: its top edge offset, added to both margins, is 0.
    top_ = def_.top;
    bottom_ = def_.bottom;
    ancho_ = def_.anchoscroll.value_or(pantalla.ancho);
    alto_ = def_.altoscroll != 0 ? def_.altoscroll : pantalla.alto - top_ - bottom_;
    tag = "capaitems";

    auto contenedor = platform::Group::create();
    contenedor->tag = "listview";
    auto contenido = platform::Group::create(contenedor.get());
    fondobase_ = platform::Rect::create(contenido.get(), ancho_, alto_);
    fondobase_->set_anchor(0, 0);
    fondobase_->set_position(0, top_);
    fondobase_->fill = def_.colorfondobase;
    contenido->insert(std::static_pointer_cast<platform::Group>(shared_from_this()));

    y = top_;
    itemsbuffer = std::min(def_.inbox.child.size(), maximoitems);
    iteminferiorprevio = 1;
    itemsuperiorprevio = itemsbuffer;
    velocity = 0;

    // Inserted after the row layer so that the frames cover rows scrolled into the margins; put
    // before it, they would also shift the index capaitems reads.
    marcosvista(*contenido, {ancho_, top_, alto_, bottom_, def_.colorcuadrosup, def_.colorcuadroinf});
    contenido->set_position(def_.origenx, def_.origeny);

    // The mask image's clear area, inside its 8-pixel border, is stretched over the list (1.1 times its
    // width); what lies outside it is neither drawn nor touched.
    const double mw = def_.anchomascara, mh = def_.altomascara;
    if (!def_.mascara.empty() && mw > 16 && mh > 16) {
        // The clip starts at origenx, give or take the rounding: ancho_ 300 and a mask 116 wide
        // give sx 3.3, cx 165 + origenx and ancho 330. Masks of 16 or less are refused above, as
        // they would divide by zero or turn negative.
        const double sx = ancho_ * 1.1 / (mw - 16), sy = (top_ + bottom_ + alto_) / (mh - 16);
        const double cx = std::floor(mw * sx / 2 - 8 * sx + 0.5) + def_.origenx;
        const double cy = std::floor(mh * sy / 2 - 8 * sy + 0.5) + def_.origeny;
        const double ancho = (mw - 16) * sx, alto = (mh - 16) * sy;
        contenedor->set_clip(platform::ClipRect{cx - ancho / 2, cy - alto / 2, ancho, alto});
    }
    std::weak_ptr<ListView> yo = std::static_pointer_cast<ListView>(shared_from_this());
    on_reveal([yo](const platform::Bounds& caja) {
        if (auto l = yo.lock())
            l->mostrar(caja);
    });
    return contenedor;
}

// Shifts y by the least amount that brings the box in, upper edge first: with a band from 50 to
// 450, a row from 430 to 480 gives d = -30. The clamp then keeps the list within its limits.
void ListView::mostrar(const platform::Bounds& caja)
{
    const platform::Group* c = contenedor();
    if (!activo_ || isFocus_ || !c)
        return;
    // The rows show between top_ and top_ + alto_ of the content, which sits origeny down the container.
    const double arriba = c->screen_to_local({0, caja.y_min}).y, abajo = c->screen_to_local({0, caja.y_max}).y;
    const double desde = top_ + def_.origeny, hasta = top_ + alto_ + def_.origeny;
    double d = 0;
    if (arriba < desde)
        d = desde - arriba;
    else if (abajo > hasta)
        d = hasta - abajo;
    else
        return;
    // A running glide or spring-back would overwrite y on a later frame.
    glide_.cancel();
    tween.cancel();
    tween = {};
    velocity = 0;
    y = std::clamp(y + d, std::min(limiteinferior(), limitesuperior()), limitesuperior());
    moveScrollBar();
    realzar_rango();
}

// Virtual spacers are plain rectangles and drop out here, so positions in this result can differ
// from child indices.
std::vector<std::shared_ptr<ItemLista>> ListView::items() const
{
    std::vector<std::shared_ptr<ItemLista>> out;
    for (const auto& hijo : children())
        if (auto fila = std::dynamic_pointer_cast<ItemLista>(hijo))
            out.push_back(std::move(fila));
    return out;
}

// Takes the lowest edge, not the box's height, so space above the first row counts as well.
double ListView::altocapa() const
{
    const platform::Bounds b = local_bounds();
    return b.empty() ? 0 : std::max(0.0, b.y_max);
}

bool ListView::fueradelimites() const
{
    return y > limitesuperior() || y < limiteinferior();
}

// A row goes one paso() below the last row or, with posicion, takes the index of the child at that
// place, counted from 1, and sits one paso() above it; the other rows keep their y. A virtual item
// is a spacer without handlers, and the result is then nullptr.
std::shared_ptr<ItemLista> ListView::nuevoitem(const DefinicionItem& d)
{
    const double ancho = d.anchoitem.value_or(ancho_);
    if (d.itemvirtual) {
        auto espaciador = platform::Rect::create(nullptr, ancho, d.altoitem);
        espaciador->tag = "itemvirtual";
        espaciador->set_anchor(0, 0);
        espaciador->fill = def_.colorfondotexto;
        espaciador->set_position(0, altocapa() + d.offsety);
        insert(espaciador);
        return nullptr;
    }

    auto fila = std::shared_ptr<ItemLista>(new ItemLista());
    fila->tag = "itemlista";
    fila->parametro1pantalladetalle = d.parametro1pantalladetalle;
    fila->altoitem = d.altoitem;
    fila->fondo = platform::Rect::create(fila.get(), ancho, d.altoitem);
    fila->fondo->set_anchor(0, 0);
    fila->fondo->set_position(d.posx, 0);
    fila->fondo->fill = def_.colorfondotexto;
    if (fila->fondo->fill.a == 0)
        fila->fondo->fill.a = 0.01; // fully transparent objects take no touches
    fila->fondo->stroke = def_.colorbordeitem;
    fila->fondo->stroke_width = 1;

    // The last row in the layer, looked for from its end: rows are mostly added there, so filling a list
    // stays linear in its rows.
    std::shared_ptr<ItemLista> ultima;
    const auto& hijos = children();
    for (auto it = hijos.rbegin(); it != hijos.rend() && !ultima; ++it)
        ultima = std::dynamic_pointer_cast<ItemLista>(*it);
    const platform::DisplayObject* antes = d.posicion ? child(*d.posicion - 1) : nullptr;
    if (antes)
        fila->y = antes->y - fila->paso();
    else if (ultima)
        fila->y = ultima->y + ultima->paso();
    fila->y += d.offsety;
    if (antes)
        insert_at(*d.posicion - 1, fila);
    else
        insert(fila);

    // The handlers hang on fondo, which the row owns, so strong pointers here would form a cycle
    // and the row would not be freed.
    std::weak_ptr<ListView> lista = std::static_pointer_cast<ListView>(shared_from_this());
    std::weak_ptr<ItemLista> yo = fila;
    fila->fondo->on_touch([lista, yo](const TouchEvent& e) {
        auto l = lista.lock();
        auto f = yo.lock();
        return l && f ? l->tocar(*f, e) : false;
    });
    // A key or a controller opens the row at once, as a held tap does.
    fila->fondo->focusable = true;
    fila->fondo->focus_press = [lista, yo] {
        auto l = lista.lock();
        auto f = yo.lock();
        if (l && f && l->activo_)
            l->abrirdetalle(*f);
    };
    return fila;
}

// indice counts from 1, and 0 means the last child. altura has two meanings: with Centrado it is
// the height to centre in (60 and an object of 20 give y 20), otherwise it is the y itself. In a
// 300-wide list, an object 100 wide with dx 5 goes to x 105 for Centrado, 205 for Derecha and 5
// otherwise.
void ListView::insertarcontenido(std::size_t indice, const platform::DisplayPtr& objeto, const std::string& vertical,
                                 const std::string& horizontal, double altura, double dx)
{
    if (!objeto || num_children() == 0)
        return;
    auto* destino = dynamic_cast<platform::Group*>(child(indice == 0 ? num_children() - 1 : indice - 1));
    if (!destino) {
        platform::log_line("insertarcontenido: no row " + std::to_string(indice));
        return;
    }
    if (!dynamic_cast<platform::Group*>(objeto.get()))
        objeto->set_anchor(0, 0);
    const platform::Bounds b = objeto->local_bounds();
    const double wo = b.empty() ? 0 : b.width() * std::fabs(objeto->xscale);
    const double ho = b.empty() ? 0 : b.height() * std::fabs(objeto->yscale);
    const double oy = vertical == "Centrado" ? (altura - ho) / 2 : altura;
    double ox = dx;
    if (horizontal == "Centrado")
        ox = (ancho_ - wo) / 2 + dx;
    else if (horizontal == "Derecha")
        ox = ancho_ - wo + dx;
    objeto->set_position(ox, oy);
    destino->insert(objeto);
}

// Measures the rows present now. With a ratio of 1, alto_ 410 and rows 810 high, v is 400, ratio
// 0.5 and the bar 200 long.
void ListView::addScrollBar(double r, double g, double b, double a)
{
    removeScrollBar();
    const double s = pantalla_.ratio;
    const double v = alto_ - 10 * s;
    const double minimo = std::floor(80 * s);
    double ratio = v / (altocapa() - 10 * s);
    double largo = std::floor(v * ratio);
    if (largo < minimo) {
        // The minimum length leaves the bar less room to travel, so the ratio is lowered to match.
        ratio = v / (altocapa() + (minimo - largo + 10 * s) / ratio);
        largo = minimo;
    }
    // Only rows taller than the visible height get a bar.
    if (!(ratio > 0 && ratio < 1) || !std::isfinite(ratio))
        return;
    scrollH = largo;
    yRatio = ratio;
    scrollBar = platform::Rect::create(contenedor(), 8 * s, largo, 4 * s);
    scrollBar->tag = "scrollbar";
    scrollBar->fill = {componente(r), componente(g), componente(b), componente(a)};
    scrollBar->alpha = 0;
    // Anchored at its top edge, so at the lower end moveScrollBar has to work back from the scaled
    // length.
    scrollBar->set_anchor(0.5, 0);
    scrollBar->x = ancho_ - 14 * s + def_.origenx;
    // Placed where the first move would put it, so that a press showing it before any move finds it there.
    moveScrollBar();
}

void ListView::removeScrollBar()
{
    quitarbarra(scrollBar, fundido_);
}

// Past an end the bar shrinks by the overshoot, but not below its own width: 200 long and 50 past
// gives a scale of 0.75. origeny is added because the bar lies in the container, not in the
// shifted content.
void ListView::moveScrollBar()
{
    if (!scrollBar)
        return;
    const double s = pantalla_.ratio;
    const double superior = limitesuperior(), inferior = limiteinferior();
    const double minima = 8 * s / scrollH;
    if (y > superior) {
        scrollBar->yscale = std::max((scrollH - (y - superior)) / scrollH, minima);
        scrollBar->y = top_ + 5 * s + def_.origeny;
    } else if (y < inferior) {
        scrollBar->yscale = std::max((scrollH - (inferior - y)) / scrollH, minima);
        scrollBar->y = top_ + alto_ - 5 * s - scrollH * scrollBar->yscale + def_.origeny;
        platform::log_line("Limite inferior");
    } else {
        scrollBar->yscale = 1;
        scrollBar->y = top_ + 5 + (top_ - y) * yRatio + def_.origeny;
    }
}

void ListView::fundirbarra(double alpha)
{
    widgets::fundirbarra(pantalla_, scrollBar, fundido_, alpha);
}

double ListView::yencontenedor(const TouchEvent& e) const
{
    const platform::Group* c = contenedor();
    return c ? c->screen_to_local({e.x, e.y}).y : e.y;
}

// Follows the finger in dedo_ from press to release. Unlike ContenidoScroll::touch, it returns
// false for other fingers and for presses outside the visible band.
bool ListView::tocar(ItemLista& fila, const TouchEvent& e)
{
    if (!activo_)
        return false;
    switch (e.phase) {
    case TouchPhase::Began: {
        const double yt = yencontenedor(e);
        if (isFocus_ || yt < top_ + def_.origeny || yt > top_ + alto_ + def_.origeny)
            return false;
        tiempopulsacion_ = e.time_ms;
        // A press on a gliding list only stops it.
        if (velocity == 0 && activohighlight && pantalla_.scheduler) {
            check_.cancel();
            std::weak_ptr<ListView> yo = std::static_pointer_cast<ListView>(shared_from_this());
            check_ = pantalla_.scheduler->on_frame([yo](double) {
                if (auto l = yo.lock())
                    l->comprobarrealce();
            });
        }
        pulsada_ = std::static_pointer_cast<ItemLista>(fila.shared_from_this());
        PosHighlight = prevPos = yt;
        delta = 0;
        // Must come after the highlight test above, which reads velocity to tell whether the list
        // was gliding.
        velocity = 0;
        tween.cancel();
        tween = {};
        muestras.clear();
        glide_.cancel();
        prevTime = e.time_ms;
        prevY = y;
        desplazamiento = 0;
        fundirbarra(1);
        dedo_ = e.id;
        isFocus_ = true;
        if (auto* stage = platform::Stage::of(*this))
            stage->set_focus(fila.fondo, e.id);
        realzar_rango();
        return true;
    }
    case TouchPhase::Moved: {
        if (!isFocus_ || e.id != dedo_)
            return false;
        const double yt = yencontenedor(e);
        delta = yt - prevPos;
        prevPos = yt;
        // Past this distance the press is a drag: the highlight goes and, with check_ stopped,
        // cannot return in this gesture, so letting go opens nothing. The bar, hidden by the
        // highlight, comes back at once.
        if (std::fabs(yt - PosHighlight) > distanciarealce && (fila.realzado || check_.active())) {
            quitarrealce(fila);
            if (scrollBar) {
                fundido_.cancel();
                scrollBar->alpha = 1;
            }
        }
        // Past either end the rows follow the finger at half speed, like a rubber band.
        y += fueradelimites() ? delta / 2 : delta;
        moveScrollBar();
        const double dt = e.time_ms - prevTime;
        desplazamiento = y - prevY;
        // prevY and prevTime advance only with a sample, so the distance of moves that share a
        // timestamp goes into the next one.
        if (dt > 0) {
            velocity = std::clamp(desplazamiento / dt, -velocidadmaxima, velocidadmaxima);
            muestras.push_back({velocity, dt});
            prevTime = e.time_ms;
            prevY = y;
        }
        realzar_rango();
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (!isFocus_ || e.id != dedo_)
            return false;
        // Read before quitarrealce clears it. A tap too short to highlight the row, or a cancelled
        // touch, opens nothing.
        const bool abrir = fila.realzado && e.phase == TouchPhase::Ended;
        quitarrealce(fila);
        if (abrir)
            abrirdetalle(fila);
        const double dt = e.time_ms - prevTime;
        if (dt > 0)
            muestras.push_back({desplazamiento / dt, dt});
        velocity = velocidadliberacion(muestras);
        friccion = friccionpara(velocity);
        lastTime = e.time_ms;
        prevTime = e.time_ms;
        isFocus_ = false;
        dedo_ = -1;
        arrancarplaneo();
        if (auto* stage = platform::Stage::of(*this))
            stage->clear_focus(e.id);
        return true;
    }
    }
    return false;
}

// Runs each frame from the press until the hold exceeds umbralrealce, then stops itself. The bar's
// fade is cancelled before alpha is set, or it would go on raising it.
void ListView::comprobarrealce()
{
    auto fila = pulsada_.lock();
    if (!fila || !isFocus_) {
        check_.cancel();
        return;
    }
    if (ahora() - tiempopulsacion_ <= umbralrealce)
        return;
    fila->fondo->fill = def_.colorfondotextorealzado;
    fila->realzado = true;
    check_.cancel();
    if (scrollBar) {
        fundido_.cancel();
        scrollBar->alpha = 0;
    }
}

// Also ends the wait for a highlight. The fill gets the same minimum alpha as in nuevoitem, or a
// transparent row would stop taking touches after its first press.
void ListView::quitarrealce(ItemLista& fila)
{
    check_.cancel();
    fila.realzado = false;
    fila.fondo->fill = def_.colorfondotexto;
    if (fila.fondo->fill.a == 0)
        fila.fondo->fill.a = 0.01;
}

double ListView::velocidadliberacion(const std::vector<Muestra>& muestras)
{
    // The last move is not clamped: a quick final move must not fling the list faster than a drag can.
    return std::clamp(velocidadmedia(muestras, velocidadminima, ventanavelocidad), -velocidadmaxima,
                      velocidadmaxima);
}

// Runs from 0.94 at rest to 0.98 at velocidadmaxima, with 0.96 at half that speed, so a fast fling
// keeps more of its speed per frame and glides longer.
double ListView::friccionpara(double velocidad)
{
    return 0.94 + 0.04 * std::min(std::fabs(velocidad), velocidadmaxima) / velocidadmaxima;
}

// Also needed after a release at zero speed, since the frame step is what springs the list back
// and fades the bar.
void ListView::arrancarplaneo()
{
    if (!pantalla_.scheduler || !activo_)
        return;
    glide_.cancel();
    pararalfinal_ = false;
    std::weak_ptr<ListView> yo = std::static_pointer_cast<ListView>(shared_from_this());
    glide_ = pantalla_.scheduler->on_frame([yo](double) {
        if (auto l = yo.lock())
            l->enterFrame();
    });
}

// At low speed within bounds it asks to stop but finishes the frame, so rows and bar match the
// final y; out of bounds it keeps running for the spring-back.
void ListView::enterFrame()
{
    const double transcurrido = ahora() - lastTime;
    lastTime += transcurrido;
    if (std::fabs(velocity) < velocidadminima) {
        velocity = 0;
        if (!fueradelimites()) {
            fundirbarra(0);
            pararalfinal_ = true;
        }
    }
    velocity *= friccion;
    y = std::floor(y + velocity * transcurrido);
    realzar_rango();
    const double superior = limitesuperior(), inferior = limiteinferior();
    if (y > superior)
        rebotar(superior);
    else if (y < inferior)
        rebotar(inferior > superior ? superior : inferior); // rows shorter than the list rest at the top
    moveScrollBar();
    if (pararalfinal_)
        glide_.cancel();
}

// Does not restart a tween in progress, since enterFrame calls it again on each frame that ends
// out of bounds.
void ListView::rebotar(double destino)
{
    velocity = 0;
    if (tween.active() || !pantalla_.scheduler)
        return;
    platform::TweenDef def;
    def.time_ms = tiemporebote;
    def.easing = platform::Easing::OutQuad;
    def.y = destino;
    std::weak_ptr<ListView> yo = std::static_pointer_cast<ListView>(shared_from_this());
    def.on_complete = [yo] {
        auto l = yo.lock();
        if (!l)
            return;
        l->fundirbarra(0);
        l->tween = {};
        l->glide_.cancel();
        // The last frame step may have run before the tween wrote its final y, so bar and row
        // visibility are refreshed once more.
        l->moveScrollBar();
        l->realzar_rango();
    };
    tween = pantalla_.scheduler->tween(std::static_pointer_cast<platform::Group>(shared_from_this()), def);
}

// The window depends on both tipolista and the type held in the row's parameter; if they don't
// match, or the callback is empty, ventana stays null and nothing opens.
void ListView::abrirdetalle(ItemLista& fila)
{
    platform::Group* panel = contenedor() ? contenedor()->parent() : nullptr;
    if (!panel || deslizando() || !pantalla_.scheduler)
        return;
    // While a detail window is shown or on its way back the panel is away from where it rests.
    if (xreposo_ && panel->x != *xreposo_)
        return;
    platform::GroupPtr ventana;
    if (def_.tipolista == "Single") {
        if (const auto* fichero = std::get_if<std::string>(&fila.parametro1pantalladetalle)) {
            platform::log_line("Parametro: " + *fichero);
            if (def_.detalle.ventanasingle)
                ventana = def_.detalle.ventanasingle(*fichero);
        }
    } else if (def_.tipolista == "Tour") {
        if (const auto* registro = std::get_if<core::XmlNode>(&fila.parametro1pantalladetalle))
            if (def_.detalle.ventanatour)
                ventana = def_.detalle.ventanatour(*registro);
    }
    if (!ventana)
        return;
    // Placed one screen width to the right inside the panel, so it arrives as the panel slides
    // left: with a width of 320 and the panel at 0, the panel goes to -320 and the window ends at
    // 0.
    ventana->x = pantalla_.ancho;
    panel->insert(ventana);
    // Compared exactly on the next opening: whatever brings the panel back must land on this same
    // x, or rows no longer open.
    xreposo_ = panel->x;
    platform::TweenDef def;
    def.time_ms = tiempodeslizamiento;
    def.x = panel->x - pantalla_.ancho;
    deslizamiento_ = pantalla_.scheduler->tween(panel->shared_from_this(), def);
}

// With top_ 50, alto_ 400 and y -150, layer positions 200 to 600 are on view and rows between -200
// and 1000 stay drawn.
void ListView::realzar_rango()
{
    // Every record has its row (at most 100 are built), so only their drawing follows the visible part;
    // rows within one list height of it stay shown, so that a spring-back never uncovers a hidden row.
    const double desde = top_ - y - alto_, hasta = top_ - y + 2 * alto_;
    for (const auto& fila : items())
        fila->visible = fila->y + fila->paso() >= desde && fila->y <= hasta;
}

// Once activo_ is false, tocar, mostrar and arrancarplaneo return early, so nothing cancelled here
// is restarted by them. The rows stay in the layer, without their handlers.
void ListView::eliminareventos()
{
    glide_.cancel();
    check_.cancel();
    tween.cancel();
    tween = {};
    velocity = 0;
    isFocus_ = false;
    activo_ = false;
    on_reveal(nullptr);
    for (const auto& fila : items())
        fila->cleanUp();
}

// Undoes the handlers nuevoitem set, after which neither a touch nor a key press on fondo reaches
// the list.
void ItemLista::cleanUp()
{
    if (fondo) {
        fondo->on_touch(nullptr);
        fondo->focus_press = nullptr;
    }
    platform::log_line("dentro de la funcion de cleanup de scrollView");
}

} // namespace widgets
