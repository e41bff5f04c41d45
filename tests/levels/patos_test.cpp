// The duck gallery booted through the harness: the lane and its loop, the crazy duck, the hit profile
// judged through real shots of the held gun, the awards and sounds, the pause and the end by the clock.

#include "levels/vuelo_support.h"

#include "levels/patos.h"
#include "platform/audio/audio.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using levels::Impacto;
using levels::Pato;
using levels::Patos;

// Fixture for the duck tests. The scene is "patos" throughout, and the screen name passed to
// entrar decides between the classic and the crazy rules. Duck 0 is the crazy duck and ducks 1 to
// 6 the ordinary ones. References to ducks belong to the level of the last entrar, so a test that
// enters again in a loop must fetch its ducks again.
class PatosTest : public levels_testing::NivelTest<Patos> {
protected:
    // Enters the scene as the screen selection would, on a fresh harness.
    void entrar(const std::string& pantalla, int dificultad, int ancho = 960, int alto = 640, int sonido = 1)
    {
        // The seed is left at the harness's default, so tests of random waits or steps check
        // ranges and sets of values rather than one exact figure.
        testing_support::HarnessOptions o;
        o.width = ancho;
        o.height = alto;
        arrancar("patos", dificultad, sonido, o, [&](core::GameState& e) {
            e.actualizar_ficheropuntuacion("puntuacion_prueba.xml", pantalla, "patos", 2.0);
        });
    }

    // The bounds-checked at() makes a wrong index throw instead of reading past the list.
    Pato& pato(std::size_t i) const { return *nivel->patos().at(i); }

