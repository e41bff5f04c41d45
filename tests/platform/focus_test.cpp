#include "platform/display/stage.h"
#include "platform/input/focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Bounds;
using platform::Button;
using platform::FocusMove;
using platform::FocusRing;

TEST(FocusOrder, ReadsRowsTopToBottomAndEachRowLeftToRight)
{
    struct Case {
        const char* name;
        std::vector<Bounds> boxes;
        std::vector<std::size_t> order;
    };
    // Boxes are left, top, right, bottom with y growing downwards, and the order lists indices
    // into them. In the tall case the centres lie at y 100, 25 and 175, so the tall box is read
    // second although its top is level with the first short one.
    const Case cases[] = {
        {"one row out of order", {{300, 0, 400, 50}, {0, 0, 100, 50}, {150, 0, 250, 50}}, {1, 2, 0}},
        {"a column", {{0, 200, 100, 250}, {0, 0, 100, 50}, {0, 100, 100, 150}}, {1, 2, 0}},
        // A row holds boxes whose centres lie within the upper half of its first box, slightly off line.
        {"a ragged row, then the next", {{200, 10, 300, 60}, {0, 0, 100, 50}, {0, 80, 100, 130}}, {1, 0, 2}},
        {"a tall box beside two short ones", {{0, 0, 100, 200}, {200, 0, 300, 50}, {200, 150, 300, 200}}, {1, 0, 2}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::reading_order(c.boxes), c.order) << c.name;
}

class FocusRingTest : public ::testing::Test {
protected:
    FocusRingTest() : stage(960, 640), ring(stage.overlay(), 960, 640)
    {
        scene = platform::Group::create(stage.scenes().get());
    }

    std::shared_ptr<Button> boton(const std::string& id, double x, double y)
    {
        auto b = Button::create(scene.get(), id, "a.png", "b.png", 100, 40);
        b->set_position(x, y);
        // Having an action is what makes the button a candidate; the inert one in the first test
        // has none and is left out. The id is captured by copy because the parameter is gone when
        // the press comes.
        b->on_release = [this, id](Button&) { pulsados.push_back(id); };
        return b;
    }
    std::string enfocado() const
    {
        // Gives an empty string when nothing is focused, when the ring is hidden, or when the
        // focus is on something other than a Button, such as the alert's rectangle.
        auto* b = dynamic_cast<Button*>(ring.focused());
        return b && ring.shown() ? b->id : "";
    }
    std::vector<std::string> candidatos() const
    {
        std::vector<std::string> ids;
        // An object without a tag must be a Button: the reference cast throws otherwise, which
        // fails the test.
        for (const auto& o : ring.candidates(scene))
            ids.push_back(o->tag.empty() ? dynamic_cast<Button&>(*o).id : o->tag);
        return ids;
    }

    // Must stay above the ring, since members are built in declaration order and the ring takes
    // this stage's overlay.
    platform::Stage stage;
    FocusRing ring;
    platform::GroupPtr scene;
    std::vector<std::string> pulsados;
};

TEST_F(FocusRingTest, MovesInReadingOrderPressesAndSkipsWhatCannotBePressed)
{
    boton("b", 480, 100);
    boton("a", 200, 100);
    boton("c", 760, 100);
    boton("d", 700, 300);
    boton("e", 200, 500);
    boton("disabled", 480, 300)->enabled = false;
    boton("hidden", 480, 400)->visible = false;
    boton("offscreen", 480, 900); // a pause panel waiting below the screen
    auto inert = Button::create(scene.get(), "inert", "a.png", "b.png", 100, 40); // no action
    inert->set_position(100, 300);
    EXPECT_EQ(candidatos(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // The first key acts: the ring shows on the first control, and Enter presses it.
    EXPECT_TRUE(ring.press(scene));
    EXPECT_EQ(enfocado(), "a");
    EXPECT_EQ(pulsados, std::vector<std::string>{"a"});
    struct Paso {
        FocusMove move;
        const char* to;
    };
    const Paso pasos[] = {
        {FocusMove::Down, "e"},     // straight below, past the row between
        {FocusMove::Up, "a"},     {FocusMove::Right, "b"}, {FocusMove::Right, "c"},
        {FocusMove::Right, "c"},    // nothing further right: it stays
        {FocusMove::Down, "d"},     // below, overlapping across
        {FocusMove::Down, "e"},     // below and aside, the only one that way
        {FocusMove::Down, "e"},   {FocusMove::Left, "e"},
        {FocusMove::Right, "d"},    // the nearest of those to the right
        {FocusMove::Up, "c"},     {FocusMove::Left, "b"},
        {FocusMove::Next, "c"},   {FocusMove::Next, "d"}, {FocusMove::Next, "e"}, {FocusMove::Next, "a"}, // Tab wraps
        {FocusMove::Previous, "e"},
    };
    for (const auto& p : pasos) {
        EXPECT_TRUE(ring.move(scene, p.move));
        EXPECT_EQ(enfocado(), p.to) << "after a move to " << static_cast<int>(p.move);
    }
    EXPECT_TRUE(ring.press(scene));
    EXPECT_EQ(pulsados, (std::vector<std::string>{"a", "e"}));
    ring.hide();
    EXPECT_TRUE(ring.move(scene, FocusMove::Next)); // a hidden ring moves on from where it was
    EXPECT_EQ(enfocado(), "a");
    ring.hide();
    EXPECT_TRUE(ring.press(scene)); // and presses where it was
    EXPECT_EQ(pulsados, (std::vector<std::string>{"a", "e", "a"}));
}

TEST(FocusOrder, ColumnsThatDoNotLineUpReadOneAfterTheOther)
{
    struct Case {
        const char* name;
        std::vector<Bounds> boxes;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        // Three signs beside four badges at other heights: the signs, then the badges.
        {"signs and badges",
         {{700, 100, 800, 190}, {250, 130, 700, 220}, {700, 230, 800, 320}, {250, 270, 700, 370},
          {700, 350, 800, 450}, {250, 420, 700, 510}, {700, 460, 800, 560}},
         {1, 3, 5, 0, 2, 4, 6}},
        // A grid reads row by row.
        {"a grid", {{0, 0, 100, 50}, {200, 0, 300, 50}, {0, 100, 100, 150}, {200, 100, 300, 150}}, {0, 1, 2, 3}},
        // A lone box beside a column is no second column.
        {"a column and one beside", {{0, 0, 100, 50}, {0, 100, 100, 150}, {200, 60, 300, 90}}, {0, 2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::reading_order(c.boxes), c.order) << c.name;
}

TEST_F(FocusRingTest, AnAlertOverTheSceneKeepsTheFocusAndAButtonGoneHandsItOn)
{
    boton("a", 200, 100);
    auto b = boton("b", 400, 100);
    ring.move(scene, FocusMove::Next);
    ring.move(scene, FocusMove::Next);
    ASSERT_EQ(enfocado(), "b");
    // An alert's button: a rectangle that takes taps.
    auto ok = platform::Rect::create(stage.overlay().get(), 120, 40);
    ok->set_position(480, 320);
    // The backdrop in the next test also handles touches but leaves this unset, and it is not
    // listed as a candidate.
    ok->focusable = true;
    ok->tag = "ok";
    int taps = 0;
    ok->on_touch([&](const platform::TouchEvent& e) {
        taps += e.phase == platform::TouchPhase::Ended;
        return true;
    });
    EXPECT_EQ(candidatos(), std::vector<std::string>{"ok"});
    ring.move(scene, FocusMove::Next);
    // Compared by pointer, because enfocado() gives an empty string for a Rect.
    EXPECT_EQ(ring.focused(), ok.get());
    EXPECT_TRUE(ring.press(scene));
    EXPECT_EQ(taps, 1);
    // b held the focus before the alert opened, so removing both leaves neither the current target
    // nor the earlier one to return to.
    ok->remove_self();
    b->remove_self();
    ring.update(scene); // the next frame: the focus goes to what is left
    EXPECT_EQ(enfocado(), "a");
    const auto* drawn = stage.overlay()->children().back().get();
    EXPECT_EQ(drawn->tag, "focusring");
    EXPECT_TRUE(drawn->visible);
}

TEST_F(FocusRingTest, ADialogsBackdropHidesTheButtonsBehindIt)
{
    boton("menu", 480, 600);
    boton("back", 100, 50);
    // Order of creation matters: the backdrop covers menu and back, which were added before it,
    // but not no and yes, which come after.
    auto fondo = platform::Rect::create(scene.get(), 960, 640); // a confirmation's backdrop
    fondo->set_position(480, 320);
    fondo->on_touch([](const platform::TouchEvent&) { return true; });
    boton("no", 600, 320);
    boton("yes", 360, 320);
    EXPECT_EQ(candidatos(), (std::vector<std::string>{"yes", "no"}));
    fondo->remove_self();
    EXPECT_EQ(candidatos(), (std::vector<std::string>{"back", "yes", "no", "menu"}));
}

TEST_F(FocusRingTest, AScrollViewsRowsAreOneBlockEnteredAndLeftByTheArrows)
{
    auto view = platform::Group::create(scene.get());
    view->set_clip(platform::ClipRect{0, 100, 960, 300});
    auto content = platform::Group::create(view.get());
    content->on_reveal([&](const Bounds& b) { content->y += b.y_max > 400 ? 400 - b.y_max : 100 - b.y_min; });
    boton("back", 800, 50);
    boton("menu", 480, 450); // below the view, above its hidden rows
    for (int i = 1; i <= 6; ++i) {
        auto b = Button::create(content.get(), std::to_string(i), "a.png", "b.png", 300, 60);
        b->set_position(480, 70 + 100 * i); // rows 4 to 6 start out below the view's bottom edge
        b->on_release = [](Button&) {};
    }
    EXPECT_EQ(candidatos(), (std::vector<std::string>{"back", "1", "2", "3", "4", "5", "6", "menu"}));
    std::vector<std::string> down;
    for (int i = 0; i < 9; ++i) {
        ring.move(scene, FocusMove::Down);
        if (down.empty() || down.back() != enfocado())
            down.push_back(enfocado());
    }
    // The first Down moves on from where the focus starts (Back) into the list.
    EXPECT_EQ(down, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "menu"}));
    std::vector<std::string> up{enfocado()};
    for (int i = 0; i < 9; ++i) {
        ring.move(scene, FocusMove::Up);
        if (up.empty() || up.back() != enfocado())
            up.push_back(enfocado());
    }
    EXPECT_EQ(up, (std::vector<std::string>{"menu", "6", "5", "4", "3", "2", "1", "back"}));
}

TEST_F(FocusRingTest, AButtonOutsideAScrollViewsClipIsScrolledIntoView)
{
    auto content = platform::Group::create(scene.get());
    content->set_clip(platform::ClipRect{0, 0, 960, 300});
    std::vector<Bounds> reveals;
    content->on_reveal([&](const Bounds& b) { reveals.push_back(b); });
    boton("top", 480, 100);
    auto below = Button::create(content.get(), "below", "a.png", "b.png", 100, 40);
    below->set_position(480, 500); // clipped away, yet reachable
    below->on_release = [](Button&) {};
    EXPECT_EQ(candidatos(), (std::vector<std::string>{"top", "below"}));
    ring.move(scene, FocusMove::Next);
    // top lies outside the clipped group, so focusing it asks for no scrolling.
    EXPECT_TRUE(reveals.empty());
    ring.move(scene, FocusMove::Next);
    ASSERT_EQ(reveals.size(), 1u);
    // The button is 40 high and centred on y 500, so its top edge is at 480.
    EXPECT_DOUBLE_EQ(reveals[0].y_min, 480);
}

} // namespace
