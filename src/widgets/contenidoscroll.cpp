/*
 * Turns touches, wheel and key scrolling and focus requests into the vertical position of one
 * content group, and keeps a scroll bar in step with it. A drag runs through comenzar, mover and
 * soltar, which hands its release velocity to a frame step that coasts, springs back past an end
 * and then stops itself. grupo_->y is the shared scroll state, running from top down to
 * limiteinferior(), so alto_ must be measured before the limits or the bar mean anything. crear
 * comes first, then escuchar, and cleanUp ends it for good.
 */
#include "widgets/contenidoscroll.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>

namespace widgets {

using platform::TouchEvent;
using platform::TouchPhase;

std::shared_ptr<ContenidoScroll> ContenidoScroll::crear(PantallaScroll pantalla, double top, double bottom,
                                                        double origeny, double anchoscrollview)
{
    auto c = std::shared_ptr<ContenidoScroll>(new ContenidoScroll(pantalla));
    c->top = top;
    c->bottom = bottom;
    c->origeny = origeny;
    c->anchoscrollview = anchoscrollview > 0 ? anchoscrollview : pantalla.ancho;
    c->grupo_ = platform::Group::create();
    c->grupo_->tag = "scrollcontent";
    c->grupo_->y = top;
    c->bandasuperior_ = top;
    c->bandainferior_ = pantalla.alto - bottom;
    // The object owns grupo_ and grupo_ holds these handlers, so a strong pointer in them would
    // keep both alive for good.
    std::weak_ptr<ContenidoScroll> weak = c;
    // The group holds the finger during a drag (it never takes hits itself) and watches the buttons on it.
    c->grupo_->on_touch([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->touch(e) : false;
    });
    c->grupo_->on_intercept([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->interceptar(e) : false;
    });
    return c;
}

void ContenidoScroll::escuchar(platform::DisplayObject& fondocontenido, platform::DisplayObject& fondovista)
{
    std::weak_ptr<ContenidoScroll> weak = weak_from_this();
    fondocontenido.on_touch([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->touch(e) : false;
    });
    fondovista.on_scroll([weak](const platform::ScrollInput& in) {
        auto self = weak.lock();
        if (!self)
            return false;
        // A wheel notch or an arrow press moves 12 u (u = 5 x ratio); a page key 0.9 of the view.
        const double alturavista = self->pantalla_.alto - self->top - self->bottom;
        self->desplazar(in.lines * 12 * 5 * self->pantalla_.ratio + in.pages * 0.9 * alturavista);
        return true;
    });
    fondocontenido_ = fondocontenido.weak_from_this();
    medidos_ = kSinMedir; // the background is now measured apart from the rest
    grupo_->on_reveal([weak](const platform::Bounds& caja) {
        if (auto self = weak.lock())
            self->mostrar(caja);
    });
    fondovista_ = fondovista.weak_from_this();
}

// Measures in the parent's coordinates, not the group's own: the group moves with the finger, so a
// position taken inside it would hardly change during a drag.
double ContenidoScroll::yvista(const TouchEvent& e) const
{
    const platform::Group* vista = grupo_->parent();
    return vista ? vista->screen_to_local({e.x, e.y}).y : e.y;
}

// Follows one finger at a time. While active it also consumes what it ignores: a second finger, or
// a press outside the view's band.
bool ContenidoScroll::touch(const TouchEvent& e)
{
    if (!activo_)
        return false;
    switch (e.phase) {
    case TouchPhase::Began: {
        const double y = yvista(e);
        if (!isFocus && y >= bandasuperior_ && y <= bandainferior_) {
            comenzar(e.id, y, e.time_ms);
            if (auto* stage = platform::Stage::of(*grupo_))
                stage->set_focus(grupo_, e.id);
        }
        break;
    }
    case TouchPhase::Moved:
        if (isFocus && e.id == dedo_)
            mover(yvista(e), e.time_ms);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (isFocus && e.id == dedo_) {
            soltar(e.time_ms);
            if (auto* stage = platform::Stage::of(*grupo_))
                stage->clear_focus(e.id);
        }
        break;
    }
    return true;
}

// Notes a press on an object in the content and answers true just for the move that turns it into
// a drag.
bool ContenidoScroll::interceptar(const TouchEvent& e)
{
    // Touches on the content background and the group's own drag are the handler's already.
    if (!activo_ || e.target == grupo_.get() || e.target == fondocontenido_.lock().get())
        return false;
    // A finger that moves this far from its press on a button drags the content instead.
    const double umbral = 2 * 5 * pantalla_.ratio;
    switch (e.phase) {
    case TouchPhase::Began: {
        const double y = yvista(e);
        if (!isFocus && y >= bandasuperior_ && y <= bandainferior_)
            pulsacion_ = Pulsacion{e.id, y, e.time_ms};
        return false;
    }
    case TouchPhase::Moved: {
        if (!pulsacion_ || pulsacion_->dedo != e.id || isFocus)
            return false;
        const double y = yvista(e);
        if (std::fabs(y - pulsacion_->y) < umbral)
            return false;
        // The drag starts from the original press, so the content catches up in one step: with a
        // ratio of 1, a press at 200 and a move to 212 shift it by 12 when in bounds.
        comenzar(e.id, pulsacion_->y, pulsacion_->tiempo);
        pulsacion_.reset();
        mover(y, e.time_ms);
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (pulsacion_ && pulsacion_->dedo == e.id)
            pulsacion_.reset();
        return false;
    }
    return false;
}

// Resets what the last gesture left. Spring-back and frame step stop before prevY is read, since
// either would go on writing grupo_->y under the finger.
void ContenidoScroll::comenzar(int dedo, double y, double tiempo)
{
    dedo_ = dedo;
    startPos = prevPos = y;
    delta = velocity = 0;
    tween.cancel();
    historial.clear();
    pararpaso();
    prevTime = tiempo;
    prevY = grupo_->y;
    desplazamiento = 0;
    if (scrollBar)
        fundirbarra(1);
    isFocus = true;
}

// The bounds test uses the position before this move, so a move that crosses an end counts in full
// and the halving starts with the next. Content shorter than the view is out of bounds everywhere
// and follows at half speed throughout.
void ContenidoScroll::mover(double y, double tiempo)
{
    delta = y - prevPos;
    prevPos = y;
    // Past either end the content follows the finger at half speed.
    grupo_->y += fueradelimites() ? delta / 2 : delta;
    moveScrollBar();
    const double dt = tiempo - prevTime;
    desplazamiento = grupo_->y - prevY;
    if (dt > 0) {
        velocity = desplazamiento / dt;
        historial.push_back({velocity, dt});
    }
    prevTime = tiempo;
    prevY = grupo_->y;
}

// Moves of -0.2 over 100 ms, then 0.4 and 0.8 over 10 ms each, give (8 + 4) / 20 = 0.6; the first
// one points the other way and is left out.
double ContenidoScroll::velocidadliberacion(const std::vector<Muestra>& historial)
{
    return velocidadmedia(historial, velocidadminima, ventanavelocidad);
}

void ContenidoScroll::soltar(double tiempo)
{
    lastTime = tiempo;
    const double dt = tiempo - prevTime;
    // Holding still before letting go counts as a slow last move: a last shift of 5 units and a
    // release 200 ms later give 0.025, under velocidadminima, so the content does not coast.
    if (dt > 0) {
        velocity = desplazamiento / dt;
        historial.push_back({velocity, dt});
    }
    velocity = velocidadliberacion(historial);
    prevTime = tiempo;
    // Started even at zero velocity, because the frame step also springs content back and fades
    // the bar out. It subtracts lastTime from the scheduler's clock, so event times must share
    // that clock.
    arrancarpaso();
    isFocus = false;
    dedo_ = -1;
}

void ContenidoScroll::desplazar(double distancia)
{
    if (!activo_ || isFocus || distancia == 0)
        return;
    tween.cancel();
    pararpaso();
    if (scrollBar)
        fundirbarra(1);
    // The part that stays within bounds moves in full, the part past an end at half, as in a drag.
    const double L = limiteinferior();
    const double y = grupo_->y;
    double libre = distancia;
    // With top 50, y 20 and a distance of 100, libre is 30 and the other 70 count half, so y ends
    // at 85; the frame step then springs it back.
    if (distancia > 0)
        libre = std::clamp(top - y, 0.0, distancia);
    else
        libre = std::clamp(L - y, distancia, 0.0);
    if (L > top) // content shorter than the view: every position but the top is out of bounds
        libre = 0;
    grupo_->y = y + libre + (distancia - libre) / 2;
    moveScrollBar();
    velocity = 0;
    lastTime = ahora();
    arrancarpaso();
}

// If the box sticks out at both ends, its upper edge wins.
void ContenidoScroll::mostrar(const platform::Bounds& caja)
{
    auto vista = fondovista_.lock();
    const platform::Group* interior = grupo_->parent();
    if (!activo_ || isFocus || !vista || !interior)
        return;
    const platform::Bounds banda = vista->content_bounds();
    const double margen = 8 * pantalla_.ratio;
    double destino = 0; // on screen, where the box's edge must go
    double borde = 0;
    if (caja.y_min < banda.y_min) {
        borde = caja.y_min;
        destino = banda.y_min + margen;
    } else if (caja.y_max > banda.y_max) {
        borde = caja.y_max;
        destino = banda.y_max - margen;
    } else {
        return;
    }
    const double d = interior->screen_to_local({0, destino}).y - interior->screen_to_local({0, borde}).y;
    const double L = limiteinferior();
    tween.cancel();
    pararpaso();
    // For content shorter than the view L is greater than top, so both clamp limits become top and
    // the content stays there.
    grupo_->y = std::clamp(grupo_->y + d, std::min(L, top), top);
    velocity = 0;
    moveScrollBar();
    if (scrollBar)
        fundirbarra(1);
    arrancarpaso(); // lets the bar fade out again once at rest
}

bool ContenidoScroll::fueradelimites() const
{
    const double y = grupo_->y;
    return y > top || y < limiteinferior();
}

void ContenidoScroll::arrancarpaso()
{
    if (!pantalla_.scheduler || !activo_)
        return;
    // Cancelling first keeps enterFrame from running twice a frame; clearing pararalfinal_ keeps
    // an earlier stop request from ending this run on its first frame.
    pararpaso();
    pararalfinal_ = false;
    std::weak_ptr<ContenidoScroll> weak = weak_from_this();
    paso_ = pantalla_.scheduler->on_frame([weak](double) {
        if (auto self = weak.lock())
            self->enterFrame();
    });
}

// Distance follows the elapsed time, but friction applies once per frame: a release at 1 unit per
// ms drops below velocidadminima after 69 frames. Out of bounds a low velocity does not end the
// step, since the spring-back still has to run.
void ContenidoScroll::enterFrame()
{
    const double dt = ahora() - lastTime;
    lastTime += dt;
    const double L = limiteinferior();
    if (std::fabs(velocity) < velocidadminima) {
        if (!fueradelimites()) {
            if (scrollBar)
                fundirbarra(0);
            pararalfinal_ = true;
        }
        velocity = 0;
    }
    velocity *= friccion;
    grupo_->y = std::floor(grupo_->y + velocity * dt);
    const double y = grupo_->y;
    // Short content is tested first: there L is greater than top, and y < L alone would pull it
    // down to the view's bottom edge instead of back to top.
    if (y > top || (y < L && L - top > 0))
        rebotar(top);
    else if (y < L)
        rebotar(L);
    moveScrollBar();
    if (pararalfinal_)
        pararpaso();
}

// Called on each frame that ends out of bounds, yet an active tween is left to finish rather than
// restarted. Zeroing velocity keeps coasting from adding to the tween's movement.
void ContenidoScroll::rebotar(double destino)
{
    velocity = 0;
    if (tween.active() || !pantalla_.scheduler)
        return;
    platform::TweenDef def;
    def.time_ms = tiemporebote;
    def.easing = platform::Easing::OutQuad;
    def.y = destino;
    std::weak_ptr<ContenidoScroll> weak = weak_from_this();
    def.on_complete = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->scrollBar)
            self->fundirbarra(0);
        self->tween = {};
        self->pararpaso();
        self->moveScrollBar(); // the frame step may have run before the tween's last value
    };
    tween = pantalla_.scheduler->tween(grupo_, def);
}

