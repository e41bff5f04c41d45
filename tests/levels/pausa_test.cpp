#include "levels/level_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Pausa = levels_testing::NivelBolas;

TEST_F(Pausa, PausedAtFortySecondsTheClockKeepsTwentyWhateverTheWait)
{
    for (double espera : {0.0, 5000.0, 120000.0}) {
        SCOPED_TRACE(espera);
        entrar("bolas"); // a 60 s clock
        hasta(6000);
        agarrar();
        const auto& r = nivel->barratiempo();
        while (!r.inicio || r.tiempotranscurrido < 40000)
            h.frames(1);
        const double ancho = r.verde->width;
        pulsarpausa();
        ASSERT_TRUE(nivel->pausa()->activado());
        h.run_ms(espera + 1);
        EXPECT_EQ(r.verde->width, ancho);
        EXPECT_EQ(r.pausa, r.tiempotranscurrido);
        ASSERT_TRUE(pulsarboton("Resume"));
        EXPECT_FALSE(nivel->pausa()->activado());
        EXPECT_NEAR(r.tiempotranscurrido, 40000, 1000.0 / 60 * 3);
        EXPECT_NEAR(r.verde->width / r.anchoinicial, 1.0 / 3, 0.002);
        // The bar empties 20 s later, not before.
        const double reanudado = h.now_ms();
        while (r.verde->visible && h.now_ms() - reanudado < 25000)
            h.frames(1);
        EXPECT_NEAR(h.now_ms() - reanudado, 20000, 1000.0 / 60 * 3);
    }
}

TEST_F(Pausa, TheTriggerClicksOnceForAPanelAlreadyUp)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    pulsarpausa();
    EXPECT_EQ(canalesocupados(), 1);
    h.run_ms(3000); // the click is over
    ASSERT_EQ(canalesocupados(), 0);
    pulsarpausa(); // the button stays reachable above the backdrop
    EXPECT_TRUE(nivel->pausa()->activado());
    EXPECT_EQ(canalesocupados(), 0);
    ASSERT_TRUE(pulsarboton("Resume"));
    EXPECT_EQ(canalesocupados(), 1);
}

TEST_F(Pausa, ResumeBeforeAnyGrabLeavesTheClockForTheGrab)
{
    entrar("bolas");
    hasta(5000);
    pulsarpausa();
    ASSERT_TRUE(nivel->pausa()->activado());
    // The backdrop swallows a grab of the gun and a shot under it.
    h.down(W() / 2, H() - 4, dedoarma);
    h.up(W() / 2, H() - 4, dedoarma);
    EXPECT_FALSE(nivel->barratiempo().iniciado);
    ASSERT_TRUE(pulsarboton("Resume"));
    h.run_ms(2000);
    EXPECT_FALSE(nivel->barratiempo().inicio.has_value());
    agarrar();
    EXPECT_TRUE(nivel->barratiempo().inicio.has_value());
}

// The grab starts the clock, but its first tick only comes on the next frame: a pause in between must not
// leave the round without a clock, since no later grab starts it again.
TEST_F(Pausa, APauseInTheFrameOfTheFirstGrabStillLetsResumeStartTheClock)
{
    entrar("bolas");
    hasta(5000);
    h.down(W() / 2, H() - 4, dedoarma);
    pulsarpausa();
    ASSERT_TRUE(nivel->pausa()->activado());
    EXPECT_TRUE(nivel->barratiempo().iniciado);
    EXPECT_FALSE(nivel->barratiempo().inicio.has_value());
    h.run_ms(1000);
    ASSERT_TRUE(pulsarboton("Resume"));
    h.run_ms(2000);
    ASSERT_TRUE(nivel->barratiempo().inicio.has_value());
    EXPECT_NEAR(nivel->barratiempo().tiempotranscurrido, 2000, 50);
}

TEST_F(Pausa, ExitCleansUpThenLeavesWithoutAResult)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    struct Llamada {
        std::string escena, efecto;
        double ms, cuando;
    };
    std::optional<Llamada> salida;
    nivel->usarsalida([&](core::Escena&, const std::string& escena, const std::string& efecto, double ms) {
        salida = Llamada{escena, efecto, ms, h.now_ms()};
    });
    pulsarpausa();
    ASSERT_TRUE(pulsarboton("Exit"));
    const double pulsado = h.now_ms();
    EXPECT_FALSE(nivel->pausa()->activado());
    pulsarpausa(); // too late: the level is leaving
    EXPECT_FALSE(nivel->pausa()->activado());
    h.run_ms(180);
    EXPECT_EQ(nivel->bolas.size(), 20u);
    EXPECT_TRUE(nivel->mundo().running());
    h.run_ms(pulsado + 220 - h.now_ms());
    EXPECT_TRUE(nivel->bolas.empty());
    EXPECT_FALSE(nivel->mundo().running());
    EXPECT_FALSE(salida.has_value());
    h.run_ms(pulsado + 270 - h.now_ms());
    ASSERT_TRUE(salida.has_value());
    EXPECT_EQ(salida->escena, "menu_play");
    EXPECT_EQ(salida->efecto, "fade");
    EXPECT_EQ(salida->ms, 750);
    EXPECT_NEAR(salida->cuando - pulsado, 250, 1000.0 / 60);
    h.run_ms(70000);
    EXPECT_FALSE(entrega.has_value());
}

} // namespace
