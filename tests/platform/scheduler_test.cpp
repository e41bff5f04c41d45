/*
 * Checks timers and tweens by feeding the scheduler made-up frame times and looking at what has
 * fired or moved. Tests first call advance(0, 0), so delays count from time zero, then add entries
 * and step frames of about 16.7 ms.
 */
#include "platform/display/scheduler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Scheduler;

constexpr double frame = 1000.0 / 60.0;

// Runs frames on a virtual clock; returns the time reached.
double run_frames(Scheduler& s, int frames, double start = 0)
{
    // Time lives in the caller: pass the returned value as start to continue the same clock.
    double now = start;
    for (int i = 0; i < frames; ++i) {
        now += frame;
        s.advance(now, frame);
    }
    return now;
}

TEST(Scheduler, TimerFiresOnTheFirstFrameAtOrAfterItsDelayAndRepeats)
{
    Scheduler s;
    std::vector<double> fired;
    double now = 0;
    s.advance(now, 0);
    // Reads now by reference, so the loop must raise now before advance. run_frames would not do,
    // as its clock is local.
    s.timer(100, [&](const platform::TimerEvent& e) { fired.push_back(now + e.count * 0); }, 3);
    for (int i = 0; i < 30; ++i) {
        now += frame;
        s.advance(now, frame);
    }
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[0], 100, frame); // first frame at or past 100 ms
    EXPECT_GE(fired[0], 100);
    // Firings land on frames, not on exact due times, so a gap can be up to a frame short: one at
    // 116.7 ms followed by one at 200 ms is 83.3 ms apart.
    EXPECT_GE(fired[1] - fired[0], 100 - frame);
    EXPECT_EQ(s.pending(), 0u);
}

TEST(Scheduler, CancelPauseAndResume)
{
    Scheduler s;
    s.advance(0, 0);
    int a = 0, b = 0;
    auto ta = s.timer(50, [&](const platform::TimerEvent&) { ++a; });
    auto tb = s.timer(200, [&](const platform::TimerEvent&) { ++b; });
    ta.cancel();
    double now = run_frames(s, 6); // 100 ms
    EXPECT_EQ(a, 0);
    tb.pause();
    now = run_frames(s, 30, now); // 600 ms: paused through its due time
    EXPECT_EQ(b, 0);
    tb.resume();
    now = run_frames(s, 5, now); // 100 ms of the 200 were spent before the pause: not yet
    EXPECT_EQ(b, 0);
    // Seven frames since the resume make 116.7 ms, past the 100 ms that were left.
    run_frames(s, 2, now);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(tb.active());
}

TEST(Scheduler, TweensEaseToTheirTargetAndComplete)
{
    struct Case {
        platform::Easing easing;
        double at_half; // progress at t = 0.5
    };
    const Case cases[] = {
        {platform::Easing::Linear, 0.5},
        {platform::Easing::OutQuad, 0.75},
        {platform::Easing::InOutExpo, 0.5},
    };
    for (const auto& c : cases) {
        // A new scheduler for each case, so its clock starts at zero again.
        Scheduler s;
        s.advance(0, 0);
        auto g = platform::Group::create();
        g->x = 10;
        bool done = false;
        platform::TweenDef def;
        def.time_ms = 300;
        def.x = 100;
        def.delta = true; // 10 -> 110
        def.easing = c.easing;
        def.on_complete = [&] { done = true; };
        s.tween(g, def);
        double now = 0;
        for (int i = 0; i < 9; ++i) { // 150 ms: half way
            now += frame;
            s.advance(now, frame);
        }
        // Linear and InOutExpo give 10 + 100 * 0.5 = 60, OutQuad gives 85. The tolerance absorbs
        // rounding in the summed frame times.
        EXPECT_NEAR(g->x, 10 + 100 * c.at_half, 1e-6);
        EXPECT_FALSE(done);
        // 19 frames in total, 316.7 ms, so the tween ends between frames and must still land on
        // its target without overshoot.
        run_frames(s, 10, now);
        EXPECT_DOUBLE_EQ(g->x, 110);
        EXPECT_TRUE(done);
    }
}

TEST(Scheduler, RemovingTheTargetStopsItsTweensAndBoundTimers)
{
    Scheduler s;
    s.advance(0, 0);
    auto parent = platform::Group::create();
    auto child = platform::Rect::create(parent.get(), 10, 10);
    int fired = 0;
    bool completed = false;
    platform::TweenDef def;
    def.time_ms = 100;
    def.alpha = 0;
    def.on_complete = [&] { completed = true; };
    s.tween(child, def);
    s.timer(50, [&](const platform::TimerEvent&) { ++fired; }, 1, child);
    run_frames(s, 1);
    // One frame has run, so the tween is under way. The local child keeps the object alive, which
    // lets alpha be read after the removal.
    child->remove_self();
    run_frames(s, 20);
    EXPECT_FALSE(completed);
    EXPECT_EQ(fired, 0);
    // The tween was heading for 0, so a value above it shows that it stopped early.
    EXPECT_GT(child->alpha, 0);
}

TEST(Scheduler, EntriesAddedDuringAFrameStartOnTheNext)
{
    Scheduler s;
    s.advance(0, 0);
    int inner = 0;
    s.timer(0, [&](const platform::TimerEvent&) {
        // Already due when added, yet it must wait a frame. Otherwise a zero-delay callback that
        // adds itself again would never let the frame end.
        s.timer(0, [&](const platform::TimerEvent&) { ++inner; });
    });
    run_frames(s, 1);
    EXPECT_EQ(inner, 0);
    // Starts from frame, where the first call stopped, so the clock moves on to 33.3 ms.
    run_frames(s, 1, frame);
    EXPECT_EQ(inner, 1);
}

} // namespace
