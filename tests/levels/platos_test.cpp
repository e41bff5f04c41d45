// The sky-plates screen booted through the harness: volleys, the launch, the depth shrink, the shot that
// reaches a plate after its travel time and judges it where it then is, the hit zone and the awards,
// the fade behind the horizon and the reset onto the pegs.

#include "vuelo_support.h"

#include "levels/platos.h"
#include "platform/runtime/log.h"

#include <cmath>

namespace {

using levels::Plato;

class PlatosTest : public levels_testing::VueloTest<levels::BolasCielo> {
protected:
    const std::vector<std::shared_ptr<Plato>>& platos() const { return nivel->platos().lista(); }

    // Grabs the gun, lets the first volley go, keeps one plate in flight and holds it still at (x, y)
    // in a world without gravity.
    Plato& unplato(double x, double y)
    {
        agarrar();
        h->frames(2);
        Plato* elegido = unoenvuelo(platos());
        sujetar(*elegido, x, y);
        return *elegido;
    }

    void sujetar(Plato& p, double x, double y)
    {
        p.cuerpo->set_velocity({0, 0});
        p.cuerpo->set_angular_velocity(0);
        p.cuerpo->set_position({x, y});
        h->frames(1);
    }

    // Runs until the plate has flown `s` seconds.
    void volar(const Plato& p, double s)
    {
        while (p.tiempotranscurrido < s)
            h->frames(1);
    }
};

TEST_F(PlatosTest, AShotReachesAPlateAfterItsTravelTimeAndJudgesItWhereItThenIs)
{
    struct Case {
        double vuelo;   // s of flight when the shot is fired
        bool apartado;  // the plate is moved away while the shot travels
    };
    const Case cases[] = {{0.5, false}, {1, false}, {2, false}, {4, false}, {2, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vuelo << " s, moved " << c.apartado);
        entrar("bolas_cielo", 2);
        Plato& p = unplato(W() / 2, H() / 3);
        volar(p, c.vuelo);
        const double t = p.tiempotranscurrido;
        const levels::TablasPlato& tab = nivel->platos().tablas();
        const double R = u(25);
        EXPECT_NEAR(p.escala(), std::max(0.1, (R - tab.velocidadz * t * std::tan(tab.angulo)) / R), 1e-9);
        const double viaje = std::floor(250 * t + 0.5); // ms: 200 / (1000 - 200) of the flight, in ms per s
        const double disparo = h->now_ms();
        disparar(p.plato->x, p.plato->y);
        if (c.apartado)
            sujetar(p, W() / 2 + u(200), H() / 3);
        h->run_ms(disparo + viaje - 20 - h->now_ms());
        EXPECT_EQ(nivel->puntosnivel, 0) << "judged before the shot arrived";
        EXPECT_FALSE(p.tocado);
        h->run_ms(disparo + viaje + 20 - h->now_ms());
        EXPECT_EQ(nivel->puntosnivel, c.apartado ? -B() / 4 : B());
        EXPECT_EQ(p.tocado, !c.apartado);
        if (!c.apartado) { // a dead-centre hit drives the plate away 10 % faster
            EXPECT_NEAR(p.velocidadz, 1.1 * tab.velocidadz, 1e-9);
        }
    }
}

TEST_F(PlatosTest, HitZoneAndAwardsByDifficulty)
{
    // The plate held at full size: the zone is m R, and a shot f × m R out is worth B (1.2 - f), at most B.
    struct Case {
        int dificultad;
        double f;
        double puntos;
        double tamano; // u of the text
    };
    const Case cases[] = {
        {1, 0, 5000, 40},     {1, 0.2, 5000, 40},   {1, 0.5, 3500, 36},   {1, 1, 1000, 36},  {1, 1.02, -1250, 36},
        {2, 0.1, 10000, 40},  {2, 0.6, 6000, 36},   {2, 0.99, 2100, 36},  {2, 1.05, -2500, 36},
        {3, 0.3, 13500, 36},  {3, 0.75, 6750, 36},  {3, 1.01, -3750, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.dificultad << " at " << c.f);
        entrar("bolas_cielo", c.dificultad);
        Plato& p = unplato(W() / 2, H() / 3);
        p.velocidadz = 0; // no depth: the scale stays 1
        h->frames(1);
        ASSERT_EQ(p.escala(), 1);
        const double m = nivel->platos().tablas().multiplicador;
        const double d = c.f * m * u(25);
        // Along a slant, so that both parts of the impulse show.
        disparar(p.plato->x + d * 0.6, p.plato->y + d * 0.8);
        h->run_ms(120);
        EXPECT_EQ(nivel->puntosnivel, c.puntos);
        const platform::Text* t = ultimotexto();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->size, u(c.tamano));
        if (c.puntos > 0) {
            const double verde = nivel->paisaje() == 2 ? 1 : 200.0 / 255.0;
            EXPECT_EQ(t->color.r, 0);
            EXPECT_NEAR(t->color.g, verde, 1e-9) << "landscape " << nivel->paisaje();
            EXPECT_EQ(t->font, "System-Bold");
        } else {
            EXPECT_EQ(t->font, "Helvetica");
            EXPECT_EQ(t->color.r, 1);
        }
    }
}

