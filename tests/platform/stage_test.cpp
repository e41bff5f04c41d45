/*
 * Checks the display tree behind the stage: which object a touch or wheel turn reaches, how
 * sprites step, when removed objects are freed, and what dump_json writes. The tests build objects
 * under stage.scenes(), send events in the coordinates of the 960 by 640 stage, and note in the
 * listeners who was called. advance moves sprite time on, while end_frame lets go of objects
 * removed during the frame.
 */
#include "platform/display/stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::TouchEvent;
using platform::TouchPhase;

TouchEvent touch(TouchPhase phase, int id, double x, double y)
{
    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

struct StageTest : ::testing::Test {
    platform::Stage stage{960, 640};
    platform::Group& layer() { return *stage.scenes(); }
};

// A rect is centred on its position, so back covers 0..200 and front 50..250 both ways, and the
// later child is in front. front's listener returns false, which passes the touch at (120, 120) on
// to back; back returns true, which stops it.
TEST_F(StageTest, TouchGoesFrontToBackUntilConsumed)
{
    std::vector<std::string> order;
    auto back = platform::Rect::create(&layer(), 200, 200);
    back->set_position(100, 100);
    back->on_touch([&](const TouchEvent&) { order.push_back("back"); return true; });
    auto front = platform::Rect::create(&layer(), 200, 200);
    front->set_position(150, 150);
    front->on_touch([&](const TouchEvent&) { order.push_back("front"); return false; });

    stage.dispatch_touch(touch(TouchPhase::Began, 1, 120, 120)); // both under the point
    stage.dispatch_touch(touch(TouchPhase::Began, 2, 20, 20));   // only back
    stage.dispatch_touch(touch(TouchPhase::Began, 3, 240, 240)); // only front
    EXPECT_EQ(order, (std::vector<std::string>{"front", "back", "back", "front"}));

    order.clear();
    front->to_back();
    stage.dispatch_touch(touch(TouchPhase::Began, 4, 120, 120));
    EXPECT_EQ(order, (std::vector<std::string>{"back"}));
}

TEST_F(StageTest, FocusKeepsAFingerOnItsObjectAndMultitouchIsPerFinger)
{
    std::vector<std::string> seen;
    auto gun = platform::Rect::create(&layer(), 100, 100);
    gun->set_position(100, 500);
    gun->on_touch([&](const TouchEvent& e) {
        // Focus is kept per finger id and taken when the finger goes down, so the gun's hold on
        // finger 1 leaves finger 2 free.
        if (e.phase == TouchPhase::Began)
            stage.set_focus(gun, e.id);
        seen.push_back("gun" + std::to_string(e.id));
        return true;
    });
    auto layer_all = platform::Rect::create(&layer(), 960, 640);
    layer_all->set_anchor(0, 0);
    // The rect covers the whole stage and was added last, so without this it would take each touch
    // before the gun.
    layer_all->to_back();
    layer_all->on_touch([&](const TouchEvent& e) { seen.push_back("layer" + std::to_string(e.id)); return true; });

    stage.dispatch_touch(touch(TouchPhase::Began, 1, 100, 500));
    stage.dispatch_touch(touch(TouchPhase::Moved, 1, 700, 100)); // far away, still the gun's
    stage.dispatch_touch(touch(TouchPhase::Began, 2, 700, 100)); // second finger: the layer
    stage.dispatch_touch(touch(TouchPhase::Ended, 1, 700, 100));
    stage.dispatch_touch(touch(TouchPhase::Moved, 1, 100, 500)); // no focus any more
    // The second gun1 and the one for Ended come from the focus, as (700, 100) is off the gun. The
    // last comes from the position: Ended dropped the focus, and (100, 500) lies on the gun.
    EXPECT_EQ(seen, (std::vector<std::string>{"gun1", "gun1", "layer2", "gun1", "gun1"}));
    EXPECT_EQ(stage.focus(1), nullptr);
}

TEST_F(StageTest, SpritesStepWhileUnderTheRootWhateverTheTreeDoesBetweenFrames)
{
    auto make = [](platform::Group* parent) {
        auto sprite = platform::Sprite::create(parent, {"a.png", "b.png", "c.png", "d.png"}, 10, 10);
        // Plays frames 0 to 3 at 100 ms each and loops, so an advance of 100 moves a sprite on by
        // exactly one frame.
        sprite->play(0, 3, 100, true);
        return sprite;
    };
    auto early = make(&layer());
    stage.advance(100);
    EXPECT_EQ(early->frame(), 1u);
    // Added later, inside a new group: stepped from the next frame on.
    auto group = platform::Group::create(&layer());
    auto late = make(group.get());
    stage.advance(100);
    EXPECT_EQ(early->frame(), 2u);
    EXPECT_EQ(late->frame(), 1u);
    // Detached (its group off the tree): no longer stepped.
    auto kept = group; // the group stays alive off the tree
    group->remove_self();
    stage.end_frame();
    stage.advance(100);
    EXPECT_EQ(early->frame(), 3u);
    EXPECT_EQ(late->frame(), 1u);
    auto again = platform::Group::create(&layer());
    auto third = make(again.get());
    early->remove_self();
    early.reset();
    stage.end_frame(); // the removed sprite is freed: the next step must not touch it
    stage.advance(100);
    EXPECT_EQ(third->frame(), 1u);
    EXPECT_EQ(late->frame(), 1u);
}

// Readers of the pictures (the built-in player) skip them while nothing has changed what they show: every
// change of the file shown must be told, and only those.
TEST_F(StageTest, PictureVersionGrowsExactlyWhenAPictureShowsAnotherFile)
{
    auto image = platform::Image::create(&layer(), "a.png", 10, 10);
    auto sprite = platform::Sprite::create(&layer(), {"a.png", "b.png", "c.png"}, 10, 10);
    sprite->play(0, 2, 100, false);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    // The cases build on each other and must stay in this order. The sprite plays frames 0 to 2
    // once at 100 ms each: 60 + 40 ms bring frame 1, the next 200 reach the last frame, 2, and 300
    // more change nothing. set_frame(2) thus names the frame already shown.
    const Case cases[] = {
        {"the same file again", [&] { image->set_file("a.png"); }, false},
        {"another file", [&] { image->set_file("b.png"); }, true},
        {"part of a frame's time", [&] { stage.advance(60); }, false},
        {"the rest of it", [&] { stage.advance(40); }, true},
        {"two frames' time at once", [&] { stage.advance(200); }, true},
        {"past the end of a play once", [&] { stage.advance(300); }, false},
        {"the frame already shown", [&] { sprite->set_frame(2); }, false},
        {"another frame", [&] { sprite->set_frame(0); }, true},
        {"a play from the frame shown", [&] { sprite->play(0, 1, 100, true); }, false},
    };
    for (const auto& c : cases) {
        // The counter is shared by all display objects, so what matters is whether the step
        // changes it, not its value.
        const auto before = platform::DisplayObject::picture_version();
        c.act();
        EXPECT_EQ(platform::DisplayObject::picture_version() != before, c.changes) << c.what;
    }
    EXPECT_EQ(image->file(), "b.png");
    EXPECT_EQ(sprite->current_file(), "a.png");
}

TEST_F(StageTest, ButtonActsOnReleaseInsideOnly)
{
    int released = 0;
    // Centred at (480, 320), the button covers 430..530 by 295..345: (485, 325) is inside, (900,
    // 600) is not.
    auto button = platform::Button::create(&layer(), "play", "a.png", "b.png", 100, 50);
    button->set_position(480, 320);
    button->on_release = [&](platform::Button& b) { EXPECT_EQ(b.id, "play"); ++released; };

    stage.dispatch_touch(touch(TouchPhase::Began, 1, 480, 320));
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(button->current_file(), "b.png");
    stage.dispatch_touch(touch(TouchPhase::Ended, 1, 485, 325));
    EXPECT_EQ(released, 1);

    stage.dispatch_touch(touch(TouchPhase::Began, 1, 480, 320));
    stage.dispatch_touch(touch(TouchPhase::Moved, 1, 900, 600));
    EXPECT_FALSE(button->pressed());
    stage.dispatch_touch(touch(TouchPhase::Ended, 1, 900, 600)); // released outside
    stage.dispatch_touch(touch(TouchPhase::Began, 2, 480, 320));
    // Cancelling lifts the button without calling on_release, so the count stays at 1.
    stage.cancel_all_touches();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(button->pressed());
}

TEST_F(StageTest, ClipCutsTouchesAndHiddenObjectsTakeNone)
{
    int hits = 0;
    auto view = platform::Group::create(&layer());
    view->set_position(100, 100);
    // The clip is given in the group's own coordinates, so on screen it covers 100..300 by
    // 100..200. The row reaches down to 500, which puts (150, 350) on the row but outside the
    // clip.
    view->set_clip(platform::ClipRect{0, 0, 200, 100});
    auto row = platform::Rect::create(view.get(), 200, 400);
    row->set_anchor(0, 0);
    row->on_touch([&](const TouchEvent&) { ++hits; return true; });

    stage.dispatch_touch(touch(TouchPhase::Began, 1, 150, 150)); // inside the clip
    stage.dispatch_touch(touch(TouchPhase::Began, 2, 150, 350)); // on the row, outside the clip
    EXPECT_EQ(hits, 1);
    row->visible = false;
    stage.dispatch_touch(touch(TouchPhase::Began, 3, 150, 150));
    EXPECT_EQ(hits, 1);
    row->hit_when_hidden = true;
    stage.dispatch_touch(touch(TouchPhase::Began, 4, 150, 150));
    EXPECT_EQ(hits, 2);
}

TEST_F(StageTest, TouchesAndWheelTurnsReachAClippedRowOnlyInsideTheClipEdgesIncluded)
{
    auto view = platform::Group::create(&layer());
    view->set_position(100, 100);
    view->set_clip(platform::ClipRect{0, 0, 200, 100}); // screen 100..300 across, 100..200 down
    auto row = platform::Rect::create(view.get(), 400, 400); // reaches past the clip on every side
    row->set_anchor(0, 0);
    // On screen the row covers 0..400 by 50..450, so a miss at 99 or 301 across, or at 99 or 201
    // down, can only be due to the clip.
    row->set_position(-100, -50);
    int touches = 0, turns = 0;
    row->on_touch([&](const TouchEvent&) { ++touches; return true; });
    row->on_scroll([&](const platform::ScrollInput&) { ++turns; return true; });
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {150, 150, true},  {100, 150, true},  {300, 150, true},  {150, 100, true}, {150, 200, true},
        {99, 150, false},  {301, 150, false}, {150, 99, false},  {150, 201, false},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The counts run on over the cases, so each is compared with its value before: inside,
        // Began and Ended make 2 touches and the wheel 1 turn.
        const int touched = touches, turned = turns;
        stage.dispatch_touch(touch(TouchPhase::Began, ++id, c.x, c.y));
        stage.dispatch_touch(touch(TouchPhase::Ended, id, c.x, c.y));
        EXPECT_EQ(stage.dispatch_scroll({c.x, c.y}, {1, 0}), c.inside);
        EXPECT_EQ(touches - touched, c.inside ? 2 : 0);
        EXPECT_EQ(turns - turned, c.inside ? 1 : 0);
    }
}

