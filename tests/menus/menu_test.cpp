/*
 * These tests check the main menu's timed opening, in which two shots leave two holes, and what a
 * press does during and after it. The fixture notes when the menu was built, and the tests then
 * move the clock to fixed moments after that, just before and just after an expected event. The
 * flag iniciojuego in the shared state decides whether the opening plays, so tests that repeat it
 * set the flag again and tests that don't want it clear it. The last test measures the layout at
 * two screen sizes.
 */
#include "support/harness.h"

#include "core/lifecycle.h"
#include "platform/audio/audio.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using testing_support::Harness;

// The main menu built at a known time, with the forward cocking sound loaded and the backward one left
// out, so that any channel playing after the shots is the forward one.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is dereferenced unchecked, so the sound file must be among the resources.
        h.state().sonidocargar = h.app().audio().load_sound(*h.app().resource_path("cargarifle_avance.mp3"));
        // Suspend and resume reach the game's own event handling only through this callback. The
        // current scene is asked for when the event arrives, since the reaction depends on the
        // menu being on screen.
        h.app().on_lifecycle([this](platform::LifecycleEvent e) {
            core::eventosistema(h.state(), h.app().services(), h.current_scene(), e);
        });
    }

    // The start time is taken right after the change of scene, and hasta counts from it. Each new
    // entry resets it, so times in a loop are relative to that round's menu.
    void entrar(platform::Transition transicion = {})
    {
        h.go_to("menu", transicion);
        inicio = h.now_ms();
    }
    // Runs until `ms` after the menu was built.
    void hasta(double ms) { h.run_ms(inicio + ms - h.now_ms()); }

    // Channels are numbered from 1 to channel_count inclusive, and each one playing adds 1.
    int sonando()
    {
        int n = 0;
        for (int c = 1; c <= platform::Audio::channel_count; ++c)
            n += h.app().audio().is_playing(c);
        return n;
    }

    // A hole that hasn't been built and one that is built but hidden both count as not visible.
    bool agujerovisible(const std::string& file) const
    {
        const auto* a = h.find_image(file);
        return a && testing_support::shown(*a);
    }

    Harness h;
    double inicio = 0;
};

// The press comes at 300 ms, before either shot, and must take effect only when the opening ends,
// at about 1900 ms. Muting the sound or fading the menu in must not move those times.
TEST_F(MainMenu, PressDuringTheOpeningWaitsForItsEnd)
{
    struct Case {
        double sonido;
        int canales_tras_disparo; // channels busy right after the first shot
        platform::Transition entrada; // the start-up fades the first menu in over 1000 ms
    };
    const platform::Transition fundido{platform::Effect::Fade, 1000};
    for (const Case c : {Case{1, 1, {}}, Case{0, 0, {}}, Case{1, 1, fundido}}) {
        SCOPED_TRACE(c.sonido);
        SCOPED_TRACE(c.entrada.time_ms);
        h.state().sonido = c.sonido;
        // The opening clears this flag when it ends, so every round has to set it again.
        h.state().iniciojuego = true;
        entrar(c.entrada);
        EXPECT_FALSE(agujerovisible("impacto1.png"));

        hasta(300);
        // The press is made by hand rather than with tap_button so that the button can be checked
        // while held: it reacts to the finger although its action has to wait.
        const auto centro = h.find_button("play")->content_bounds();
        h.down((centro.x_min + centro.x_max) / 2, (centro.y_min + centro.y_max) / 2);
        h.frames(1);
        EXPECT_TRUE(h.find_button("play")->pressed());
        h.up((centro.x_min + centro.x_max) / 2, (centro.y_min + centro.y_max) / 2);
        h.frames(1);

        // The first hole must be there by 620 ms and the second only after that, by 1120 ms. The
        // holes appear with the sound off too; only the number of busy channels changes.
        hasta(620);
        EXPECT_TRUE(agujerovisible("impacto1.png"));
        EXPECT_FALSE(agujerovisible("impacto2.png"));
        EXPECT_EQ(sonando(), c.canales_tras_disparo);
        hasta(1120);
        EXPECT_TRUE(agujerovisible("impacto2.png"));

        platform::LogCapture log;
        // The end of the opening is held between 1880 and 1920 ms. Silence just before it matters,
        // because the channel counted afterwards must be the cocking sound and not the tail of a
        // shot.
        hasta(1880);
        EXPECT_EQ(sonando(), 0); // both shots are over, nothing else yet
        EXPECT_FALSE(log.contains("Entrando en escena: menu_play"));
        EXPECT_TRUE(h.state().iniciojuego);
        hasta(1920);
        EXPECT_TRUE(log.contains("Entrando en escena: menu_play"));
        EXPECT_FALSE(h.state().iniciojuego);
        EXPECT_EQ(sonando(), c.sonido == 1 ? 1 : 0);
        hasta(2450);
        EXPECT_EQ(h.current_scene(), "menu_play");
    }
}

