// The game's music over the headless platform: which piece plays where, the menus' theme running on across
// their changes, a level's loop after the banner, lowered by the pause panel and the result window, and
// nothing at all with sound off.

#include "core/escritorio.h"
#include "core/musica.h"
#include "levels/level_support.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using testing_support::Harness;
using testing_support::HarnessOptions;

std::string pieza(platform::App& app)
{
    return app.audio().music().current().filename().string();
}

TEST(Musica, EveryScreenOfTheCatalogueAndEveryMenuHasAPieceThatShips)
{
    Harness h;
    std::set<std::string> escenas{"menu", "menu_play", "menu_play_selectscreen", "menu_settings", "menu_idioma",
                                  "menu_info", "menu_moregames", "scores"};
    for (const auto& pantalla : h.state().infopantallas.child)
        escenas.insert(pantalla.child.at(1).value.value_or(""));
    ASSERT_GE(escenas.size(), 8u + 9u) << "nine level scenes in the catalogue";
    std::set<std::string> piezas;
    for (const auto& escena : escenas) {
        const std::string p = core::piezadeescena(escena);
        EXPECT_FALSE(p.empty()) << escena;
        EXPECT_TRUE(h.app().resource_path(p).has_value()) << escena << " -> " << p;
        piezas.insert(p);
    }
    EXPECT_EQ(piezas.size(), 4u) << "the menus' theme and three level loops";
    // The loading scene between two rounds leaves the music alone.
    EXPECT_EQ(core::piezadeescena("pantalla_transicion"), "");
}

TEST(Musica, TheMenusShareOneThemeThatNeverRestartsAcrossTheirChanges)
{
    Harness h(HarnessOptions{.run_startup = true});
    h.run_ms(3000); // the first scene's fade, then the theme's
    ASSERT_EQ(h.current_scene(), "menu");
    EXPECT_EQ(pieza(h.app()), "musica_menus.mp3");
    EXPECT_NEAR(h.app().audio().music().level(), 1.0, 1e-9);
    // A restart would fade the theme in again from silence: its level must hold at full through the walk.
    double lowest = 1;
    for (const char* escena : {"menu_play", "menu_play_selectscreen", "menu_play", "menu", "menu_settings", "menu",
                               "scores", "menu", "menu_info"}) {
        h.go_to(escena, {platform::Effect::SlideLeft, 500});
        for (int f = 0; f < 45; ++f) {
            h.frames(1);
            lowest = std::min(lowest, h.app().audio().music().level());
            EXPECT_EQ(pieza(h.app()), "musica_menus.mp3") << escena;
        }
    }
    EXPECT_NEAR(lowest, 1.0, 1e-9);
}

TEST(Musica, WithSoundOffNothingPlaysAndTheThemeComesBackWhenItIsOn)
{
    Harness h(HarnessOptions{.run_startup = true});
    h.state().actualizar_sonido(0);
    h.run_ms(2000);
    auto& musica = h.app().audio().music();
    EXPECT_FALSE(musica.enabled());
    EXPECT_EQ(musica.level(), 0.0);
    h.state().actualizar_sonido(1);
    h.run_ms(100);
    EXPECT_GT(musica.level(), 0.0);
    EXPECT_LT(musica.level(), 1.0) << "fades back in rather than jumping";
    h.run_ms(600);
    EXPECT_NEAR(musica.level(), 1.0, 1e-9);
}

TEST(Musica, TheDesktopMusicChoiceSetsItsVolumeAndLeavesTheSoundSettingAlone)
{
    Harness h(HarnessOptions{.run_startup = true});
    h.run_ms(3000);
    auto& musica = h.app().audio().music();
    ASSERT_NEAR(musica.level(), 1.0, 1e-9);
    const struct {
        const char* valor;
        double nivel;
    } casos[] = {{"low", 0.4}, {"off", 0.0}, {"normal", 1.0}};
    for (const auto& caso : casos) {
        ASSERT_TRUE(core::fijarpreferencia(h.state(), core::kPrefMusica, caso.valor));
        h.run_ms(100);
        EXPECT_NEAR(musica.level(), caso.nivel, 1e-9) << caso.valor;
        EXPECT_EQ(h.state().sonido, 1) << "the game's sound setting is not the music's";
    }
    EXPECT_FALSE(core::fijarpreferencia(h.state(), core::kPrefMusica, "loud"));
}

class MusicaNivel : public levels_testing::NivelBolas {};

TEST_F(MusicaNivel, TheLoopComesInAsTheBannerLeavesAndThePanelAndTheResultLowerIt)
{
    auto& musica = h.app().audio().music();
    entrar("bolas");
    hasta(2950);
    EXPECT_EQ(pieza(h.app()), "") << "nothing new while the banner is up";
    hasta(3050);
    EXPECT_EQ(pieza(h.app()), "musica_bolas.mp3");
    EXPECT_LT(musica.level(), 0.2);
    hasta(6100);
    EXPECT_NEAR(musica.level(), 1.0, 1e-9);

    agarrar();
    pulsarpausa();
    h.run_ms(500);
    ASSERT_TRUE(nivel->pausa()->activado());
    EXPECT_NEAR(musica.level(), platform::Music::ducked_level, 1e-9);
    nivel->reanudar();
    h.run_ms(500);
    EXPECT_NEAR(musica.level(), 1.0, 1e-9);

    // The round runs out; the result window is read over the lowered loop, which goes on.
    h.run_ms(60000 + 1000 + 20 * 1000 + 500);
    ASSERT_TRUE(entrega.has_value());
    EXPECT_EQ(pieza(h.app()), "musica_bolas.mp3");
    EXPECT_NEAR(musica.level(), platform::Music::ducked_level, 1e-9);
    EXPECT_EQ(canalesocupados(), 0) << "the music takes no effect channel";
}

} // namespace
