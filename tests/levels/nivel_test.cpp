/*
 * Plays ball levels on the harness's virtual clock to check scoring, floating texts, pausing, the
 * HUD, the gun and the hand-over of the result. Two tests call static functions directly; the
 * others enter a level and mostly wait until 6 s, when the gun can be grabbed, before they shoot,
 * pause or let the time run out. Order matters: entering replaces the level pointer and the origin
 * that hasta() counts from, and the grab starts the clock. The result window is asked for only
 * after the clock, the gun's descent and the fades of the standing balls, so the long waits are
 * sums of those stages and must change with them.
 */
#include "levels/level_support.h"

#include "levels/nivel.h"
#include "platform/runtime/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

using levels::Nivel;
using levels_testing::NivelBolas;

// Halves go up towards plus infinity, not away from zero: 999.5 gives 1.000 but -999.5 gives -999.
// A value that rounds to zero from below, such as -0.4, must not keep its minus sign.
TEST(LevelScore, ShowsDottedGroupsRoundedHalvesUp)
{
    struct Case {
        double puntos;
        const char* texto;
    };
    const Case cases[] = {
        {0, "0"},       {1234, "1.234"},   {1234567, "1.234.567"}, {-250, "-250"}, {999.5, "1.000"},
        {-1250, "-1.250"}, {-0.4, "0"},    {-999.5, "-999"},       {123, "123"},   {100000, "100.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Nivel::formatopuntos(c.puntos), c.texto) << c.puntos;
}

// The expected values follow B * (1.2 - d/R), capped at B. With d = 15 and R = 25 the factor is
// 1.2 - 0.6 = 0.6, so 1000 gives 600; at d = R a fifth is still paid. Up to d = R/5 the cap holds,
// which is why d = 5 still pays the full 1000.
TEST(LevelScore, HitPointsFallFromFullInsideAFifthOfTheRadius)
{
    struct Case {
        double B, d, R, p;
    };
    const Case cases[] = {
        {1000, 0, 25, 1000},  {1000, 5, 25, 1000},   {1000, 15, 25, 600}, {1000, 25, 25, 200},
        {3000, 12.5, 25, 2100}, {2000, 24.9, 25, 408}, {6000, 30, 50, 3600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Nivel::puntospositivos(c.B, c.d, c.R), c.p) << c.B << " " << c.d;
}

using Marco = NivelBolas;

// A ball level that writes down every end-of-tick call it gets.
class BolasAnotadas : public levels::Bolas {
public:
    using Bolas::Bolas;
    // One recorded hook call: the scheduler's time at the call, and whether the level marked it as
    // the first tick.
    struct Llamada {
        double ms;
        bool primero;
    };
    std::vector<Llamada> llamadas;
    std::vector<levels::Detencion> detenciones;
    bool aplazar = false; // shots are judged later, as by targets the shot takes time to reach

protected:
    // Deferring calls aplazarfallo() in place of the base's judgement, so the shot neither hits a
    // ball nor costs a miss on its own frame.
    void ofrecerdisparo(double x, double y) override
    {
        if (aplazar)
            aplazarfallo();
        else
            Bolas::ofrecerdisparo(x, y);
    }
    void alfinaltick(bool primero) override { llamadas.push_back({scheduler().now_ms(), primero}); }
    // Records the reason first and then forwards it, so the field still stops as in the plain
    // level and the recorded order is the order of the calls.
    void detenermovimiento(levels::Detencion razon) override
    {
        detenciones.push_back(razon);
        Bolas::detenermovimiento(razon);
    }
};

// Fixture for tests that need to see the hooks. Both nivel and the pointer from entraranotadas()
// refer to the same level, and both go stale once another scene is entered.
class Anotadas : public NivelBolas {
protected:
    // Enters the recording ball level, registered on first use, and hands it back.
    BolasAnotadas* entraranotadas()
    {
        // Tests enter this scene several times in a loop, but it is registered once per fixture.
        // The factory captures app and state by reference; both are reached through the harness,
        // which the fixture owns.
        if (!registrada_) {
            auto& app = h.app();
            auto& estado = h.state();
            app.scenes().register_scene("bolas_anotadas", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
                return std::make_unique<BolasAnotadas>(app, estado, levels::Variante::Fija);
            });
            registrada_ = true;
        }
        entrar("bolas_anotadas");
        // A fatal assertion inside entrar() only leaves entrar(), so a failed entry arrives here
        // as a null nivel and yields null. Callers therefore assert on the result before using it.
        return dynamic_cast<BolasAnotadas*>(nivel);
    }

private:
    bool registrada_ = false;
};

// Compares the number of hook calls with the number of frames run, through play, pause and play
// again, and then past the end of the time.
TEST_F(Anotadas, EveryRunningTickEndsWithTheLevelsHookTheFirstMarked)
{
    auto* anotadas = entraranotadas();
    ASSERT_NE(anotadas, nullptr);
    hasta(6000);
    EXPECT_TRUE(anotadas->llamadas.empty()) << "no clock before the grab";
    agarrar();
    ASSERT_FALSE(anotadas->llamadas.empty());
    const auto& r = nivel->barratiempo();
    EXPECT_TRUE(anotadas->llamadas.front().primero);
    // The first call falls on the very instant the clock records as its start, so no tick goes by
    // between the two.
    EXPECT_EQ(anotadas->llamadas.front().ms, *r.inicio);
    // One call per frame while the clock runs, only the first one marked; none under the panel.
    struct Tramo {
        bool pausa;
        int frames;
        std::size_t nuevas;
    };
    // The middle stretch runs 40 frames under the panel and must add nothing; the 25 after Resume
    // must add exactly 25, so paused ticks are not made up later.
    const Tramo tramos[] = {{false, 30, 30}, {true, 40, 0}, {false, 25, 25}};
    for (const auto& t : tramos) {
        SCOPED_TRACE(t.frames);
        if (t.pausa) {
            pulsarpausa();
        } else if (nivel->pausa()->activado()) {
            ASSERT_TRUE(pulsarboton("Resume"));
        }
        // This frame lets the press or the Resume take effect before the count is taken, so the
        // switch itself can't shift the totals by one.
        h.frames(1);
        const std::size_t antes = anotadas->llamadas.size();
        h.frames(t.frames);
        EXPECT_EQ(anotadas->llamadas.size() - antes, t.nuevas);
    }
    for (std::size_t i = 1; i < anotadas->llamadas.size(); ++i)
        EXPECT_FALSE(anotadas->llamadas[i].primero) << i;
    // The tick that ends the time makes no call, nor does anything after it.
    h.run_ms(61000);
    const std::size_t alfinal = anotadas->llamadas.size();
    h.frames(60);
    EXPECT_EQ(anotadas->llamadas.size(), alfinal);
    // The 60 frames just run last 1000 ms, so a final call older than that must have come before
    // them, while the 61 s stretch was still running.
    EXPECT_LT(anotadas->llamadas.back().ms, h.now_ms() - 1000);
}

// The award is the hit formula applied to the target's own value, or to B when it has none: 5000
// at d/R = 0.6 gives 3000. At d = 40 and R = 25 the formula would give 1.2 - 1.6 = -0.4, yet the
// award stops at zero and "+0" is still shown. Only a full award gets the larger 40 u text.
TEST_F(Marco, AHitIsWorthTheTargetsValueAndNeverCostsPoints)
{
    struct Case {
        double d, R;
        std::optional<double> valor; // none: the level's B
        double puntos;               // none given: multiplied by B
        double tamano;               // u
    };
    const Case cases[] = {
        {0, 25, std::nullopt, 1, 40},  {15, 25, std::nullopt, 0.6, 36}, {0, 25, 5000, 5000, 40},
        {15, 25, 5000, 3000, 36},      {40, 25, 5000, 0, 36},           {40, 25, std::nullopt, 0, 36},
    };
    entrar("bolas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const double esperados = c.valor ? c.puntos : c.puntos * B();
        // The score builds up from case to case, so the checks look at the difference.
        const double antes = nivel->puntosnivel;
        nivel->puntuacionpositiva(c.d, c.R, W() / 2, H() / 2, c.valor);
        EXPECT_EQ(nivel->puntosnivel - antes, esperados);
        const auto* t = h.find_text("+" + Nivel::formatopuntos(esperados));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tag, "textoflotante");
        EXPECT_DOUBLE_EQ(t->size, u(c.tamano));
        // Rimmed in dark so that it reads on every backdrop; the rim lies outside its box.
        EXPECT_GT(t->outline.width, 0);
        EXPECT_LT(t->outline.color.r + t->outline.color.g + t->outline.color.b, 0.5);
        // The last two cases both show "+0"; without this wait the search could find the earlier
        // text.
        h.frames(70); // the text rises and fades away before the next case
    }
}

// Fires the same missing shot with the judgement immediate and then deferred. Afterwards it
// charges the miss by hand, to show that the late penalty costs and looks the same as the
// immediate one.
TEST_F(Anotadas, AMissLeftToTheTargetsIsChargedOnlyWhenTheyDecide)
{
    struct Case {
        bool aplazar;
        int castigosalinstante; // quarters of B charged on the frame of the shot
    };
    const Case cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aplazar);
        auto* anotadas = entraranotadas();
        ASSERT_NE(anotadas, nullptr);
        anotadas->aplazar = c.aplazar;
        hasta(6000);
        agarrar();
        disparar(W() / 2, u(120)); // above every ball
        EXPECT_EQ(nivel->puntosnivel, -c.castigosalinstante * B() / 4);
        const std::string texto = "-" + Nivel::formatopuntos(B() / 4);
        // The tag has to be checked as well as the words: after one miss the HUD's score also
        // reads "-250", but it carries the tag textopuntos. Returns null when no such text is on
        // the stage.
        auto flotante = [&]() -> const platform::Text* {
            const auto hallados = h.find([&](const platform::DisplayObject& o) {
                const auto* t = dynamic_cast<const platform::Text*>(&o);
                return t && t->tag == "textoflotante" && t->text() == texto;
            });
            return hallados.empty() ? nullptr : static_cast<const platform::Text*>(hallados.front());
        };
        EXPECT_EQ(flotante() != nullptr, c.castigosalinstante > 0);
        // Outlasts the first text's 700 ms rise, so the next search can only find the text of the
        // penalty charged below.
        h.frames(70);
        // The penalty the targets charge when they find the shot missed: the firing layer's own.
        const double antes = nivel->puntosnivel;
        nivel->puntuacionfallo(u(300), u(200));
        EXPECT_EQ(nivel->puntosnivel - antes, -B() / 4);
        const auto* t = flotante();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->font, "Helvetica");
        EXPECT_DOUBLE_EQ(t->size, u(36));
        EXPECT_EQ(t->color.r, 1);
        EXPECT_EQ(t->color.g, 0);
        // Lets the level run to its end before the next case enters: 60 s of clock, 1 s for the
        // gun to go down, 20 s for the twenty balls, and a second to spare.
        h.run_ms(61000 + 21000);
    }
}

