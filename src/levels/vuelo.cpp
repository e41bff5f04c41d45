/*
 * Gives the flying-target screens their common level settings, their end-of-level flag and the
 * arithmetic of volley sizes and launch points.
 */
#include "levels/vuelo.h"

#include <cmath>

namespace levels {

ConfigNivel NivelVuelo::configuracionvuelo(double puntosbase, double gravedad, const std::string& fondo)
{
    ConfigNivel c;
    c.tiempolimite = 60;
    c.puntosbase = puntosbase;
    c.arma = &armasuperpuesta;
    c.topemarcador = 10;
    c.fuentepuntos = "Helvetica-Bold";
    c.gravedad = gravedad;
    c.fondo = fondo;
    c.textosdesvanecen = false;
    return c;
}

void NivelVuelo::detenermovimiento(Detencion razon)
{
    if (razon != Detencion::Pausa)
        vuelo_.finnivel = true;
}

int tamanovolea(double dificultad, platform::Random& azar)
{
    if (dificultad == 1)
        return static_cast<int>(azar.between(1, 2));
    const double n = static_cast<double>(azar.between(1, 3));
    // Rounded halves upward: n/3 + 1 gives 1, 2, 2; n/2 + 1 gives 2, 2, 3.
    return static_cast<int>(std::floor((dificultad == 2 ? n / 3 : n / 2) + 1 + 0.5));
}

std::array<double, 6> xlanzamiento(double W, double ratio)
{
    const double c = 120 * ratio;
    // W = 1000 and ratio = 1 give 140, 260, 380, 620, 740 and 860: the middle gap is twice the
    // others, since no point lies at W / 2.
    return {W / 2 - 3 * c, W / 2 - 2 * c, W / 2 - c, W / 2 + c, W / 2 + 2 * c, W / 2 + 3 * c};
}

int siguientepunto(int desde, int pasos)
{
    int i = desde + pasos;
    // Points count from 1, so a sum of 6 stays 6, while 5 plus 3 steps gives 8 and wraps to 2.
    while (i > 6)
        i -= 6;
    return i;
}

} // namespace levels
