#pragma once

#include <cmath>
#include <vector>

namespace widgets {

// One move of a drag: its speed (units per ms) and how long it took.
struct MuestraArrastre {
    double velocidad = 0;
    double tiempo = 0; // ms the move took
};

// The speed a drag is let go with: the time-weighted mean of the newest move and the older ones going the
// same way (or standing still), until `ventana` ms are covered. A last move slower than `minima` lets go at rest.
inline double velocidadmedia(const std::vector<MuestraArrastre>& muestras, double minima, double ventana)
{
    if (muestras.empty())
        return 0;
    const MuestraArrastre& ultima = muestras.back();
    if (std::fabs(ultima.velocidad) <= minima)
        return 0;
    double T = ultima.tiempo, S = ultima.velocidad * ultima.tiempo;
    const bool positiva = ultima.velocidad > 0;
    for (auto it = muestras.rbegin() + 1; it != muestras.rend() && T <= ventana; ++it) {
        if (it->velocidad != 0 && (it->velocidad > 0) != positiva)
            break;
        T += it->tiempo;
        S += it->velocidad * it->tiempo;
    }
    return S / T;
}

} // namespace widgets
