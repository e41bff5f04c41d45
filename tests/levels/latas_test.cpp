// The flying-cans screen booted through the harness: volleys of different cans thrown 200 ms late, the
// climb, the hit zone and awards, the near shelf that costs points and the far shelf a hit can flies
// to, the shrink, the reset and the clock's end.

#include "vuelo_support.h"

#include "levels/latas.h"
#include "platform/runtime/log.h"

#include <cmath>
#include <set>

namespace {

using levels::Lata;

class LatasTest : public levels_testing::VueloTest<levels::BolasFlotantes> {
protected:
    const std::vector<std::shared_ptr<Lata>>& latas() const { return nivel->latas().lista(); }
    double b() const { return u(0.3); }

    // Grabs the gun, lets the first volley go, keeps one can in flight and holds it still at (x, y) in
    // a world without gravity, at its base scale.
    Lata& unalata(double x, double y)
    {
        agarrar();
        h->run_ms(250);
        Lata* elegida = unoenvuelo(latas());
        sujetar(*elegida, x, y);
        return *elegida;
    }

    void sujetar(Lata& l, double x, double y)
    {
        l.cuerpo->set_velocity({0, 0});
        l.cuerpo->set_angular_velocity(0);
        l.cuerpo->set_rotation(0);
        l.cuerpo->set_position({x, y});
        h->frames(1);
        l.sprite->xscale = l.sprite->yscale = b();
    }
};

TEST_F(LatasTest, AVolleyThrowsDifferentCansTwoHundredMillisecondsLater)
{
    entrar("bolas_flotantes", 2);
    // Before the first grab no volley of the level's own starts, so the volleys here are the only ones.
    for (int n = 1; n <= 3; ++n) {
        for (int vez = 0; vez < 60; ++vez) {
            SCOPED_TRACE(testing::Message() << n << " cans, volley " << vez);
            nivel->latas().volea(n);
            EXPECT_EQ(nivel->vuelo().envuelo, n);
            EXPECT_EQ(activos(), 0);
            h->run_ms(180);
            EXPECT_EQ(activos(), 0);
            h->run_ms(30);
            std::set<std::string> lanzadas;
            for (const auto& l : latas())
                if (l->activa)
                    lanzadas.insert(l->nombre);
            EXPECT_EQ(lanzadas.size(), static_cast<std::size_t>(n));
            for (const auto& l : latas())
                if (l->activa)
                    l->restablecerbola();
            EXPECT_EQ(nivel->vuelo().envuelo, 0);
        }
    }
}

TEST_F(LatasTest, ThrownHalfTheScreenUpOnEveryScreenClass)
{
    // vy = -5 √(2 g 0.6 H) at 30 units to the metre: the top comes after -vy / g / 30 s, 0.5 H up.
    struct Case {
        int ancho, alto;
        double g; // hard difficulty's gravity of the screen class
    };
    const Case cases[] = {{480, 320, 25}, {960, 640, 50}, {1920, 1280, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
        entrar("bolas_flotantes", 3, c.ancho, c.alto);
        ASSERT_EQ(nivel->latas().tablas().gravedad, c.g);
        nivel->latas().volea(1);
        h->run_ms(200);
        const Lata* l = nullptr;
        while (!l) {
            h->frames(1);
            for (const auto& q : latas())
                if (q->activa)
                    l = q.get();
        }
        const double lanzada = h->now_ms();
        const double vy = -5 * std::sqrt(2 * c.g * 0.6 * H());
        double alto = l->sprite->y, cuando = lanzada;
        while (h->now_ms() - lanzada < -vy / c.g / 30 * 1000 + 500) {
            if (l->sprite->y < alto) {
                alto = l->sprite->y;
                cuando = h->now_ms();
            }
            h->frames(1);
        }
        EXPECT_NEAR((cuando - lanzada) / 1000, -vy / c.g / 30, 0.04);
        EXPECT_NEAR((l->py - 20) - alto, 0.5 * H(), 0.02 * H());
    }
}

TEST_F(LatasTest, HitZoneAndAwardsByDifficulty)
{
    // At the base scale the zone is m R, and a shot f × m R out is worth B (1.2 - f), at most B.
    struct Case {
        int dificultad;
        double f;
        double puntos;
        double tamano; // u of the text
    };
    const Case cases[] = {
        {1, 0, 5000, 40},   {1, 0.2, 5000, 40}, {1, 0.5, 3500, 36},  {1, 1, 1000, 36}, {1, 1.02, -1250, 36},
        {2, 0.6, 6000, 36}, {2, 1.05, -2500, 36},
        {3, 0.1, 15000, 40}, {3, 0.75, 6750, 36}, {3, 1.01, -3750, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.dificultad << " at " << c.f);
        entrar("bolas_flotantes", c.dificultad);
        Lata& l = unalata(W() / 2, H() / 2);
        const double d = c.f * nivel->latas().tablas().multiplicador * u(60);
        disparar(l.sprite->x - d * 0.6, l.sprite->y - d * 0.8);
        const bool acierto = c.puntos > 0;
        EXPECT_EQ(nivel->puntosnivel, c.puntos);
        EXPECT_EQ(l.tocado, acierto);
        EXPECT_EQ(l.activa, !acierto);
        EXPECT_EQ(l.sprite->current_file(), acierto ? "latatocada.png" : "lata.png");
        const platform::Text* t = ultimotexto();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->size, u(c.tamano));
        EXPECT_EQ(t->font, "Helvetica");
        if (acierto) {
            EXPECT_EQ(t->color.r, 0);
            EXPECT_NEAR(t->color.g, 180.0 / 255.0, 1e-9);
            // The strike always throws the can upwards.
            h->frames(1);
            EXPECT_LT(l.cuerpo->velocity().y, 0);
        }
    }
}

TEST_F(LatasTest, WhereACanComesDownAndWhatItCosts)
{
    // From the middle of the screen: a hit can passes the near shelf and lands on the far one for
    // nothing; one left alone lands on the near shelf and costs B/4 once at rest; one sent off the side
    // costs nothing.
    enum class Suerte { Tocada, Libre, Fuera };
    struct Case {
        Suerte suerte;
        double puntos; // in B
        bool estante;  // it touched a shelf
    };
    const Case cases[] = {{Suerte::Tocada, 1, true}, {Suerte::Libre, -0.25, true}, {Suerte::Fuera, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.suerte));
        entrar("bolas_flotantes", 2);
        Lata& l = unalata(W() / 2, 0.5 * H());
        nivel->mundo().set_gravity({0, nivel->config().gravedad});
        platform::LogCapture log;
        if (c.suerte == Suerte::Tocada)
            disparar(l.sprite->x, l.sprite->y);
        if (c.suerte == Suerte::Fuera)
            l.cuerpo->set_velocity({3000, 0});
        while (l.actualizacion.active())
            h->frames(1);
        EXPECT_EQ(nivel->puntosnivel, c.puntos * B());
        EXPECT_EQ(l.rebotesuelo, c.estante);
        EXPECT_EQ(log.contains("Choque en " + l.nombre), c.estante);
        const double mitad = 67 * b() + u(10); // the can's half height over the slat's
        if (c.suerte == Suerte::Tocada) {
            EXPECT_NEAR(l.sprite->y, 0.74 * H() - mitad, u(3)) << "on the far shelf";
        }
        if (c.suerte == Suerte::Libre) {
            EXPECT_NEAR(l.sprite->y, l.py - u(20) - mitad, u(3)) << "on the near shelf, raised under it";
            // Lying there it is out of play: a shot at it is a miss.
            disparar(l.sprite->x, l.sprite->y);
            EXPECT_EQ(nivel->puntosnivel, -0.5 * B());
        }
        // 1500 ms later it stands at its launch point again, and with nothing in flight the near shelf drops.
        h->run_ms(1450);
        EXPECT_TRUE(l.cuerpo != nullptr);
        h->run_ms(100);
        EXPECT_EQ(l.cuerpo, nullptr);
        EXPECT_EQ(l.sprite->x, l.px);
        EXPECT_EQ(l.sprite->y, l.py);
        EXPECT_EQ(l.escala(), b());
        EXPECT_EQ(l.sprite->current_file(), "lata.png");
        EXPECT_EQ(nivel->latas().estantes().cerca(), 1.1 * H());
    }
}