// The handle is the caller's, so the new fade replaces the one stored there; two at once would
// both write the bar's alpha.
void fundirbarra(const PantallaScroll& pantalla, const std::shared_ptr<platform::Rect>& barra,
                 platform::TaskHandle& fundido, double alpha)
{
    if (!barra || !pantalla.scheduler)
        return;
    fundido.cancel();
    platform::TweenDef def;
    def.time_ms = tiempofundidobarra;
    def.alpha = alpha;
    fundido = pantalla.scheduler->tween(barra, def);
}

void quitarbarra(std::shared_ptr<platform::Rect>& barra, platform::TaskHandle& fundido)
{
    fundido.cancel();
    if (barra)
        barra->remove_self();
    barra.reset();
}

// A margin of 0 gets no frame. With top 50 and alto 400 the bottom frame starts at 450.
void marcosvista(platform::Group& padre, const MarcosVista& m)
{
    if (m.top > 0) {
        auto marco = platform::Rect::create(&padre, m.ancho + 1, m.top);
        marco->set_anchor(0, 0);
        marco->fill = m.arriba;
        marco->stroke = {0.4, 0.4, 0.4, 1};
        marco->stroke_width = 2;
    }
    if (m.bottom > 0) {
        auto marco = platform::Rect::create(&padre, m.ancho + 1, m.bottom);
        marco->set_anchor(0, 0);
        marco->set_position(0, m.top + m.alto);
        marco->fill = m.abajo;
        if (m.bordeabajo) {
            marco->stroke = {0.4, 0.4, 0.4, 1};
            marco->stroke_width = 2;
        }
    }
}

