/*
 * Exercises the scrolling view from outside: it builds one with nuevoscroll, fills it through
 * insertarcontenido, feeds it touches, wheel turns and keys through a Harness, and reads back
 * positions, colours and bar geometry. Time advances only when a test runs frames or milliseconds
 * on the harness, so an expectation placed straight after an input sees the state before any
 * coasting or spring-back. The fixture shares one harness, panel and view among its helpers, and
 * build must run before c(), y() or drag. Tests of construction make their own harness for each
 * case instead. Expected values are mostly written as sums of the view and content sizes, so
 * changing a size in the fixture means reworking them.
 */
#include "support/harness.h"

#include "platform/runtime/log.h"
#include "widgets/libscrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using platform::Rect;
using testing_support::Harness;
using widgets::ContenidoScroll;
using widgets::DefinicionScroll;

// Milliseconds in one frame at 60 frames a second, about 16.67; it turns units per frame into the
// units per millisecond in which velocity is kept.
constexpr double kFrame = 1000.0 / 60;

std::vector<double> rgba(const platform::Color& c)
{
    // As a vector, the four channels are compared exactly and printed together when an expectation
    // fails.
    return {c.r, c.g, c.b, c.a};
}
// The view on screen: a panel at y 20 holds it at (50, 100), 600 x 400, so it spans y 120 to 520.
constexpr double kTopScreen = 120, kBottomScreen = 520, kX = 300;

class ScrollViewTest : public ::testing::Test {
protected:
    static DefinicionScroll definicion()
    {
        DefinicionScroll def;
        def.origenx = 50;
        def.origeny = 100;
        def.anchoscroll = 600;
        def.altoscroll = 400;
        def.colorfondotexto = {0, 0, 0, 0};
        def.mascara = "circlemask2.png";
        // With the 8-pixel border on each side, a 200-pixel mask leaves an inner area of 184
        // pixels, the figure the mask test divides by.
        def.anchomascara = def.altomascara = 200;
        return def;
    }

    // A view of `rows` rows of 100 units each.
    void build(int rows, const DefinicionScroll& def = definicion())
    {
        // A test may call build again to start from fresh content; panel and view are then
        // replaced while the harness goes on.
        panel = platform::Group::create(&h.app().stage().root());
        panel->y = 20;
        view = widgets::nuevoscroll({&h.app().scheduler(), 960, 640, 1}, def);
        panel->insert(view->grupo());
        for (int i = 0; i < rows; ++i)
            view->insertarcontenido(Rect::create(nullptr, 600, 100), "Esquina", "Izquierda", "Abajo");
    }

    ContenidoScroll& c() { return view->contenido(); }
    // The content's offset in the view: 0 at the top and negative further down. The lower limit is
    // the view height minus the content height, so 20 rows give 400 - 2000 = -1600.
    double y() { return c().grupo().y; }

    // A finger down at y0, one move per frame by each step, then (after `pause_ms` still) up.
    void drag(double y0, const std::vector<double>& steps, double pause_ms = 0)
    {
        double at = y0;
        // A frame follows the press and each move, so the moves arrive about 16.67 ms apart and a
        // step of 20 units means 1.2 units per millisecond.
        h.down(kX, at);
        h.frames(1);
        for (double s : steps) {
            at += s;
            h.move(kX, at);
            h.frames(1);
        }
        if (pause_ms > 0)
            h.run_ms(pause_ms);
        // The finger lifts where it last was and no frame is run afterwards, so callers can read
        // the release velocity and position before coasting or springing changes them.
        h.up(kX, at);
    }

    // Declared first and therefore destroyed last: the view is given a pointer to this harness's
    // scheduler and the panel is created under its stage.
    Harness h;
    platform::GroupPtr panel;
    widgets::ScrollPtr view;
};

