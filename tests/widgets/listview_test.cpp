#include "support/harness.h"

#include "widgets/liblistView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_support::Harness;
using widgets::DefinicionItem;
using widgets::DefinicionLista;
using widgets::ItemLista;
using widgets::ListView;

std::vector<double> rgba(const platform::Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

// A list 400 x 300 at (100, 100) of a panel at the stage's origin: it spans y 100 to 400 on screen.
// Rows are 70 tall, 72 apart with their borders.
constexpr double kX = 300, kTop = 100, kAlto = 300, kFila = 70;

class ListViewTest : public ::testing::Test {
protected:
    static DefinicionLista definicion(std::size_t registros)
    {
        DefinicionLista def;
        def.origenx = 100;
        def.origeny = kTop;
        def.anchoscroll = 400;
        def.altoscroll = kAlto;
        def.colorfondobase = {0, 0, 0, 0.75};
        def.colorfondotexto = {1, 1, 1, 0};
        def.colorfondotextorealzado = {1, 1, 1, 0.31};
        def.colorbordeitem = {0.66, 0.66, 0.66, 1};
        def.mascara = "circlemask2.png";
        def.anchomascara = def.altomascara = 200;
        def.tipolista = "Single";
        for (std::size_t i = 0; i < registros; ++i)
            def.inbox.child.push_back({"pantalla", std::nullopt, {}, {}});
        return def;
    }

    // `filas` rows named "f1", "f2", ... after a spacer as tall as all of them.
    void build(int filas, DefinicionLista def)
    {
        def.detalle.ventanasingle = [this](const std::string& fichero) {
            abiertas.push_back(fichero);
            return platform::Group::create();
        };
        if (panel)
            panel->remove_self(); // a case's list before this one takes no more touches
        panel = platform::Group::create(&h.app().stage().root());
        auto grupo = widgets::nuevolist({&h.app().scheduler(), 960, 640, 1}, def);
        panel->insert(grupo);
        lista = widgets::capaitems(*grupo);
        ASSERT_TRUE(lista);
        DefinicionItem espaciador;
        espaciador.itemvirtual = true;
        espaciador.altoitem = (kFila + 2) * filas;
        lista->nuevoitem(espaciador);
        for (int i = 1; i <= filas; ++i) {
            DefinicionItem fila;
            fila.altoitem = kFila;
            fila.parametro1pantalladetalle = "f" + std::to_string(i);
            lista->nuevoitem(fila);
        }
        lista->addScrollBar(1, 1, 1);
    }
    void build(int filas) { build(filas, definicion(static_cast<std::size_t>(filas))); }

    double y() const { return lista->y; }
    // Centre of row i (from 1) on screen.
    double yfila(int i) const
    {
        const auto b = lista->items()[static_cast<std::size_t>(i - 1)]->content_bounds();
        return (b.y_min + b.y_max) / 2;
    }
    // A finger down at y0, held `ms`, one move per frame by each step, then up on the next frame.
    void drag(double y0, const std::vector<double>& steps, double ms = 0)
    {
        double at = y0;
        h.down(kX, at);
        h.frames(1);
        if (ms > 0)
            h.run_ms(ms);
        for (double s : steps) {
            at += s;
            h.move(kX, at);
            h.frames(1);
        }
        h.up(kX, at);
    }

    Harness h;
    platform::GroupPtr panel;
    widgets::ListaPtr lista;
    std::vector<std::string> abiertas;
};

TEST_F(ListViewTest, BuildsBackgroundLayerAndRowsBelowEachOther)
{
    build(4);
    const auto& contenido = static_cast<const platform::Group&>(*lista->contenedor()->children().front());
    EXPECT_DOUBLE_EQ(contenido.x, 100);
    EXPECT_DOUBLE_EQ(contenido.y, kTop);
    ASSERT_GE(contenido.num_children(), 2u);
    EXPECT_EQ(contenido.child(0), &lista->fondobase());
    EXPECT_EQ(contenido.child(1), lista.get());
    EXPECT_EQ(rgba(lista->fondobase().fill), (std::vector<double>{0, 0, 0, 0.75}));
    EXPECT_DOUBLE_EQ(lista->fondobase().width, 400);
    EXPECT_DOUBLE_EQ(lista->fondobase().height, kAlto);
    EXPECT_DOUBLE_EQ(y(), 0);

    // The spacer first, then the rows, each with its background first and its parameter.
    EXPECT_EQ(lista->child(0)->tag, "itemvirtual");
    const auto filas = lista->items();
    ASSERT_EQ(filas.size(), 4u);
    for (std::size_t i = 0; i < filas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(filas[i]->y, 72.0 * static_cast<double>(i));
        EXPECT_EQ(filas[i]->child(0), filas[i]->fondo.get());
        EXPECT_DOUBLE_EQ(filas[i]->fondo->fill.a, 0.01); // transparent, yet it takes touches
        EXPECT_EQ(rgba(filas[i]->fondo->stroke), (std::vector<double>{0.66, 0.66, 0.66, 1}));
        EXPECT_DOUBLE_EQ(filas[i]->fondo->stroke_width, 1);
        EXPECT_EQ(std::get<std::string>(filas[i]->parametro1pantalladetalle), "f" + std::to_string(i + 1));
    }
    EXPECT_DOUBLE_EQ(lista->altocapa(), 4 * 72);
}

TEST_F(ListViewTest, BuildsAtMostAHundredRowsOfItsRecords)
{
    struct Case {
        std::size_t registros, buffer;
    };
    for (const Case k : {Case{0, 0}, Case{25, 25}, Case{150, 100}}) {
        SCOPED_TRACE(k.registros);
        auto grupo = widgets::nuevolist({&h.app().scheduler(), 960, 640, 1}, definicion(k.registros));
        auto l = widgets::capaitems(*grupo);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->itemsbuffer, k.buffer);
        EXPECT_EQ(l->iteminferiorprevio, 1u);
        EXPECT_EQ(l->itemsuperiorprevio, k.buffer);
    }
}

