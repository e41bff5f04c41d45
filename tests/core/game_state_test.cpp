/*
 * Checks the game's shared state and the calculations around it: setters and what they log, texts
 * read as numbers, the empty leaderboard table, the screen's scale factor and the placing of two
 * bullet holes. A case usually builds its own GameState, starts a LogCapture just before the call
 * and then compares both the result and the log, since the log lines are part of the expected
 * behaviour. The bullet-hole cases run over many fixed seeds, which makes random draws repeatable,
 * and test them against bands worked out by hand. The holes drawn are also kept in the state, and
 * iniciojuego decides whether a later call draws again.
 */
#include "core/bullet_holes.h"
#include "core/game_state.h"
#include "core/scale.h"
#include "platform/runtime/log.h"
#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <functional>
#include <string>

namespace {

using core::GameState;

TEST(GameState, SettersStoreAndLogTheirValue)
{
    // The exact log line, the setter call that should write it, and a check that the value reached
    // its field.
    struct Case {
        const char* line;
        std::function<void(GameState&)> set;
        std::function<bool(const GameState&)> stored;
    };
    const Case cases[] = {
        {"dificultad: 3", [](GameState& g) { g.actualizar_dificultad(3); },
         [](const GameState& g) { return g.dificultad == 3; }},
        {"sonido: 0", [](GameState& g) { g.actualizar_sonido(0); }, [](const GameState& g) { return g.sonido == 0; }},
        {"vibracion: 1.5", [](GameState& g) { g.actualizar_vibracion(1.5); },
         [](const GameState& g) { return g.vibracion == 1.5; }},
        {"pospausa: Izquierda", [](GameState& g) { g.actualizar_pospausa("Izquierda"); },
         [](const GameState& g) { return g.pospausa == "Izquierda"; }},
        {"idioma: english", [](GameState& g) { g.actualizar_idioma("english"); },
         [](const GameState& g) { return g.idioma == "english"; }},
        {"iniciojuego: false", [](GameState& g) { g.actualizar_iniciojuego(false); },
         [](const GameState& g) { return !g.iniciojuego; }},
        {"iniciojuego: true", [](GameState& g) { g.actualizar_iniciojuego(true); },
         [](const GameState& g) { return g.iniciojuego; }},
    };
    for (const auto& c : cases) {
        GameState g;
        // Cleared before the call so that the row setting it to true has something to change.
        g.iniciojuego = false;
        platform::LogCapture log;
        c.set(g);
        // The whole log is compared, so a setter that wrote a second line would fail too.
        EXPECT_EQ(log.text(), std::string(c.line) + "\n");
        EXPECT_TRUE(c.stored(g)) << c.line;
    }
}

TEST(GameState, ScreenAndModeSettersLogNothing)
{
    GameState g;
    platform::LogCapture log;
    g.actualizar_modalidad("Single-Aleatorio");
    // The board index arrives as text here and as a number further down; both must end up as a
    // number in indicepuntuacionGC.
    g.actualizar_ficheropuntuacion("patos.xml", "Classic Ducks", "patos", "2");
    EXPECT_EQ(g.modalidad, "Single-Aleatorio");
    EXPECT_EQ(g.ficheropuntos, "patos.xml");
    EXPECT_EQ(g.pantallaenjuego, "Classic Ducks");
    EXPECT_EQ(g.ficpantallaenjuego, "patos");
    EXPECT_EQ(g.indicepuntuacionGC, 2);
    g.actualizar_ficheropuntuacion("puntuaciontour.xml", "Tour", "bolas", 1);
    EXPECT_EQ(g.indicepuntuacionGC, 1);
    EXPECT_EQ(log.text(), "");
}

TEST(GameState, TextsBecomeNumbersOrZero)
{
    struct Case {
        const char* text;
        double number;
    };
    // Spaces around a number are ignored, but the rest must be a number to its last character:
    // "3x" gives 0, not 3.
    const Case cases[] = {{"3", 3}, {" 11 ", 11}, {"2.5", 2.5}, {"-1", -1}, {"", 0}, {"si", 0}, {"3x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(core::anumero(c.text), c.number) << '"' << c.text << '"';
}

// Hand-edited scores past the 64-bit range stop at its ends instead of wrapping round to the other sign.
TEST(GameState, ScoresReadAsWholeNumbersClampedToSixtyFourBits)
{
    constexpr long long kMax = std::numeric_limits<long long>::max(), kMin = std::numeric_limits<long long>::min();
    struct Case {
        const char* text;
        long long number;
    };
    // Halves round upwards, not away from zero: 2.5 becomes 3 and -2.5 becomes -2. Infinity and
    // numbers too large even for a double, such as 1e400, clamp like other large values, while
    // "nan" counts as no number and gives 0. The last row is 2^53 + 1, which would come back as
    // ...992 if whole numbers were read through a double.
    const Case cases[] = {
        {"1234", 1234}, {" -77 ", -77}, {"2.5", 3}, {"-2.5", -2}, {"", 0}, {"abc", 0}, {"nan", 0},
        {"9223372036854775807", kMax}, {"9223372036854775808", kMax}, {"9300000000000000000", kMax},
        {"99999999999999999999999", kMax}, {"1e400", kMax}, {"9.3e18", kMax}, {"inf", kMax},
        {"-9223372036854775808", kMin}, {"-9223372036854775809", kMin}, {"-1e300", kMin}, {"-inf", kMin},
        {"9007199254740993", 9007199254740993LL}, // beyond a double's exact integers
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::apuntos(c.text), c.number) << '"' << c.text << '"';
}

TEST(GameState, LeaderboardTableHasElevenUnloadedRows)
{
    // Only two identifiers for eleven rows: they fill the table from the top, and the rows left
    // over still exist, with an empty identifier.
    const auto filas = core::tablapuntuacionesGC({"CgkI0001", "CgkI0002"});
    ASSERT_EQ(filas.size(), 11u);
    EXPECT_EQ(filas[0].categoria, "grp.Tour");
    EXPECT_EQ(filas[10].categoria, "grp.Eagles_on_Forest");
    EXPECT_EQ(filas[1].identificador, "CgkI0002");
    EXPECT_EQ(filas[2].identificador, "");
    for (const auto& f : filas) {
        EXPECT_EQ(f.estado, "No Cargado");
        EXPECT_EQ(f.puntuacion, 0);
        EXPECT_EQ(f.puntuacionformateada, "0");
    }
}

TEST(ScaleFactor, SnapsAboveOneAndKeepsSmallScreensWhereTheLayoutFits)
{
    struct Case {
        double width, height, ratio;
        // The first log line, with the factor before snapping: the mean of width / 960 and height
        // / 640. For 800 x 480 that is (0.833333 + 0.75) / 2 = 0.791667.
        const char* before;
    };
    // Where the snapped factor would draw the 960 x 640 layout past an edge, the largest that fits is used.
    const Case cases[] = {
        {960, 640, 1, "Ratio antes:1"},
        {800, 480, 0.75, "Ratio antes:0.791667"},
        {1136, 640, 1, "Ratio antes:1.09167"},
        {1440, 900, 1, "Ratio antes:1.45312"},
        {1440, 960, 1.5, "Ratio antes:1.5"},
        {1920, 1280, 2, "Ratio antes:2"},
        {1920, 1080, 1.6875, "Ratio antes:1.84375"},
        {2400, 1080, 1.6875, "Ratio antes:2.09375"},
        {2048, 1536, 2, "Ratio antes:2.26667"},
        {2560, 1440, 2, "Ratio antes:2.45833"},
        {3440, 1440, 2, "Ratio antes:2.91667"},
        {1280, 720, 1, "Ratio antes:1.22917"},
        {480, 320, 0.5, "Ratio antes:0.5"},
        {640, 640, 0.666667, "Ratio antes:0.833333"},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        const double ratio = core::calcularratiopantalla(c.width, c.height);
        EXPECT_NEAR(ratio, c.ratio, 1e-6) << c.width << "x" << c.height;
        // The last line is built from the returned ratio, so the log must agree with the result
        // itself and not just with the table's rounded figure.
        const std::string expected = std::string(c.before) + "\nAncho:" + platform::format_number(c.width) +
                                     "\nAlto:" + platform::format_number(c.height) +
                                     "\nRatio:" + platform::format_number(ratio) + "\n";
        EXPECT_EQ(log.text(), expected);
    }
}

// A rectangle with its edges included. Holes are drawn at whole coordinates, so a point with a
// fraction is refused even when it lies inside.
struct Band {
    double xmin, xmax, ymin, ymax;
    bool holds(double x, double y) const
    {
        return x >= xmin && x <= xmax && y >= ymin && y <= ymax && x == std::floor(x) && y == std::floor(y);
    }
};

TEST(BulletHoles, FirstInLeftBandSecondAboveOrBelow)
{
    // Panel 600 x 500, button column 150 in from the left and 100 down from the top, radius 36.
    const Band above{186, 414, 36, 64}, left{36, 114, 36, 464}, below{186, 414, 436, 464};
    int in_below = 0;
    // With 3000 draws the share of a two-in-three choice has a standard deviation of about 0.009,
    // so the 0.03 allowed at the end leaves over three of them on either side.
    const int draws = 3000;
    for (int seed = 1; seed <= draws; ++seed) {
        GameState g;
        g.altopantalla = 640;
        platform::Random azar(seed);
        platform::LogCapture log;
        const auto a = core::obtenercoordenadas(g, azar, 600, 500, 150, 100, 36);
        // Sections are numbered 1 above, 2 left and 3 below.
        ASSERT_EQ(a.seccion1, 2);
        ASSERT_TRUE(left.holds(a.x1, a.y1)) << a.x1 << "," << a.y1;
        ASSERT_TRUE(a.seccion2 == 1 || a.seccion2 == 3) << a.seccion2;
        ASSERT_TRUE((a.seccion2 == 1 ? above : below).holds(a.x2, a.y2)) << a.x2 << "," << a.y2;
        // The left band ends at x 114 and the other two start at 186, so holes in different bands
        // are never close enough to be pushed apart.
        ASSERT_FALSE(log.contains("SOLAPE DE DISPAROS"));
        in_below += a.seccion2 == 3;
        if (seed == 1) {
            for (const char* line : {"seccion1 x: 186 a 414 y: 36 a 64", "seccion2 x: 36 a 114 y: 36 a 464",
                                     "seccion3 x: 186 a 414 y: 436 a 464", "margenancho: 150", "margenalto: 100",
                                     "impacseccion1: 2", "impacseccion2: "})
                EXPECT_TRUE(log.contains(line)) << line;
            EXPECT_TRUE(log.contains("ix1: " + platform::format_number(a.x1)));
            EXPECT_TRUE(log.contains("iy2: " + platform::format_number(a.y2)));
        }
    }
    // The band below gets two draws out of three.
    EXPECT_NEAR(static_cast<double>(in_below) / draws, 2.0 / 3.0, 0.03);
}

TEST(BulletHoles, ThinTopBandPutsBothHolesLeftAndSeparatesThem)
{
    // A 60 u top margin cannot hold a 36 u hole, so both go to the left band.
    struct Case {
        double panel_height, screen_height;
        double shift; // where an overlapping second hole goes: + is down the screen
    };
    const Case cases[] = {
        {80, 640, 96},  // y below half the screen: pushed down by 0.15 x 640
        {80, 60, -9},   // y at or past half the screen: pushed up by 0.15 x 60
    };
    for (const auto& c : cases) {
        // With a panel of 80 u the band runs from y 36 to 44. That lies below half of a 640 u
        // screen (320) but past half of a 60 u one (30), which is how the two rows reach both
        // directions of the push.
        const Band left{36, 114, 36, c.panel_height - 36};
        for (int seed = 1; seed <= 200; ++seed) {
            GameState g;
            g.altopantalla = c.screen_height;
            platform::Random azar(seed);
            platform::LogCapture log;
            const auto a = core::obtenercoordenadas(g, azar, 600, c.panel_height, 150, 60, 36);
            ASSERT_EQ(a.seccion1, 2);
            ASSERT_EQ(a.seccion2, 2);
            ASSERT_TRUE(left.holds(a.x1, a.y1));
            // The band is 8 u tall, so the two holes always overlap and the second one moves.
            ASSERT_TRUE(left.holds(a.x2, a.y2 - c.shift)) << a.y2;
            ASSERT_EQ(log.count("SOLAPE DE DISPAROS"), 1);
        }
    }
}

TEST(BulletHoles, SecondHoleMovesOnlyWhenWithinOneRadius)
{
    // Tall left band; a screen of 2000 u pushes any overlapping hole 300 u down, out of the band.
    const Band left{36, 114, 36, 464};
    int moved = 0;
    for (int seed = 1; seed <= 500; ++seed) {
        GameState g;
        g.altopantalla = 2000;
        platform::Random azar(seed);
        platform::LogCapture log;
        const auto a = core::obtenercoordenadas(g, azar, 600, 500, 150, 60, 36);
        ASSERT_EQ(a.seccion2, 2);
        const bool solape = log.contains("SOLAPE DE DISPAROS");
        // Takes the push of 0.15 x 2000 = 300 u back off, to recover the y that was drawn and that
        // the overlap was judged on.
        const double drawn_y2 = solape ? a.y2 - 300 : a.y2;
        ASSERT_TRUE(left.holds(a.x2, drawn_y2));
        // Only the vertical distance counts: two holes up to 78 u apart in x still overlap when
        // their y differ by 36 or less.
        ASSERT_EQ(std::fabs(drawn_y2 - a.y1) <= 36, solape) << a.y1 << " " << drawn_y2;
        moved += solape;
    }
    // Both outcomes must turn up among the seeds, or the comparison above would have tested only
    // one side of the limit.
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 500);
}

TEST(BulletHoles, SameHolesComeBackOnceTheOpeningHasPlayed)
{
    GameState g;
    g.altopantalla = 640;
    platform::Random azar(7);
    const auto first = core::obtenercoordenadas(g, azar, 600, 500, 150, 100, 36);
    // From here the stored holes are handed back, even though the next call asks for another
    // panel, margins and radius; no "ix1: " line is logged because nothing is drawn.
    g.iniciojuego = false;
    platform::LogCapture log;
    const auto again = core::obtenercoordenadas(g, azar, 900, 700, 200, 150, 40);
    EXPECT_EQ(again.x1, first.x1);
    EXPECT_EQ(again.y1, first.y1);
    EXPECT_EQ(again.x2, first.x2);
    EXPECT_EQ(again.y2, first.y2);
    EXPECT_FALSE(log.contains("ix1: "));
    g.iniciojuego = true;
    const auto fresh = core::obtenercoordenadas(g, azar, 900, 700, 200, 150, 40);
    // The bounds follow the new measures, 200 - 40 = 160 and 700 - 40 = 660, so the fresh hole has
    // to come from this call's panel.
    const Band left{40, 160, 40, 660};
    EXPECT_TRUE(left.holds(fresh.x1, fresh.y1));
}

} // namespace