TEST(ScrollContainer, BuildsItsGroupsInOrderFromTheParametersOrTheirDefaults)
{
    struct Case {
        const char* name;
        DefinicionScroll def;
        double top, bottom;   // margins
        double altovista;     // the view's height
        std::size_t lineas;   // edge shading lines in the base group
        bool marcosup, marcoinf;
        std::vector<double> barra; // the bar's colour
    };
    DefinicionScroll margenes;
    margenes.origenx = 12;
    margenes.origeny = 34;
    margenes.top = 40;
    margenes.bottom = 60;
    margenes.colorfondobase = {100 / 255.0, 20 / 255.0, 1, 0.5};
    margenes.colorcuadrosup = {1, 0, 0, 1};
    margenes.colorcuadroinf = {0, 1, 0, 1};
    margenes.fondobasedegradado = true;
    margenes.colorfondotexto = {0, 0, 1, 0};
    margenes.colorscrollbar = {1, 1, 0, 0.8};
    // In the second case the view is 640 - 40 - 60 = 540 high, and the 40 lines are 20 at each
    // edge.
    const Case cases[] = {
        {"defaults: the whole screen, white, no frames", {}, 0, 0, 640, 0, false, false, {0, 0, 0, 0.5}},
        {"margins, frames and edge shading", margenes, 40, 60, 540, 40, true, true, {1, 1, 0, 0.8}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Harness h;
        auto view = widgets::nuevoscroll({&h.app().scheduler(), 960, 640, 1}, k.def);
        auto& interior = view->interior();
        EXPECT_DOUBLE_EQ(interior.x, k.def.origenx);
        EXPECT_DOUBLE_EQ(interior.y, k.def.origeny);
        EXPECT_EQ(view->grupo()->num_children(), 1u);
        // Bottom to top: base, content, then the frames (no bar while the content is empty).
        const auto hijos = interior.children();
        // The two flags count as 0 or 1, so the cases expect 2 and 4 children. The assertion stops
        // the test before the indexing below could run past the end.
        ASSERT_EQ(hijos.size(), 2u + k.marcosup + k.marcoinf);
        EXPECT_EQ(hijos[1].get(), &view->contenido().grupo());
        EXPECT_EQ(view->contenido().scrollBar, nullptr);

        const Rect& fondo = view->fondobase();
        EXPECT_EQ(fondo.parent(), hijos[0].get());
        // The bounds include the origin of the inner group, so it is taken off to compare with the
        // margin alone.
        EXPECT_EQ(fondo.content_bounds().y_min - k.def.origeny, k.top);
        EXPECT_DOUBLE_EQ(fondo.width, 960);
        EXPECT_DOUBLE_EQ(fondo.height, k.altovista);
        EXPECT_EQ(rgba(fondo.fill), rgba(k.def.colorfondobase));
        EXPECT_EQ(static_cast<const platform::Group&>(*hijos[0]).num_children(), 1 + k.lineas);

        EXPECT_DOUBLE_EQ(view->contenido().grupo().y, k.top);
        EXPECT_EQ(view->contenido().grupo().children().front().get(), &view->fondotexto());
        // An alpha of 0 is not kept: the second case asks for it and the background must come out
        // at 0.01.
        EXPECT_DOUBLE_EQ(view->fondotexto().fill.a, k.def.colorfondotexto.a == 0 ? 0.01 : 1);
        if (k.marcosup) {
            const auto& marco = static_cast<const Rect&>(*hijos[2]);
            EXPECT_DOUBLE_EQ(marco.width, 961);
            EXPECT_DOUBLE_EQ(marco.height, k.top);
            EXPECT_EQ(rgba(marco.fill), rgba(k.def.colorcuadrosup));
            EXPECT_EQ(rgba(marco.stroke), (std::vector<double>{0.4, 0.4, 0.4, 1}));
            EXPECT_DOUBLE_EQ(marco.stroke_width, 2);
        }
        if (k.marcoinf) {
            // The bottom frame is the topmost child at this point, since the bar has not been
            // created yet.
            const auto& marco = static_cast<const Rect&>(*hijos.back());
            // With a bottom margin of 60 the frame starts at 640 - 60 = 580, just where the view
            // ends.
            EXPECT_DOUBLE_EQ(marco.content_bounds().y_min - k.def.origeny, 640 - k.bottom);
            EXPECT_DOUBLE_EQ(marco.height, k.bottom);
            EXPECT_EQ(rgba(marco.fill), rgba(k.def.colorcuadroinf));
        }
        // The mask waits for the first insertion.
        EXPECT_FALSE(view->mascara());
        // Long content brings the bar, just above the content, in the bar colour.
        view->insertarcontenido(Rect::create(nullptr, 960, 2000));
        ASSERT_NE(view->contenido().scrollBar, nullptr);
        // The bar goes in at index 2, directly over the content at index 1, which pushes the
        // frames up by one so that they still cover it.
        EXPECT_EQ(interior.index_of(view->contenido().scrollBar.get()), 2u);
        EXPECT_EQ(rgba(view->contenido().scrollBar->fill), k.barra);
    }
}

TEST(ScrollContainer, EdgeShadingDarkensTowardsBothEdges)
{
    Harness h;
    DefinicionScroll def;
    def.top = 40;
    def.bottom = 60;
    def.colorfondobase = {100 / 255.0, 20 / 255.0, 1, 0.5};
    def.fondobasedegradado = true;
    auto view = widgets::nuevoscroll({&h.app().scheduler(), 960, 640, 1}, def);
    struct Case {
        double y;        // where the line crosses the view
        double r, g, b;  // its colour, 0 to 255
    };
    // i = 1 takes 47.5 off each channel, i = 20 nothing; the bottom edge of the view is at 580.
    const Case cases[] = {{41, 52, 0, 207}, {60, 100, 20, 255}, {579, 52, 0, 207}, {560, 100, 20, 255}};
    const auto& base = static_cast<const platform::Group&>(*view->interior().children().front());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.y);
        const platform::Line* linea = nullptr;
        for (const auto& o : base.children())
            if (auto* l = dynamic_cast<const platform::Line*>(o.get()); l && l->points.front().y == k.y)
                linea = l;
        ASSERT_NE(linea, nullptr);
        EXPECT_DOUBLE_EQ(linea->points.back().x - linea->points.front().x, 960);
        // The colour is stored as a fraction of 1, so scaling it back to 255 needs a small
        // tolerance.
        EXPECT_NEAR(linea->color.r * 255, k.r, 1e-9);
        EXPECT_NEAR(linea->color.g * 255, k.g, 1e-9);
        EXPECT_NEAR(linea->color.b * 255, k.b, 1e-9);
        EXPECT_DOUBLE_EQ(linea->color.a, 0.5);
    }
}

