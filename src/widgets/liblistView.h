#pragma once

// The vertical list of the scores browser: rows the player drags, flicks and taps. `nuevolist` builds
// it; the caller inserts `contenedor()` into a panel of its scene, adds rows with `nuevoitem`, fills them
// with `insertarcontenido` and calls `eliminareventos` before it leaves. A row held for more than 100 ms
// and released without moving opens its detail window beside the list and slides the panel over to it.

#include "core/xml.h"
#include "widgets/contenidoscroll.h"

#include "platform/display/display.h"
#include "platform/display/scheduler.h"
#include "platform/runtime/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace core {
class Escena;
}

namespace widgets {

// What a tapped row opens: a per-screen score file name, a stored tour record, or nothing.
using ParametroDetalle = std::variant<std::monostate, std::string, core::XmlNode>;

// The detail windows a tapped row asks for, by the list's kind: "Single" calls `ventanasingle` with the
// row's file name, "Tour" calls `ventanatour` with its record. Each returns the window's group.
struct DetalleLista {
    std::function<platform::GroupPtr(const std::string& fichero)> ventanasingle;
    std::function<platform::GroupPtr(const core::XmlNode& registro)> ventanatour;
};

// The parameters of `nuevolist`, with the game's defaults. Lengths are content units.
struct DefinicionLista {
    double origenx = 0, origeny = 0; // the list's top left corner in the panel
    double top = 0, bottom = 0;      // margins above and below the list
    double altoscroll = 0;           // visible height; 0: from the top margin to the bottom one
    std::optional<double> anchoscroll; // list width; the screen width when absent
    double alturaitems = 75;         // row height in design units (x ratiopantalla), used to fit texts
    platform::Color colorfondobase{0.9, 0.9, 0.9, 1};
    platform::Color colorfondotexto{1, 1, 1, 1};          // row background
    platform::Color colorfondotextorealzado{0.5, 0.5, 0.5, 1}; // row background while held
    platform::Color colorbordeitem{0.65, 0.65, 0.65, 1};
    platform::Color colorcuadrosup{1, 1, 1, 1}; // frame above the list, drawn only when top > 0
    platform::Color colorcuadroinf{1, 1, 1, 1}; // frame below it, drawn only when bottom > 0
    bool fondobasedegradado = false;            // never switched on by the game
    core::XmlNode inbox;                        // the source document: its children are the rows' records
    std::string mascara;                        // mask image; none when empty
    double anchomascara = 0, altomascara = 0;   // its size in pixels (8-pixel border about the clear area)
    std::string tipolista;                      // "Single" or "Tour"
    DetalleLista detalle;
};

// The parameters of `nuevoitem`.
struct DefinicionItem {
    double altoitem = 300;
    std::optional<double> anchoitem; // the list width when absent
    double posx = 0;
    double offsety = 0;
    ParametroDetalle parametro1pantalladetalle;
    std::optional<std::size_t> posicion; // insert before the row at this layer position (from 1)
    bool itemvirtual = false;            // the spacer that gives the list its full height
};

class ListView;

// One row: its background rectangle first, its contents after it.
class ItemLista : public platform::Group {
public:
    ParametroDetalle parametro1pantalladetalle;
    std::shared_ptr<platform::Rect> fondo;
    double altoitem = 0;
    bool realzado = false; // held long enough to open on release

    // The row's height in the layer: its background and the 1-pixel border above and below it.
    double paso() const { return altoitem + 2; }
    // Stops the row reacting to touches.
    void cleanUp();

private:
    friend class ListView;
    ItemLista() = default;
};

// The item layer, the list proper: the spacer, then one ItemLista per row. Its y is the list's scroll
// position; velocities are units per ms, positive downwards.
class ListView : public platform::Group {
public:
    static constexpr double umbralrealce = 100;   // ms a row must be held before it is highlighted
    static constexpr double distanciarealce = 15; // units the finger may move and still open the row
    static constexpr double velocidadmaxima = 7;  // units per ms a drag sample is clamped to
    static constexpr double velocidadminima = 0.03;
    static constexpr double ventanavelocidad = 500; // ms of movement the release velocity looks back on
    static constexpr double tiemporebote = 500;
    static constexpr double tiempofundido = tiempofundidobarra;
    static constexpr double tiempodeslizamiento = 500; // ms of the panel's slide to a detail window
    static constexpr std::size_t maximoitems = 100;

    using Muestra = MuestraArrastre;

    // The group `nuevolist` returned, which the caller inserts into its panel: the content group at
    // (origenx, origeny) holding the background and this layer (its first and second children), then the
    // scroll bar. The layer only points up to them, so that a list never keeps itself alive.
    platform::Group* contenedor() const { return parent() ? parent()->parent() : nullptr; }
    platform::Group* contenido() const { return parent(); }
    platform::Rect& fondobase() { return *fondobase_; }
    const DefinicionLista& definicion() const { return def_; }
    double anchoscroll() const { return ancho_; }
    double altoscroll() const { return alto_; }
    // The rows (the spacer left out), top to bottom as inserted.
    std::vector<std::shared_ptr<ItemLista>> items() const;