TEST_F(PlatosTest, APlateHitOnceCannotBeHitAgainInTheSameFlight)
{
    entrar("bolas_cielo", 1);
    Plato& p = unplato(W() / 2, H() / 3);
    p.velocidadz = 0;
    disparar(p.plato->x, p.plato->y);
    h->run_ms(400);
    ASSERT_EQ(nivel->puntosnivel, B());
    sujetar(p, W() / 2, H() / 3); // stop the strike's push, back in the sights
    disparar(p.plato->x, p.plato->y);
    h->run_ms(400);
    EXPECT_EQ(nivel->puntosnivel, B() - B() / 4);
}

TEST_F(PlatosTest, AShotArrivingAfterAnotherShotsHitIsNotAMiss)
{
    // Shot A hits a plate 2 s into its flight (500 ms on the way); shot B, aimed at nothing, follows.
    struct Case {
        double despues; // ms between A and B
        double puntos;  // in B
    };
    const Case cases[] = {{220, 1}, {700, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.despues);
        entrar("bolas_cielo", 2);
        Plato& p = unplato(W() / 2, H() / 3);
        volar(p, 2);
        const double a = h->now_ms();
        disparar(p.plato->x, p.plato->y);
        h->run_ms(c.despues - (h->now_ms() - a));
        disparar(W() / 5, H() / 2);
        h->run_ms(2000);
        EXPECT_EQ(nivel->puntosnivel, c.puntos * B());
    }
}

TEST_F(PlatosTest, AShotIsAMissWhenItMissedAsManyPlatesAsAreInFlightWhenItsTestRuns)
{
    // A shot at nothing, fired at a plate 4 s into its flight, takes 1000 ms to arrive. Meanwhile that plate
    // is reset and n others are thrown and held away from the shot: its one miss is charged only when it
    // equals the plates then in flight.
    struct Case {
        int nuevos;
        bool cobrado;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.nuevos);
        entrar("bolas_cielo", 2);
        Plato& p = unplato(W() / 2, H() / 3);
        volar(p, 4);
        disparar(W() / 5, H() / 2);
        pulsarpausa(); // no volley of the level's own while the sky is set
        h->frames(1);
        p.restablecerbola();
        nivel->platos().volea(c.nuevos);
        for (const auto& q : platos())
            if (q->activa)
                sujetar(*q, 0.8 * W(), H() / 4);
        ASSERT_EQ(nivel->vuelo().envuelo, c.nuevos);
        h->run_ms(1500);
        EXPECT_EQ(nivel->puntosnivel, c.cobrado ? -B() / 4 : 0);
    }
}

TEST_F(PlatosTest, AShotWithNoPlateInFlightCostsNothing)
{
    entrar("bolas_cielo", 2);
    agarrar();
    h->frames(2);
    for (const auto& p : platos())
        if (p->activa)
            p->restablecerbola();
    ASSERT_EQ(nivel->vuelo().envuelo, 0);
    nivel->platos().disparar(W() / 2, H() / 2);
    h->run_ms(1500);
    EXPECT_EQ(nivel->puntosnivel, 0);
}

TEST_F(PlatosTest, ThrownToNineTenthsOfTheScreenOnEveryScreenClass)
{
    // vy = -5.5 √(2 g 0.9 H) at 30 units to the metre: the apex comes after -vy / g / 30 s, about 0.9 H up.
    struct Case {
        int ancho, alto;
        double g; // medium difficulty's gravity of the screen class
    };
    const Case cases[] = {{480, 320, 19}, {960, 640, 30}, {1920, 1280, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
        entrar("bolas_cielo", 2, c.ancho, c.alto);
        ASSERT_EQ(nivel->platos().tablas().gravedad, c.g);
        agarrar();
        h->frames(2);
        const Plato* p = nullptr;
        for (const auto& q : platos())
            if (q->activa && !p)
                p = q.get();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->cuerpo->sensor()); // it left through its pegs
        const double vy = -5.5 * std::sqrt(2 * c.g * 0.9 * H());
        const double apice = -vy / c.g / 30;
        double alto = p->plato->y, cuando = 0;
        while (p->activa && p->tiempotranscurrido < apice + 1) {
            if (p->plato->y < alto) {
                alto = p->plato->y;
                cuando = p->tiempotranscurrido;
            }
            h->frames(1);
        }
        EXPECT_NEAR(cuando, apice, 0.04);
        EXPECT_NEAR((p->py - 20) - alto, vy * vy / (2 * c.g * 30), 0.02 * H());
    }
}