TEST_F(LatasTest, ACanShrinksAsItFliesAndAHitOneDownToHalfItsSize)
{
    struct Case {
        bool tocada;
        double factor; // per frame
        double suelo;  // of the base scale
    };
    const Case cases[] = {{false, 0.994, 0.6}, {true, 0.992, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tocada);
        entrar("bolas_flotantes", 2);
        Lata& l = unalata(W() / 2, 0.5 * H());
        if (c.tocada) {
            disparar(l.sprite->x, l.sprite->y);
            sujetar(l, W() / 2, 0.5 * H());
        }
        const double antes = l.escala();
        h->frames(1);
        EXPECT_NEAR(l.escala(), antes * c.factor, 1e-12);
        h->run_ms(3000);
        EXPECT_LT(l.escala(), c.suelo * b());
        EXPECT_GE(l.escala(), c.suelo * b() * c.factor);
    }
}

TEST_F(LatasTest, TheClocksEndFadesTheFlyingCansAndNoVolleyFollows)
{
    entrar("bolas_flotantes", 2);
    Lata& l = unalata(W() / 2, H() / 2);
    h->run_ms(agarre + 59000 - h->now_ms());
    platform::LogCapture log;
    while (nivel->apuntando())
        h->frames(1);
    const double fin = h->now_ms();
    EXPECT_NEAR(fin - agarre, 60000, 50);
    EXPECT_GT(l.grupo->alpha, 0);
    h->run_ms(250 + 2 * 1000.0 / 60);
    EXPECT_EQ(l.grupo->alpha, 0);
    EXPECT_FALSE(l.actualizacion.active());
    h->run_ms(fin + 1200 - h->now_ms());
    ASSERT_TRUE(entrega.has_value());
    EXPECT_NEAR(entregams - fin, 1050, 2 * 1000.0 / 60);
    EXPECT_EQ(log.count("bolassimultaneas: "), 0);
    EXPECT_EQ(*entrega, 0);
}

} // namespace
