#pragma once

// The detail windows of the scores browser: a screen's 25 best scores, and one stored tour screen by
// screen. The list view places a window one screen width right of its panel and slides the panel over;
// the window's Back (or a confirmed Reset) slides the panel back and removes the window.

#include "core/escena.h"
#include "core/xml.h"
#include "platform/display/display.h"
#include "widgets/libscrollView.h"

#include <functional>
#include <string>

namespace results::pantallapuntuacionscore {

// A detail window: the group with its list and the slide back to the panel it was put in.
class VentanaDetalle : public platform::Group {
public:
    ~VentanaDetalle() override;

    widgets::ScrollPtr scroll;

    // Trigger sound, then the panel slides back to x 0, where the browser's panels rest, and the window goes.
    void volver();
    // The window stops listening and goes at once (the panel is put back by whoever calls this).
    void cerrar();
    bool volviendo() const { return volviendo_; }

protected:
    explicit VentanaDetalle(core::Escena& escena) : escena_(escena) {}
    core::Escena& escena() { return escena_; }

    // Heading bar, list and the list's geometry for a window `ancho` wide whose left edge is at `izquierda`.
    void cabecera(double ancho, const std::string& titulo, double anchotitulo, double altotitulo);
    void lista(double izquierda, double ancho);
    // Footer bar with Back, and Reset beside it when `conreset`; returns the Reset button (or nullptr).
    std::shared_ptr<platform::Button> pie(double ancho, bool conreset);

    platform::SoundPtr sonidogatillo_;

private:
    core::Escena& escena_;
    bool volviendo_ = false;
};

// The ranking of per-screen file `fichero` (seeded when missing or empty), with Back and, when it holds
// scores, Reset.
platform::GroupPtr ventanasingle(core::Escena& escena, const std::string& fichero);

// One `tour` element of the tour ranking: every screen with its score and running total, and its rank.
platform::GroupPtr ventanatour(core::Escena& escena, const core::XmlNode& registro);

// The confirmation over the whole scene before a ranking is emptied (or with another question picture of
// the language folder, as quitting the game asks). It takes every touch; "Yes" runs `si` and "No" nothing,
// and both remove it. Returns the overlay, already in the scene.
platform::GroupPtr confirmacion(core::Escena& escena, std::function<void()> si,
                                const std::string& pregunta = "text_resetscores.png");

// A translucent bar centred at (cx, cy) with a light grey 2-pixel border.
std::shared_ptr<platform::Rect> barra(platform::Group& padre, double ancho, double alto, double cx, double cy,
                                      double opacidad);
// A push button of the browser, scaled by ratiopantalla from the picture's own size.
std::shared_ptr<platform::Button> boton(core::Escena& escena, platform::Group& padre, const std::string& id,
                                        const std::string& normal, const std::string& pulsado, double x, double y);

} // namespace results::pantallapuntuacionscore