TEST_F(PlatosTest, AFallingPlateIsDampedEveryFrameARisingOneIsNot)
{
    // Falling, vy is multiplied by the damping after each step and vx by 0.98, so vy settles at
    // d × (g × 30 / 60) / (1 - d) units per second; rising, the velocity is the physics' own.
    struct Case {
        int dificultad;
        double amortiguacion;
    };
    const Case cases[] = {{1, 0.9}, {2, 0.85}, {3, 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dificultad);
        entrar("bolas_cielo", c.dificultad);
        Plato& p = unplato(W() / 2, H() / 3);
        const double g = nivel->platos().tablas().gravedad;
        ASSERT_EQ(nivel->platos().tablas().amortiguacion, c.amortiguacion);
        nivel->mundo().set_gravity({0, g});
        p.cuerpo->set_velocity({100, -600});
        h->frames(1);
        EXPECT_NEAR(p.cuerpo->velocity().x, 100, 1e-3) << "rising: left alone";
        p.cuerpo->set_velocity({100, 50});
        h->frames(1);
        const platform::Point v1 = p.cuerpo->velocity();
        h->frames(1);
        const platform::Point v2 = p.cuerpo->velocity();
        EXPECT_NEAR(v2.x / v1.x, 0.98, 1e-4);
        EXPECT_NEAR(v2.y, c.amortiguacion * (v1.y + g * 30 / 60), 1e-2);
        h->frames(60);
        EXPECT_NEAR(p.cuerpo->velocity().y, c.amortiguacion * g / 2 / (1 - c.amortiguacion), 0.1);
    }
}

TEST_F(PlatosTest, PlatesRestOnTheirPegsBelowTheScreenUntilThrown)
{
    entrar("bolas_cielo", 2);
    hasta(3000);
    const double R = u(25), s = R / 6;
    for (const auto& p : platos()) {
        SCOPED_TRACE(p->nombre);
        EXPECT_FALSE(p->activa);
        EXPECT_NEAR(p->plato->x, p->px, 0.5);
        EXPECT_NEAR(p->plato->y, p->py - R + 2 * s, 0.5);
        EXPECT_GT(p->plato->content_bounds().y_min, H()); // out of sight
        EXPECT_NEAR(std::hypot(p->cuerpo->velocity().x, p->cuerpo->velocity().y), 0, 1);
    }
}

TEST_F(PlatosTest, APlateFallingBackToTheHorizonFadesBehindItAndIsReset)
{
    for (std::uint64_t semilla = 1; semilla <= 4; ++semilla) {
        entrar("bolas_cielo", 2);
        h->app().random().reseed(semilla);
        agarrar();
        h->frames(2);
        Plato* p = nullptr;
        for (const auto& q : platos())
            if (q->activa && !p)
                p = q.get();
        ASSERT_NE(p, nullptr);
        const levels::TablasPlato& t = nivel->platos().tablas();
        SCOPED_TRACE(testing::Message() << "landscape " << nivel->paisaje());
        bool arriba = false;
        while (p->fase < 2 && p->activa) {
            arriba = arriba || p->plato->y <= t.horizonte;
            h->frames(1);
        }
        if (!arriba)
            continue; // this one left the screen by a side first
        EXPECT_GE(p->plato->y, t.horizonte);
        const double desde = h->now_ms();
        while (p->activa)
            h->frames(1);
        EXPECT_NEAR(h->now_ms() - desde, t.desvanecer, 2 * 1000.0 / 60);
        // Back at its launch point below the screen, full size, opaque, solid again for its pegs.
        EXPECT_EQ(p->escala(), 1);
        EXPECT_EQ(p->plato->alpha, 1);
        EXPECT_EQ(p->fase, 0);
        EXPECT_FALSE(p->cuerpo->sensor());
        EXPECT_NEAR(p->plato->x, p->px, 1e-9);
    }
}

TEST_F(PlatosTest, TheLaunchingMachineSoundsOnItsOwnChannel)
{
    for (int sonido : {1, 0}) {
        entrar("bolas_cielo", 2, 960, 640, sonido);
        platform::LogCapture log;
        agarrar();
        h->frames(2);
        EXPECT_EQ(log.count("Bolas simultaneas: "), 1);
        EXPECT_EQ(h->app().audio().is_playing(levels::canalmaquina), sonido == 1);
    }
}

TEST_F(PlatosTest, TheClocksEndFadesTheFlyingPlatesAndDropsTheShotsStillOnTheirWay)
{
    entrar("bolas_cielo", 2);
    Plato& p = unplato(W() / 2, H() / 3);
    h->run_ms(agarre + 59000 - h->now_ms());
    // 59 s into its flight: this miss would arrive 14.75 s later, long after the level is gone.
    disparar(W() / 5, H() / 2);
    platform::LogCapture log;
    while (nivel->apuntando())
        h->frames(1);
    const double fin = h->now_ms();
    EXPECT_NEAR(fin - agarre, 60000, 50);
    h->run_ms(150 + 2 * 1000.0 / 60);
    EXPECT_EQ(p.plato->alpha, 0);
    EXPECT_FALSE(p.actualizacion.active());
    h->run_ms(fin + 1200 - h->now_ms());
    ASSERT_TRUE(entrega.has_value());
    EXPECT_NEAR(entregams - fin, 1050, 2 * 1000.0 / 60);
    h->run_ms(16000);
    EXPECT_EQ(log.count("Bolas simultaneas: "), 0);
    EXPECT_EQ(*entrega, 0);
    EXPECT_EQ(nivel->puntosnivel, 0);
}

} // namespace