TEST_F(ListViewTest, InsertsContentInARowByItsPlacementWords)
{
    build(2);
    struct Case {
        const char* vertical;
        const char* horizontal;
        double dx;
        double x, y; // the object's top left in the row
    };
    // A 40 x 20 object in a row 70 tall of a list 400 wide.
    const Case cases[] = {
        {"Centrado", "Izquierda", 15, 15, 25},
        {"Abajo", "Centrado", 10, 190, 70},
        {"Centrado", "Derecha", -5, 355, 25},
        {"Arriba", "Otro", 7, 7, 70}, // unknown words count as "Abajo" and "Izquierda"
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.vertical) + " " + k.horizontal);
        auto objeto = platform::Rect::create(nullptr, 40, 20);
        lista->insertarcontenido(0, objeto, k.vertical, k.horizontal, kFila, k.dx);
        EXPECT_EQ(objeto->parent(), lista->items().back().get());
        EXPECT_DOUBLE_EQ(objeto->x, k.x);
        EXPECT_DOUBLE_EQ(objeto->y, k.y);
    }
    // Index 2 is the first row (the spacer is the first child).
    auto primero = platform::Rect::create(nullptr, 40, 20);
    lista->insertarcontenido(2, primero, "Abajo", "Izquierda", 0, 0);
    EXPECT_EQ(primero->parent(), lista->items().front().get());
}

TEST_F(ListViewTest, ScrollBarOnlyForRowsTallerThanTheListAtLeastEightyLong)
{
    struct Case {
        int filas;
        bool barra;
        double largo; // floor of the visible track (290) times its ratio, at least 80
    };
    // 10 rows: 720 tall, ratio 290 / 710, 118 long. 60 rows: 4320 tall, the plain 19 grows to 80.
    const Case cases[] = {{4, false, 0}, {10, true, 118}, {60, true, 80}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.filas);
        build(k.filas);
        ASSERT_EQ(lista->scrollBar != nullptr, k.barra);
        if (!k.barra)
            continue;
        const platform::Rect& barra = *lista->scrollBar;
        EXPECT_DOUBLE_EQ(barra.height, k.largo);
        EXPECT_DOUBLE_EQ(barra.width, 8);
        EXPECT_DOUBLE_EQ(barra.corner_radius, 4);
        EXPECT_EQ(rgba(barra.fill), (std::vector<double>{1, 1, 1, 1})); // opacity 120 counts as full
        EXPECT_DOUBLE_EQ(barra.alpha, 0);
        EXPECT_DOUBLE_EQ(barra.content_bounds().x_min + 4, 100 + 400 - 14);
        EXPECT_DOUBLE_EQ(barra.content_bounds().y_min, kTop + 5);
    }
}