TEST(ScrollContainer, AMaskNeedsAFileAndAnInnerArea)
{
    struct Case {
        const char* name;
        std::string fichero;
        double ancho, alto;
        bool aplicada;
    };
    // The last case has a file and a size, but 16 less two borders of 8 leaves an inner height of
    // 0, which could not be stretched over a view.
    const Case cases[] = {
        {"the game's mask", "circlemask2.png", 200, 200, true},
        {"no file", "", 200, 200, false},
        {"no size", "circlemask2.png", 0, 200, false},
        {"nothing inside its 8-pixel border", "circlemask2.png", 200, 16, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Harness h;
        DefinicionScroll def;
        def.mascara = k.fichero;
        def.anchomascara = k.ancho;
        def.altomascara = k.alto;
        auto view = widgets::nuevoscroll({&h.app().scheduler(), 960, 640, 1}, def);
        // A mask is applied at the first insertion, so without this line even the valid case would
        // report none.
        view->insertarcontenido(Rect::create(nullptr, 100, 100));
        EXPECT_EQ(view->mascara().has_value(), k.aplicada);
        // The mask and the clip on the group have to appear together or not at all.
        EXPECT_EQ(view->grupo()->clip().has_value(), k.aplicada);
    }
}

TEST_F(ScrollViewTest, ShortContentHasNoBarAndAlwaysSpringsToTheTop)
{
    // Two rows make 200 units in a view of 400, so there is nothing to scroll.
    build(2);
    EXPECT_EQ(c().scrollBar, nullptr);
    for (double pull : {+100.0, -100.0}) {
        SCOPED_TRACE(pull);
        // Four moves of 25 units shift the content by 12.5 each, 50 in all, in either direction.
        drag(300, {pull / 4, pull / 4, pull / 4, pull / 4});
        // Short content is out of bounds everywhere but the top, so it follows at half speed.
        EXPECT_DOUBLE_EQ(y(), pull / 2);
        h.run_ms(600);
        EXPECT_DOUBLE_EQ(y(), 0);
        EXPECT_FALSE(c().enmovimiento());
    }
}

TEST_F(ScrollViewTest, BarIsSizedFromTheTrackAndKeptAtItsMinimumLength)
{
    // The track is 390 units, the view's 400 less a margin of 5 at each end.
    build(20); // 2000 units of content in a 400-unit view: the plain ratio would give a 76-unit bar
    ASSERT_NE(c().scrollBar, nullptr);
    const Rect& bar = *c().scrollBar;
    EXPECT_DOUBLE_EQ(bar.height, 80);
    EXPECT_DOUBLE_EQ(bar.width, 10);
    EXPECT_DOUBLE_EQ(bar.corner_radius, 5);
    EXPECT_DOUBLE_EQ(bar.x, 600 - 14);
    // The bar is positioned by its centre: the 5-unit margin plus half of its 80 units puts it at
    // 45 when the content is at the top.
    EXPECT_DOUBLE_EQ(bar.y, 5 + 40);
    EXPECT_DOUBLE_EQ(bar.alpha, 0);
    // The 4 units added to reach the minimum length and the 10 of margins are turned into content
    // units, 14 / (390 / 1990), about 71.4, and added to the content height. The ratio is then 390
    // / 2071.4, about 0.188, instead of 0.195.
    EXPECT_DOUBLE_EQ(c().yRatio, 390 / (2000 + (80 - 76 + 10) / (390.0 / 1990)));
}

TEST_F(ScrollViewTest, DragReleasedAfterAPauseDoesNotCoast)
{
    build(20);
    // The release is one second after the last move, so its sample is 20 / 1000 = 0.02 units per
    // millisecond, lower than the 0.03 that the ReleaseVelocity table also treats as rest.
    drag(400, {-20, -20, -20, -20, -20}, 1000); // the last move's 20 units over a second: at rest
    EXPECT_DOUBLE_EQ(y(), -100);
    EXPECT_DOUBLE_EQ(c().velocity, 0);
    h.run_ms(1000);
    EXPECT_DOUBLE_EQ(y(), -100);
    EXPECT_FALSE(c().enmovimiento());
    EXPECT_DOUBLE_EQ(c().scrollBar->alpha, 0);
}

TEST_F(ScrollViewTest, FlickCoastsWithTheMeanOfTheMovesAfterAReversal)
{
    build(20);
    // Starting in the middle keeps the whole gesture within bounds, from -800 to -700 and back to
    // -790, so no move is halved and no spring interferes.
    c().grupo().y = -800;
    // Down for five frames, then up by 10, 40 and 40 units a frame: only the upward moves count, the last
    // one twice (its move, then the release a frame later).
    drag(300, {20, 20, 20, 20, 20, -10, -40, -40});
    // That is -130 / 4 = -32.5 units a frame, or -1.95 units per millisecond.
    const double after = (-10 - 40 - 40 - 40) / 4.0 / kFrame;
    EXPECT_NEAR(c().velocity, after, 1e-9);
    const double released = y();
    h.frames(1);
    // Friction is applied before the first coasting step and the position is rounded down to a
    // whole unit: -790 - 32.5 * 0.95 = -820.875 becomes -821.
    EXPECT_EQ(y(), std::floor(released + after * 0.95 * kFrame));
    EXPECT_TRUE(c().enmovimiento());
    // Friction brings it to rest within bounds, and the frame step stops itself.
    h.run_ms(3000);
    EXPECT_LT(y(), released - 300);
    EXPECT_FALSE(c().enmovimiento());
}

TEST(ReleaseVelocity, TimeWeightedMeanOfTheLastMovesInOneDirection)
{
    using M = ContenidoScroll::Muestra;
    struct Case {
        const char* name;
        // Each sample is a velocity in units per millisecond and the time it lasted in
        // milliseconds, oldest first.
        std::vector<M> historial;
        double expected;
    };
    // The walk goes backwards from the newest sample. After the reversal it averages (2 * 10 + 4 *
    // 10) / 20 = 3. In the last case three samples cover 300 ms, the fourth brings the total to
    // 400 and ends the walk, so the 5 is left out; with it the mean would be 1.8.
    const Case cases[] = {
        {"no moves", {}, 0},
        {"last move at rest", {{2, 16}, {0.03, 100}}, 0},
        {"reversal ends the walk", {{-1, 16}, {-1, 16}, {2, 10}, {4, 10}}, 3},
        {"zero moves count as the same way", {{0, 20}, {1, 20}}, 0.5},
        {"only about the last 350 ms", {{5, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}}, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContenidoScroll::velocidadliberacion(c.historial), c.expected, 1e-12) << c.name;
}

// Follows one pull through its phases: the finger holding the content past the end, the spring
// back, and then the bar fading out.
TEST_F(ScrollViewTest, PullingPastAnEndMovesAtHalfSpeedPinsTheBarAndSpringsBackIn500Ms)
{
    struct Case {
        const char* name;
        double start;   // content y before the drag
        double pull;    // finger travel
        double rest;    // where it springs back to
        double stretch; // expected bar scale while held
        bool top_end;
    };
    const double L = 400 - 2000;
    // Each starts one unit past its end, so every move is at half speed.
    const Case cases[] = {
        {"top end", 1, 100, 0, (80 - 51) / 80.0, true},
        {"bottom end", L - 1, -100, L, (80 - 51) / 80.0, false},
        {"never shorter than its width", 1, 400, 0, 10 / 80.0, true},
    };
    build(20);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Writing y directly does not go through a scroll, so the bar is first put in its place
        // for the end position and only then is the content set one unit past it.
        c().grupo().y = k.rest;
        c().moveScrollBar();
        c().grupo().y = k.start;
        h.down(kX, 300);
        h.frames(1);
        for (int i = 1; i <= 4; ++i) {
            h.move(kX, 300 + k.pull * i / 4);
            h.frames(1);
        }
        EXPECT_NEAR(y(), k.start + k.pull / 2, 1e-9);
        const Rect& bar = *c().scrollBar;
        EXPECT_NEAR(bar.yscale, k.stretch, 1e-9);
        // The scaled bar still has its position at its centre, so its outer edge is half the
        // scaled length away. At the top a scale of 29 / 80 gives a half of 14.5 and a centre at
        // 19.5.
        const double half = 80 * bar.yscale / 2;
        if (k.top_end)
            EXPECT_NEAR(bar.y - half, 5, 1e-9);
        else
            EXPECT_NEAR(bar.y + half, 400 - 5, 1e-9);

        h.up(kX, 300 + k.pull);
        // At 480 ms the spring must still be under way and at 540 ms finished, which brackets its
        // 500 ms without depending on the exact frame.
        h.run_ms(480);
        EXPECT_NE(y(), k.rest);
        h.run_ms(60);
        EXPECT_DOUBLE_EQ(y(), k.rest);
        EXPECT_FALSE(c().enmovimiento());
        // The bar outlasts the movement: it is still visible when the content arrives and fades
        // only afterwards.
        EXPECT_GT(bar.alpha, 0);
        h.run_ms(320);
        EXPECT_DOUBLE_EQ(bar.alpha, 0);
        EXPECT_DOUBLE_EQ(bar.yscale, 1);
    }
}

TEST_F(ScrollViewTest, InsertionPlacesObjectsByModeAlignmentAndPlacement)
{
    struct Case {
        const char* name;
        widgets::Argumento modo, alineacion, colocacion, dx, dy;
        double x, y, ref; // expected top-left corner and returned reference y
    };
    // Below means the current bottom, 100, plus dy, so the first case lands at 140 and returns the
    // box's centre, 140 + 25 = 165. Fixed takes dy as the centre itself: 60 - 25 = 35. Centre mode
    // moves the box by half its size, 100 across and 25 down. With the mode left out the words
    // move one place forward, so 30 falls in the placement slot and 40 in the dx slot. Arguments
    // of the wrong kind act as corner, left, below and no offset.
    const Case cases[] = {
        {"corner, left, below", "Esquina", "Izquierda", "Abajo", 30, 40, 30, 140, 165},
        {"centred", "Esquina", "Centrado", "Abajo", 10, 0, (600 - 200) / 2.0 + 10, 100, 125},
        {"right", "Esquina", "Derecha", "Abajo", -5, 0, 600 - 200 - 5, 100, 125},
        {"fixed at a centre", "Esquina", "Izquierda", "Fijo", 0, 60, 0, 35, 60},
        {"centre mode", "Centro", "Izquierda", "Abajo", 0, 0, 100, 125, 150},
        {"mode omitted: dx dropped, dy becomes dx", "Izquierda", "Abajo", 30, 40, {}, 40, 100, 125},
        {"numbers as keywords, words as offsets", 1, 2, 3, "a", "b", 0, 100, 125},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Rebuilt for each case, as an earlier box would raise the bottom that the next one is
        // placed under.
        build(1); // 100 units of content so far
        auto box = Rect::create(nullptr, 200, 50);
        const double ref = view->insertarcontenido(box, k.modo, k.alineacion, k.colocacion, k.dx, k.dy);
        EXPECT_DOUBLE_EQ(box->x, k.x);
        EXPECT_DOUBLE_EQ(box->y, k.y);
        EXPECT_DOUBLE_EQ(ref, k.ref);
    }
}

TEST_F(ScrollViewTest, AMarkInsertedFixedAtAButtonsReferenceIsCentredOnIt)
{
    build(3);
    auto button = platform::Button::create(nullptr, "1", "a.png", "a.png", 560, 84);
    // The button occupies 300 to 384, so the returned reference is its centre, 342, which the
    // fixed placement below takes as it is.
    const double ref = view->insertarcontenido(button, "Esquina", "Izquierda", "Abajo", 50, 0);
    auto mark = platform::Image::create(nullptr, "opcion_marca.png", 560, 84);
    view->insertarcontenido(mark, "Esquina", "Izquierda", "Fijo", 50, ref);
    const auto b = button->content_bounds(), m = mark->content_bounds();
    EXPECT_DOUBLE_EQ((b.y_min + b.y_max) / 2, (m.y_min + m.y_max) / 2);
    EXPECT_DOUBLE_EQ(b.x_min, m.x_min);
    // The background follows the larger of the two bottoms, so the content is no taller.
    EXPECT_DOUBLE_EQ(c().alto(), 300 + 84);
}

// Each insertion measures only the object it adds: the height it gives must be the one a whole measure of
// the content gives, whatever the objects' shapes, and also after the content changed in other ways.
TEST_F(ScrollViewTest, EachInsertionMeasuresTheContentAsAWholeMeasureWould)
{
    build(2);
    // The independent measure to compare with: the bounds of the whole content group, with 0 for a
    // group that has none.
    const auto entero = [&] {
        const platform::Bounds b = c().grupo().local_bounds();
        return b.empty() ? 0.0 : b.height();
    };
    const auto turned = [] {
        auto r = Rect::create(nullptr, 120, 40);
        r->rotation = 30;
        r->xscale = 1.5;
        return r;
    };
    const auto group = [] {
        auto g = platform::Group::create();
        Rect::create(g.get(), 80, 30)->set_position(0, -90); // a child above the group's origin
        Rect::create(g.get(), 50, 20)->set_position(40, 10);
        return g;
    };
    struct Case {
        const char* name;
        // A factory rather than an object, since every pass needs a new one of its own.
        std::function<platform::DisplayPtr()> objeto;
        widgets::Argumento modo, colocacion, dy;
    };
    const Case cases[] = {
        {"turned and scaled", turned, "Esquina", "Abajo", 10},
        {"a group", group, "Centro", "Abajo", 0},
        {"a text", [] { return platform::Text::create(nullptr, "12.345 points", "Arial", 30); }, "Esquina", "Abajo", 5},
        {"fixed above the top", [] { return Rect::create(nullptr, 40, 40); }, "Esquina", "Fijo", -120},
        {"half a unit below: the background reaches past the rows", [] { return Rect::create(nullptr, 40, 10); },
         "Esquina", "Abajo", 0.5},
        {"below, drawn back over the content (a shorter background)", [] { return Rect::create(nullptr, 40, 10); },
         "Esquina", "Abajo", -300},
        {"nothing to measure", [] { return platform::Group::create(); }, "Esquina", "Abajo", 0},
    };
    platform::DisplayPtr arriba; // the object above the top, which sets the content's upper edge
    for (int pasada = 0; pasada < 4; ++pasada) {
        // Changes the view did not make, seen by the next insertion: the top object taken out, or the top
        // object inserted again (moved to the end), or an object taken out and another added in the same go.
        if (pasada == 1)
            arriba->remove_self();
        // At this point arriba is the object from the previous pass and is still in the content,
        // so inserting it again moves an existing child instead of adding one.
        if (pasada == 2) {
            view->insertarcontenido(arriba, "Esquina", "Izquierda", "Abajo");
            EXPECT_DOUBLE_EQ(c().alto(), entero());
        }
        if (pasada == 3) {
            // One child out and one in leaves the number of children as it was, so a count alone
            // would not show the change. The new one, at -500, also sets a new upper edge.
            c().grupo().child(c().grupo().num_children() - 1)->remove_self();
            Rect::create(&c().grupo(), 10, 10)->set_position(0, -500);
        }
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + ", pass " + std::to_string(pasada));
            const platform::DisplayPtr objeto = k.objeto();
            // The offset of 0.5 serves to recognise that case. The extra rectangle goes in the
            // panel, outside the content, so the measured height must not change because of it.
            if (k.dy.numero == 0.5)
                Rect::create(panel.get(), 1, 1); // a change elsewhere: this one is measured whole
            view->insertarcontenido(objeto, k.modo, "Izquierda", k.colocacion, 0, k.dy);
            EXPECT_DOUBLE_EQ(c().alto(), entero());
            if (k.dy.numero == -120.0)
                arriba = objeto;
        }
    }
    // After clearing, nothing of the earlier measure may survive; the turned object is then
    // measured against the background alone.
    view->limpiarcontenido();
    view->insertarcontenido(turned(), "Esquina", "Izquierda", "Abajo", 0, 7);
    EXPECT_DOUBLE_EQ(c().alto(), entero());
}

