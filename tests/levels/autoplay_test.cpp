// The built-in player on the birds' levels, booted through the harness: it shoots only at a bird in the
// air that has not been hit yet, waits for an eagle to come close, hits most of what it shoots at when
// fully skilled, and scores less when less skilled.

#include "support/harness.h"

#include "levels/autoplay.h"
#include "levels/bolas.h"
#include "levels/pajaros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using levels::Pajaro;
using levels::Pajaros;

struct Partida {
    int disparos = 0;
    int aciertos = 0;     // birds seen turning hit
    int alcaido = 0;      // shots fired at a bird already hit
    int sinpajaro = 0;    // shots fired with no bird in the air
    double menorfactor = 1; // the smallest size factor of a bird shot at
    double puntos = 0;
};

// Plays a whole birds' level with the built-in player and watches every shot it fires.
Partida jugar(const std::string& escena, int dificultad, double habilidad)
{
    testing_support::Harness h;
    h.state().dificultad = dificultad;
    h.state().sonido = 0;
    h.state().modalidad = "Single-Seleccionar";
    h.go_to(escena);
    h.frames(1);
    auto* nivel = dynamic_cast<Pajaros*>(h.app().scenes().current());
    EXPECT_NE(nivel, nullptr);
    if (!nivel)
        return {};
    nivel->usarventana([](core::Escena&, const std::string&, long long, const std::string&) {
        return platform::Group::create();
    });
    auto jugador = levels::instalarautojugador(h.app(), {habilidad, 7});
    Partida p;
    const Pajaro* tocado = nullptr; // the bird last seen hit, until it flies again
    const double fin = h.now_ms() + 68000;
    while (h.now_ms() < fin && h.app().scenes().current() == nivel && !nivel->finnivel()) {
        h.frames(1);
        const Pajaro* enelaire = nullptr;
        for (const auto& b : nivel->pajaros())
            if (b->activa)
                enelaire = b.get();
        if (enelaire && enelaire->tocado && tocado != enelaire) {
            ++p.aciertos;
            tocado = enelaire;
        }
        if (!enelaire || !enelaire->tocado)
            tocado = nullptr;
        if (jugador->disparos() > p.disparos) {
            p.disparos = jugador->disparos();
            if (!enelaire)
                ++p.sinpajaro;
            else if (enelaire->tocado)
                ++p.alcaido;
            else
                p.menorfactor = std::min(p.menorfactor, enelaire->factor);
        }
        p.puntos = nivel->puntosnivel;
    }
    return p;
}

struct Caso {
    const char* escena;
    int dificultad;
};

class AutojugadorPajaros : public ::testing::TestWithParam<Caso> {};

TEST_P(AutojugadorPajaros, ShootsOnlyAtAnUnhitBirdInTheAirAndHitsMostOfThem)
{
    const Caso c = GetParam();
    const Partida p = jugar(c.escena, c.dificultad, 1.0);
    EXPECT_GE(p.disparos, 3);
    EXPECT_EQ(p.sinpajaro, 0);
    EXPECT_EQ(p.alcaido, 0);
    EXPECT_GE(4 * p.aciertos, 3 * p.disparos) << p.aciertos << " hits in " << p.disparos << " shots";
    EXPECT_GT(p.puntos, 0);
    // An eagle is left to come close; a sky bird is taken whenever it is in view.
    if (std::string(c.escena) == "pajaros_bosque") {
        EXPECT_GE(p.menorfactor, 0.25);
    }
}

INSTANTIATE_TEST_SUITE_P(Pantallas, AutojugadorPajaros,
                         ::testing::Values(Caso{"pajaros_cielo", 1}, Caso{"pajaros_cielo", 3},
                                           Caso{"pajaros_bosque", 1}, Caso{"pajaros_bosque", 3}));

TEST(AutojugadorHabilidad, ALessSkilledPlayerScoresLessOnBothBirdScreens)
{
    for (const char* escena : {"pajaros_cielo", "pajaros_bosque"}) {
        const Partida bueno = jugar(escena, 2, 1.0);
        const Partida torpe = jugar(escena, 2, 0.2);
        EXPECT_GT(bueno.puntos, torpe.puntos) << escena;
        EXPECT_GT(torpe.disparos, 0) << escena;
    }
}

// Balls whose groups are hidden while the player watches are no longer shot at; those beside them in the
// same layer still are.
TEST(AutojugadorBolas, LeavesAloneTheBallsWhoseGroupsAreHidden)
{
    testing_support::Harness h;
    h.state().dificultad = 1;
    h.state().sonido = 0;
    h.state().modalidad = "Single-Seleccionar";
    h.go_to("bolas");
    h.frames(1);
    auto* nivel = dynamic_cast<levels::Bolas*>(h.app().scenes().current());
    ASSERT_NE(nivel, nullptr);
    nivel->usarventana([](core::Escena&, const std::string&, long long, const std::string&) {
        return platform::Group::create();
    });
    auto jugador = levels::instalarautojugador(h.app(), {1.0, 7});
    h.run_ms(9000); // the gun has risen and the player has been looking at every ball
    const auto bolas = nivel->bolas;
    ASSERT_GE(bolas.size(), 4u);
    int activas = 0;
    for (std::size_t i = 1; i < bolas.size(); i += 2) {
        bolas[i]->grupo->visible = false;
        activas += bolas[i]->activa;
    }
    const int disparos = jugador->disparos();
    h.run_ms(12000);
    int ocultascaidas = 0, vistascaidas = 0;
    for (std::size_t i = 0; i < bolas.size(); ++i)
        (i % 2 ? ocultascaidas : vistascaidas) += !bolas[i]->activa;
    EXPECT_GT(activas, 0);
    EXPECT_EQ(ocultascaidas, static_cast<int>((bolas.size() / 2)) - activas);
    EXPECT_GT(vistascaidas, 0);
    EXPECT_GT(jugador->disparos(), disparos);
}

} // namespace