// Both presses fall within the opening, at 300 and 700 ms. The second replaces the first instead
// of queueing behind it, so menu_play is never entered.
TEST_F(MainMenu, OnlyTheLastPressCounts)
{
    entrar();
    hasta(300);
    ASSERT_TRUE(h.tap_button("play"));
    hasta(700);
    ASSERT_TRUE(h.tap_button("scores"));
    platform::LogCapture log;
    hasta(2450);
    EXPECT_FALSE(log.contains("Entrando en escena: menu_play"));
    EXPECT_EQ(h.current_scene(), "scores");
}

TEST_F(MainMenu, ReturningShowsTheHolesAtOnceWhereTheyWere)
{
    entrar();
    hasta(2000);
    const auto* a1 = h.find_image("impacto1.png");
    const auto* a2 = h.find_image("impacto2.png");
    ASSERT_TRUE(a1 && a2);
    // The coordinates are copied because the images are looked up again after the menu is
    // re-entered, and the old pointers must not be used then.
    const platform::Point antes1{a1->x, a1->y}, antes2{a2->x, a2->y};

    h.go_to("menu_play", {platform::Effect::SlideLeft, 500});
    h.run_ms(600);
    // The sound is switched on so that the silence checked below means that no shot was fired, not
    // that the game was muted.
    h.state().sonido = 1;
    h.go_to("menu", {platform::Effect::SlideRight, 500});
    h.frames(1);
    EXPECT_TRUE(agujerovisible("impacto1.png"));
    EXPECT_TRUE(agujerovisible("impacto2.png"));
    h.run_ms(600);
    a1 = h.find_image("impacto1.png");
    a2 = h.find_image("impacto2.png");
    // The comparison is exact, since the holes must be put back at the stored positions and not
    // placed anew.
    EXPECT_EQ(a1->x, antes1.x);
    EXPECT_EQ(a1->y, antes1.y);
    EXPECT_EQ(a2->x, antes2.x);
    EXPECT_EQ(a2->y, antes2.y);
    EXPECT_EQ(sonando(), 0); // no shots the second time

    // The buttons act at once.
    platform::LogCapture log;
    // No time passes between the tap and the log check, so a press put off as in the opening would
    // fail here.
    ASSERT_TRUE(h.tap_button("settings"));
    EXPECT_TRUE(log.contains("Entrando en escena: menu_settings"));
}

TEST_F(MainMenu, OutwardLinksActDuringTheOpening)
{
    struct Case {
        std::string boton;
        std::string accion;
    };
    // A link logs its action at once, at 200 ms, before the first shot. The menu must still be the
    // current scene at 2450 ms, well after the moment at which a stored press would have been
    // carried out.
    for (const Case& c : {Case{"facebook", "accion: Facebook App Actual"}, Case{"rate", "accion: Rate App Actual"}}) {
        SCOPED_TRACE(c.boton);
        h.state().iniciojuego = true;
        entrar();
        hasta(200);
        platform::LogCapture log;
        ASSERT_TRUE(h.tap_button(c.boton));
        EXPECT_TRUE(log.contains(c.accion));
        EXPECT_EQ(sonando(), 0);
        hasta(2450);
        EXPECT_EQ(h.current_scene(), "menu"); // a link is not a press to act on later
    }
}

TEST_F(MainMenu, ResumeOnTheMenuEndsTheOpeningAndDropsThePress)
{
    entrar();
    hasta(300);
    ASSERT_TRUE(h.tap_button("info"));
    // The press on info is waiting when the app is suspended at about 300 ms. Resuming ends the
    // opening early, so that press must be forgotten and both holes shown without the remaining
    // shot.
    h.app().suspend();
    h.app().resume();
    EXPECT_FALSE(h.state().iniciojuego);
    // The capture covers everything from the resume on, so the dropped press would show up as an
    // entry line.
    platform::LogCapture log;
    hasta(1300); // the first shot is over; a second one would still sound
    EXPECT_TRUE(agujerovisible("impacto2.png"));
    EXPECT_EQ(sonando(), 0); // the second hole came silently
    hasta(2500);
    EXPECT_EQ(h.current_scene(), "menu");
    EXPECT_FALSE(log.contains("Entrando en escena"));
    // And the buttons now act at once.
    ASSERT_TRUE(h.tap_button("moregames"));
    EXPECT_TRUE(log.contains("Entrando en escena: menu_moregames"));
}

