#pragma once

#include "levels/nivel.h"
#include "platform/runtime/random.h"

#include <array>
#include <string>

namespace levels {

// What the flying targets of one level share: a volley starts only when nothing flies, the clock's end
// makes flying targets fade, and every target of a volley times its flight from the same launch.
struct Vuelo {
    int envuelo = 0;        // launched targets not yet reset
    bool finnivel = false;  // set by the clock's end
    double lanzamiento = 0; // frame-clock ms of the latest launch
};

// How many targets a volley throws: 1 or 2 on easy, 1 or 2 (two in three) on medium, 2 (two in three)
// or 3 on hard; any other difficulty plays as hard.
int tamanovolea(double dificultad, platform::Random& azar);

// The six launch points' x, "I1" to "D3", 120 u apart on both sides of the middle.
std::array<double, 6> xlanzamiento(double W, double ratio);

// A launch point after `desde` (1 to 6), `pasos` further on, wrapping from "D3" to "I1".
int siguientepunto(int desde, int pasos);

// A screen of flying targets thrown in volleys, shot with the over-under shotgun for a fixed minute.
class NivelVuelo : public Nivel {
public:
    using Nivel::Nivel;
    const Vuelo& vuelo() const { return vuelo_; }

protected:
    // The level settings such a screen plays by, for its B, gravity and background.
    static ConfigNivel configuracionvuelo(double puntosbase, double gravedad, const std::string& fondo);
    // The pause leaves the targets be; the clock's end and the clean-up make them fade.
    void detenermovimiento(Detencion razon) override;

    Vuelo vuelo_; // one count in flight for every kind of target
};

} // namespace levels