TEST_F(ScrollViewTest, ClearingLeavesAnEmptyViewAtTheTop)
{
    build(20);
    // Released without a pause, so the content is still coasting when it is cleared.
    drag(400, {-60, -60, -60});
    ASSERT_LT(y(), 0);
    view->limpiarcontenido();
    // The child that stays is the text background, shrunk to a height of 1.
    EXPECT_EQ(c().grupo().num_children(), 1u);
    EXPECT_DOUBLE_EQ(y(), 0);
    EXPECT_DOUBLE_EQ(view->fondotexto().height, 1);
    EXPECT_EQ(c().scrollBar, nullptr);
    EXPECT_FALSE(c().enmovimiento());
    // Lets half a second go by to show that no coasting or spring step left over from the drag
    // moves the emptied view.
    h.run_ms(500);
    EXPECT_DOUBLE_EQ(y(), 0);
}

TEST_F(ScrollViewTest, MaskStretchesItsInnerAreaOverTheViewAndClipsTouches)
{
    build(4);
    ASSERT_TRUE(view->mascara());
    const auto& m = *view->mascara();
    // The inner 184 pixels must cover the view, with a tenth more in width: 660 / 184 is about
    // 3.59 across and 400 / 184 about 2.17 down.
    const double sx = 600 * 1.1 / 184, sy = 400.0 / 184;
    EXPECT_DOUBLE_EQ(m.xscale, sx);
    EXPECT_DOUBLE_EQ(m.yscale, sy);
    // The mask is placed by its centre so that its inner area starts at the view's corner: (100 -
    // 8) * 660 / 184 = 330, plus the origin 50, gives 380. Vertically it is 92 * 400 / 184 = 200,
    // plus 100, giving 300.
    EXPECT_DOUBLE_EQ(m.x, std::floor(100 * sx - 8 * sx + 0.5) + 50);
    EXPECT_DOUBLE_EQ(m.y, std::floor(100 * sy - 8 * sy + 0.5) + 100);
    // A button just below the view is cut away until the content brings it in.
    int released = 0;
    auto button = platform::Button::create(nullptr, "b", "a.png", "a.png", 600, 100);
    button->on_release = [&](platform::Button&) { ++released; };
    view->insertarcontenido(button, "Esquina", "Izquierda", "Abajo");
    // The button covers 400 to 500 in the content, 520 to 620 on screen, so this tap at 570 is on
    // the button but outside the view.
    h.tap(kX, kBottomScreen + 50);
    EXPECT_EQ(released, 0);
    drag(kBottomScreen - 10, {-50, -50, -50}, 1000);
    h.run_ms(600);
    ASSERT_DOUBLE_EQ(y(), -100); // sprung back to the end: 500 units of content in a 400-unit view
    // With the content at -100 the button spans 420 to 520 on screen, and the tap at 470 reaches
    // it.
    h.tap(kX, kBottomScreen - 50);
    EXPECT_EQ(released, 1);
}

