// A player's own controls in a level: keys and controller buttons bound to other actions, and the aim's
// sensitivity. Keys and buttons go through SDL as the devices would send them (App::synthetic), and the
// bindings come from the desktop preferences as the game reads them at start.

#include "levels/level_support.h"

#include "core/escritorio.h"
#include "levels/nivel.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

using levels_testing::NivelBolas;
using platform::PadAxis;
using platform::PadButton;

class Controles : public NivelBolas {
protected:
    platform::SyntheticInput& entrada() { return h.app().synthetic(); }
    // Stores the entries in the preferences file and takes them up as start-up does.
    void preferir(const std::map<std::string, std::string>& entradas)
    {
        ASSERT_TRUE(h.state().preferencias.set_all(entradas));
        h.app().controls().set_bindings(core::controlesdepreferencias(h.state()));
    }
    void tecla(SDL_Keycode k)
    {
        entrada().key(k, true);
        entrada().key(k, false);
    }
    void boton(PadButton b)
    {
        entrada().pad_button(b, true);
        entrada().pad_button(b, false);
    }
    void jugar()
    {
        entrar("bolas");
        hasta(6000);
        agarrar();
        h.run_ms(450);
    }
};

TEST_F(Controles, ARemappedFireKeyFiresAndTheOldOneNoLonger)
{
    preferir({{"key.fire", "F,Left Ctrl"}});
    jugar();
    tecla(SDLK_SPACE);
    EXPECT_EQ(nivel->puntosnivel, 0);
    tecla(SDLK_f);
    EXPECT_EQ(nivel->puntosnivel, -B() / 4); // a shot at nothing
    h.run_ms(450);
    tecla(SDLK_LCTRL);
    EXPECT_EQ(nivel->puntosnivel, -2 * B() / 4);
}

TEST_F(Controles, ARemappedPauseKeyPausesAndResumesWhileEscapeStillGoesBack)
{
    preferir({{"key.pause", "P"}});
    jugar();
    tecla(SDLK_p);
    ASSERT_TRUE(nivel->pausa()->activado());
    tecla(SDLK_p);
    EXPECT_FALSE(nivel->pausa()->activado());
    tecla(SDLK_ESCAPE); // the level's way back is still its pause panel
    ASSERT_TRUE(nivel->pausa()->activado());
    tecla(SDLK_ESCAPE);
    EXPECT_FALSE(nivel->pausa()->activado());
    tecla(SDLK_SPACE); // Space still fires
    EXPECT_EQ(nivel->puntosnivel, -B() / 4);
}

TEST_F(Controles, ARemappedControllerButtonFiresAndPauses)
{
    preferir({{"pad.fire", "x"}, {"pad.pause", "back,y"}});
    jugar();
    ASSERT_TRUE(entrada().attach_pad());
    boton(PadButton::A);
    EXPECT_EQ(nivel->puntosnivel, 0);
    boton(PadButton::X);
    EXPECT_EQ(nivel->puntosnivel, -B() / 4);
    boton(PadButton::Start);
    EXPECT_FALSE(nivel->pausa()->activado());
    boton(PadButton::Y);
    EXPECT_TRUE(nivel->pausa()->activado());
    boton(PadButton::B); // B stays back: Resume
    EXPECT_FALSE(nivel->pausa()->activado());
}

TEST_F(Controles, TheSensitivityScalesTheSightsSweepAndTheDeadZoneHoldsIt)
{
    struct Case {
        std::map<std::string, std::string> entradas;
        double inclinacion;
        double parte; // of the default sweep
    };
    const Case cases[] = {
        {{}, 1, 1},
        {{{"pad.sensitivity", "0.5"}}, 1, 0.5},
        {{{"pad.sensitivity", "2"}}, 0.5, 2},
        {{{"pad.deadzone", "0.5"}}, 0.4, 0}, // within the wider dead zone
        {{{"pad.deadzone", "0"}}, 0.14, -1}, // -1: moves, where the default dead zone holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inclinacion);
        preferir(platform::binding_entries(platform::Bindings::defaults()));
        preferir(c.entradas);
        entrar("bolas");
        hasta(6000);
        ASSERT_TRUE(entrada().attach_pad());
        const double antes = nivel->puntodisparo().x;
        entrada().pad_axis(PadAxis::LeftX, -c.inclinacion);
        h.frames(6);
        entrada().pad_axis(PadAxis::LeftX, 0);
        const double recorrido = antes - nivel->puntodisparo().x;
        const double porfalta = W() * levels::Nivel::curvapad(c.inclinacion) / 10; // 6 frames
        if (c.parte < 0)
            EXPECT_GT(recorrido, 1);
        else
            EXPECT_NEAR(recorrido, c.parte * porfalta, 0.5);
        ASSERT_TRUE(entrada().detach_pad());
    }
}

TEST_F(Controles, TheKeyboardsSpeedScalesTheArrowsAlone)
{
    preferir({{"key.speed", "0.5"}, {"pad.sensitivity", "3"}});
    entrar("bolas");
    hasta(6000);
    const double antes = nivel->puntodisparo().y;
    entrada().key(SDLK_UP, true);
    h.frames(6);
    entrada().key(SDLK_UP, false);
    const double paso = W() * levels::Nivel::curvapad(platform::PadState::dpad_deflection) / 10;
    EXPECT_NEAR(antes - nivel->puntodisparo().y, 0.5 * paso, 0.5);
}

} // namespace