void ContenidoScroll::fundirbarra(double alpha)
{
    widgets::fundirbarra(pantalla_, scrollBar, fundido_, alpha);
}

// Needs alto_ measured first. An earlier bar is removed even when the content turns out to need
// none.
std::shared_ptr<platform::Rect> ContenidoScroll::addScrollBar(platform::Color color)
{
    removeScrollBar();
    const double r = pantalla_.ratio;
    const double w = std::floor(2 * 5 * r + 0.5);
    const double minimo = std::floor(80 * r);
    const double t = pantalla_.alto - top - bottom - 10 * r;
    // With a ratio of 1, a 510-unit view and content of 1010, t is 500, q 0.5 and the bar 250
    // long: scrolling the 500 hidden units moves it 250, just the room left in the track.
    double q = t / (alto_ - 10 * r);
    double b = std::floor(t * q);
    if (b < minimo) {
        // A bar raised to the minimum has less track to travel, so the ratio shrinks too. In that
        // same view, content of 5010 gives a bar of 50; raised to 80, q drops from 0.1 to 500 /
        // 5410, about 0.092.
        q = t / (alto_ + (minimo - b + 10 * r) / q);
        b = minimo;
    }
    scrollH = b;
    // No bar while the content fits (q of 1 or more), nor for content too short to measure a ratio.
    if (!(q > 0 && q < 1) || !std::isfinite(q))
        return nullptr;
    scrollBar = platform::Rect::create(nullptr, w, b, std::floor(w / 2));
    scrollBar->tag = "scrollbar";
    scrollBar->fill = color;
    scrollBar->alpha = 0;
    scrollBar->x = anchoscrollview - (w + std::floor(4 * r));
    // The bar's y is its centre, hence the half length here and in moveScrollBar.
    scrollBar->y = top + 5 * r + b / 2;
    yRatio = q;
    platform::log_line("scrollBar.width: " + platform::format_number(w));
    return scrollBar;
}

