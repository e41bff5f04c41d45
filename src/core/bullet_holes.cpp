/*
 * Draws the centres of two bullet holes in the margins around the menu's buttons, a radius inside
 * each band's edges. The first always falls in the left band; the second falls above or below the
 * buttons, or also on the left when the band above is too low. The pair is kept in the game state,
 * and later calls return it until iniciojuego asks for a new one.
 */
#include "core/bullet_holes.h"

#include "platform/runtime/log.h"

#include <array>
#include <cmath>
#include <string>

namespace core {

namespace {

struct Seccion {
    double xmin, xmax, ymin, ymax;
};

std::string num(double v)
{
    return platform::format_number(v);
}

void registrarseccion(int numero, const Seccion& s)
{
    platform::log_line("seccion" + std::to_string(numero) + " x: " + num(s.xmin) + " a " + num(s.xmax) +
                       " y: " + num(s.ymin) + " a " + num(s.ymax));
}

} // namespace

Agujeros obtenercoordenadas(GameState& estado, platform::Random& azar, double ancho, double alto,
                            double margenancho, double margenalto, double radio)
{
    const double r = radio;
    // 1 above the buttons, 2 left of them, 3 below them; both ends of every range can be hit.
    const std::array<Seccion, 3> secciones = {{
        {margenancho + r, ancho - margenancho - r, r, margenalto - r},
        {r, margenancho - r, r, alto - r},
        {margenancho + r, ancho - margenancho - r, alto - margenalto + r, alto - r},
    }};
    for (int i = 0; i < 3; ++i)
        registrarseccion(i + 1, secciones[i]);
    platform::log_line("margenancho: " + num(margenancho));
    platform::log_line("margenalto: " + num(margenalto));

    int seccion1 = 2;
    int seccion2 = 2;
    // With r = 20, a margenalto of 30 gives the range 20 to 10, which is empty, so both holes stay
    // on the left; 50 gives 20 to 30.
    if (secciones[0].ymin <= secciones[0].ymax) {
        // A draw of 2 becomes 3: the band below the buttons is the roomier one.
        seccion2 = static_cast<int>(azar.between(1, 3));
        if (seccion2 == 2)
            seccion2 = 3;
    }

    // The section was drawn before this test, so a call that only returns the old holes can still
    // advance azar.
    if (estado.iniciojuego) {
        const Seccion& s1 = secciones[seccion1 - 1];
        const Seccion& s2 = secciones[seccion2 - 1];
        Agujeros a;
        a.seccion1 = seccion1;
        a.seccion2 = seccion2;
        a.x1 = static_cast<double>(azar.between(s1.xmin, s1.xmax));
        a.y1 = static_cast<double>(azar.between(s1.ymin, s1.ymax));
        a.x2 = static_cast<double>(azar.between(s2.xmin, s2.xmax));
        a.y2 = static_cast<double>(azar.between(s2.ymin, s2.ymax));
        if (seccion1 == seccion2 && std::fabs(a.y2 - a.y1) <= r) {
            platform::log_line("SOLAPE DE DISPAROS");
            // With a height of 1000 the jump is 150: a y2 of 600 goes up to 450, one of 300 down
            // to 450.
            const double salto = 0.15 * estado.altopantalla;
            a.y2 += a.y2 >= estado.altopantalla / 2 ? -salto : salto; // y grows downwards
        }
        platform::log_line("impacseccion1: " + num(a.seccion1));
        platform::log_line("ix1: " + num(a.x1));
        platform::log_line("iy1: " + num(a.y1));
        platform::log_line("impacseccion2: " + num(a.seccion2));
        platform::log_line("ix2: " + num(a.x2));
        platform::log_line("iy2: " + num(a.y2));
        estado.ultimosagujeros = a;
    }
    return estado.ultimosagujeros;
}

} // namespace core
