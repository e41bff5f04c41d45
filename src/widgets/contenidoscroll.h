#pragma once

#include "widgets/arrastre.h"

#include "platform/display/display.h"
#include "platform/display/scheduler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace widgets {

// What a scroll view needs from the screen that shows it: the screen's size and scale, and the scheduler
// of the scene that owns it (its frame step and tweens die with that scene).
struct PantallaScroll {
    platform::Scheduler* scheduler = nullptr;
    double ancho = 0; // anchopantalla
    double alto = 0;  // altopantalla
    double ratio = 1; // ratiopantalla
};

// The scroll bar that both scrolling views show at their right edge fades in while the content moves and
// out once it rests: one fade at a time, each replacing the one before.
constexpr double tiempofundidobarra = 300; // ms of the bar's fade in and out
void fundirbarra(const PantallaScroll& pantalla, const std::shared_ptr<platform::Rect>& barra,
                 platform::TaskHandle& fundido, double alpha);
// Takes the bar off the screen, with the fade it was in.
void quitarbarra(std::shared_ptr<platform::Rect>& barra, platform::TaskHandle& fundido);

// The opaque frames both views draw over their top and bottom margins, in `padre`'s coordinates: `ancho`
// wide, the top one `top` high at 0, the bottom one `bottom` high below the visible `alto`. Each has a grey
// border but the scroll view's bottom frame (`bordeabajo` false).
struct MarcosVista {
    double ancho = 0, top = 0, alto = 0, bottom = 0;
    platform::Color arriba, abajo;
    bool bordeabajo = true;
};
void marcosvista(platform::Group& padre, const MarcosVista& marcos);

// The scrolling content group of a scroll view: touch tracking, coasting, spring-back and the scroll bar.
// Coordinates are those of the view's inner group; y grows downwards and velocities are units per ms.
class ContenidoScroll : public std::enable_shared_from_this<ContenidoScroll> {
public:
    static constexpr double friccion = 0.95;      // velocity kept per frame while coasting
    static constexpr double velocidadminima = 0.03; // below this the content is at rest
    static constexpr double tiemporebote = 500;   // ms of the spring-back
    static constexpr double tiempofundido = tiempofundidobarra;
    static constexpr double ventanavelocidad = 350; // ms of movement the release velocity looks back on

    using Muestra = MuestraArrastre;

    // The content group placed at y = top; `anchoscrollview` 0 means the screen width.
    static std::shared_ptr<ContenidoScroll> crear(PantallaScroll pantalla, double top, double bottom, double origeny,
                                                  double anchoscrollview = 0);

    platform::Group& grupo() { return *grupo_; }
    const platform::GroupPtr& grupo_ptr() const { return grupo_; }

    double top = 0;
    double bottom = 0;
    double origeny = 0;
    double anchoscrollview = 0;
    double startPos = 0, prevPos = 0;
    double prevTime = 0, prevY = 0;
    double delta = 0;
    double desplazamiento = 0;
    double velocity = 0;
    double lastTime = 0;
    bool isFocus = false;
    platform::TaskHandle tween;
    std::shared_ptr<platform::Rect> scrollBar;
    double scrollH = 0;
    double yRatio = 0;
    std::vector<Muestra> historial; // one pair per move of the current drag, newest last

    // The touch handler: every event is consumed.
    bool touch(const platform::TouchEvent& event);
    // One frame of coasting and spring-back; runs only while the content moves.
    void enterFrame();
    void moveScrollBar();
    // Makes the bar (not yet placed in any group) when the content is longer than the track; nullptr otherwise.
    std::shared_ptr<platform::Rect> addScrollBar(platform::Color color);
    void removeScrollBar();
    // Stops any coasting or spring-back where the content is.
    void detener();
    // Stops the frame step and every reaction to touches, wheel and keys.
    void cleanUp();

    // A wheel turn or a scroll key, applied as a drag of `distancia` units would be (positive: downwards).
    void desplazar(double distancia);

    // Scrolls, at once and within bounds, until a box on screen (a focused row) lies inside the view.
    void mostrar(const platform::Bounds& caja);

    // Content height, measured again by `medir` after the content changes, or by `medirnuevo` after one
    // object was added at the end of the group: that measures the new object alone (objects already in
    // place keep the size they were measured with), so stacking n objects costs n measures, not n².
    double alto() const { return alto_; }
    void medir();
    void medirnuevo(const platform::DisplayObject& objeto);
    // Tells the measure that the tree changes made since it lie outside the content group (the view's
    // own scroll bar), so that the next `medirnuevo` may still measure its object alone.
    void sellarmedida();
    // L: the content y at which the content's end meets the view's bottom edge.
    double limiteinferior() const { return pantalla_.alto - alto_ - bottom; }
    bool fueradelimites() const;
    // The frame step is running (coasting or springing back).
    bool enmovimiento() const { return paso_.active(); }
    // The velocity a release would give with the current history.
    static double velocidadliberacion(const std::vector<Muestra>& historial);

    // Where touches and the wheel are taken: the content background and the view's background.
    void escuchar(platform::DisplayObject& fondocontenido, platform::DisplayObject& fondovista);

private:
    explicit ContenidoScroll(PantallaScroll pantalla) : pantalla_(pantalla) {}

    double ahora() const { return pantalla_.scheduler ? pantalla_.scheduler->now_ms() : 0; }
    double yvista(const platform::TouchEvent& event) const;
    void comenzar(int dedo, double y, double tiempo);
    void mover(double y, double tiempo);
    void soltar(double tiempo);
    void arrancarpaso();
    void pararpaso() { paso_.cancel(); }
    void rebotar(double destino);
    void fundirbarra(double alpha);
    bool interceptar(const platform::TouchEvent& event);

    PantallaScroll pantalla_;
    platform::GroupPtr grupo_;
    std::weak_ptr<platform::DisplayObject> fondocontenido_, fondovista_;
    double alto_ = 0;
    // The box of the group's children but the content background (whose height follows the content), as
    // measured last, and how many children it covers; kSinMedir when it must be measured again whole.
    static constexpr std::size_t kSinMedir = static_cast<std::size_t>(-1);
    platform::Bounds cajaresto_ = platform::Bounds::none();
    std::size_t medidos_ = kSinMedir;
    std::uint64_t version_ = 0; // DisplayObject::tree_version() as of that measure
    double bandasuperior_ = 0, bandainferior_ = 0; // the view's extent, where a touch may start a drag
    int dedo_ = -1;
    platform::TaskHandle paso_;
    platform::TaskHandle fundido_;
    bool pararalfinal_ = false;
    bool activo_ = true;
    // A press on an object inside the content (a button) that may become a drag.
    struct Pulsacion {
        int dedo = -1;
        double y = 0;
        double tiempo = 0;
    };
    std::optional<Pulsacion> pulsacion_;
};

} // namespace widgets