void ContenidoScroll::removeScrollBar()
{
    quitarbarra(scrollBar, fundido_);
}

void ContenidoScroll::moveScrollBar()
{
    if (!scrollBar)
        return;
    const double r = pantalla_.ratio;
    const double y = grupo_->y;
    const double L = limiteinferior();
    const double w = scrollBar->width;
    double escala = 1;
    double d = 0;
    if (y > top)
        d = y - top;
    else if (y < L)
        d = L - y;
    // The bar shrinks by the overshoot, but not below its own width: 100 long and 30 past an end
    // gives a scale of 0.7.
    if (d > 0)
        escala = std::max((scrollH - d) / scrollH, w / scrollH);
    scrollBar->yscale = escala;
    if (y < L)
        scrollBar->y += d;
    else
        scrollBar->y = -(y - top) * yRatio + scrollH / 2 + top;
    // A bar stretched at either end stays pinned to that end of the track.
    if (scrollBar->y < 5 * r + top + scrollH / 2)
        scrollBar->y = 5 * r + top + scrollH * escala / 2;
    if (scrollBar->y > pantalla_.alto - bottom - 5 * r - scrollH / 2)
        scrollBar->y = pantalla_.alto - bottom - 5 * r - scrollH * escala / 2;
}

namespace {

// A child's box in its parent's coordinates, added up as Group::local_bounds does: the four corners of its
// own box through its transform. Nothing when it has no extent.
std::optional<platform::Bounds> cajaenpadre(const platform::DisplayObject& hijo)
{
    const platform::Bounds b = hijo.local_bounds();
    if (b.empty())
        return std::nullopt;
    const platform::Affine m = hijo.local_transform();
    const platform::Point p = m.apply({b.x_min, b.y_min});
    platform::Bounds caja{p.x, p.y, p.x, p.y};
    for (const platform::Point c : {platform::Point{b.x_max, b.y_min}, platform::Point{b.x_min, b.y_max},
                                    platform::Point{b.x_max, b.y_max}})
        caja.include(m.apply(c));
    return caja;
}

// An empty box is replaced, not extended, so that its own coordinates do not count.
void unir(platform::Bounds& caja, const platform::Bounds& otra)
{
    if (caja.empty()) {
        caja = otra;
        return;
    }
    caja.include({otra.x_min, otra.y_min});
    caja.include({otra.x_max, otra.y_max});
}

} // namespace