    // A press of the pause button on its top edge, which the panel's backdrop does not reach; Resume on the panel.
    void pulsarpausa()
    {
        const auto b = h->find_button("pause")->content_bounds();
        h->down((b.x_min + b.x_max) / 2, b.y_min + 2, 3);
        h->up((b.x_min + b.x_max) / 2, b.y_min + 2, 3);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after it.
        ASSERT_TRUE(nivel->pausa()->activado());
    }
    void pulsarreanudar()
    {
        const auto* boton = h->find_button("Resume");
        ASSERT_NE(boton, nullptr);
        const auto b = boton->content_bounds();
        h->down((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2, 3); // the gun's finger stays on the gun
        h->up((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2, 3);
        // These frames also move the lane: the pause tests compare a duck's x straight after this
        // call and would see no change without them.
        h->frames(2);
        ASSERT_FALSE(nivel->pausa()->activado());
    }

    // Waits out the gun's recoil and cooldown.
    void recargar() { h->run_ms(450); }

    // Puts duck i's centre at (x, current height) and every other duck far to the left, out of any shot.
    void aislar(std::size_t i, double x)
    {
        // A duck's centre is its home plus its group's offset, so with homex -300 and x 480 the
        // group goes to 780 and the centre lands on 480. Heights are left as the bob has them, and
        // a duck isolated by an earlier call is sent away with the rest.
        for (std::size_t j = 0; j < nivel->patos().size(); ++j) {
            Pato& p = pato(j);
            p.grupo->x = j == i ? x - p.homex : -5000 - p.homex;
        }
    }

    // Looks at direct children alone, without descending into nested groups; each matching tag
    // adds 1 through the bool.
    std::size_t contar(const platform::Group& g, const std::string& tag) const
    {
        std::size_t n = 0;
        for (const auto& c : g.children())
            n += c->tag == tag;
        return n;
    }

    // Channels are numbered from 1, hence the inclusive upper bound.
    int canalesocupados() const
    {
        int n = 0;
        for (int c = 1; c <= platform::Audio::channel_count; ++c)
            n += h->app().audio().is_playing(c);
        return n;
    }

};

// Column 9 straddles the centre, from -5 up to but not including 5. The cases sit on both sides of
// a boundary: with 85 added, 35 gives 120, twelve whole tens and so column 13, while 34.99 stays
// in 12. Columns 0 and 18 mean off the profile to the left and right.
TEST(PerfilPato, ColumnsAreTenUnitsWideAndHalvesGoUp)
{
    struct Case {
        double dx;
        int columna;
    };
    const Case cases[] = {{-85.01, 0}, {-85, 1}, {-75.01, 1}, {-75, 2}, {-35.01, 5}, {-35, 6}, {-5.01, 8},
                          {-5, 9},     {4.99, 9}, {5, 10},   {34.99, 12}, {35, 13}, {84.99, 17}, {85, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(levels::columnaperfil(c.dx), c.columna) << c.dx;
}

// Both limits are inclusive, so a hundredth of a unit beyond them must already be outside. Column
// 13, for example, accepts heights from -39 to 35. Columns 16 and 17 have a lower reach of 0: the
// centre line itself still counts there, but nothing below it.
TEST(PerfilPato, EachColumnReachesItsDepthBelowAndItsHeightAbove)
{
    // Column by column: how far the duck reaches below (+) and above (-) its centre, in duck units.
    const double abajo[17] = {6, 13, 17, 20, 28, 35, 37, 39, 39, 39, 37, 37, 35, 33, 22, 0, 0};
    const double arriba[17] = {-4, -8, -8, -9, -11, -14, -17, -19, -19, -18, -27, -36, -39, -36, -23, -19, -18};
    for (int c = 1; c <= 17; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(levels::dentroperfil(c, 0));
        EXPECT_TRUE(levels::dentroperfil(c, abajo[c - 1]));
        EXPECT_FALSE(levels::dentroperfil(c, abajo[c - 1] + 0.01));
        EXPECT_TRUE(levels::dentroperfil(c, arriba[c - 1]));
        EXPECT_FALSE(levels::dentroperfil(c, arriba[c - 1] - 0.01));
    }
    for (int c : {0, 18})
        EXPECT_FALSE(levels::dentroperfil(c, 0)) << c;
}

// Fires at one duck again and again and checks that score, duck state, marks and log line agree on
// the same verdict. Side, stick and missed shots alike cost a quarter of B, so the score cannot
// tell them apart and the other checks have to.
TEST_F(PatosTest, ShotsOnTheProfileOfAnOrdinaryDuck)
{
    // Easy: B = 1000; the duck's scale is 1, so duck units are pixels.
    struct Case {
        double dx, dy; // from the duck's centre, duck units
        Impacto resultado;
        double puntos;
    };
    // Body awards fit 1000 x (1.2 - d / 40), rounded, with d the distance from the centre: d 20
    // gives 700, and 10.5 gives 937.5, paid as 938. Up to d 10 the full 1000 is paid. At (34,
    // -35.99) d is about 49.5 and the factor negative, so the award stops at 0. Sideways, the body
    // runs from -35 up to but not including 35, and the stick's band below the profile from -15 up
    // to but not including 15.
    const Case cases[] = {
        {9, 0, Impacto::Centro, 1000},      {10, 0, Impacto::Centro, 1000},    {10.5, 0, Impacto::Cuerpo, 938},
        {20, 0, Impacto::Cuerpo, 700},      {-35, 0, Impacto::Cuerpo, 325},    {34, 0, Impacto::Cuerpo, 350},
        {0, 38.99, Impacto::Cuerpo, 225},   {-10, -18.99, Impacto::Cuerpo, 663},
        {34, -35.99, Impacto::Cuerpo, 0},   // the body's outer corner: the formula dips below zero
        {-36, 0, Impacto::Izquierda, -250}, {-85, 0, Impacto::Izquierda, -250}, {-80, 5.99, Impacto::Izquierda, -250},
        {35, 0, Impacto::Derecha, -250},    {42, -30, Impacto::Derecha, -250},  {84, 0, Impacto::Derecha, -250},
        {70, -18.99, Impacto::Derecha, -250},
        {4, 60, Impacto::Soporte, -250},    {0, 39.01, Impacto::Soporte, -250}, {14, 50, Impacto::Soporte, -250},
        {-15, 50, Impacto::Soporte, -250},
        {15, 50, Impacto::Ninguno, -250},   {-16, 50, Impacto::Ninguno, -250},  {-10, -19.01, Impacto::Ninguno, -250},
        {70, 0.01, Impacto::Ninguno, -250}, {-80, 6.01, Impacto::Ninguno, -250}, {-86, 0, Impacto::Fuera, -250},
        {85, 0, Impacto::Fuera, -250},
    };
    entrar("Classic Ducks", 1);
    agarrar();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        Pato& p = pato(3);
        // The previous case may have taken this duck out of play, and the lane has moved on during
        // the reload, so it is restored and placed anew before its centre is read.
        p.restablecerbola();
        aislar(3, 480);
        const auto centro = p.centro();
        // Holes and miss marks pile up over the cases, so the counts and the score are compared as
        // differences around the shot.
        const std::size_t agujeros = contar(*p.grupo, "agujero");
        const std::size_t marcas = contar(*nivel->capafondo(), "marca");
        const double antes = nivel->puntosnivel;
        // Captured per case, so that a line logged by an earlier shot cannot satisfy the checks
        // below.
        platform::LogCapture log;
        disparar(centro.x + c.dx, centro.y + c.dy);

        EXPECT_EQ(nivel->puntosnivel - antes, c.puntos);
        const bool acierto = c.resultado == Impacto::Centro || c.resultado == Impacto::Cuerpo;
        // A side hit plays its own sequence and costs points but leaves the duck in play; a body
        // or dead-centre hit takes it out.
        EXPECT_EQ(p.activa, !acierto);
        EXPECT_EQ(p.lanzado, c.resultado == Impacto::Centro);
        // A hole goes into the duck's own group and so travels with it, while a miss mark goes
        // onto the background layer and stays put.
        EXPECT_EQ(contar(*p.grupo, "agujero") - agujeros, c.resultado == Impacto::Soporte ? 1u : 0u);
        const bool fallo = c.resultado == Impacto::Ninguno || c.resultado == Impacto::Fuera;
        EXPECT_EQ(contar(*nivel->capafondo(), "marca") - marcas, fallo ? 1u : 0u);
        // Logged just for shots beyond the seventeen columns; one that falls within them but
        // outside the silhouette and the stick must not produce this line.
        EXPECT_EQ(log.contains("I4 Sin impacto"), c.resultado == Impacto::Fuera);
        EXPECT_EQ(log.contains("I4 Impacto por la izquierda"), c.resultado == Impacto::Izquierda);
        EXPECT_EQ(log.contains("I4 Impacto por la derecha"), c.resultado == Impacto::Derecha);
        EXPECT_EQ(log.contains("I4 Impacto por el centro"), c.resultado == Impacto::Cuerpo);
        EXPECT_EQ(log.contains("I4 Impacto en el mismo centro"), c.resultado == Impacto::Centro);
        if (c.resultado == Impacto::Cuerpo) {
            EXPECT_TRUE(p.sprite->playing());
            EXPECT_EQ(p.sprite->frame(), 0u);
        }
        if (c.resultado == Impacto::Izquierda || c.resultado == Impacto::Derecha) {
            EXPECT_TRUE(p.sprite->playing());
            EXPECT_EQ(p.sprite->frame(), 8u); // "patolat1.png"
        }
        recargar();
    }
}

// Covers both sequences: the body's, which leaves the duck out of play, and the side's, after
// which it is still a target.
TEST_F(PatosTest, HitSequencesEndOnTheirLastFrame)
{
    struct Case {
        double dx, dy;
        std::string ultimo;
        bool activa;
    };
    const Case cases[] = {{20, 0, "pato8.png", false}, {42, -30, "patolat15.png", true}};
    for (const auto& c : cases) {
        entrar("Classic Ducks", 1);
        agarrar();
        aislar(2, 400);
        disparar(pato(2).centro().x + c.dx, pato(2).centro().y + c.dy);
        // Long enough for either sequence to finish, yet short of the duck's next entry, which
        // would put the sprite back on frame 0. On easy it travels 960 / 600 = 1.6 px a frame,
        // about 192 px in these two seconds.
        h->run_ms(2000);
        EXPECT_FALSE(pato(2).sprite->playing());
        EXPECT_EQ(pato(2).sprite->current_file(), c.ultimo);
        EXPECT_EQ(pato(2).activa, c.activa);
    }
}

TEST_F(PatosTest, TheAwardTextAndItsSize)
{
    struct Case {
        const char* pantalla;
        int dificultad;
        std::size_t pato;
        double dx, dy; // duck units
        const char* texto;
        double tamano; // u
    };
    // Hard plays with B 3000. The crazy duck pays five times that, 15.000 dead centre and 10.500
    // at 20 units, but a bad shot on it costs the plain quarter of B, 750. Thousands are split by
    // a dot, an award of zero still shows its plus sign, and the larger size is kept for
    // dead-centre hits.
    const Case cases[] = {
        {"Classic Ducks", 1, 1, 9, 0, "+1.000", 40},     {"Classic Ducks", 1, 1, 20, 0, "+700", 36},
        {"Classic Ducks", 1, 1, 42, -30, "-250", 36},    {"Crazy Ducks", 3, 0, 9, 0, "+15.000", 40},
        {"Crazy Ducks", 3, 0, 42, -30, "-750", 36},      {"Crazy Ducks", 3, 0, 20, 0, "+10.500", 36},
        {"Classic Ducks", 2, 0, 34, -35.99, "+0", 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pantalla << " " << c.dificultad << " " << c.texto);
        entrar(c.pantalla, c.dificultad);
        agarrar();
        Pato& p = pato(c.pato);
        aislar(c.pato, 500);
        const auto centro = p.centro();
        // Offsets are in duck units and the shot in pixels: at a scale of 0.5, 20 units are 10 px.
        // Without the factor the shots at the crazy duck would land in other zones.
        disparar(centro.x + c.dx * p.escala, centro.y + c.dy * p.escala);
        const auto* t = ultimotexto();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), c.texto);
        EXPECT_DOUBLE_EQ(t->size, u(c.tamano));
        EXPECT_NEAR(t->x, centro.x, 1e-9);
        // One radius above the centre, then lifted by its own height.
        EXPECT_NEAR(t->y, centro.y - p.radio - t->height(), 1e-9);
    }
}

// Asks the duck for its verdict directly through juzgar, without firing, so no case changes the
// duck for the next one.
TEST_F(PatosTest, TheCrazyDuckIsHalfSizeInEveryRespect)
{
    entrar("Classic Ducks", 1);
    const Pato& loco = pato(0);
    const Pato& normal = pato(1);
    EXPECT_TRUE(loco.patoloco);
    EXPECT_FALSE(normal.patoloco);
    EXPECT_DOUBLE_EQ(loco.escala, normal.escala / 2);
    EXPECT_DOUBLE_EQ(loco.sprite->width, normal.sprite->width / 2);
    EXPECT_DOUBLE_EQ(loco.palo->height, normal.palo->height / 2);
    EXPECT_DOUBLE_EQ(loco.radio, 20);
    // Its silhouette and dead-centre circle: 9 px out is its body, 4.5 px its dead centre.
    struct Case {
        double dx, dy; // px
        Impacto resultado;
    };
    // Doubling the pixels gives the ordinary duck's units: (21, -15) becomes (42, -30), a
    // right-side hit; 20 px down becomes 40, just past the silhouette's 39 and so on the stick; 43
    // px becomes 86, beyond the last column at 85.
    const Case cases[] = {{4.5, 0, Impacto::Centro}, {9, 0, Impacto::Cuerpo}, {21, -15, Impacto::Derecha},
                          {0, 20, Impacto::Soporte}, {43, 0, Impacto::Fuera}, {-42, 0, Impacto::Izquierda}};
    for (const auto& c : cases) {
        const auto centro = loco.centro();
        EXPECT_EQ(loco.juzgar(centro.x + c.dx, centro.y + c.dy), c.resultado) << c.dx << " " << c.dy;
    }
}

TEST_F(PatosTest, TheLaneSpeedsByScreenAndDifficulty)
{
    struct Case {
        const char* pantalla;
        int dificultad;
        int ancho, alto;
        double vx;              // px per frame
        std::set<double> pasos; // the vertical steps seen, px per frame
    };
    // Medium on 960 x 640: T 7.5 s and A 128 px; easy on 960 x 320: k = 48 / 600 = 0.08 and 9 k < 1.
    const Case cases[] = {
        {"Classic Ducks", 2, 960, 640, 960 / 450.0, {128 / 450.0 * 3}},
        {"Crazy Ducks", 2, 960, 640, 960 / 450.0, {0, 1, 2}},
        {"Classic Ducks", 3, 960, 640, 960 / 300.0, {192 / 300.0 * 4}},
        {"Crazy Ducks", 1, 960, 320, 960 / 600.0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pantalla << " " << c.dificultad << " " << c.alto);
        entrar(c.pantalla, c.dificultad, c.ancho, c.alto);
        // Whole thousandths keep rounding noise from splitting one step into several set members;
        // 0.8533 px is stored as 853.
        std::set<long long> pasos; // in thousandths of a pixel
        Pato& p = pato(1);
        Pato& ultimo = pato(6);
        const double A = nivel->amplitud();
        for (int f = 0; f < 300; ++f) {
            const double x = p.grupo->x, y = p.grupo->y, yultimo = ultimo.grupo->y;
            h->frames(1);
            ASSERT_NEAR(p.grupo->x - x, c.vx, 1e-9);
            if (y > -A && y <= 0) // no bounce clamp this frame: the step is the whole change
                pasos.insert(std::llround(1000 * std::fabs(p.grupo->y - y)));
            // Ducks short of the entry point must not bob. The last duck is watched because it
            // starts farthest back and so waits longest.
            if (ultimo.centro().x < -1.5 * nivel->carril()) {
                ASSERT_EQ(ultimo.grupo->y, yultimo) << "waiting ducks travel level";
            }
        }
        std::set<long long> esperados;
        for (double e : c.pasos)
            esperados.insert(std::llround(1000 * e));
        // Equality works both ways: no unexpected step may appear, and each expected one must have
        // turned up within the 300 frames.
        EXPECT_EQ(pasos, esperados);
    }
}

// Homes are rounded to whole pixels, which is why the spacing checks allow half a pixel for one
// duck and a whole one for the gap between two. The crazy duck waits on the entry point itself,
// 1.5 lanes left of the screen, and the ordinary ones follow one another at four lanes.
TEST_F(PatosTest, TheDucksStartSpreadAlongTheLaneLeftOfTheScreen)
{
    entrar("Classic Ducks", 2);
    const double L = nivel->carril();
    const char* nombres[] = {"I1", "I2", "I3", "I4", "I5", "I6", "I7"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pato(i).nombre, nombres[i]);
        EXPECT_LT(pato(i).centro().x + pato(i).sprite->width / 2, W() / 2) << "starts off to the left";
        EXPECT_EQ(pato(i).homex, std::round(pato(i).homex));
    }
    EXPECT_NEAR(pato(0).homex, -1.5 * L, 0.5);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_NEAR(pato(i).homex - pato(i + 1).homex, 4 * L, 1) << i;
    // Later ducks are drawn in front of earlier ones; the board in front of them all.
    const auto& campo = *pato(0).grupo->parent();
    // Children are drawn in index order, so a lower index in the shared parent means farther back.
    for (std::size_t i = 0; i + 1 < 7; ++i)
        EXPECT_LT(*campo.index_of(pato(i).grupo.get()), *campo.index_of(pato(i + 1).grupo.get()));
    const auto* tabla = h->find_image("soporte_madera.png");
    ASSERT_NE(tabla, nullptr);
    EXPECT_NEAR(tabla->content_bounds().y_max, H(), 1e-9);
    EXPECT_NEAR(tabla->content_bounds().height(), 0.15 * H(), 1e-9);
    EXPECT_NEAR(tabla->content_bounds().width(), W(), 1e-9);
    EXPECT_EQ(tabla->parent(), nivel->soporte().get());
    // Waiting on the row line: the centre 80/3 units above it.
    EXPECT_NEAR(pato(6).centro().y, 0.65 * H() - 80.0 / 3, 1e-9);
}

