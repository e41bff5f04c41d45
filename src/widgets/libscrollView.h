#pragma once

// The vertical scroll view of the list screens and the result windows. A screen builds one with
// `nuevoscroll`, inserts `grupo()` into its own display tree, stacks content with `insertarcontenido`
// and calls `eliminareventos` before it leaves. The view owns nothing outside its groups, and its frame
// step and tweens belong to the scheduler it was given, so it goes with the scene that shows it.

#include "widgets/contenidoscroll.h"

#include "platform/display/display.h"
#include "platform/runtime/geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace core {
class Escena;
class GameState;
} // namespace core

namespace widgets {

// The parameters of `nuevoscroll`, with the game's defaults.
struct DefinicionScroll {
    double origenx = 0, origeny = 0; // position of the view inside the screen's group
    double top = 0, bottom = 0;      // margins above and below the view, from the screen's top and bottom
    platform::Color colorfondobase{1, 1, 1, 1};
    platform::Color colorcuadrosup{1, 1, 1, 1}; // top frame, drawn only when top > 0
    platform::Color colorcuadroinf{1, 1, 1, 1}; // bottom frame, drawn only when bottom > 0
    bool fondobasedegradado = false;            // shade the background's top and bottom edges
    platform::Color colorfondotexto{1, 1, 1, 1}; // content background; an opacity of 0 becomes 0.01
    std::optional<double> anchoscroll;          // width of the view; the screen width when absent
    double altoscroll = 0;                      // height of the view; 0: from the top margin to the bottom one
    platform::Color colorscrollbar{0, 0, 0, 0.5};
    std::string mascara;                        // mask image file; none when empty
    double anchomascara = 0, altomascara = 0;   // its size in pixels
};

// One argument of `insertarcontenido` as a caller passes it: a keyword, a number or nothing. A keyword
// where a number belongs, or a number where a keyword belongs, counts as the default.
struct Argumento {
    Argumento() = default;
    Argumento(const char* t) : texto(t) {}
    Argumento(std::string t) : texto(std::move(t)) {}
    Argumento(double n) : numero(n) {}
    Argumento(int n) : numero(n) {}

    std::optional<std::string> texto;
    std::optional<double> numero;
};

// The container: outer group (carries the mask) > inner group at (origenx, origeny) holding, bottom to
// top, the base group, the content group, the scroll bar and the frames.
class ScrollView : public std::enable_shared_from_this<ScrollView> {
public:
    // The group the screen inserts into its own tree.
    const platform::GroupPtr& grupo() const { return exterior_; }

    // Adds an object below the current content ("Abajo") or centred at content height dy ("Fijo") and
    // returns its reference y (its vertical centre). modo: "Esquina" | "Centro"; alineacion: "Izquierda" |
    // "Centrado" | "Derecha"; colocacion: "Abajo" | "Fijo"; dx, dy: numbers (0 when omitted).
    double insertarcontenido(const platform::DisplayPtr& objeto, Argumento modo = {}, Argumento alineacion = {},
                             Argumento colocacion = {}, Argumento dx = {}, Argumento dy = {});
    // Removes all inserted content and scrolls back to the top.
    void limpiarcontenido();
    // Scrolls so that content height y sits at the middle of the view, sliding in from below over tiempo_ms.
    void posicionarcontenido(double y, double tiempo_ms);
    // Clips drawing and touches to the view; the mask image has an 8-pixel border on every side.
    void aplicarmascara(const std::string& fichero, double ancho, double alto);
    // Detaches the view from touches, wheel, keys and frames; every screen calls it before it leaves.
    void eliminareventos();

    ContenidoScroll& contenido() { return *contenido_; }
    const DefinicionScroll& definicion() const { return def_; }
    platform::Group& interior() { return *interior_; }
    platform::Rect& fondobase() { return *fondobase_; }
    platform::Rect& fondotexto() { return *fondotexto_; }
    double anchoscroll() const { return ancho_; }
    double altoscroll() const { return alto_; } // the view's height as built

    // The mask as placed: image file, centre and scale in the outer group (nothing before the first insertion).
    struct Mascara {
        std::string fichero;
        double x = 0, y = 0, xscale = 1, yscale = 1;
    };
    const std::optional<Mascara>& mascara() const { return mascara_; }

private:
    friend std::shared_ptr<ScrollView> nuevoscroll(const PantallaScroll&, const DefinicionScroll&);
    ScrollView() = default;
    void construir(const PantallaScroll& pantalla, const DefinicionScroll& def);
    void rehacerbarra();

    DefinicionScroll def_;
    PantallaScroll pantalla_;
    double top_ = 0, bottom_ = 0, ancho_ = 0, alto_ = 0;
    platform::GroupPtr exterior_, interior_, base_;
    std::shared_ptr<platform::Rect> fondobase_, fondotexto_;
    std::shared_ptr<ContenidoScroll> contenido_;
    std::optional<Mascara> mascara_;
};

using ScrollPtr = std::shared_ptr<ScrollView>;

ScrollPtr nuevoscroll(const PantallaScroll& pantalla, const DefinicionScroll& def = {});
// For a scene of the game: its scheduler, the screen size and ratiopantalla.
ScrollPtr nuevoscroll(core::Escena& escena, const DefinicionScroll& def = {});

} // namespace widgets