    std::size_t itemsbuffer = 0;
    std::size_t iteminferiorprevio = 1, itemsuperiorprevio = 0;
    double velocity = 0;
    bool activohighlight = true;
    bool existeobjetoabecedario = false; // the index strip beside the list; never switched on by the game
    std::shared_ptr<platform::Rect> scrollBar;
    double scrollH = 0;
    double yRatio = 0;
    platform::TaskHandle tween; // the running spring-back
    double PosHighlight = 0, prevPos = 0, delta = 0, prevTime = 0, prevY = 0, desplazamiento = 0, lastTime = 0;
    double friccion = 0.94;
    std::vector<Muestra> muestras; // the current touch's samples, newest last

    // Adds a row (or the spacer) and returns it; the spacer returns nullptr.
    std::shared_ptr<ItemLista> nuevoitem(const DefinicionItem& def);
    // Puts an object into the layer's child at `indice` (from 1; 0: the last one). vertical "Abajo": y =
    // altura; "Centrado": centred in a row `altura` tall. horizontal "Izquierda": x = dx; "Centrado":
    // centred plus dx; "Derecha": against the right edge plus dx. Other words count as "Abajo"/"Izquierda".
    void insertarcontenido(std::size_t indice, const platform::DisplayPtr& objeto, const std::string& vertical,
                           const std::string& horizontal, double altura, double dx);
    // Colour components above 1 count as full; the defaults are black at the full opacity.
    void addScrollBar(double r = 0, double g = 0, double b = 0, double a = 120);
    void removeScrollBar();
    void moveScrollBar();
    // Stops the glide, the spring-back and every row's touch handling.
    void eliminareventos();
    // Shows the rows near the visible part and hides the others, which the mask would cut away anyway.
    void realzar_rango();

    // Scroll limits of the layer's y: upper (at rest at the top) and lower (the last row at the bottom).
    double limitesuperior() const { return top_; }
    double limiteinferior() const { return top_ + alto_ - altocapa(); }
    double altocapa() const;
    bool fueradelimites() const;
    // The panel is sliding over to a detail window.
    bool deslizando() const { return deslizamiento_.active(); }
    bool planeando() const { return glide_.active(); }
    // The velocity a release gives with these samples, and the glide's friction for it.
    static double velocidadliberacion(const std::vector<Muestra>& muestras);
    static double friccionpara(double velocidad);

    // One frame of the glide.
    void enterFrame();
    // Scrolls, at once and within bounds, until a box on screen (a focused row) lies inside the list.
    void mostrar(const platform::Bounds& caja);

private:
    friend platform::GroupPtr nuevolist(const PantallaScroll&, DefinicionLista);
    ListView() = default;
    // Builds the groups around the layer and returns the outer one.
    platform::GroupPtr construir(const PantallaScroll& pantalla, DefinicionLista def);
    bool tocar(ItemLista& fila, const platform::TouchEvent& e);
    double yencontenedor(const platform::TouchEvent& e) const;
    void comprobarrealce();
    void quitarrealce(ItemLista& fila);
    void abrirdetalle(ItemLista& fila);
    void arrancarplaneo();
    void rebotar(double destino);
    void fundirbarra(double alpha);
    double ahora() const { return pantalla_.scheduler ? pantalla_.scheduler->now_ms() : 0; }

    DefinicionLista def_;
    PantallaScroll pantalla_;
    double top_ = 0, bottom_ = 0, ancho_ = 0, alto_ = 0;
    std::shared_ptr<platform::Rect> fondobase_;
    platform::TaskHandle glide_, check_, fundido_, deslizamiento_;
    bool pararalfinal_ = false;
    bool isFocus_ = false;
    bool activo_ = true;
    int dedo_ = -1;
    double tiempopulsacion_ = 0;
    std::weak_ptr<ItemLista> pulsada_;
    std::optional<double> xreposo_; // the panel's x before its first slide to a detail window
};

using ListaPtr = std::shared_ptr<ListView>;

// The list's outer group; its item layer is `capaitems` of it.
platform::GroupPtr nuevolist(const PantallaScroll& pantalla, DefinicionLista def);
// For a scene of the game: its scheduler, the screen size and ratiopantalla.
platform::GroupPtr nuevolist(core::Escena& escena, DefinicionLista def);
// The item layer of a group `nuevolist` returned (the content group's second child); nullptr otherwise.
ListaPtr capaitems(const platform::Group& lista);

} // namespace widgets