// Follows one duck through a whole lap. Being hit is undone at the entry point, but a hole in the
// stick is not. Classic ducks come back on the row line, crazy ones at whatever height their bob
// had.
TEST_F(PatosTest, ADuckPastTheExitReentersOnTheEntryPoint)
{
    struct Case {
        const char* pantalla;
        bool alturaconservada;
    };
    for (const auto& c : {Case{"Classic Ducks", false}, Case{"Crazy Ducks", true}}) {
        SCOPED_TRACE(c.pantalla);
        entrar(c.pantalla, 2);
        Pato& p = pato(2);
        const double L = nivel->carril();
        // A hole in its stick, then a body hit: the duck drops out of play until it comes round again.
        agarrar();
        aislar(2, 300);
        disparar(p.centro().x + 4, p.centro().y + 60);
        recargar();
        // The centre is read afresh because the duck has travelled and bobbed during the reload.
        disparar(p.centro().x + 20, p.centro().y);
        ASSERT_EQ(contar(*p.grupo, "agujero"), 1u);
        ASSERT_FALSE(p.activa);
        bool visto = false;
        for (int f = 0; f < 2000 && !visto; ++f) {
            const double antes = p.centro().x;
            h->frames(1);
            // Travel is to the right, so a centre that moves left within a frame marks the
            // re-entry.
            if (p.centro().x < antes) {
                visto = true;
                // The exit is tested with the frame's step included, and the duck is then set
                // exactly on the entry point; what it overshot is not carried over.
                EXPECT_GE(antes + nivel->velocidadx(), W() + 1.5 * L);
                EXPECT_DOUBLE_EQ(p.centro().x, -1.5 * L);
                EXPECT_TRUE(p.activa);
                EXPECT_EQ(p.sprite->frame(), 0u);
                if (c.alturaconservada)
                    EXPECT_NE(p.grupo->y, 0);
                else
                    EXPECT_EQ(p.grupo->y, 0);
            } else {
                ASSERT_FALSE(p.activa) << "out of play until it re-enters";
            }
        }
        EXPECT_TRUE(visto);
        EXPECT_EQ(contar(*p.grupo, "agujero"), 1u) << "the hole survives the re-entry";
    }
}