// alto_ includes the background, while cajaresto_ leaves it out so that medirnuevo can join the
// background's later size to it.
void ContenidoScroll::medir()
{
    const platform::Bounds b = grupo_->local_bounds();
    alto_ = b.empty() ? 0 : b.height();
    const auto fondo = fondocontenido_.lock();
    cajaresto_ = platform::Bounds::none();
    for (const auto& hijo : grupo_->children())
        if (hijo != fondo)
            if (const auto caja = cajaenpadre(*hijo))
                unir(cajaresto_, *caja);
    medidos_ = grupo_->num_children();
    version_ = platform::DisplayObject::tree_version();
}

// Belongs right after a change known to leave the content alone; stamped over another change, it
// would let medirnuevo overlook that one.
void ContenidoScroll::sellarmedida()
{
    if (medidos_ != kSinMedir)
        version_ = platform::DisplayObject::tree_version();
}

void ContenidoScroll::medirnuevo(const platform::DisplayObject& objeto)
{
    const auto fondo = fondocontenido_.lock();
    const std::size_t n = grupo_->num_children();
    // Any other change to a tree since the last measure, or a clip that cuts the box: measure it whole.
    if (medidos_ == kSinMedir || platform::DisplayObject::tree_version() != version_ + 1 || n != medidos_ + 1 ||
        grupo_->child(n - 1) != &objeto || grupo_->clip() || !fondo || fondo->parent() != grupo_.get()) {
        medir();
        return;
    }
    if (const auto caja = cajaenpadre(objeto))
        unir(cajaresto_, *caja);
    medidos_ = n;
    version_ = platform::DisplayObject::tree_version();
    // The background joins a copy: kept in cajaresto_, a former, taller background would hold the
    // height up.
    platform::Bounds todo = cajaresto_;
    if (const auto caja = cajaenpadre(*fondo))
        unir(todo, *caja);
    alto_ = todo.empty() ? 0 : todo.height();
}

// Leaves the handlers in place, so a later touch or wheel turn moves the content again.
void ContenidoScroll::detener()
{
    pararpaso();
    tween.cancel();
    tween = {};
    velocity = 0;
}

// Once activo_ is false, the handlers, desplazar, mostrar and arrancarpaso return early, and
// nothing sets it again. Both backgrounds are held weakly and may be gone by now, hence the locks.
void ContenidoScroll::cleanUp()
{
    activo_ = false;
    pararpaso();
    tween.cancel();
    fundido_.cancel();
    isFocus = false;
    pulsacion_.reset();
    grupo_->on_touch(nullptr);
    grupo_->on_intercept(nullptr);
    grupo_->on_reveal(nullptr);
    if (auto fondo = fondocontenido_.lock())
        fondo->on_touch(nullptr);
    if (auto fondo = fondovista_.lock())
        fondo->on_scroll(nullptr);
    platform::log_line("Dentro de la funcion de cleanup de scrollView");
}

} // namespace widgets