TEST_F(ListViewTest, TheBarFollowsTheRowsAndShrinksPinnedToAnEndItIsPulledPast)
{
    build(10); // 720 tall in 300: bar 118 long, ratio 290 / 710, the layer between -420 and 0
    const double ratio = 290.0 / 710;
    struct Case {
        const char* name;
        double y;          // the layer's y
        double escala;     // the bar's vertical scale
        double arriba;     // its top on screen
    };
    const Case cases[] = {
        {"at rest", 0, 1, kTop + 5},
        {"halfway", -210, 1, kTop + 5 + 210 * ratio},
        {"pulled 30 past the top", 30, (118 - 30) / 118.0, kTop + 5},
        {"pulled 30 past the bottom", -450, (118 - 30) / 118.0, kTop + kAlto - 5 - (118 - 30)},
        {"pulled far past the top", 500, 8 / 118.0, kTop + 5}, // never shorter than its width
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        lista->y = k.y;
        lista->moveScrollBar();
        const platform::Rect& barra = *lista->scrollBar;
        EXPECT_NEAR(barra.yscale, k.escala, 1e-12);
        EXPECT_NEAR(barra.content_bounds().y_min, k.arriba, 1e-9);
        EXPECT_NEAR(barra.content_bounds().height(), 118 * k.escala, 1e-9);
    }
}

