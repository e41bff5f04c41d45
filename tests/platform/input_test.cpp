/*
 * Checks that input events survive a trip through their text form and that the frame clock turns
 * uneven frame times into exact steps. The text tests write events out, read them back and feed
 * the reader broken lines. The clock tests drive one clock with real elapsed times and another
 * with steps queued in advance.
 */
#include "platform/input/input.h"
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace platform;

TEST(InputText, EveryKindReadsBackBitForBit)
{
    const InputEvent events[] = {
        TouchInput{TouchPhase::Moved, 3, 412.123456789012345, 1e-7},
        TouchInput{TouchPhase::Cancelled, 0, -0.5, 640},
        KeyInput{Key::Escape},
        KeyInput{Key::Other, false},
        WheelInput{10.25, 20, -3},
        PointerInput{0.1, 639.75},
        MouseButtonInput{MouseButton::Right, true, 100.5, 200.75},
        MouseButtonInput{MouseButton::Left, false, 0, 0},
        PadPlugInput{7, true},
        PadPlugInput{7, false},
        PadButtonInput{7, PadButton::DpadRight, true},
        PadAxisInput{-1, PadAxis::RightTrigger, 0.30000000000000004},
        FocusLostInput{},
    };
    std::set<std::size_t> kinds;
    for (const auto& e : events) {
        kinds.insert(e.index());
        const std::string text = input_to_text(e);
        SCOPED_TRACE(text);
        const auto back = input_from_text(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->index(), e.index());
        // Equal texts show that reading lost nothing, but not that writing did: digits dropped on
        // the way out would be missing from both. The exact comparison of touch after the loop
        // covers that.
        EXPECT_EQ(input_to_text(*back), text);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<InputEvent>); // every kind is in the table
    const auto touch = std::get<TouchInput>(*input_from_text(input_to_text(events[0])));
    EXPECT_EQ(touch.x, 412.123456789012345); // exact, not close
    EXPECT_EQ(touch.y, 1e-7);
}

TEST(InputText, MalformedLinesGiveNothing)
{
    for (const char* text : {"", "touch", "touch 0 1 2", "touch 0 1 2 3 4", "touch 9999 1 2 3", "touch 0 x 2 3",
                             "touch 0 1 nan 3", "touch 0 1 inf 3", "button 3 2 1 1", "jump 1", "key -1",
                             "key 0", "pointer 1", "padbutton 1 16 1", "padaxis 1 6 0.5", "focuslost 1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(input_from_text(text).has_value());
    }
}

TEST(FrameClock, RealTimeTakesWholeMillisecondsWithoutDrift)
{
    FrameClock clock(false);
    double real = 0;
    for (int i = 0; i < 600; ++i) {
        // The seven different times add up to 122.71 ms, but rounded one by one they give 123.
        // Over 600 frames that error would grow to about 25 ms, so the clock has to carry each
        // remainder into the next frame to stay within 0.5.
        const double elapsed = 16.3 + (i % 7) * 0.41; // frame times that never land on a whole millisecond
        real += elapsed;
        clock.tick(elapsed);
        EXPECT_EQ(clock.frame_ms(), std::floor(clock.frame_ms()));
        EXPECT_LE(std::fabs(clock.now_ms() - real), 0.5);
    }
    clock.tick(4000); // a stall counts as a quarter of a second
    EXPECT_EQ(clock.frame_ms(), 250);
}

TEST(FrameClock, TakesGivenStepsFromAGivenTimeThenItsOwn)
{
    FrameClock clock(true);
    clock.tick(0);
    clock.set_time(1000.5);
    clock.take_steps({16, 17, 250});
    for (const double step : {16.0, 17.0, 250.0}) {
        // The 99 must have no effect: queued steps decide the length while they last, then the
        // fixed virtual step does.
        clock.tick(99);
        EXPECT_EQ(clock.frame_ms(), step);
    }
    EXPECT_EQ(clock.now_ms(), 1000.5 + 16 + 17 + 250);
    clock.tick(99);
    EXPECT_EQ(clock.frame_ms(), FrameClock::frame_ms_virtual);
}

} // namespace