TEST_F(Marco, AFloatingTextIsHandedBackAndFadesWhileRisingWhenAsked)
{
    // Leaving desvanece empty hands the choice to the level's configuration, whose expected alpha
    // is worked out in propia; true and false override it.
    struct Case {
        std::optional<bool> desvanece; // none: the level's own rule
        double alphaamitad;            // halfway through the 700 ms rise
    };
    entrar("bolas");
    const double propia = nivel->config().textosdesvanecen ? 0.5 : 1;
    const Case cases[] = {{std::nullopt, propia}, {true, 0.5}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alphaamitad);
        const auto t = nivel->textoflotante("+7", {0, 1, 0, 1}, "System-Bold", u(36), W() / 2, H() / 2, c.desvanece);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(h.find_text("+7"), t.get());
        EXPECT_EQ(t->tag, "textoflotante");
        const double y0 = t->y;
        // Half of the 700 ms rise: the text should be 25 u up and, if it fades, at alpha 0.5. The
        // tolerances leave room for whole frames.
        h.run_ms(350);
        EXPECT_NEAR(t->alpha, c.alphaamitad, 0.05);
        EXPECT_NEAR(t->y, y0 - u(25), u(3));
        h.run_ms(1000);
        // The returned pointer keeps the text alive after it has left the stage, so its state can
        // still be read here.
        EXPECT_TRUE(t->removed());
    }
}