// The lower bound alone would pass for ducks that stand still, so the highest point of duck 1 is
// tracked as well. Heights grow downwards: the smallest y is the top of the bob.
TEST_F(PatosTest, TheBobStaysBetweenTheRowLineAndTheAmplitude)
{
    for (const char* pantalla : {"Classic Ducks", "Crazy Ducks"}) {
        SCOPED_TRACE(pantalla);
        entrar(pantalla, 3);
        const double A = nivel->amplitud();
        double alto = 0;
        for (int f = 0; f < 1200; ++f) {
            h->frames(1);
            for (const auto& p : nivel->patos()) {
                // Clamped at the next frame: at most one step beyond either end.
                ASSERT_GE(p->grupo->y, -A - 9 * nivel->k() * nivel->factorlocoy());
                ASSERT_LE(p->grupo->y, 9 * nivel->k() * nivel->factorlocoy());
            }
            alto = std::min(alto, pato(1).grupo->y);
        }
        EXPECT_LE(alto, -A + 3) << "the bob reaches its top";
    }
}

// The first wait lasts 2 to 5 s and the later ones 1 to 10 s. The extra 17 ms in the upper limits
// is one frame, since a start is noticed only after the frame in which it happens.
TEST_F(PatosTest, TheCrazyDuckWaitsThenRunsFaster)
{
    entrar("Classic Ducks", 2);
    Pato& loco = pato(0);
    EXPECT_FALSE(loco.moverse);
    const double salida = loco.centro().x;
    double arranque = -1;
    // The time limit ends the loop if the duck does not start; arranque then stays at -1 and fails
    // the check against 2000.
    while (h->now_ms() - inicio < 6000 && arranque < 0) {
        h->frames(1);
        if (loco.moverse)
            arranque = h->now_ms() - inicio;
        else
            ASSERT_EQ(loco.centro().x, salida);
    }
    EXPECT_GE(arranque, 2000);
    EXPECT_LE(arranque, 5000 + 17);
    // Once started: 2.5 times the lane speed and 2 times the bob step of medium.
    h->frames(2);
    const double x = loco.grupo->x, y = loco.grupo->y;
    h->frames(1);
    // On medium this is 2.5 x 2.133, about 5.33 px a frame, and the bob's step 2 x 0.853, about
    // 1.71 px.
    EXPECT_NEAR(loco.grupo->x - x, 2.5 * nivel->velocidadx(), 1e-9);
    EXPECT_NEAR(std::fabs(loco.grupo->y - y), 2 * nivel->pasovertical(), 1e-9);

    // After its pass it waits 1 to 10 s at the entry point.
    const double L = nivel->carril();
    double vuelta = -1;
    for (int f = 0; f < 1000 && vuelta < 0; ++f) {
        h->frames(1);
        if (!loco.moverse)
            vuelta = h->now_ms();
    }
    ASSERT_GT(vuelta, 0);
    EXPECT_DOUBLE_EQ(loco.centro().x, -1.5 * L);
    while (!loco.moverse && h->now_ms() - vuelta < 11000) {
        ASSERT_DOUBLE_EQ(loco.centro().x, -1.5 * L);
        h->frames(1);
    }
    EXPECT_TRUE(loco.moverse);
    EXPECT_GE(h->now_ms() - vuelta, 1000);
    EXPECT_LE(h->now_ms() - vuelta, 10000 + 17);
}

