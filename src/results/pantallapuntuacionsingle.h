#pragma once

#include "core/escena.h"
#include "platform/display/display.h"

#include <string>

namespace results {

// The single-screen result window: ranks `puntos` (the level's rounded score) among the 25 stored in
// `fichero` (the per-screen score file), stores it, submits a record and offers sharing. Returns the
// window group; the level inserts it into its own scene and captures the result picture 750 ms later.
platform::GroupPtr ventanasingle(core::Escena& escena, long long puntos, const std::string& fichero);

// The tour result window: records `puntos` in the tour in progress, shows the tour so far with its rank
// against the stored tours in `fichero` (the tour ranking) and moves the tour on to its next screen.
platform::GroupPtr ventanatour(core::Escena& escena, long long puntos, const std::string& fichero);

// The way out of every result window and of the pause panel: cancels the blink cycle, then enters
// scene `destino` with `efecto` ("fade", "slideLeft", "slideRight", "crossFade" or "none") over `ms`.
void mostrarpatrocinadores(core::Escena& escena, const std::string& destino, const std::string& efecto, double ms);

// Removes the current result window from the display.
void limpiar_pantalla();

// Saves the scene as it now is (the finished screen with its result window) to the temporary folder:
// "pantallapuntos_original.jpg" at content size and "pantallapuntos.jpg" at half of it.
void capturarpantalla(core::Escena& escena);

// A score as every screen shows it: dotted groups of three digits, "-" in front when negative.
// Magnitudes past the 64-bit range show as its ends ("9.223.372.036.854.775.807", "-9.223.372.036.854.775.808").
std::string formatearpuntos(double n);
std::string formatearpuntos(long long n);

} // namespace results
