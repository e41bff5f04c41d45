// The desktop's ways to aim and fire in a level: the pointer scheme (the sight under the mouse, the left
// button fires), the drag scheme (the left button is a finger), a game controller, and the cursor.
// Mouse and controller input goes through SDL as the devices would send it (App::synthetic).

#include "levels/level_support.h"

#include "core/escritorio.h"
#include "levels/nivel.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

using levels::Nivel;
using levels_testing::NivelBolas;
using platform::MouseButton;
using platform::PadAxis;
using platform::PadButton;

class Apuntado : public NivelBolas {
protected:
    explicit Apuntado(testing_support::HarnessOptions o = {}) : NivelBolas(o) {}

    platform::SyntheticInput& raton() { return h.app().synthetic(); }
    void clic(double x, double y)
    {
        raton().mouse_button(MouseButton::Left, true, {x, y});
        raton().mouse_button(MouseButton::Left, false, {x, y});
    }
    void elegir(const std::string& valor)
    {
        ASSERT_TRUE(core::fijarpreferencia(h.state(), core::kPrefApuntado, valor));
    }
    const platform::DisplayObject& arma() const { return *h.find_image(levels::armaperdigones.imagen); }
};

TEST(AimMapping, TheFingerForASightLandsTheShotThereAtEveryScale)
{
    for (const levels::Arma* a : {&levels::armaperdigones, &levels::armasuperpuesta, &levels::armaplana})
        for (double r : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(std::string(a->imagen) + " at " + std::to_string(r));
            const platform::Point mira{300 * r, 350 * r};
            const platform::Point c = Nivel::posicionarma(*a, r, 640 * r, Nivel::dedoparamira(*a, r, mira));
            EXPECT_NEAR(c.x + a->disparox * r, mira.x, 1e-9);
            EXPECT_NEAR(c.y + a->disparoy * r, mira.y, 1e-9);
        }
}

TEST(AimMapping, AWindowPointMapsOntoTheLetterboxedContent)
{
    struct Case {
        double ww, wh;      // window
        platform::Point in; // window point
        platform::Point out;
    };
    const Case cases[] = {
        {960, 640, {150, 430}, {150, 430}},  // content size
        {1920, 1280, {300, 860}, {150, 430}}, // twice the size
        {1200, 640, {120, 0}, {0, 0}},       // wider: bars left and right
        {1200, 640, {1080, 640}, {960, 640}},
        {960, 800, {480, 80}, {480, 0}},     // taller: bars above and below
        {480, 480, {240, 240}, {480, 320}},  // smaller, letterboxed
    };
    for (const auto& c : cases) {
        const platform::Point p = platform::window_to_content(c.in, c.ww, c.wh, 960, 640);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.ww << "x" << c.wh;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.ww << "x" << c.wh;
    }
}

TEST(AimMapping, TheStickCurveHasADeadZoneAFineMiddleAndAFullEdge)
{
    struct Case {
        double lean, speed;
    };
    const Case cases[] = {{0, 0}, {0.1, 0}, {0.15, 0}, {0.575, 0.25}, {1, 1}, {-1, -1}, {-0.575, -0.25}};
    for (const auto& c : cases)
        EXPECT_NEAR(Nivel::curvapad(c.lean), c.speed * Nivel::barridopad, 1e-9) << c.lean;
}

struct Pantalla {
    int ancho, alto;
    double r;
};

class PointerAim : public Apuntado, public ::testing::WithParamInterface<Pantalla> {
protected:
    PointerAim() : Apuntado(opciones()) {}
    static testing_support::HarnessOptions opciones()
    {
        testing_support::HarnessOptions o;
        o.width = GetParam().ancho;
        o.height = GetParam().alto;
        return o;
    }
};