TEST_F(MainMenu, BuildingEndsTheFirstStartAndLogsTextureMemory)
{
    // The flag must end up false whether it was set or already clear.
    for (const bool recien : {true, false}) {
        SCOPED_TRACE(recien);
        h.state().recieninstalado = recien;
        platform::LogCapture log;
        // The capture has to exist before this call, because the memory line is logged while the
        // menu is being built.
        entrar();
        EXPECT_FALSE(h.state().recieninstalado);
        // The pattern asks for a whole line holding a number, either at the start of the text or
        // after a line break.
        EXPECT_TRUE(std::regex_search(log.text(), std::regex("(^|\n)Menu - [0-9]+\n")));
        EXPECT_TRUE(log.contains("Entrando en 'Menu'"));
        h.go_to("menu_play");
        EXPECT_TRUE(log.contains("Saliendo de 'menu'"));
        EXPECT_TRUE(log.contains("Destruyendo 'menu'"));
    }
}

TEST_F(MainMenu, TheRateBadgeBlinksWhileTheDecorationsRock)
{
    // Phase 1 fades the badge in and turns the two decorations to +10 degrees over a second, 100 ms
    // after it begins; phase 0 takes them back; each phase begins when the badge's fade ends.
    struct Case {
        double ms;
        double alfa; // -1: strictly between 0 and 1, mid-fade
        double giro; // of ilike.png and post.png; 0: strictly between -10 and 10
    };
    // A phase lasts 1100 ms: 100 of waiting and 1000 of movement. So 600 falls midway through the
    // first, and 1150 falls in the next one's wait, with the values still at their end. The later
    // rows repeat this 1100 ms apart.
    const Case cases[] = {
        {50, 0, -10}, {600, -1, 0}, {1150, 1, 10}, {1700, -1, 0}, {2250, 0, -10}, {2800, -1, 0}, {3350, 1, 10},
    };
    // Without the opening, the measured times are those of the blinking alone.
    h.state().iniciojuego = false;
    entrar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        hasta(c.ms);
        const auto* insignia = h.find_image("rate_it.png");
        ASSERT_NE(insignia, nullptr);
        if (c.alfa < 0) {
            EXPECT_GT(insignia->alpha, 0);
            EXPECT_LT(insignia->alpha, 1);
        } else {
            EXPECT_DOUBLE_EQ(insignia->alpha, c.alfa);
        }
        for (const char* file : {"ilike.png", "post.png"}) {
            const auto* d = h.find_image(file);
            ASSERT_NE(d, nullptr);
            // Zero is a marker here, not an expected angle: in mid-turn only the open range is
            // checked, while at the ends the rotation must be exact.
            if (c.giro == 0) {
                EXPECT_GT(d->rotation, -10);
                EXPECT_LT(d->rotation, 10);
            } else {
                EXPECT_DOUBLE_EQ(d->rotation, c.giro) << file;
            }
        }
    }
}

// The ratio is the expected scale of the layout, here the height over 640: 1080 / 640 = 1.6875.
struct Pantalla {
    int ancho, alto;
    double ratio;
};

class MenuLayout : public ::testing::TestWithParam<Pantalla> {};

