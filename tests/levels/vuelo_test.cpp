// What the plate and can screens share: the volley sizes, the launch points, and volleys that ride on
// the running clock (the first on its first tick, as the birds' first flight, none before the first grab
// of the gun, none while paused, while the targets in the air fly on).

#include "vuelo_support.h"

#include "levels/pajaros.h"
#include "levels/vuelo.h"
#include "platform/runtime/log.h"

#include <map>

namespace {

TEST(Volea, SizesAndTheirChancesByDifficulty)
{
    struct Case {
        double dificultad;
        std::map<int, double> probabilidades;
    };
    const Case cases[] = {
        {1, {{1, 1.0 / 2}, {2, 1.0 / 2}}},
        {2, {{1, 1.0 / 3}, {2, 2.0 / 3}}},
        {3, {{2, 2.0 / 3}, {3, 1.0 / 3}}},
        {7, {{2, 2.0 / 3}, {3, 1.0 / 3}}}, // an unknown difficulty plays as hard
    };
    constexpr int tiradas = 6000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dificultad);
        platform::Random azar(42);
        std::map<int, int> vistos;
        for (int i = 0; i < tiradas; ++i)
            ++vistos[levels::tamanovolea(c.dificultad, azar)];
        EXPECT_EQ(vistos.size(), c.probabilidades.size());
        for (const auto& [n, p] : c.probabilidades)
            EXPECT_NEAR(static_cast<double>(vistos[n]) / tiradas, p, 0.025) << n << " targets";
    }
}

TEST(Volea, LaunchPointsAreSpacedAndWrapFromD3ToI1)
{
    struct Paso {
        int desde, pasos, llega;
    };
    const Paso pasos[] = {{1, 0, 1}, {1, 1, 2}, {3, 3, 6}, {6, 1, 1}, {5, 2, 1}, {4, 5, 3}, {6, 5, 5}};
    for (const auto& p : pasos)
        EXPECT_EQ(levels::siguientepunto(p.desde, p.pasos), p.llega) << p.desde << " + " << p.pasos;

    struct Pantalla {
        double W, ratio;
    };
    for (const Pantalla s : {Pantalla{960, 1}, Pantalla{480, 0.5}, Pantalla{1920, 2}}) {
        const auto xs = levels::xlanzamiento(s.W, s.ratio);
        const double c = 120 * s.ratio;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
            EXPECT_NEAR(xs[i + 1] - xs[i], i == 2 ? 2 * c : c, 1e-9) << i;
        EXPECT_NEAR(xs[0] + xs[5], s.W, 1e-9); // symmetric about the middle
    }
}

class VoleasTest : public levels_testing::VueloTest<levels::Nivel> {};

TEST_F(VoleasTest, VolleysRideOnTheRunningClock)
{
    struct Case {
        const char* escena;
        const char* linea;
    };
    const Case cases[] = {{"bolas_cielo", "Bolas simultaneas: "}, {"bolas_flotantes", "bolassimultaneas: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escena);
        entrar(c.escena, 2);
        platform::LogCapture log;
        hasta(20000); // the gun has long risen, but nobody took it
        EXPECT_EQ(log.count(c.linea), 0);
        EXPECT_EQ(activos(), 0);

        agarrar();
        h->run_ms(300);
        ASSERT_EQ(log.count(c.linea), 1);
        ASSERT_GT(activos(), 0);
        const auto* volando = [&]() -> const levels::Objetivo* {
            for (const auto& o : nivel->bolas)
                if (o->activa)
                    return o.get();
            return nullptr;
        }();
        const auto antes = volando->grupo->children().front()->y;

        pulsarpausa();
        ASSERT_TRUE(nivel->pausa()->activado());
        h->run_ms(100);
        EXPECT_NE(volando->grupo->children().front()->y, antes) << "targets fly on under the panel";
        h->run_ms(15000); // every target of the volley has come down and been reset
        EXPECT_EQ(activos(), 0);
        EXPECT_EQ(log.count(c.linea), 1);

        ASSERT_TRUE(pulsarboton("Resume"));
        h->run_ms(300);
        EXPECT_EQ(log.count(c.linea), 2);
        EXPECT_GT(activos(), 0);
    }
}

TEST_F(VoleasTest, TheFirstLaunchComesWithTheClocksFirstTick)
{
    // The bird screens launch one bird at a time, the others a volley; either counts in flight at once.
    const char* escenas[] = {"bolas_cielo", "bolas_flotantes", "latas_platos", "pajaros_cielo", "pajaros_bosque"};
    for (const char* escena : escenas) {
        SCOPED_TRACE(escena);
        entrar(escena, 2);
        hasta(6100);
        h->down(W() / 2, H() - 4, dedoarma); // the grab starts the clock; it ticks from the next frame
        auto envuelo = [&] {
            if (auto* v = dynamic_cast<levels::NivelVuelo*>(nivel))
                return v->vuelo().envuelo;
            return dynamic_cast<levels::Pajaros&>(*nivel).enelaire();
        };
        int frames = 0;
        while (!nivel->barratiempo().inicio && frames < 3) {
            EXPECT_EQ(envuelo(), 0) << "nothing flies before the clock's first tick";
            h->frames(1);
            ++frames;
        }
        ASSERT_TRUE(nivel->barratiempo().inicio.has_value());
        EXPECT_GT(envuelo(), 0) << "the first launch comes with the first tick";
        if (auto* p = dynamic_cast<levels::Pajaros*>(nivel)) {
            for (const auto& b : p->pajaros()) {
                if (b->activa) {
                    EXPECT_EQ(b->lanzamiento, *nivel->barratiempo().inicio);
                }
            }
        }
    }
}

} // namespace