TEST_P(PointerAim, TheShotPointFollowsThePointerInTheSameFrameWithinTheLimits)
{
    ASSERT_DOUBLE_EQ(h.state().ratiopantalla, GetParam().r);
    entrar("bolas");
    hasta(6000);
    const levels::Arma& a = levels::armaperdigones;
    const double alto = u(a.alto) / 2 + u(a.margensuperior) + u(a.disparoy); // the highest the sight goes
    struct Case {
        platform::Point puntero;
        platform::Point mira;
    };
    const Case cases[] = {
        {{W() / 2, H() / 2}, {W() / 2, H() / 2}},   // free
        {{u(100), 2}, {u(100), alto}},              // above the top margin: as high as the gun goes
        {{0, H()}, {0, H()}},                       // the corners: x is never limited
        {{W(), H() * 0.7}, {W(), H() * 0.7}},
    };
    for (const auto& c : cases) {
        raton().pointer(c.puntero); // no frame runs between the move and the look
        const platform::Point p = nivel->puntodisparo();
        EXPECT_NEAR(p.x, c.mira.x, 0.5) << c.puntero.x << "," << c.puntero.y;
        EXPECT_NEAR(p.y, c.mira.y, 0.5) << c.puntero.x << "," << c.puntero.y;
    }
    // The recoil still lifts the gun, and the shot lands on the pixel under the pointer.
    raton().pointer({W() / 2, H() / 2});
    clic(W() / 2, H() / 2);
    h.frames(3);
    EXPECT_LT(nivel->puntodisparo().y, H() / 2 - u(5));
    h.frames(20);
    EXPECT_NEAR(nivel->puntodisparo().y, H() / 2, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Scales, PointerAim, ::testing::Values(Pantalla{960, 640, 1}, Pantalla{1920, 1280, 2}));

TEST_F(Apuntado, TheFirstPointerMoveIsTheFirstGrab)
{
    entrar("bolas");
    hasta(2000); // the gun is still below the screen
    raton().pointer({W() / 2, H() / 2});
    h.frames(1);
    EXPECT_FALSE(nivel->apuntando());
    EXPECT_FALSE(nivel->barratiempo().iniciado);
    hasta(3200);
    raton().pointer({W() / 2, H() / 2});
    EXPECT_TRUE(nivel->apuntando());
    EXPECT_TRUE(nivel->barratiempo().iniciado);
    EXPECT_TRUE(nivel->pausapermitida);
    EXPECT_NEAR(nivel->puntodisparo().y, H() / 2, 0.5); // no glide: there at once
}

TEST_F(Apuntado, ALeftClickFiresAtThePointerEvenOnTheGunAndHoldsNothing)
{
    entrar("bolas");
    hasta(6000);
    raton().pointer({W() / 2, u(200)});
    const auto caja = arma().content_bounds();
    const platform::Point engun{W() * 0.75, (caja.y_min + H()) / 2}; // on the picture, far from the barrel
    ASSERT_TRUE(caja.contains(engun));
    raton().mouse_button(MouseButton::Left, true, engun);
    EXPECT_EQ(nivel->puntosnivel, -B() / 4); // a miss, fired at the pointer
    EXPECT_NEAR(nivel->puntodisparo().x, engun.x, 0.5);
    EXPECT_EQ(h.app().stage().focus(platform::App::mouse_finger), nullptr);
    raton().pointer({engun.x + 30, engun.y + 10}); // the button still down: the sight follows, no drag offset
    EXPECT_NEAR(nivel->puntodisparo().x, engun.x + 30, 0.5);
    EXPECT_NEAR(nivel->puntodisparo().y, engun.y + 10, 0.5);
    raton().mouse_button(MouseButton::Left, false, {engun.x + 30, engun.y + 10});
    // The right button and the space bar fire as well; the pause button keeps its click.
    h.run_ms(450);
    raton().mouse_button(MouseButton::Right, true, {10, 10});
    raton().mouse_button(MouseButton::Right, false, {10, 10});
    EXPECT_EQ(nivel->puntosnivel, -2 * B() / 4);
    const platform::Point pausa = centrobotonpausa();
    clic(pausa.x, pausa.y);
    EXPECT_TRUE(nivel->pausa()->activado());
    EXPECT_EQ(nivel->puntosnivel, -2 * B() / 4);
}

TEST_F(Apuntado, AClickAbovePausePanelNeverShootsWhileAFingerThereStillDoes)
{
    for (const char* esquema : {"pointer", "drag"}) {
        SCOPED_TRACE(esquema);
        elegir(esquema);
        entrar("bolas");
        hasta(6000);
        if (std::string(esquema) == "pointer")
            raton().pointer({W() / 2, u(300)});
        else
            agarrar();
        const platform::Point pausa = centrobotonpausa();
        clic(pausa.x, pausa.y);
        ASSERT_TRUE(nivel->pausa()->activado());
        const double franja = nivel->pausa()->grupo()->content_bounds().y_min;
        ASSERT_GT(franja, u(10));
        clic(W() / 2, u(10)); // the uncovered strip above the panel
        h.frames(2);
        EXPECT_EQ(nivel->puntosnivel, 0);
        EXPECT_TRUE(nivel->pausa()->activado());
        h.tap(W() / 2, u(10), dedodisparo); // a finger there fires, as on a phone
        h.frames(2);
        EXPECT_EQ(nivel->puntosnivel, -B() / 4);
    }
}

TEST_F(Apuntado, WithTheDragSchemeTheLeftButtonHoldsTheGunAsAFingerDoes)
{
    elegir("drag");
    entrar("bolas");
    hasta(6000);
    raton().pointer({W() / 2, H() / 2}); // a free move does nothing
    EXPECT_FALSE(nivel->apuntando());
    raton().mouse_button(MouseButton::Left, true, {W() / 2, H() - 4});
    h.frames(20);
    raton().pointer({u(300), u(500)});
    const double arriba = u(levels::armaperdigones.alto) / levels::armaperdigones.divisoragarre +
                          u(levels::armaperdigones.disparoy); // the sight above the finger
    EXPECT_NEAR(nivel->puntodisparo().x, u(300), 0.5);
    EXPECT_NEAR(nivel->puntodisparo().y, u(500) + arriba, 0.5);
    raton().mouse_button(MouseButton::Left, false, {u(300), u(500)});
    EXPECT_EQ(nivel->puntosnivel, 0);
    EXPECT_FALSE(h.app().cursor_hidden()); // the drag scheme needs the arrow to find the gun
}

TEST_F(Apuntado, TheCursorHidesOnlyOverALevelInPlay)
{
    entrar("bolas");
    struct Paso {
        const char* que;
        std::function<void()> hacer;
        bool oculto;
    };
    const Paso pasos[] = {
        {"the intro", [&] { hasta(1000); }, false},
        {"the gun risen", [&] { hasta(5000); }, true},
        {"paused", [&] { h.app().inject_key(platform::Key::Escape); }, false},
        {"resumed", [&] { h.app().inject_key(platform::Key::Escape); }, true},
        {"the window loses the focus", [&] { h.app().lose_focus(); }, false},
        {"resumed again", [&] { h.app().inject_key(platform::Key::Escape); }, true},
        {"the level over", [&] { raton().pointer({W() / 2, H() / 2}); hasta(70000); }, false},
    };
    for (const auto& p : pasos) {
        p.hacer();
        h.frames(1);
        EXPECT_EQ(h.app().cursor_hidden(), p.oculto) << p.que;
    }
}

TEST_F(Apuntado, AControllerSweepsTheSightFiresRumblesAndPauses)
{
    entrar("bolas");
    hasta(6000);
    ASSERT_TRUE(raton().attach_pad());
    EXPECT_EQ(h.app().pads().count(), 1u);
    const platform::Point antes = nivel->puntodisparo();
    raton().pad_axis(PadAxis::LeftX, -1);
    h.frames(15); // a quarter of a second at full lean: a quarter of the width
    raton().pad_axis(PadAxis::LeftX, 0);
    EXPECT_NEAR(antes.x - nivel->puntodisparo().x, W() / 4, 0.5);
    EXPECT_NEAR(nivel->puntodisparo().y, antes.y, 0.5);
    EXPECT_TRUE(nivel->barratiempo().iniciado); // the first push took the gun
    h.frames(10);
    EXPECT_NEAR(antes.x - nivel->puntodisparo().x, W() / 4, 0.5); // let go, the sight stays

    // A second controller acts as the same one: its D-pad steers, slower than the stick's edge.
    ASSERT_TRUE(raton().attach_pad());
    const double x = nivel->puntodisparo().x;
    raton().pad_button(PadButton::DpadRight, true);
    h.frames(6);
    raton().pad_button(PadButton::DpadRight, false);
    const double dpad = W() * Nivel::curvapad(platform::PadState::dpad_deflection) / 10; // 6 frames
    EXPECT_NEAR(nivel->puntodisparo().x - x, dpad, 0.5);

    h.state().vibracion = 1;
    raton().pad_button(PadButton::A, true);
    raton().pad_button(PadButton::A, false);
    EXPECT_EQ(nivel->puntosnivel, -B() / 4);
    EXPECT_EQ(raton().rumbles(), 2); // every controller plugged in
    h.run_ms(450);
    h.state().vibracion = 0;
    raton().pad_axis(PadAxis::RightTrigger, 1);
    raton().pad_axis(PadAxis::RightTrigger, 0);
    EXPECT_EQ(nivel->puntosnivel, -2 * B() / 4);
    EXPECT_EQ(raton().rumbles(), 2); // vibration off: no rumble

    raton().pad_button(PadButton::Start, true);
    EXPECT_TRUE(nivel->pausa()->activado());
    raton().pad_button(PadButton::Start, false);
    raton().pad_button(PadButton::A, true); // on the panel A does not fire
    raton().pad_button(PadButton::A, false);
    EXPECT_EQ(nivel->puntosnivel, -2 * B() / 4);
    raton().pad_button(PadButton::B, true);
    EXPECT_FALSE(nivel->pausa()->activado());
    raton().pad_button(PadButton::B, false);
    ASSERT_TRUE(raton().detach_pad());
    ASSERT_TRUE(raton().detach_pad());
    EXPECT_FALSE(h.app().pads().any());
}

TEST_F(Apuntado, TheArrowKeysSteerTheSightWhilePlaying)
{
    entrar("bolas");
    hasta(6000);
    const platform::Point antes = nivel->puntodisparo();
    raton().key(SDLK_UP, true);
    h.frames(6);
    raton().key(SDLK_UP, false);
    h.frames(6);
    const double paso = W() * Nivel::curvapad(platform::PadState::dpad_deflection) / 10;
    EXPECT_NEAR(antes.y - nivel->puntodisparo().y, paso, 0.5);
    EXPECT_TRUE(nivel->apuntando());
}

} // namespace
