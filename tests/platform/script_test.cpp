/*
 * Checks how script text becomes timed actions, and how input and work queued during a frame are
 * handed over. The parser tests feed text to ScriptPlayer::load and read back the sorted actions
 * or the error. One test steps an App over a script file and compares its two clocks. The AppInput
 * tests run frames through a Harness while an input observer and a per-frame task write to one
 * list, so the list's order is the order of the calls.
 */
#include "platform/app/script.h"
#include "platform/input/input.h"

#include "platform/app/app.h"
#include "platform/storage/files.h"
#include "support/harness.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Twelve lines go in; the comment line and the blank one give no action, which leaves ten. The key
// line stands fifth but has the lowest time, so it must come out as a[0], ahead of the down at
// 500.
TEST(Script, ParsesEveryActionInTimeOrder)
{
    platform::ScriptPlayer player;
    std::string error;
    ASSERT_TRUE(player.load("# menu, then play\n"
                            "500 down 1 480 320\n"
                            "520 move 1 481.5 321\n"
                            "540 up 1 481.5 321\n"
                            "100 key escape\n"
                            "\n"
                            "600 suspend\n700 resume\n800 alert 2\n900 screenshot /tmp/a b.png\n950 dump out.json\n1000 quit\n",
                            &error))
        << error;
    const auto& a = player.actions();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].verb, "key");
    EXPECT_EQ(a[1].verb, "down");
    EXPECT_DOUBLE_EQ(a[2].x, 481.5);
    EXPECT_EQ(a[6].number, 2);
    // The text runs to the end of the line, so a path may hold spaces.
    EXPECT_EQ(a[7].text, "/tmp/a b.png");
}