TEST_F(StageTest, RemovingObjectsFromTheirOwnListenerIsSafe)
{
    auto group = platform::Group::create(&layer());
    // Watches the object without keeping it alive; the block below drops the local pointer too, so
    // the tree is what holds it until the touch.
    std::weak_ptr<platform::DisplayObject> weak;
    {
        auto target = platform::Rect::create(group.get(), 50, 50);
        target->set_position(50, 50);
        // The listener holds the group, the group the target, and the target the listener. clear()
        // breaks this ring, and the listener's hold on the group ends when the target is freed.
        target->on_touch([group](const TouchEvent&) {
            group->clear(); // removes the object whose listener is running
            return true;
        });
        weak = target;
    }
    stage.dispatch_touch(touch(TouchPhase::Began, 1, 50, 50));
    EXPECT_EQ(group->num_children(), 0u);
    EXPECT_FALSE(weak.expired()); // held until the frame ends
    stage.end_frame();
    EXPECT_TRUE(weak.expired());
}

TEST_F(StageTest, BoundsFollowTransformsAndDumpListsTheTree)
{
    auto group = platform::Group::create(&layer());
    group->set_position(100, 50);
    group->xscale = group->yscale = 2;
    auto image = platform::Image::create(group.get(), "english/boton.png", 40, 20);
    image->set_anchor(0, 0);
    image->set_position(10, 10);
    // The group's position plus twice the local one: 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70 for
    // the corner, then 80 and 40 more for the doubled size.
    const auto b = image->content_bounds();
    EXPECT_DOUBLE_EQ(b.x_min, 120);
    EXPECT_DOUBLE_EQ(b.y_min, 70);
    EXPECT_DOUBLE_EQ(b.x_max, 200);
    EXPECT_DOUBLE_EQ(b.y_max, 110);

    auto button = platform::Button::create(group.get(), "jugar", "n.png", "p.png", 10, 10);
    button->visible = false;
    const std::string json = stage.dump_json();
    // Compares the whole entry as text, so the order of the fields and the form of the numbers,
    // 120 and not 120.0, are part of the check.
    EXPECT_NE(json.find(R"({"kind":"image","image":"english/boton.png","text":null,"id":null,"bounds":[120,70,200,110],"visible":true,"alpha":1,"children":[]})"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("kind":"button","image":"n.png","text":null,"id":"jugar")"), std::string::npos);
    EXPECT_NE(json.find(R"("visible":false)"), std::string::npos);
}

// Names and texts come from files and players: bytes that are not UTF-8 must not break the JSON.
TEST_F(StageTest, DumpIsValidUtf8WhateverTheTextsHold)
{
    struct Case {
        std::string tag, shown;
    };
    // One replacement for each byte that cannot be read, not for each sequence: the three bytes of
    // the surrogate give three. shown holds the escape as it stands in the JSON, a backslash and
    // ufffd. In a new case, mind that a letter from a to f right after a \x escape is read as part
    // of it.
    const Case cases[] = {
        {"Jos\xE9", "Jos\\ufffd"},                        // a Latin-1 letter
        {"\xC3\xA9t\xC3\xA9 \xE2\x9C\x93", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93"}, // UTF-8 passes unchanged
        {"\xC0\xAF", "\\ufffd\\ufffd"},                     // an overlong "/"
        {"\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},             // a surrogate
        {"cut \xE2\x9C", "cut \\ufffd\\ufffd"},                // a sequence cut short
        {"\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},       // past U+10FFFF
    };
    for (const auto& c : cases) {
        auto group = platform::Group::create(&layer());
        group->tag = c.tag;
        const std::string json = stage.dump_json();
        EXPECT_NE(json.find("\"tag\":\"" + c.shown + "\""), std::string::npos) << json;
        group->remove_self();
    }
}

} // namespace
