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

std::unique_ptr<FlujosCompartir>& flujos()
{
    static std::unique_ptr<FlujosCompartir> instalados = std::make_unique<FlujosCompartir>();
    return instalados;
}

} // namespace

EstadoModulo& modulo()
{
    static EstadoModulo estado;
    return estado;
}

void instalarcompartir(std::unique_ptr<FlujosCompartir> nuevos)
{
    flujos() = nuevos ? std::move(nuevos) : std::make_unique<FlujosCompartir>();
}

FlujosCompartir& compartir()
{
    return *flujos();
}

namespace {

// The dotted digits of a magnitude, with a leading "-" when it is negative and not zero.
std::string puntosconsigno(unsigned long long magnitud, bool negativo)
{
    std::string cifras = std::to_string(magnitud);
    for (int i = static_cast<int>(cifras.size()) - 3; i > 0; i -= 3)
        cifras.insert(static_cast<std::size_t>(i), ".");
    return (negativo && magnitud != 0 ? "-" : "") + cifras;
}

} // namespace

std::string formatearpuntos(double n)
{
    if (n != n)
        return "0";
    constexpr double kDosA63 = 9223372036854775808.0;
    const double magnitud = std::floor(std::fabs(n) + 0.5);
    // The long long range is asymmetric: its negative end is one further from zero.
    if (magnitud >= kDosA63)
        return formatearpuntos(n < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max());
    return puntosconsigno(static_cast<unsigned long long>(magnitud), n < 0);
}

std::string formatearpuntos(long long n)
{
    const unsigned long long magnitud = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return puntosconsigno(magnitud, n < 0);
}

platform::GroupPtr ventanasingle(core::Escena& escena, long long puntos, const std::string& fichero)
{
    auto ventana = VentanaSingle::crear(escena, puntos, fichero);
    modulo().ventana = ventana;
    return ventana;
}

platform::GroupPtr ventanatour(core::Escena& escena, long long puntos, const std::string& fichero)
{
    auto ventana = VentanaTour::crear(escena, puntos, fichero);
    modulo().ventana = ventana;
    return ventana;
}

void mostrarpatrocinadores(core::Escena& escena, const std::string& destino, const std::string& nombreefecto, double ms)
{
    modulo().tweenparpadeo.cancel();
    modulo().timerparpadeo.cancel();
    escena.app().scenes().go_to(destino, {efecto(nombreefecto), ms});
}

void limpiar_pantalla()
{
    if (auto ventana = modulo().ventana.lock())
        ventana->remove_self();
    platform::log_line("ELIMINANDO PUNTUACIONES");
}

void capturarpantalla(core::Escena& escena)
{
    const auto& carpetas = escena.app().folders();
    const auto original = carpetas.resolve(platform::Folder::Temporary, "pantallapuntos_original.jpg");
    const auto mitad = carpetas.resolve(platform::Folder::Temporary, "pantallapuntos.jpg");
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

bool VentanaResultado::compartiendo() const
{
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
    std::weak_ptr<VentanaResultado> yo = std::static_pointer_cast<VentanaResultado>(shared_from_this());
    botontwitter->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock()) {
            if (modulo().estadofacebook == kEnCurso)
                return;
            platform::log_line("statustweet: " + v->estadotwitter);
            compartir().twitter(*v);
        }
    };
    botonfacebook->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock()) {
            platform::log_line("statusfacebook: " + modulo().estadofacebook);
            if (v->estadotwitter == kEnCurso)
                return;
            compartir().facebook(*v);
        }
    };
    escena_.scheduler().tween(grupocompartir, fundido(250, 1, 500));
}

void VentanaResultado::pie(std::function<void()> accion)
{
    if (compartiendo())
        return;
    escena_.reproducir(sonidogatillo_);
    if (scroll)
        scroll->eliminareventos();
    accion();
}

void VentanaResultado::lista(double izquierda, double ancho, double opacidad)
{
    scroll = widgets::nuevoscroll(escena_,
                                  deflistaventana(izquierda, escena_.u(150), ancho, 0.5 * escena_.H(), opacidad));
    insert(scroll->grupo());
}

} // namespace results
