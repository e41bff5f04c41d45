/*
 * Checks scene changes on a virtual clock: the scenes registered by the fixture append their
 * lifecycle calls to one shared list, and the tests compare that list, the scene names and the
 * stage state after a chosen number of frames. A test asks for a scene with go_to, steps time with
 * frames, then looks at the outcome. A duration thus maps to a frame count: 300 ms is 18 frames,
 * so 20 frames go past it.
 */
#include "platform/display/scene.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

namespace {

constexpr double frame = 1000.0 / 60.0;

struct Recorder : platform::Scene {
    // Not owned. Recorders share the fixture's vector, so entries show the order of calls across
    // scenes, not just within one.
    std::vector<std::string>* events;
    explicit Recorder(std::vector<std::string>* e) : events(e) {}
    void create() override { events->push_back(name() + ":create"); }
    void show() override { events->push_back(name() + ":show"); }
    void hide() override { events->push_back(name() + ":hide"); }
    void destroy() override { events->push_back(name() + ":destroy"); }
};

struct SceneTest : ::testing::Test {
    std::vector<std::string> events; // outlives the manager, whose destructor still reports destroy
    platform::Stage stage{960, 640};
    // Takes stage, so it must stay declared after it.
    platform::SceneManager scenes{stage};
    double now = 0;

    void SetUp() override
    {
        for (const char* name : {"menu", "menu_play"})
            scenes.register_scene(name, [this] { return std::make_unique<Recorder>(&events); });
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The clock carries over between calls, so frames(59) followed by frames(1) reaches
            // 1000 ms.
            now += frame;
            scenes.advance(now, frame);
            scenes.end_frame();
        }
    }
};

TEST_F(SceneTest, ShowComesWhenTheTransitionEnds)
{
    scenes.go_to("menu", {platform::Effect::Fade, 1000});
    EXPECT_EQ(events, (std::vector<std::string>{"menu:create"}));
    frames(59); // 983 ms
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(scenes.transitioning());
    EXPECT_TRUE(stage.input_blocked());
    frames(1); // 1000 ms
    EXPECT_EQ(events.back(), "menu:show");
    EXPECT_EQ(scenes.current_name(), "menu");
    EXPECT_FALSE(stage.input_blocked());

    scenes.go_to("menu_play", {platform::Effect::SlideLeft, 500});
    frames(15); // half way: the new scene comes in from the right
    EXPECT_NEAR(scenes.find("menu_play")->view().x, 480, 20);
    EXPECT_NEAR(scenes.find("menu")->view().x, -480, 20);
    frames(15);
    EXPECT_EQ(scenes.current_name(), "menu_play");
    EXPECT_EQ(scenes.previous_name(), "menu");
    // Must run before the comparison, which expects menu:destroy as the last entry.
    scenes.remove_others();
    EXPECT_EQ(events, (std::vector<std::string>{"menu:create", "menu:show", "menu_play:create", "menu:hide",
                                                 "menu_play:show", "menu:destroy"}));
    EXPECT_EQ(scenes.find("menu"), nullptr);
}

TEST_F(SceneTest, RequestsDuringATransitionWaitAndTheLastWins)
{
    scenes.go_to("menu", {platform::Effect::Fade, 300});
    scenes.go_to("menu_play", {platform::Effect::Fade, 300});
    // Takes the place of the waiting menu_play request, which is dropped: find returns null for it
    // afterwards.
    scenes.go_to("menu", {platform::Effect::None, 0});
    frames(20);
    EXPECT_EQ(scenes.current_name(), "menu");
    EXPECT_EQ(scenes.find("menu_play"), nullptr);
}

TEST_F(SceneTest, UnknownSceneShowsAStandInThatNamesIt)
{
    platform::LogCapture log;
    // SetUp does not register this name, yet the transition still has to finish with it as the
    // current scene.
    scenes.go_to("menu_info", {platform::Effect::Fade, 300});
    frames(20);
    EXPECT_EQ(scenes.current_name(), "menu_info");
    EXPECT_TRUE(log.contains("menu_info"));
    const auto json = stage.dump_json();
    EXPECT_NE(json.find(R"("text":"menu_info")"), std::string::npos);
}

TEST_F(SceneTest, DestroyingAScenesCancelsItsTimersEvenFromItsOwnCallback)
{
    scenes.go_to("menu");
    int later = 0;
    // Works before a frame has run because go_to without a transition switches at once. The
    // scheduler is menu's own, so do not use the reference after menu is removed.
    auto& sched = scenes.current()->scheduler();
    // Removes menu while its own scheduler is still running this callback. The 60 frames cover
    // 1000 ms, so the 500 ms timer would fire if it survived.
    sched.timer(50, [&](const platform::TimerEvent&) { scenes.go_to("menu_play"); scenes.remove_others(); });
    sched.timer(500, [&](const platform::TimerEvent&) { ++later; });
    frames(60);
    EXPECT_EQ(scenes.current_name(), "menu_play");
    EXPECT_EQ(later, 0);
}

} // namespace
