#pragma once

#include "core/escena.h"
#include "core/eventos.h"
#include "platform/display/display.h"

#include <memory>
#include <string>

namespace results {

struct EstadoModulo;
class FlujosCompartir;

// The result windows' module: what it keeps for the life of the app, shared by all its windows (the last
// window, the Facebook share's state, the blink cycle), and the share flows installed behind their
// buttons. The composition root owns one and connects it to the game state's meeting point, where the
// levels find it.
class Modulo final : public core::Resultados {
public:
    Modulo();
    ~Modulo() override;
    Modulo(const Modulo&) = delete;
    Modulo& operator=(const Modulo&) = delete;

    // The single-screen result window: ranks `puntos` (the level's rounded score) among the 25 stored in
    // `fichero` (the per-screen score file), stores it, submits a record and offers sharing. Returns the
    // window group; the level inserts it into its own scene and captures the result picture 750 ms later.
    platform::GroupPtr ventanasingle(core::Escena& escena, long long puntos, const std::string& fichero);

    // The tour result window: records `puntos` in the tour in progress, shows the tour so far with its rank
    // against the stored tours in `fichero` (the tour ranking) and moves the tour on to its next screen.
    platform::GroupPtr ventanatour(core::Escena& escena, long long puntos, const std::string& fichero);

    // The tour window's "next" taken for a player who cannot tap it (a headless tour): the tour goes on to
    // its next screen. False when no tour window is up or its tour is complete.
    bool seguirtour();

    // The way out of every result window and of the pause panel: cancels the blink cycle, then enters
    // scene `destino` with `efecto` ("fade", "slideLeft", "slideRight", "crossFade" or "none") over `ms`.
    void mostrarpatrocinadores(core::Escena& escena, const std::string& destino, const std::string& efecto, double ms);

    // Removes the current result window from the display.
    void limpiar_pantalla();

    // A level's score: the tour window in the tour's modes, the single-screen one in the single modes.
    platform::GroupPtr ventana(core::Escena& escena, const std::string& modalidad, long long puntos,
                               const std::string& fichero) override;
    void salir(core::Escena& escena, const std::string& destino, const std::string& efecto, double ms) override
    {
        mostrarpatrocinadores(escena, destino, efecto, ms);
    }

    // The share flows behind the windows' Twitter and Facebook buttons (none: a press does nothing more).
    void instalarcompartir(std::unique_ptr<FlujosCompartir> flujos);
    FlujosCompartir& compartir() { return *flujos_; }

    EstadoModulo& estado() { return *estado_; }

private:
    std::unique_ptr<EstadoModulo> estado_;
    std::unique_ptr<FlujosCompartir> flujos_;
};

// Saves the scene as it now is (the finished screen with its result window) to the temporary folder:
// "pantallapuntos_original.jpg" at content size and "pantallapuntos.jpg" at half of it.
void capturarpantalla(core::Escena& escena);

// A score as every screen shows it: dotted groups of three digits, "-" in front when negative.
// Magnitudes past the 64-bit range show as its ends ("9.223.372.036.854.775.807", "-9.223.372.036.854.775.808").
std::string formatearpuntos(double n);
std::string formatearpuntos(long long n);

} // namespace results