// Both ducks are under the shot point at once, so the order in which they are asked decides the
// outcome: -250 for the stick instead of the crazy duck's 5000.
TEST_F(PatosTest, AStickBandOverTheCrazyDuckIsAStickHit)
{
    // The crazy duck is offered the shot last, so the stick of the ordinary duck above it takes it.
    entrar("Classic Ducks", 1);
    agarrar();
    aislar(3, 480);
    Pato& loco = pato(0);
    Pato& normal = pato(3);
    const auto c = normal.centro();
    const double sx = c.x + 4, sy = c.y + 60;
    // Puts the crazy duck's centre exactly on the shot point, undoing for this one duck what
    // aislar did. The juzgar check then proves that it would have been hit dead centre had it been
    // asked first.
    loco.grupo->x = sx - loco.homex;
    loco.grupo->y = sy - loco.homey;
    ASSERT_EQ(loco.juzgar(sx, sy), Impacto::Centro);
    disparar(sx, sy);
    EXPECT_TRUE(loco.activa);
    EXPECT_FALSE(loco.lanzado);
    EXPECT_EQ(contar(*normal.grupo, "agujero"), 1u);
    EXPECT_EQ(nivel->puntosnivel, -250);
}

// The band that counts as a stick hit is wider than the place where a hole may be drawn: a hole is
// held within 8 units of the centre line, so a shot at 14 leaves it at 8 and one at -14.5 at -8.
TEST_F(PatosTest, AStickHoleStaysOnTheStick)
{
    struct Case {
        double dx;     // duck units right of the centre line
        double agujero; // where the hole ends up
    };
    const Case cases[] = {{4, 4}, {-7.5, -7.5}, {14, 8}, {-14.5, -8}};
    entrar("Classic Ducks", 1);
    agarrar();
    for (const auto& c : cases) {
        Pato& p = pato(4);
        aislar(4, 500);
        const auto centro = p.centro();
        disparar(centro.x + c.dx, centro.y + 70);
        const auto* ultimo = p.grupo->children().back().get();
        ASSERT_EQ(ultimo->tag, "agujero");
        // The hole's position is relative to the duck's group: its x is measured from homex, and
        // its y needs the group's bob added to give the height on screen.
        EXPECT_NEAR(ultimo->x, p.homex + c.agujero, 1e-9) << c.dx;
        EXPECT_NEAR(ultimo->y + p.grupo->y, centro.y + 70, 1e-9);
        EXPECT_EQ(h->find_image("polvo.png")->tag, "agujero") << "no dust and no miss mark";
        recargar();
    }
}

