#include "results/pantallapuntuacionsingle.h"

#include "platform/log.h"

namespace results {

platform::GroupPtr ventanasingle(core::Escena& escena, long long puntos, const std::string& fichero)
{
    (void)escena;
    platform::log_line("No result window yet: score " + std::to_string(puntos) + " for " + fichero);
    return platform::Group::create();
}

platform::GroupPtr ventanatour(core::Escena& escena, long long puntos, const std::string& fichero)
{
    (void)escena;
    platform::log_line("No result window yet: tour score " + std::to_string(puntos) + " for " + fichero);
    return platform::Group::create();
}

void mostrarpatrocinadores(core::Escena& escena, const std::string& destino, const std::string& efecto, double ms)
{
    platform::Effect effect = platform::Effect::None;
    if (efecto == "fade") effect = platform::Effect::Fade;
    else if (efecto == "slideLeft") effect = platform::Effect::SlideLeft;
    else if (efecto == "slideRight") effect = platform::Effect::SlideRight;
    else if (efecto == "crossFade") effect = platform::Effect::CrossFade;
    escena.app().scenes().go_to(destino, {effect, ms});
}

void limpiar_pantalla()
{
    platform::log_line("ELIMINANDO PUNTUACIONES");
}

std::string formatearpuntos(double n)
{
    return std::to_string(static_cast<long long>(n));
}

} // namespace results