TEST_F(ScrollViewTest, APressOnAButtonThatDragsScrollsAndCancelsTheButton)
{
    build(20);
    int released = 0, cancelled = 0;
    auto button = platform::Button::create(nullptr, "b", "a.png", "a.png", 200, 100);
    button->on_release = [&](platform::Button&) { ++released; };
    button->on_cancel = [&](platform::Button&) { ++cancelled; };
    // The rows from build are dropped so that the button comes first; with the 19 rows that
    // follow, the content is again 2000 units high.
    view->limpiarcontenido();
    view->insertarcontenido(button, "Esquina", "Izquierda", "Abajo", 200, 0);
    for (int i = 0; i < 19; ++i)
        view->insertarcontenido(Rect::create(nullptr, 600, 100), "Esquina", "Izquierda", "Abajo");

    const double bx = 50 + 300, by = kTopScreen + 50;
    // A plain tap first shows that the button responds, so the unchanged count at the end can only
    // be due to the drag.
    h.tap(bx, by);
    EXPECT_EQ(released, 1);

    h.down(bx, by);
    h.frames(1);
    EXPECT_TRUE(button->pressed());
    h.move(bx, by - 4); // within the slop: still a press
    h.frames(1);
    EXPECT_DOUBLE_EQ(y(), 0);
    h.move(bx, by - 40);
    h.frames(1);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(cancelled, 1);
    // Once the slop is passed the content takes up the whole distance from the press, 40 units,
    // and not only the part beyond the slop.
    EXPECT_DOUBLE_EQ(y(), -40);
    h.move(bx, by - 60);
    h.frames(1);
    EXPECT_DOUBLE_EQ(y(), -60);
    h.up(bx, by - 60);
    h.frames(1);
    // Lifting the finger after the drag must neither fire the button nor cancel it a second time.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(ScrollViewTest, WheelAndKeysScrollAsADragWould)
{
    struct Case {
        const char* name;
        double start;
        std::function<void(Harness&)> input;
        double moved_to; // right after the input
        double rests_at; // once it settles
    };
    const double L = 400 - 2000;
    // A wheel notch and an arrow move 60 units, a page 360, nine tenths of the view. From L + 100
    // a page covers the first 100 at full speed and the other 260 at half, ending at L - 130
    // before it springs back to L.
    const Case cases[] = {
        {"wheel towards the end", -500, [](Harness& h) { h.app().inject_wheel({kX, 300}, -1); }, -560, -560},
        {"arrow up", -500, [](Harness& h) { h.app().inject_key(platform::Key::Up); }, -440, -440},
        {"page down", -500, [](Harness& h) { h.app().inject_key(platform::Key::PageDown); }, -860, -860},
        {"past the end at half, then back", L + 100,
         [](Harness& h) { h.app().inject_key(platform::Key::PageDown); }, L - 130, L},
        {"wheel outside the view does nothing", -500, [](Harness& h) { h.app().inject_wheel({kX, 600}, -1); }, -500,
         -500},
    };
    build(20);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c().grupo().y = k.start;
        k.input(h);
        EXPECT_DOUBLE_EQ(y(), k.moved_to);
        h.run_ms(700);
        EXPECT_DOUBLE_EQ(y(), k.rests_at);
        EXPECT_FALSE(c().enmovimiento());
    }
}