TEST_F(PatosTest, HitSoundsAndTheDuckCall)
{
    struct Case {
        int sonido;
        double dx, dy;
        bool sonidogolpe; // the hit sound on channel 1, cutting short what played there
        int canales;
    };
    // The long sound counts as one channel until a hit cuts it off. A dead-centre hit leaves two
    // busy, the hit sound and the duck's call, and a body or side hit one. Stick and missed shots
    // leave the long sound alone and add another channel. With sound off just the long one
    // remains.
    const Case cases[] = {{1, 9, 0, true, 2}, {1, 20, 0, true, 1}, {1, 42, -30, true, 1}, {1, 4, 60, false, 2},
                          {1, 15, 50, false, 2}, {0, 9, 0, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sonido << " " << c.dx << " " << c.dy);
        entrar("Classic Ducks", 1, 960, 640, c.sonido);
        agarrar();
        aislar(2, 450);
        auto& audio = h->app().audio();
        audio.stop(0);
        // A long sound already on channel 1.
        auto largo = audio.load_sound(*h->app().folders().resolve(platform::Folder::Resource, "naturaleza1.mp3"));
        platform::PlayOptions canal1;
        canal1.channel = 1;
        ASSERT_EQ(audio.play(largo, canal1), 1);
        disparar(pato(2).centro().x + c.dx, pato(2).centro().y + c.dy);
        EXPECT_EQ(canalesocupados(), c.canales);
        // By now a hit sound has run out, so silence on channel 1 shows that the long sound was
        // replaced and not merely joined.
        h->run_ms(250); // the hit sound lasts 180 ms
        EXPECT_EQ(audio.is_playing(1), !c.sonidogolpe);
    }
}