TEST_F(ListViewTest, ATapOpensOnlyAfterAHoldAndWithoutMoving)
{
    struct Case {
        const char* name;
        double hold_ms;
        std::vector<double> moves;
        bool realzada; // highlighted while the finger is still down
        bool abierta;
    };
    const Case cases[] = {
        {"quick tap", 50, {}, false, false},
        {"held tap", 150, {}, true, true},
        {"held, moved 10", 150, {5, 5}, true, true},
        {"held, moved 20", 150, {10, 10}, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        abiertas.clear();
        build(10);
        const double y0 = yfila(2);
        h.down(kX, y0);
        h.run_ms(k.hold_ms);
        double at = y0;
        for (double s : k.moves) {
            h.move(kX, at += s);
            h.frames(1);
        }
        const ItemLista& fila = *lista->items()[1];
        EXPECT_EQ(fila.realzado, k.realzada);
        EXPECT_EQ(rgba(fila.fondo->fill), k.realzada ? (std::vector<double>{1, 1, 1, 0.31})
                                                      : (std::vector<double>{1, 1, 1, 0.01}));
        h.up(kX, at);
        h.run_ms(600);
        EXPECT_EQ(abiertas, k.abierta ? std::vector<std::string>{"f2"} : std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(fila.fondo->fill.a, 0.01);
        // The window stands one screen width right of the panel, and the panel slid over to it.
        EXPECT_DOUBLE_EQ(panel->x, k.abierta ? -960 : 0);
        EXPECT_EQ(panel->num_children(), k.abierta ? 2u : 1u);
    }
}

TEST_F(ListViewTest, ASecondTapDuringTheSlideIsIgnored)
{
    build(10);
    drag(yfila(2), {}, 150);
    h.run_ms(200);
    EXPECT_TRUE(lista->deslizando());
    // The list is halfway out; the finger lands on what is still shown of its third row.
    const auto b = lista->items()[2]->content_bounds();
    const double x = std::max(b.x_min, 0.0) + 20, y3 = (b.y_min + b.y_max) / 2;
    ASSERT_GT(b.x_max, x);
    h.down(x, y3);
    h.run_ms(150);
    h.up(x, y3);
    h.run_ms(600);
    EXPECT_EQ(abiertas, (std::vector<std::string>{"f2"}));
    EXPECT_DOUBLE_EQ(panel->x, -960);
}

TEST_F(ListViewTest, PullingPastAnEndMovesAtHalfSpeedAndSpringsBackIn500Ms)
{
    struct Case {
        const char* name;
        int filas;
        double desde;  // the layer's y before the pull
        double tirar;  // finger movement, in four moves
        double movido; // how far the layer followed
        double limite; // where it springs back to
    };
    // 10 rows: 720 tall in 300, so the lower bound is -420; the first move, from a bound, is followed in
    // full and the next three at half. 2 rows fit: every position but the top is past an end.
    const Case cases[] = {
        {"past the top", 10, 0, 80, 20 + 30, 0},
        {"past the bottom", 10, -420, -80, -20 - 30, -420},
        {"rows that fit, pulled up", 2, 0, -80, -40, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        build(k.filas);
        lista->y = k.desde;
        drag(150, {k.tirar / 4, k.tirar / 4, k.tirar / 4, k.tirar / 4}); // on the first row
        EXPECT_DOUBLE_EQ(y(), k.desde + k.movido);
        h.run_ms(250);
        EXPECT_NE(y(), k.limite);
        h.run_ms(300);
        EXPECT_DOUBLE_EQ(y(), k.limite);
        EXPECT_FALSE(lista->planeando());
        EXPECT_TRUE(abiertas.empty());
    }
}

TEST_F(ListViewTest, AFlickAtTheClampedSpeedGlidesWithFriction098)
{
    build(60);
    lista->y = -2000;
    // 150 units a frame is 9 units per ms, clamped to 7; the release a frame later adds one more sample.
    drag(380, {-150, -150}, 0);
    EXPECT_DOUBLE_EQ(lista->velocity, -7);
    EXPECT_DOUBLE_EQ(lista->friccion, 0.98);
    const double suelta = y();
    h.frames(1);
    EXPECT_LT(y(), suelta - 100); // about 7 x 0.98 units per ms over a frame
    h.frames(1);
    EXPECT_NEAR(lista->velocity, -7 * 0.98 * 0.98, 1e-9);
    EXPECT_TRUE(lista->planeando());
    // A press on a gliding list only stops it: nothing opens, however long it is held.
    const double parada = y();
    h.down(kX, 250);
    h.run_ms(200);
    h.up(kX, 250);
    h.frames(1);
    EXPECT_DOUBLE_EQ(y(), parada);
    for (const auto& f : lista->items())
        EXPECT_FALSE(f->realzado);
    EXPECT_TRUE(abiertas.empty());
}

TEST(ListViewRelease, VelocityIsTheTimeWeightedMeanOfTheNewestMovesOneWay)
{
    using M = ListView::Muestra;
    struct Case {
        const char* name;
        std::vector<M> muestras;
        double velocidad;
    };
    const Case cases[] = {
        {"no samples", {}, 0},
        {"last move at rest", {{2, 16}, {0.03, 16}}, 0},
        {"one way", {{1, 10}, {3, 30}}, (10 + 90) / 40.0},
        {"a reversal ends the look back", {{-5, 16}, {2, 16}, {4, 16}}, 3},
        {"still samples count", {{2, 20}, {0, 20}, {4, 20}}, 2},
        {"half a second back at most", {{6, 300}, {1, 300}, {1, 300}}, 1},
        {"a quick last move is held to the drag limit", {{7, 16}, {90, 1}}, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(ListView::velocidadliberacion(k.muestras), k.velocidad, 1e-12);
    }
}

TEST(ListViewRelease, FrictionGrowsWithSpeedUpTo098)
{
    struct Case {
        double velocidad, friccion;
    };
    for (const Case k : {Case{0, 0.94}, Case{-3.5, 0.96}, Case{7, 0.98}, Case{20, 0.98}}) {
        SCOPED_TRACE(k.velocidad);
        EXPECT_NEAR(ListView::friccionpara(k.velocidad), k.friccion, 1e-12);
    }
}

TEST_F(ListViewTest, StoppedEventsLeaveTheListDeaf)
{
    build(10);
    drag(380, {-60, -60}, 0);
    EXPECT_TRUE(lista->planeando());
    lista->eliminareventos();
    EXPECT_FALSE(lista->planeando());
    const double parada = y();
    drag(yfila(3), {}, 150);
    h.run_ms(600);
    drag(300, {40, 40, 40});
    EXPECT_DOUBLE_EQ(y(), parada);
    EXPECT_TRUE(abiertas.empty());
}

TEST_F(ListViewTest, RowsFarFromTheVisiblePartAreNotDrawn)
{
    build(60);
    auto shown = [&] {
        std::vector<bool> out;
        for (const auto& f : lista->items())
            out.push_back(f->visible);
        return out;
    };
    lista->realzar_rango();
    // At the top: rows within one list height (300) below the visible 300 are kept, i.e. y up to 600.
    auto v = shown();
    EXPECT_TRUE(v[0]);
    EXPECT_TRUE(v[8]);   // y 576
    EXPECT_FALSE(v[9]);  // y 648
    drag(380, {-100, -100}, 0);
    h.run_ms(3000);
    v = shown();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double top = lista->items()[i]->content_bounds().y_min;
        if (top > kTop - 5 && top < kTop + kAlto - 5) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(v[i]); // every row in the visible part is drawn
        }
    }
    EXPECT_FALSE(v[0]);
}

} // namespace
