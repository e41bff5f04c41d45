// The keyboard and controller focus over real screens: the order it takes, and a list row scrolled into view.

#include "support/harness.h"

#include "menus/menu_play_selectscreen.h"
#include "widgets/libscrollView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testing_support::Harness;

// Gives the ids of the buttons in the order the focus ring offers them for the current scene. A
// candidate that is not a button is dropped without a trace, so the list can be shorter than the
// ring's own walk.
std::vector<std::string> orden(Harness& h)
{
    std::vector<std::string> ids;
    for (const auto& o : h.app().focus_ring().candidates(h.app().scenes().current()->view_ptr()))
        if (auto* b = dynamic_cast<platform::Button*>(o.get()))
            ids.push_back(b->id);
    return ids;
}

TEST(MenuFocus, TheFocusReadsEachScreenInOrder)
{
    struct Case {
        const char* scene;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        // Two columns that do not line up: the signs, then the badges beside them.
        {"menu", {"play", "scores", "settings", "facebook", "rate", "moregames", "info", "quit"}},
        {"menu_play", {"back", "selectscreen", "random", "newtour"}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.go_to(c.scene);
        h.run_ms(2500);
        EXPECT_EQ(orden(h), c.ids) << c.scene;
    }
}

TEST(MenuFocus, TheArrowsWalkDownTheScreenListScrollingEachRowIntoView)
{
    Harness h;
    h.go_to("menu_play_selectscreen");
    h.run_ms(1000);
    auto* pantalla = dynamic_cast<menus::MenuPlaySelectscreen*>(h.app().scenes().current());
    ASSERT_NE(pantalla, nullptr);
    const platform::Bounds vista = pantalla->scrollmask()->fondobase().content_bounds();
    auto& ring = h.app().focus_ring();
    std::vector<std::string> vistos;
    h.app().inject_key(platform::Key::Tab); // the focus starts on Back
    vistos.push_back(dynamic_cast<platform::Button*>(ring.focused())->id);
    for (int i = 0; i < 14; ++i) {
        h.app().inject_key(platform::Key::Down);
        h.frames(1);
        auto* b = dynamic_cast<platform::Button*>(ring.focused());
        ASSERT_NE(b, nullptr);
        if (vistos.empty() || vistos.back() != b->id)
            vistos.push_back(b->id);
        const platform::Bounds caja = b->content_bounds();
        if (b->id != "back") {
            EXPECT_GE(caja.y_min, vista.y_min) << b->id;
            EXPECT_LE(caja.y_max, vista.y_max) << b->id;
        }
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"back", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Up walks back to the top, and a touch hides the ring.
    for (int i = 0; i < 12; ++i)
        h.app().inject_key(platform::Key::Up);
    EXPECT_EQ(dynamic_cast<platform::Button*>(ring.focused())->id, "back");
    h.tap(5, 5);
    EXPECT_FALSE(ring.shown());
}

TEST(MenuFocus, TheScoresBrowserIsWalkedTabsRowsThenMenuAndARowOpensItsRanking)
{
    Harness h;
    h.go_to("scores");
    h.run_ms(1000);
    auto& ring = h.app().focus_ring();
    std::vector<std::string> vistos;
    const auto nombre = [&] {
        auto* o = ring.focused();
        auto* b = dynamic_cast<platform::Button*>(o);
        if (b)
            return b->id;
        if (!o)
            return std::string();
        return o->tag.empty() ? "row " + std::to_string(reinterpret_cast<std::uintptr_t>(o)) : o->tag;
    };
    h.app().inject_key(platform::Key::Tab); // the focus starts on the first tab
    vistos.push_back(nombre());
    for (int i = 0; i < 16; ++i) {
        h.app().inject_key(platform::Key::Down);
        h.frames(1);
        if (vistos.empty() || vistos.back() != nombre())
            vistos.push_back(nombre());
    }
    ASSERT_GE(vistos.size(), 3u);
    EXPECT_EQ(vistos.front(), "solapasingle");
    EXPECT_EQ(vistos.back(), "menu");
    EXPECT_EQ(vistos.size(), 12u); // the tab, the ten screens' rows, Menu
    // Up onto the last row, then Enter opens its ranking beside the list.
    h.app().inject_key(platform::Key::Up);
    h.app().inject_key(platform::Key::Enter);
    h.run_ms(700);
    EXPECT_NE(h.find_image("english/ranking.png"), nullptr);
}

} // namespace