TEST_F(ScrollViewTest, PositioningSlidesTheRowToTheMiddleWithinBounds)
{
    struct Case {
        double row;
        double target;
    };
    // The target puts the row at the middle of the 400-unit view, 200 - row, kept between -1600
    // and 0: row 1000 gives -800, row 50 would give 150 and stops at 0, row 1990 would give -1790
    // and stops at -1600.
    const Case cases[] = {{1000, -800}, {50, 0}, {1990, 400 - 2000}};
    build(20);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.row);
        view->posicionarcontenido(k.row, 300);
        // The slide does not start from where the content was: the call places it 800 units before
        // the target at once, then moves it there in the 300 ms given.
        EXPECT_DOUBLE_EQ(y(), k.target + 800);
        h.run_ms(320);
        EXPECT_DOUBLE_EQ(y(), k.target);
    }
}

TEST_F(ScrollViewTest, AfterEliminareventosTouchesWheelAndFramesDoNothing)
{
    build(20);
    // The capture has to exist before eliminareventos runs, or its messages would be missed.
    platform::LogCapture log;
    // No pause before the release, so the view is coasting when its events are removed and the
    // check on frames has a movement to stop.
    drag(400, {-30, -30, -30});
    view->eliminareventos();
    EXPECT_TRUE(log.contains("Dentro de la funcion de cleanup de scrollView"));
    EXPECT_TRUE(log.contains("Eventos eliminados"));
    const double stopped = y();
    h.run_ms(200);
    EXPECT_DOUBLE_EQ(y(), stopped);
    drag(400, {-50, -50});
    h.app().inject_wheel({kX, 300}, -1);
    EXPECT_DOUBLE_EQ(y(), stopped);
}

} // namespace