TEST_F(Marco, AFloatingTextAtAnEdgeIsMovedInAndRisesWhollyOnScreen)
{
    entrar("bolas");
    // Points on each edge, one 40 u below the screen, and two corners, where both axes have to be
    // corrected together.
    const platform::Point puntos[] = {{0, H() / 2}, {W(), H() / 2}, {W() / 2, 0}, {W() / 2, H() + u(40)}, {0, 0}, {W(), H()}};
    for (const auto& p : puntos) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const auto t = nivel->textoflotante("+2.000", {0, 1, 0, 1}, "System-Bold", u(40), p.x, p.y, false);
        // Samples at 0, 200, 400 and 600 ms, within the 700 ms rise. A text placed correctly at
        // the start could still climb off the top, so the first sample alone would not do.
        for (int paso = 0; paso < 4; ++paso) { // through the rise
            const platform::Bounds b = t->content_bounds();
            EXPECT_GE(b.x_min, -1e-9);
            EXPECT_LE(b.x_max, W() + 1e-9);
            EXPECT_GE(b.y_min, -1e-9);
            EXPECT_LE(b.y_max, H() + 1e-9);
            h.run_ms(200);
        }
        h.run_ms(600);
    }
}

// The reasons are compared as a whole list, so an extra, missing or misplaced stop fails. Leaving
// through Exit must not report FinTiempo, and the clean-up is reported once, at the end.
TEST_F(Anotadas, TheFieldIsToldWhyItsMotionStops)
{
    using levels::Detencion;
    struct Case {
        const char* nombre;
        bool pausa, salir; // the panel goes up; Exit is pressed on it
        std::vector<Detencion> razones;
    };
    const Case cases[] = {
        {"pause, resume, time out", true, false, {Detencion::Pausa, Detencion::FinTiempo, Detencion::Limpieza}},
        {"pause, exit", true, true, {Detencion::Pausa, Detencion::Limpieza}},
        {"time out", false, false, {Detencion::FinTiempo, Detencion::Limpieza}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        auto* anotadas = entraranotadas();
        ASSERT_NE(anotadas, nullptr);
        hasta(6000);
        agarrar();
        if (c.pausa) {
            pulsarpausa();
            h.frames(5);
            ASSERT_TRUE(pulsarboton(c.salir ? "Exit" : "Resume"));
        }
        if (c.salir)
            h.run_ms(240); // the clean-up comes 200 ms after Exit, the way out just after
        else
            h.run_ms(60000 + 1000 + 20 * 1000 + 500);
        // In the paths without Exit, the last 500 ms of the wait also absorb the few frames spent
        // under the panel, about 100 ms, during which the clock stood still.
        EXPECT_EQ(anotadas->detenciones, c.razones);
        h.frames(60);
    }
}

// Brackets the moment, between 4650 and 4750 ms, from which the button works without a grab. The
// last case grabs at 4200 ms and presses about 333 ms later, earlier than a refused press, so the
// grab alone must unlock it.
TEST_F(Marco, PauseWaitsForItsTimeOrAGrab)
{
    struct Case {
        double ms;   // when the pause button is pressed
        bool agarre; // the gun was grabbed just before
        bool panel;
    };
    // The gun shows its grip from about 4 s; the grab then takes 20 frames.
    const Case cases[] = {{1000, false, false}, {4650, false, false}, {4750, false, true}, {4200, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        h.frames(200); // let any trigger click of an earlier case end
        entrar("bolas");
        hasta(c.ms);
        if (c.agarre) {
            agarrar();
            // Were the grab to end after the waiting time, the panel would open anyway and the
            // case would prove nothing.
            ASSERT_LT(h.now_ms() - inicio, 4700);
        }
        // Silence before the press means the one busy channel afterwards belongs to the press; a
        // refused press must stay silent.
        EXPECT_EQ(canalesocupados(), 0);
        pulsarpausa();
        EXPECT_EQ(nivel->pausa()->activado(), c.panel);
        EXPECT_EQ(canalesocupados(), c.panel ? 1 : 0);
        // Open, the panel's group sits 5 % down the screen; closed, it is parked at y = H, the
        // bottom edge.
        EXPECT_NEAR(nivel->pausa()->grupo()->y, c.panel ? 0.05 * H() : H(), 1e-9);
    }
}

// Taps before, during and long after the gun's rise, up to 130 s, well beyond the 60 s a started
// clock would last. The bar, the score and the scene must be as they were on entry.
TEST_F(Marco, WithoutAGrabTheClockNeverStartsAndTapsCostNothing)
{
    entrar("bolas");
    const double ancho = nivel->barratiempo().verde->width;
    for (double ms : {500.0, 3200.0, 6500.0, 30000.0, 90000.0}) {
        hasta(ms);
        tocarcapa();
    }
    hasta(130000);
    EXPECT_FALSE(nivel->barratiempo().inicio.has_value());
    EXPECT_FALSE(nivel->barratiempo().iniciado);
    EXPECT_EQ(nivel->barratiempo().verde->width, ancho);
    EXPECT_EQ(nivel->puntosnivel, 0);
    EXPECT_TRUE(h.find([](const platform::DisplayObject& o) { return o.tag == "textoflotante"; }).empty());
    EXPECT_EQ(h.find_image("polvo.png"), nullptr);
    EXPECT_FALSE(entrega.has_value());
    EXPECT_EQ(h.current_scene(), "bolas");
}

// 23 frames are about 383 ms and 25 about 417 ms, one on each side of the limit; 24 is left out
// because it falls exactly on it.
TEST_F(Marco, ASecondTapInsideTheCooldownIsIgnored)
{
    struct Case {
        int separacion; // frames between the two taps
        int disparos;
    };
    // 400 ms are 24 frames of the virtual clock.
    for (const Case c : {Case{5, 1}, Case{23, 1}, Case{25, 2}, Case{40, 2}}) {
        SCOPED_TRACE(c.separacion);
        entrar("bolas");
        hasta(6000);
        agarrar();
        apuntar(W() / 2, u(120)); // empty sky between the HUD and the balls
        // The finger stays down for the whole gap and lifts just before the second tap, so the two
        // presses are separacion frames apart.
        tocarcapa(c.separacion);
        tocarcapa();
        EXPECT_EQ(nivel->puntosnivel, -c.disparos * B() / 4);
        // Counting texts works because the first is still rising: in the longest case it is 41
        // frames old, about 683 ms of its 700. A wider gap would need another way of counting.
        EXPECT_EQ(h.find([](const platform::DisplayObject& o) { return o.tag == "textoflotante"; }).size(),
                  static_cast<std::size_t>(c.disparos));
    }
}

// Five misses at B = 1000 cost 1250, which the HUD shows; the twenty balls left standing add 5000,
// so the window receives -6250.
TEST_F(Marco, MissesShowInTheHudAndTheResultGetsTheRoundedScore)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    const double inicioreloj = h.now_ms();
    for (int i = 0; i < 5; ++i) {
        disparar(W() / 2 + i * u(30), u(120));
        // With the frame inside the tap this makes 26 frames, about 433 ms between shots, enough
        // to clear the 400 ms cooldown.
        h.frames(25);
    }
    ASSERT_NE(h.find_text("-1.250"), nullptr);
    EXPECT_EQ(h.find_text("-1.250")->tag, "textopuntos");
    // Left alone, the clock runs out and the twenty standing balls each cost a quarter more.
    h.run_ms(60000 + 1000 + 20 * 1000 + 500 - (h.now_ms() - inicioreloj));
    // entrar() does not clear entrega, so a test that reads it should enter only one level.
    ASSERT_TRUE(entrega.has_value());
    EXPECT_EQ(entrega->puntos, -5 * B() / 4 - 20 * B() / 4);
    EXPECT_EQ(entrega->fichero, "puntuacion_prueba.xml");
    EXPECT_EQ(nivel->marcador()->children().at(7)->tag, "textopuntos");
}

// While the button shows, bar and button are centred as one group, which leaves the bar off
// centre. When the time ends the button goes and the group slides to bring the bar to the middle.
TEST_F(Marco, TheHudEndsWithTheBarAloneCentredOnEitherSide)
{
    struct Case {
        const char* pospausa;
        double signo; // the slide's direction
    };
    for (const Case c : {Case{"Izquierda", -1}, Case{"Derecha", 1}}) {
        SCOPED_TRACE(c.pospausa);
        entrar("bolas", 3, c.pospausa);
        const auto& m = *nivel->marcador();
        const auto& fondo = *m.children().front();
        const auto& boton = *m.children().back();
        const double x0 = m.x;
        const double antes = (fondo.content_bounds().x_min + fondo.content_bounds().x_max) / 2;
        // Bar and button centred together, the button on its side.
        EXPECT_NEAR((m.content_bounds().x_min + m.content_bounds().x_max) / 2, W() / 2, 1e-6);
        EXPECT_EQ(boton.content_bounds().x_max < fondo.content_bounds().x_min, c.signo < 0);
        // Half the width that the button and its gap add to the bar. If they added 100 px, the bar
        // would start 50 px off centre, to the left with the button on the right, and would slide
        // 50 px back.
        const double dx = (m.local_bounds().width() - fondo.content_bounds().width()) / 2;
        EXPECT_NEAR(antes, W() / 2 - c.signo * dx, 1e-6);
        hasta(6000);
        agarrar();
        h.run_ms(30000 + 1100);
        EXPECT_FALSE(boton.visible);
        EXPECT_NEAR(m.x, x0 + c.signo * dx, 1e-6);
        const auto b = fondo.content_bounds();
        EXPECT_NEAR((b.x_min + b.x_max) / 2, W() / 2, 1e-6);
    }
}

// Shoots down all but three balls, then samples the closing sequence in the middle of each fade.
TEST_F(Marco, StandingBallsFadeOneByOneBeforeTheResult)
{
    entrar("bolas", 3); // 30 s, B = 3000
    hasta(6000);
    agarrar();
    const std::size_t quedan = 3;
    // Written as a sum because the sizes are unsigned: size() - quedan would wrap round with fewer
    // than three balls.
    for (std::size_t i = 0; i + quedan < nivel->bolas.size(); ++i) {
        const auto c = centro(i);
        disparar(c.x, c.y);
        h.frames(25);
    }
    std::size_t activas = 0;
    for (const auto& b : nivel->bolas)
        activas += b->activa;
    // Makes sure the shots left exactly three balls active; the sums below depend on it.
    ASSERT_EQ(activas, quedan);
    const double antes = nivel->puntosnivel;
    const auto* verde = nivel->barratiempo().verde.get();
    // Steps frame by frame so that agotado is the end of the time to within one frame; the later
    // instants are measured from it.
    while (verde->visible)
        h.frames(1);
    const double agotado = h.now_ms();
    // Gun down (1000 ms), then one 1000 ms fade per standing ball, each paying its quarter at its start.
    const std::vector<std::shared_ptr<levels::Objetivo>> registros = nivel->bolas;
    for (std::size_t k = 0; k < quedan; ++k) {
        // For k = 0 this is 1500 ms after the end: the first fade is half done, yet its full
        // quarter, 750 with B = 3000, is already charged. The copied pointers keep the balls
        // readable whatever the level does with its own list.
        h.run_ms(agotado + 1000 + k * 1000 + 500 - h.now_ms());
        EXPECT_EQ(nivel->puntosnivel, antes - (k + 1) * B() / 4) << k;
        EXPECT_NEAR(registros[registros.size() - quedan + k]->grupo->alpha, 0.5, 0.05) << k;
        EXPECT_FALSE(entrega.has_value());
    }
    h.run_ms(agotado + 1000 + quedan * 1000 + 100 - h.now_ms());
    ASSERT_TRUE(entrega.has_value());
    // 1000 + 3 * 1000 + 50 = 4050 ms: the window is asked for 50 ms after the last fade, give or
    // take two frames.
    EXPECT_NEAR(entrega->ms - agotado, 1000 + quedan * 1000 + 50, 2 * 1000.0 / 60);
    EXPECT_EQ(entrega->puntos, static_cast<long long>(Nivel::redondear(antes - quedan * B() / 4)));
}

struct Tamano {
    int ancho, alto;
};

// Runs the level at the screen size given by the test parameter.
class Captura : public NivelBolas, public ::testing::WithParamInterface<Tamano> {
protected:
    Captura() : NivelBolas(opciones()) {}
    // Static because it runs while the base's arguments are being prepared, before the fixture
    // exists; GetParam() is static too and can be called that early.
    static testing_support::HarnessOptions opciones()
    {
        testing_support::HarnessOptions o;
        o.width = GetParam().ancho;
        o.height = GetParam().alto;
        return o;
    }
};

// The capture comes after the result window, not with it: nothing is reported when the window is
// asked for, and by 760 ms later both pictures are on disk and the score has been announced.
TEST_P(Captura, ThePicturesAreTheSceneAndItsHalf)
{
    entrar("bolas", 3);
    // No score in this test is expected to be -1, so the value marks that no capture has been
    // announced.
    long long capturado = -1;
    core::AlCapturar alcapturar(h.state().eventos, [&](long long p) { capturado = p; });
    const auto tmp = h.temporary();
    // Clears a picture left from before, so the half-size file found later was written by this
    // run.
    std::filesystem::remove(tmp / "pantallapuntos.jpg");
    hasta(6000);
    agarrar();
    h.run_ms(30000 + 1000 + 20 * 1000 + 100);
    ASSERT_TRUE(entrega.has_value());
    EXPECT_EQ(capturado, -1);
    h.run_ms(entrega->ms + 760 - h.now_ms());
    EXPECT_EQ(capturado, entrega->puntos);
    struct Fichero {
        const char* nombre;
        int divisor;
    };
    // At 1136 x 640 the files must measure 1136 x 640 and 568 x 320.
    for (const Fichero f : {Fichero{"pantallapuntos_original.jpg", 1}, Fichero{"pantallapuntos.jpg", 2}}) {
        SDL_Surface* s = IMG_Load((tmp / f.nombre).c_str());
        ASSERT_NE(s, nullptr) << f.nombre << ": " << IMG_GetError();
        EXPECT_EQ(s->w, GetParam().ancho / f.divisor) << f.nombre;
        EXPECT_EQ(s->h, GetParam().alto / f.divisor) << f.nombre;
        SDL_FreeSurface(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Captura, ::testing::Values(Tamano{960, 640}, Tamano{1136, 640}));

// Space fires, Escape opens and closes the panel, and losing the focus only opens it: a second
// loss must leave it up. The aim is at empty sky, so the misses paid count the shots that really
// went off.
TEST_F(Marco, DesktopKeysFireAndPauseAsTheButtonsWould)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    apuntar(W() / 2, u(120));
    struct Paso {
        platform::Key tecla;
        bool panel;      // the pause panel after the key
        double castigos; // misses paid so far
    };
    // On the panel the first Space presses Resume, where the panel's focus starts.
    const Paso pasos[] = {
        {platform::Key::Space, false, 1},  {platform::Key::Escape, true, 1}, {platform::Key::Space, false, 1},
        {platform::Key::Escape, true, 1},  {platform::Key::Escape, false, 1}, {platform::Key::Other, true, 1},
        {platform::Key::Other, true, 1},   {platform::Key::Escape, false, 1}, {platform::Key::Space, false, 2},
    };
    int i = 0;
    for (const auto& p : pasos) {
        SCOPED_TRACE(i++);
        if (p.tecla == platform::Key::Other)
            h.app().lose_focus(); // the window loses the keyboard focus
        else
            h.app().inject_key(p.tecla);
        // 30 frames are 500 ms, longer than the 400 ms cooldown, so a Space is never ignored for
        // coming too soon.
        h.frames(30);
        EXPECT_EQ(nivel->pausa()->activado(), p.panel);
        EXPECT_EQ(nivel->puntosnivel, -p.castigos * B() / 4);
    }
}

// The finger holds the gun above its middle, so the image's centre lies alto / divisoragarre below
// the finger, with a fixed sideways shift.
TEST_F(Marco, TheGunFollowsItsFingerWithinItsLimits)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    const levels::Arma& a = levels::armaperdigones;
    const double h2 = u(a.alto) / 2, agarre = u(a.alto) / a.divisoragarre;
    struct Case {
        double fx, fy;
        double y; // the image centre
    };
    // With the finger at y = 0 the centre stops at half the height plus the margin, which puts the
    // image's top edge on the margin. In the last case the finger is 300 u below the screen and
    // the centre still follows it.
    const Case cases[] = {
        {W() / 2, H() / 2, H() / 2 + agarre},   // free
        {u(100), 0, h2 + u(a.margensuperior)},  // the top margin
        {u(800), H() + u(300), H() + u(300) + agarre}, // low: only the top margin and the bottom edge limit it
    };
    const auto* arma = h.find_image(a.imagen);
    for (const auto& c : cases) {
        h.move(c.fx, c.fy, dedoarma);
        EXPECT_NEAR(arma->x, c.fx + u(a.desplazamientox), 1e-9);
        EXPECT_NEAR(arma->y, c.y, 1e-9);
    }
    // The shot lands 177 u above the finger.
    h.move(W() / 2, H() / 2, dedoarma);
    EXPECT_NEAR(nivel->puntodisparo().y, H() / 2 - u(177), 1e-9);
    h.up(W() / 2, H() / 2, dedoarma);
    h.move(u(10), u(10), dedoarma);
    EXPECT_NEAR(arma->y, H() / 2 + agarre, 1e-9) << "a released gun stays put";
    // Letting go does not end the aiming: the gun keeps its place and can still fire.
    EXPECT_TRUE(nivel->apuntando());
}

// The order of the children is part of the contract, since other checks reach the score text by
// its index, 7. The language decides the two label pictures, the time label's width and the length
// of the bar.
TEST_F(Marco, TheHudLaysOutItsNineChildrenByLanguage)
{
    struct Case {
        const char* idioma;
        double etiqueta; // time label width, u
        double factor;   // time bar width factor
    };
    const Case cases[] = {{"spanish", 96, 0.9}, {"english", 65, 1}, {"aleman", 53, 0.97}, {"turco", 62, 0.93}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idioma);
        // Has to be set before entrar(), because the HUD is built on entry and entrar() leaves the
        // language alone.
        h.state().idioma = c.idioma;
        entrar("bolas");
        const auto& hijos = nivel->marcador()->children();
        ASSERT_EQ(hijos.size(), 9u);
        auto imagen = [&](std::size_t i) -> const platform::Image& {
            return static_cast<const platform::Image&>(*hijos.at(i));
        };
        const char* ficheros[] = {"fondoscore.png", "/time.png", "tiempofondo.png", "tiempoverde.png",
                                  "tiempoamarillo.png", "tiemporojo.png", "/score.png"};
        for (std::size_t i = 0; i < 7; ++i) {
            // A leading slash marks a picture kept per language: "/time.png" becomes
            // "spanish/time.png".
            const std::string f = ficheros[i][0] == '/' ? c.idioma + std::string(ficheros[i]) : ficheros[i];
            EXPECT_EQ(imagen(i).file(), f) << i;
        }
        const auto fondo = hijos[0]->content_bounds();
        const auto etiqueta = hijos[1]->content_bounds();
        const auto barra = hijos[3]->content_bounds();
        EXPECT_NEAR(fondo.width(), u(817), 1e-9);
        EXPECT_NEAR(fondo.y_min, u(10), 1e-9);
        EXPECT_NEAR(etiqueta.width(), u(c.etiqueta), 1e-9);
        EXPECT_NEAR(etiqueta.x_min - fondo.x_min, u(20), 1e-9);
        // In Spanish, 496 * 0.9 = 446.4 u: the wider label is paid for with a shorter bar.
        EXPECT_NEAR(barra.width(), u(496) * c.factor, 1e-9);
        // This gap is 10 plain pixels; the neighbouring ones are in u and grow with the screen.
        EXPECT_NEAR(barra.x_min - etiqueta.x_max, 10, 1e-9);
        EXPECT_NEAR(hijos[6]->content_bounds().x_min - barra.x_max, u(20), 1e-9);
        // The yellow and red bars lie over the green one from the start, fully transparent.
        EXPECT_NEAR(imagen(4).alpha, 0, 0);
        EXPECT_NEAR(imagen(5).alpha, 0, 0);
        // The score's right edge 10 u before the bar's end; every child centred on the bar.
        EXPECT_NEAR(hijos[7]->content_bounds().x_max, fondo.x_max - u(10), 1e-6);
        for (const auto& hijo : hijos) {
            const auto b = hijo->content_bounds();
            EXPECT_NEAR((b.y_min + b.y_max) / 2, (fondo.y_min + fondo.y_max) / 2, 1e-6);
        }
        EXPECT_EQ(static_cast<const platform::Button&>(*hijos[8]).id, "pause");
    }
}

} // namespace
