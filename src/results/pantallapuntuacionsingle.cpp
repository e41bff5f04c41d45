/*
 * Picks the result window for a game mode, turns scores into dotted text, and supplies the parts
 * the single and tour windows have in common. A level calls ventana, which hands over to one of
 * the window classes; the module's state keeps a reference to that window, through which
 * seguirtour and limpiar_pantalla reach it later. Share buttons pass their presses to the flows
 * held by the module, unless the other network is sending. A footer press goes through pie and
 * ends in mostrarpatrocinadores, which stops the blink before the scene changes.
 */
#include "results/pantallapuntuacionsingle.h"

#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"
#include "results/listaventana.h"
#include "results/pantallapuntuacionsingle_ventana.h"

#include <cmath>
#include <limits>
#include <cstdlib>

namespace results {

namespace {

const platform::Color kBordeClaro{0.8, 0.8, 0.8, 1};

// Names must match exactly. "none" and unknown names both end as no effect, so the scene still
// changes, only without a transition.
platform::Effect efecto(const std::string& nombre)
{
    if (nombre == "fade")
        return platform::Effect::Fade;
    if (nombre == "slideLeft")
        return platform::Effect::SlideLeft;
    if (nombre == "slideRight")
        return platform::Effect::SlideRight;
    if (nombre == "crossFade")
        return platform::Effect::CrossFade;
    return platform::Effect::None;
}

} // namespace

Modulo::Modulo() : estado_(std::make_unique<EstadoModulo>())
{
    // The flows receive a pointer to the state, so estado_ has to exist before this call.
    instalarcompartir(nullptr);
}

// Defined here because the header only forward-declares EstadoModulo and FlujosCompartir, and
// unique_ptr needs the complete types to delete them.
Modulo::~Modulo() = default;

void Modulo::instalarcompartir(std::unique_ptr<FlujosCompartir> nuevos)
{
    // Null becomes a plain FlujosCompartir, so flujos_ is never empty after construction;
    // compartir() dereferences it without a check.
    flujos_ = nuevos ? std::move(nuevos) : std::make_unique<FlujosCompartir>();
    // Non-owning. The header declares estado_ before flujos_, so the flows are destroyed first and
    // the pointer stays valid for as long as they live.
    flujos_->modulo_ = estado_.get();
}

platform::GroupPtr Modulo::ventana(core::Escena& escena, const std::string& modalidad, long long puntos,
                                   const std::string& fichero)
{
    if (modalidad == "Tour-Nuevo" || modalidad == "Tour-Continuar" || modalidad == "Tour-Restart")
        return ventanatour(escena, puntos, fichero);
    if (modalidad == "Single-Seleccionar" || modalidad == "Single-Aleatorio")
        return ventanasingle(escena, puntos, fichero);
    // A mode outside both families still yields a group, an empty one, so the level has something
    // to insert.
    platform::log_line("No result window for mode \"" + modalidad + "\"");
    return platform::Group::create();
}

namespace {

// The dotted digits of a magnitude, with a leading "-" when it is negative and not zero.
std::string puntosconsigno(unsigned long long magnitud, bool negativo)
{
    std::string cifras = std::to_string(magnitud);
    // Dots go in from the right so that earlier positions do not shift: "1234567" gets one at 4,
    // then one at 1, giving "1.234.567". Stopping above 0 keeps "123456" from starting with a dot,
    // and the signed index lets short numbers skip the loop.
    for (int i = static_cast<int>(cifras.size()) - 3; i > 0; i -= 3)
        cifras.insert(static_cast<std::size_t>(i), ".");
    return (negativo && magnitud != 0 ? "-" : "") + cifras;
}

} // namespace

std::string formatearpuntos(double n)
{
    // NaN is the one value that differs from itself. It would also fail the range test below and
    // reach an integer cast with no defined result.
    if (n != n)
        return "0";
    // This power of two is exact as a double while the largest long long is not, hence the >= test
    // against it; infinities are caught there too.
    constexpr double kDosA63 = 9223372036854775808.0;
    // Rounding the magnitude sends halves away from zero: -2.5 becomes 3 and shows as "-3", while
    // -0.4 becomes 0 and shows without a sign.
    const double magnitud = std::floor(std::fabs(n) + 0.5);
    // The long long range is asymmetric: its negative end is one further from zero.
    if (magnitud >= kDosA63)
        return formatearpuntos(n < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max());
    return puntosconsigno(static_cast<unsigned long long>(magnitud), n < 0);
}

std::string formatearpuntos(long long n)
{
    // Negating in unsigned arithmetic covers the smallest long long, whose positive counterpart
    // does not fit the signed type.
    const unsigned long long magnitud = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return puntosconsigno(magnitud, n < 0);
}

platform::GroupPtr Modulo::ventanasingle(core::Escena& escena, long long puntos, const std::string& fichero)
{
    auto ventana = VentanaSingle::crear(*this, escena, puntos, fichero);
    // The state does not own the window: whoever uses this reference must lock it and cope with
    // the window being gone.
    estado_->ventana = ventana;
    return ventana;
}

platform::GroupPtr Modulo::ventanatour(core::Escena& escena, long long puntos, const std::string& fichero)
{
    auto ventana = VentanaTour::crear(*this, escena, puntos, fichero);
    estado_->ventana = ventana;
    return ventana;
}

bool Modulo::seguirtour()
{
    // The lock fails when the window is gone and the cast fails when it is a single-screen one;
    // both give false. This route skips pie, so there is no sound and no check for a share in
    // progress.
    auto tour = std::dynamic_pointer_cast<VentanaTour>(estado_->ventana.lock());
    if (!tour || tour->completo)
        return false;
    tour->siguiente();
    return true;
}

void Modulo::mostrarpatrocinadores(core::Escena& escena, const std::string& destino, const std::string& nombreefecto,
                                   double ms)
{
    // The blink alternates between a timer and a fade whose end starts the next timer. Both are
    // cancelled, since either one left running would carry the cycle on.
    estado_->tweenparpadeo.cancel();
    estado_->timerparpadeo.cancel();
    escena.app().scenes().go_to(destino, {efecto(nombreefecto), ms});
}

void Modulo::limpiar_pantalla()
{
    if (auto ventana = estado_->ventana.lock())
        ventana->remove_self();
    platform::log_line("ELIMINANDO PUNTUACIONES");
}

void capturarpantalla(core::Escena& escena)
{
    const auto& carpetas = escena.app().folders();
    const auto original = carpetas.resolve(platform::Folder::Temporary, "pantallapuntos_original.jpg");
    const auto mitad = carpetas.resolve(platform::Folder::Temporary, "pantallapuntos.jpg");
    // Both paths must resolve before anything is captured, so the two pictures are requested
    // together or not at all.
    if (!original || !mitad)
        return;
    // The shared picture is the same capture at half the screen's size, as the level makes it.
    platform::JpegCapture captura;
    captura.file = *original;
    captura.copy_file = *mitad;
    captura.copy_width = static_cast<int>(escena.W() / 2);
    captura.copy_height = static_cast<int>(escena.H() / 2);
    if (!escena.app().capture_jpeg(escena.view(), std::move(captura)))
        platform::log_line("Result picture not captured");
}

// ---- What both windows share

VentanaResultado::~VentanaResultado() = default;

void VentanaResultado::lineamundial()
{
    core::Escena& e = escena();
    auto* tablas = e.estado().eventos.tablasmundiales;
    if (!tablas)
        return;
    auto mundial = platform::Text::create(this, "", "Arial", e.u(36));
    mundial->tag = "lineamundial";
    mundial->color = {1, 1, 0, 1};
    mundial->align = platform::TextAlign::Center;
    mundial->outline = {e.u(2), e.u(2), {0, 0, 0, 1}};
    // Clear of the level's own score bar.
    mundial->set_position(e.W() / 2, e.u(200) + 0.5 * e.H() + e.u(88));
    // The callback may run after the window has closed, so it holds the text weakly and does
    // nothing once it is gone. Until an answer comes the line stays empty.
    std::weak_ptr<platform::Text> debil = mundial;
    tablas->lineamundial([debil](const std::string& linea) {
        if (auto t = debil.lock()) {
            t->set_text(linea);
            // Logged too, so that a run watched only through its log (a browser's console) sees it.
            if (!linea.empty())
                platform::log_line("Result window: " + linea);
        }
    });
}

bool VentanaResultado::compartiendo() const
{
    // Twitter's state belongs to the window and Facebook's to the module, so both places have to
    // be asked.
    return estadotwitter == kEnCurso || modulo().estadofacebook == kEnCurso;
}

void VentanaResultado::barra(double ancho, double alto, double y, double opacidad)
{
    auto rect = platform::Rect::create(this, ancho, alto);
    rect->fill = {0, 0, 0, opacidad};
    rect->stroke = kBordeClaro;
    rect->stroke_width = 2;
    rect->set_position(escena_.W() / 2, y);
}

std::shared_ptr<platform::Button> VentanaResultado::boton(platform::Group& padre, const std::string& id,
                                                          const std::string& normal, const std::string& pulsado,
                                                          double x, double y)
{
    // The normal image sets the size for both looks; if its size cannot be read, 100 by 100 design
    // units are used.
    const auto tamano = platform::image_size(escena_.app(), normal).value_or(platform::ImageSize{100, 100});
    auto b = platform::Button::create(&padre, id, normal, pulsado, escena_.u(tamano.width), escena_.u(tamano.height));
    b->set_position(x, y);
    return b;
}

void VentanaResultado::botonescompartir(double separacion)
{
    grupocompartir = platform::Group::create(this);
    grupocompartir->alpha = 0;
    const double y = escena_.u(109), centro = escena_.W() / 2;
    botontwitter = boton(*grupocompartir, "twitter", "twitter_nosel.png", "twitter_sel.png", centro - separacion, y);
    botonfacebook = boton(*grupocompartir, "facebook", "facebook_nosel.png", "facebook_sel.png", centro + separacion, y);
    // The buttons belong to the window, so a strong reference in their handlers would form a cycle
    // and keep the window alive for good.
    std::weak_ptr<VentanaResultado> yo = std::static_pointer_cast<VentanaResultado>(shared_from_this());
    botontwitter->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock()) {
            if (v->modulo().estadofacebook == kEnCurso)
                return;
            platform::log_line("statustweet: " + v->estadotwitter);
            v->resultados().compartir().twitter(*v);
        }
    };
    botonfacebook->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock()) {
            platform::log_line("statusfacebook: " + v->modulo().estadofacebook);
            if (v->estadotwitter == kEnCurso)
                return;
            v->resultados().compartir().facebook(*v);
        }
    };
    escena_.scheduler().tween(grupocompartir, fundido(250, 1, 500));
}

void VentanaResultado::pie(std::function<void()> accion)
{
    // While either network is sending, a footer press is dropped before the sound, so the window
    // stays up for the share to finish.
    if (compartiendo())
        return;
    escena_.reproducir(sonidogatillo_);
    // The list gives up its events before the action runs, because the action leads out of the
    // scene.
    if (scroll)
        scroll->eliminareventos();
    accion();
}

void VentanaResultado::lista(double izquierda, double ancho, double opacidad)
{
    // Has to run before rows are added or the width is read, since both go through scroll.
    scroll = widgets::nuevoscroll(escena_,
                                  deflistaventana(izquierda, escena_.u(150), ancho, 0.5 * escena_.H(), opacidad));
    insert(scroll->grupo());
}

} // namespace results