TEST_P(MenuLayout, LaysOutThePanelFromTheImages)
{
    const Pantalla c = GetParam();
    testing_support::HarnessOptions o;
    o.width = c.ancho;
    o.height = c.alto;
    Harness g(o);
    g.go_to("menu");
    // Two seconds take the menu past its opening, so both holes are in place for the checks at the
    // end.
    g.run_ms(2000);
    // Play is a 440 x 80 picture: a panel 1.65 Play widths wide and 0.77 of the screen high, centred.
    const auto jugar = g.find_button("play")->content_bounds();
    const auto ajustes = g.find_button("settings")->content_bounds();
    // Play keeps its width but is drawn 1.2 times as high, 80 * 1.2 = 96 units. On the 960 x 640
    // screen its centre is at 320 - 144 = 176 and that of settings at 320 + 144 = 464.
    EXPECT_NEAR(jugar.width(), 440 * c.ratio, 1e-6);
    EXPECT_NEAR(jugar.height(), 80 * c.ratio * 1.2, 1e-6);
    EXPECT_NEAR((jugar.x_min + jugar.x_max) / 2, c.ancho / 2.0, 1e-6);
    EXPECT_NEAR((jugar.y_min + jugar.y_max) / 2, c.alto / 2.0 - 1.5 * 96 * c.ratio, 1e-6);
    EXPECT_NEAR((ajustes.y_min + ajustes.y_max) / 2, c.alto / 2.0 + 1.5 * 96 * c.ratio, 1e-6);
    // On the 960 x 640 screen the panel is 726 wide and 492.8 high, so its corner is at 117 and
    // 73.6.
    const double panel_x = (c.ancho - 440 * c.ratio * 1.65) / 2, panel_y = (c.alto - 0.77 * c.alto) / 2;
    const auto info = g.find_button("info")->content_bounds();
    EXPECT_NEAR(info.height(), 0.22 * 0.77 * c.alto, 1e-6);
    EXPECT_NEAR((info.x_min + info.x_max) / 2, panel_x + 440 * c.ratio * 1.65 - 75 * c.ratio, 1e-6);
    EXPECT_NEAR((info.y_min + info.y_max) / 2, panel_y + 0.77 * c.alto * 7 / 8, 1e-6);
    // The right column: each button a fraction of the panel's height, centred at eighths of it.
    struct Derecha {
        const char* id;
        double fraccion, octavos;
    };
    const double ancho_panel = 440 * c.ratio * 1.65, alto_panel = 0.77 * c.alto;
    const double x_columna = panel_x + ancho_panel - 75 * c.ratio;
    // As an example, facebook on the 960 x 640 screen is 0.18 * 492.8 = 88.704 high, centred at x
    // 117 + 726 - 75 = 768 and y 73.6 + 492.8 * 1.2 / 8 = 147.52.
    for (const Derecha& d : {Derecha{"facebook", 0.18, 1.2}, Derecha{"rate", 0.2, 3.3}, Derecha{"moregames", 0.22, 5.2},
                             Derecha{"info", 0.22, 7}}) {
        SCOPED_TRACE(d.id);
        const auto b = g.find_button(d.id)->content_bounds();
        EXPECT_NEAR(b.height(), d.fraccion * alto_panel, 1e-6);
        EXPECT_NEAR((b.x_min + b.x_max) / 2, x_columna, 1e-6);
        EXPECT_NEAR((b.y_min + b.y_max) / 2, panel_y + alto_panel * d.octavos / 8, 1e-6);
    }
    // The decorations hang off the Rate and fan-page buttons (positions are panel coordinates).
    const auto rate = g.find_button("rate")->content_bounds();
    const auto fb = g.find_button("facebook")->content_bounds();
    const auto* insignia = dynamic_cast<const platform::Image*>(g.find_image("rate_it.png"));
    ASSERT_NE(insignia, nullptr);
    EXPECT_NEAR(insignia->x, ancho_panel - 72 * c.ratio, 1e-6);
    // The badge's y is relative to the panel while the button's bounds are on screen, so the
    // panel's top is added before they are compared.
    EXPECT_NEAR(insignia->y + panel_y, (rate.y_min + rate.y_max) / 2, 1e-6);
    EXPECT_NEAR(insignia->height * insignia->yscale, rate.height() * 1.2, 1e-6);
    // The two decorations scale with the height of the facebook button: at 960 x 640 that gives
    // 88.704 / 42 * 0.45 = 0.9504.
    const double k2 = fb.height() / 42 * 0.45;
    const auto* megusta = g.find_image("ilike.png");
    const auto* post = g.find_image("post.png");
    EXPECT_NEAR(megusta->x, ancho_panel - 75 * c.ratio + fb.width() / 2, 1e-6);
    EXPECT_NEAR(megusta->y, 0.3 * fb.height(), 1e-6);
    EXPECT_NEAR(post->x, ancho_panel - 87.5 * c.ratio + fb.width() / 2, 1e-6);
    EXPECT_NEAR(post->y, 1.3 * fb.height(), 1e-6);
    for (const auto* d : {megusta, post})
        EXPECT_NEAR(d->xscale, k2, 1e-9);
    // Both holes inside the panel.
    for (const char* file : {"impacto1.png", "impacto2.png"}) {
        const auto b = g.find_image(file)->content_bounds();
        EXPECT_GE(b.x_min, panel_x);
        EXPECT_LE(b.y_max, panel_y + 0.77 * c.alto);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout, ::testing::Values(Pantalla{960, 640, 1}, Pantalla{1920, 1080, 1.6875}));

} // namespace
