// The Controls screen played as its players would: from the keyboard alone and from a controller alone
// (keys and buttons through SDL, the focus ring reaching the cells), a rebinding that swaps, Defaults, and
// the choices kept in the preferences file for the next start.

#include "support/harness.h"

#include "core/escritorio.h"
#include "menus/menu_controles.h"
#include "platform/storage/preferences.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

using platform::Action;
using platform::Key;
using platform::PadButton;
using testing_support::Harness;

class PantallaControles : public ::testing::Test {
protected:
    PantallaControles() : h(testing_support::HarnessOptions{.run_startup = true}) {}

    void SetUp() override
    {
        h.run_ms(3000);
        h.go_to("menu_controles");
        h.frames(2);
        pantalla = dynamic_cast<menus::MenuControles*>(h.app().scenes().current());
        ASSERT_NE(pantalla, nullptr);
    }
    platform::SyntheticInput& entrada() { return h.app().synthetic(); }
    std::string enfocado()
    {
        const auto* f = h.app().focus_ring().focused();
        return f && h.app().focus_ring().shown() ? f->tag : "";
    }
    void tecla(SDL_Keycode k)
    {
        entrada().key(k, true);
        entrada().key(k, false);
        h.frames(1);
    }
    void boton(PadButton b)
    {
        entrada().pad_button(b, true);
        entrada().pad_button(b, false);
        h.frames(1);
    }
    // Steps the focus (Tab, or the D-pad down or up) until it is on the cell tagged `tag`; false when it
    // never comes.
    bool llegar(const std::string& tag, bool mando, PadButton paso = PadButton::DpadDown)
    {
        for (int i = 0; i < 60; ++i) {
            if (enfocado() == tag)
                return true;
            if (mando)
                boton(paso);
            else
                tecla(SDLK_TAB);
        }
        return false;
    }
    const platform::Bindings& controles() { return h.app().controls().bindings(); }

    Harness h;
    menus::MenuControles* pantalla = nullptr;
};

TEST_F(PantallaControles, AKeyIsBoundFromTheKeyboardAloneAndASecondBindingSwaps)
{
    ASSERT_TRUE(llegar("controles:key:fire", false));
    tecla(SDLK_RETURN);
    ASSERT_TRUE(pantalla->esperando());
    tecla(SDLK_f);
    EXPECT_FALSE(pantalla->esperando());
    EXPECT_EQ(controles().keys_of(Action::Fire), std::vector<Key>{*platform::key_of_name("F")});

    ASSERT_TRUE(llegar("controles:key:pause", false));
    tecla(SDLK_RETURN);
    tecla(SDLK_f); // F was on Fire: Fire takes Escape, Pause's key
    EXPECT_EQ(controles().keys_of(Action::Pause), std::vector<Key>{*platform::key_of_name("F")});
    EXPECT_EQ(controles().keys_of(Action::Fire), std::vector<Key>{Key::Escape});
    EXPECT_NE(pantalla->estado_linea().find("F"), std::string::npos) << pantalla->estado_linea();

    ASSERT_TRUE(llegar("controles:key:aim_up", false));
    tecla(SDLK_RETURN);
    tecla(SDLK_ESCAPE); // cancels
    EXPECT_FALSE(pantalla->esperando());
    EXPECT_EQ(controles().keys_of(Action::AimUp), std::vector<Key>{Key::Up});

    // Kept for the next start: the file read again gives the same table.
    platform::Preferences otra;
    ASSERT_TRUE(otra.load(h.documents() / core::kFicheroPreferencias));
    EXPECT_EQ(platform::bindings_of_entries(otra.values()), controles());

    ASSERT_TRUE(llegar("controles:defaults", false));
    tecla(SDLK_RETURN);
    EXPECT_EQ(controles(), platform::Bindings::defaults());
}

TEST_F(PantallaControles, AButtonAndTheSensitivityAreSetFromAControllerAlone)
{
    ASSERT_TRUE(entrada().attach_pad());
    ASSERT_TRUE(llegar("controles:pad:fire", true));
    boton(PadButton::A);
    ASSERT_TRUE(pantalla->esperando());
    boton(PadButton::X);
    EXPECT_EQ(controles().buttons_of(Action::Fire), std::vector<PadButton>{PadButton::X});

    ASSERT_TRUE(llegar("controles:sensitivity:-", true));
    boton(PadButton::A);
    boton(PadButton::A);
    EXPECT_EQ(controles().pad_sensitivity, 0.5);

    // Waiting gives up by itself, so that a controller alone is never stuck.
    ASSERT_TRUE(llegar("controles:pad:pause", true, PadButton::DpadUp));
    boton(PadButton::A);
    ASSERT_TRUE(pantalla->esperando());
    h.run_ms(5100);
    EXPECT_FALSE(pantalla->esperando());
    EXPECT_EQ(controles().buttons_of(Action::Pause), std::vector<PadButton>{PadButton::Start});

    platform::Preferences otra;
    ASSERT_TRUE(otra.load(h.documents() / core::kFicheroPreferencias));
    EXPECT_EQ(platform::bindings_of_entries(otra.values()), controles());
    boton(PadButton::B); // back to the settings
    h.run_ms(700);
    EXPECT_EQ(h.current_scene(), "menu_settings");
}

TEST_F(PantallaControles, TheSettingsScreensDesktopSectionOpensIt)
{
    h.go_to("menu_settings");
    h.frames(2);
    ASSERT_TRUE(llegar("escritorio:controles", false));
    tecla(SDLK_RETURN);
    h.run_ms(700);
    EXPECT_EQ(h.current_scene(), "menu_controles");
}

} // namespace