TEST(Script, BadLinesAreReportedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    // The second text starts with a good line, which shows that the number reported is that of the
    // failing line.
    const Case cases[] = {
        {"100 down 1 2\n", "script:1:"},
        {"100 up 1 2 3\nabc down 1 2 3\n", "script:2:"},
        {"100 jump\n", "unknown action"},
        {"100 key f13\n", "unknown key"},
        {"100 alert 0\n", "script:1:"},
        {"100 quit now\n", "unexpected"},
        {"-5 quit\n", "script:1:"},
    };
    for (const auto& c : cases) {
        platform::ScriptPlayer player;
        std::string error;
        EXPECT_FALSE(player.load(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

// A headless run whose script suspends the game for 2 s: the game's clock stands still meanwhile, the
// script's goes on, so its resume and the lines after it come due.
TEST(Script, TimeRunsOnWhileTheGameIsSuspended)
{
    // Declared before the app and so destroyed after it: the app's script and data directory lie
    // inside.
    testing_support::TempFolder folder{"tarvexa-script"};
    ASSERT_TRUE(platform::write_file(folder / "s.txt", "1000 suspend\n3000 resume\n3500 quit\n"));
    platform::AppOptions o;
    o.headless = true;
    o.data_dir = folder / "docs";
    o.resources = TARVEXA_RESOURCE_DIR;
    o.script = folder / "s.txt";
    platform::App app(o);
    ASSERT_TRUE(app.init());
    std::vector<platform::LifecycleEvent> events;
    // Added after init(), yet the list checked below begins with Start, so Start must still reach
    // a listener added here.
    app.on_lifecycle([&](platform::LifecycleEvent e) { events.push_back(e); });
    // Frame by frame, as the run loop would (the browser's loop never returns), with 10 s as a guard.
    while (!app.quitting() && app.clock().frames() < 600)
        app.step();
    EXPECT_TRUE(app.quitting()) << "the script's quit never came due";
    const double frame = platform::FrameClock::frame_ms_virtual;
    // The guard counts 600 frames as 10 s, or 60 a second, so 3500 ms is about 210 frames.
    EXPECT_NEAR(static_cast<double>(app.clock().frames()), 3500 / frame, 1);
    // Uptime covers the suspension; the game's clock gives 3500 - (3000 - 1000) = 1500.
    EXPECT_NEAR(app.clock().uptime_ms(), 3500, frame);
    EXPECT_NEAR(app.clock().now_ms(), 1500, frame); // the game's time left out the 2 s suspension
    using E = platform::LifecycleEvent;
    EXPECT_EQ(events, (std::vector<E>{E::Start, E::Suspend, E::Resume}));
}

} // namespace

namespace {

TEST(Script, ParsesTheMouseKeyAndControllerActions)
{
    platform::ScriptPlayer player;
    std::string error;
    ASSERT_TRUE(player.load("100 pointer 150 430.5\n"
                            "110 mouse down left 150 430\n"
                            "120 mouse up right 1 2\n"
                            "130 keydown Left Shift\n"
                            "140 keyup tab\n"
                            "150 pad attach\n"
                            "160 pad axis righttrigger 0.5\n"
                            "170 pad down dpup\n"
                            "180 pad up start\n"
                            "190 pad detach\n",
                            &error))
        << error;
    // The lines are already in time order, so an index here is the line's place in the text. A
    // mouse line keeps down or up in text and the button in number; a pad axis line keeps the axis
    // in number and its position in value.
    const auto& a = player.actions();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].verb, "pointer");
    EXPECT_DOUBLE_EQ(a[0].y, 430.5);
    EXPECT_EQ(a[1].text, "down");
    EXPECT_EQ(a[1].number, static_cast<int>(platform::MouseButton::Left));
    EXPECT_EQ(a[2].number, static_cast<int>(platform::MouseButton::Right));
    EXPECT_EQ(a[3].text, "Left Shift");
    EXPECT_EQ(a[6].number, static_cast<int>(platform::PadAxis::RightTrigger));
    EXPECT_DOUBLE_EQ(a[6].value, 0.5);
    EXPECT_EQ(a[7].number, static_cast<int>(platform::PadButton::DpadUp));
    EXPECT_EQ(a[8].number, static_cast<int>(platform::PadButton::Start));
}

TEST(Script, BadInputActionsAreRefused)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    // A nan slips through a range test made of value < -1 or value > 1, since both comparisons are
    // false for it, so it has its own case next to 1.5.
    const Case cases[] = {
        {"100 pointer 1\n", "expected X Y"},
        {"100 mouse press left 1 2\n", "expected down or up"},
        {"100 mouse down thumb 1 2\n", "expected left, right or middle"},
        {"100 mouse down left 1\n", "expected X Y"},
        {"100 keydown NoSuchKey\n", "unknown key"},
        {"100 keyup\n", "unknown key"},
        {"100 pad axis leftz 0.5\n", "unknown controller axis"},
        {"100 pad axis leftx 1.5\n", "from -1 to 1"},
        {"100 pad axis leftx nan\n", "from -1 to 1"},
        {"100 pad down turbo\n", "unknown controller button"},
        {"100 pad shake\n", "unknown controller action"},
        {"100 pad attach now\n", "unexpected"},
    };
    for (const auto& c : cases) {
        platform::ScriptPlayer player;
        std::string error;
        EXPECT_FALSE(player.load(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_NE(error.find("script:1:"), std::string::npos) << error;
    }
}

} // namespace

// Input the game makes up during a frame on the window's behalf comes with the next frame's input: seen by
// the observers (the recorder) as the window's own, before that frame's work, once.
TEST(AppInput, DeliveredWithTheNextFramesInputNotInTheFrame)
{
    testing_support::Harness h;
    auto& app = h.app();
    std::vector<std::string> seen;
    // in_frame tells an event handed over during the frame's work from one that comes with the
    // input before it.
    const int observer = app.add_input_observer([&](const platform::InputEvent& e, bool in_frame) {
        if (const auto* p = std::get_if<platform::PointerInput>(&e))
            seen.push_back("pointer " + std::to_string(static_cast<int>(p->x)) + (in_frame ? " in frame" : " with input"));
    });
    int frame = 0;
    auto task = app.on_frame([&](double) {
        ++frame;
        seen.push_back("work " + std::to_string(frame));
        if (frame == 1)
            app.deliver_with_next_input(platform::PointerInput{12, 34});
    });
    h.frames(3);
    // Both callbacks refer to locals, and h, declared first, is destroyed after them, so the
    // callbacks are taken off before the function returns.
    task.cancel();
    app.remove_input_observer(observer);
    const std::vector<std::string> want = {"work 1", "pointer 12 with input", "work 2", "work 3"};
    EXPECT_EQ(seen, want);
}

// Work an answer starts during a frame (entering a level) runs once, with the next frame's input: before that
// frame's work, as a replay's own entry does, and after the input delivered with it.
TEST(AppInput, WorkRunsWithTheNextFramesInput)
{
    testing_support::Harness h;
    auto& app = h.app();
    std::vector<std::string> seen;
    const int observer = app.add_input_observer([&](const platform::InputEvent& e, bool) {
        if (std::holds_alternative<platform::PointerInput>(e))
            seen.push_back("pointer");
    });
    int frame = 0;
    auto task = app.on_frame([&](double) {
        ++frame;
        seen.push_back("work " + std::to_string(frame));
        if (frame == 1) {
            // Queued before the pointer, yet expected after it: the order of these two calls does
            // not put the work first.
            app.run_with_next_input([&] { seen.push_back("entry"); });
            app.deliver_with_next_input(platform::PointerInput{1, 2});
        }
    });
    h.frames(3);
    task.cancel();
    app.remove_input_observer(observer);
    const std::vector<std::string> want = {"work 1", "pointer", "entry", "work 2", "work 3"};
    EXPECT_EQ(seen, want);
}