// The last case lies about 51.6 units from the centre, beyond the duck's radius of 40, and its
// dust must get no push at all, neither sideways nor upwards.
TEST_F(PatosTest, StrikeDustFliesAwayFromTheCentreAndNotFromBeyondARadius)
{
    struct Case {
        double dx, dy;
        int lado;   // sign of its sideways travel
        bool arriba; // thrown upwards at first
    };
    const Case cases[] = {{20, 0, 1, false}, {-20, 0, -1, false}, {0, 25, 0, true}, {42, -30, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        entrar("Classic Ducks", 1);
        agarrar();
        aislar(2, 450);
        const auto centro = pato(2).centro();
        disparar(centro.x + c.dx, centro.y + c.dy);
        platform::DisplayPtr polvo;
        for (const auto& o : nivel->soporte()->children())
            if (o->tag == "polvo")
                polvo = o;
        ASSERT_NE(polvo, nullptr);
        const double x0 = polvo->x, y0 = polvo->y;
        h->frames(3);
        const double dx = polvo->x - x0;
        // Half a pixel either way still counts as no sideways travel.
        EXPECT_EQ(dx > 0.5 ? 1 : dx < -0.5 ? -1 : 0, c.lado);
        EXPECT_EQ(polvo->y < y0, c.arriba);
        h->run_ms(3000);
        EXPECT_TRUE(polvo->removed()) << "gone after 3 s";
    }
}

// The sprite is thrown inside its group, so its y is compared with its own start while the group
// keeps moving along the lane.
TEST_F(PatosTest, ADeadCentreHitThrowsTheDuckUpWhileItsGroupTravelsOn)
{
    entrar("Classic Ducks", 1);
    agarrar();
    aislar(5, 480);
    Pato& p = pato(5);
    const double y0 = p.sprite->y;
    disparar(p.centro().x, p.centro().y);
    ASSERT_TRUE(p.lanzado);
    double alto = y0;
    for (int f = 0; f < 60; ++f) {
        h->frames(1);
        alto = std::min(alto, p.sprite->y);
    }
    EXPECT_LT(alto, y0 - 100) << "thrown up";
    // Sixty frames have run; the bound allows for one more, 91.5 degrees in all.
    EXPECT_LE(std::fabs(p.sprite->rotation), 90 * 61 / 60.0 + 1e-9) << "spun at most 90 degrees a second";
    // It re-enters whole: back at home, upright, at rest.
    p.grupo->x = W() + 1.5 * nivel->carril() - p.homex;
    h->frames(2);
    EXPECT_FALSE(p.lanzado);
    EXPECT_TRUE(p.activa);
    EXPECT_EQ(p.sprite->x, p.homex);
    EXPECT_EQ(p.sprite->y, p.homey);
    EXPECT_EQ(p.sprite->rotation, 0);
    const double y = p.sprite->y;
    h->frames(10);
    EXPECT_EQ(p.sprite->y, y) << "no longer in the physics world";
}

// Group travel and the thrown sprite are checked apart: the pause must freeze the first to the
// exact pixel while the physics carries the second on.
TEST_F(PatosTest, ThePauseStopsTheDucksButNotTheAir)
{
    entrar("Classic Ducks", 1);
    agarrar();
    aislar(2, 480);
    disparar(pato(2).centro().x, pato(2).centro().y); // dead centre: in the air
    h->frames(2);
    pulsarpausa();
    const double x = pato(1).grupo->x, sprite = pato(2).sprite->y;
    h->run_ms(500);
    EXPECT_EQ(pato(1).grupo->x, x);
    EXPECT_NE(pato(2).sprite->y, sprite) << "the launched duck flies on";
    pulsarreanudar();
    EXPECT_GT(pato(1).grupo->x, x);
}

TEST_F(PatosTest, TheCrazyDucksWaitRunsOnUnderThePause)
{
    entrar("Classic Ducks", 2);
    agarrar();
    Pato& loco = pato(0);
    ASSERT_TRUE(loco.moverse) << "its first run starts by 5 s";
    for (int f = 0; f < 3000 && loco.moverse; ++f)
        h->frames(1);
    ASSERT_FALSE(loco.moverse) << "back at the entry point after its first pass";
    pulsarpausa();
    const double x = loco.grupo->x;
    // Longer than the longest wait of 10 s, so whatever delay was drawn, it runs out while the
    // panel is up.
    h->run_ms(10100);
    EXPECT_TRUE(loco.moverse) << "its wait ended under the panel";
    EXPECT_EQ(loco.grupo->x, x) << "yet it stands still until the resume";
    pulsarreanudar();
    EXPECT_GT(loco.grupo->x, x);
}

TEST_F(PatosTest, TheClockAloneEndsTheLevelAndDucksStandingCostNothing)
{
    entrar("Crazy Ducks", 2);
    agarrar();
    // Every duck down does not end it.
    for (std::size_t i = 0; i < 7; ++i) {
        // Moving on to the next duck sends the one just hit far to the left, where it does not
        // reach the exit, and so does not return to play, before the checks below.
        aislar(i, 480);
        disparar(pato(i).centro().x, pato(i).centro().y);
        recargar();
    }
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_FALSE(pato(i).activa) << i;
    const double puntos = nivel->puntosnivel;
    // Medium's B is 2000: six ordinary ducks at B and the crazy one at five times B make 22000.
    EXPECT_EQ(puntos, 6 * 2000 + 5 * 2000);
    h->run_ms(3000);
    EXPECT_TRUE(nivel->apuntando());
    EXPECT_FALSE(entrega.has_value());

    // 55 s on medium from the grab; the ducks travel on while the gun goes down.
    while (nivel->apuntando() && h->now_ms() - agarre < 60000)
        h->frames(1);
    // Lowering the gun marks the end of the clock; the 40 ms leave room for a couple of frames.
    EXPECT_NEAR(h->now_ms() - agarre, 55000, 40);
    const double x = pato(1).grupo->x;
    h->run_ms(500);
    EXPECT_GT(pato(1).grupo->x, x);
    // The score is handed over between 0.5 and 1.1 s after the clock ends, and the lane keeps
    // moving in the meantime.
    EXPECT_FALSE(entrega.has_value());
    h->run_ms(600);
    ASSERT_TRUE(entrega.has_value());
    EXPECT_EQ(*entrega, static_cast<long long>(puntos));
    EXPECT_FALSE(nivel->moviendose());
    // The crazy duck's pending wait has to be cancelled with the level, or its timer would still
    // be running after the end.
    EXPECT_FALSE(pato(0).delaymov.active());
    EXPECT_TRUE(nivel->bolas.empty());
}

TEST_F(PatosTest, AnUnknownScreenPlaysAsClassicDucksWithALogLine)
{
    // Opened before entering, because the line is logged while the level boots.
    platform::LogCapture log;
    entrar("Ducks of Nowhere", 7);
    EXPECT_TRUE(log.contains("Unknown duck screen \"Ducks of Nowhere\""));
    EXPECT_FALSE(nivel->locos());
    EXPECT_EQ(B(), 3000) << "any other difficulty plays as hard";
    EXPECT_EQ(nivel->config().tiempolimite, 50);
}

} // namespace
