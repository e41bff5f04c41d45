/*
 * Checks what SystemServices does with alerts, links, store pages, notifications, the badge and
 * vibration. Alerts are drawn as tagged objects on the stage's overlay; the tests find them by tag
 * and answer them by index, counted from 1, or by touches sent through the stage, and the index
 * comes back through the alert's callback. For links and store pages the outcome is read from the
 * captured log. Tests that need no drawing pass a null overlay.
 */
#include "platform/services/services.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceKind;
using platform::DisplayObject;
using platform::Group;
using platform::SystemServices;
using platform::TouchEvent;
using platform::TouchPhase;

// Depth first, each child before what it holds, so the first match in child order wins; the group
// passed in is not tested itself. The pointer is borrowed from the tree: read what you need from
// it before a call that may take the object away.
DisplayObject* find_tag(const Group& group, const std::string& tag)
{
    for (const auto& child : group.children()) {
        if (child->tag == tag)
            return child.get();
        if (auto* sub = dynamic_cast<const Group*>(child.get()))
            if (auto* found = find_tag(*sub, tag))
                return found;
    }
    return nullptr;
}

// Gives the point in stage coordinates, as dispatch_touch takes them: bounds of 120..200 by
// 70..110 give (160, 90).
platform::Point centre(const DisplayObject& object)
{
    const auto b = object.content_bounds();
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

// Ends the frame after the event, so objects that a listener removed are let go before the next
// touch. Began and Ended pair up through the finger, 1 by default.
void touch(platform::Stage& stage, TouchPhase phase, platform::Point at, int finger = 1)
{
    TouchEvent event;
    event.phase = phase;
    event.id = finger;
    event.x = at.x;
    event.y = at.y;
    stage.dispatch_touch(event);
    stage.end_frame();
}

// The order of the members matters: services takes the overlay from stage when it is built, and is
// destroyed before it. answers goes even earlier, so destroying services must not run a callback.
class ServicesTest : public ::testing::Test {
protected:
    platform::Stage stage{960, 640};
    SystemServices services{DeviceKind::Desktop, true, stage.overlay(), 960, 640};
    std::vector<int> answers;

    void show(const std::string& title, std::vector<std::string> buttons)
    {
        services.show_alert(title, "Message of " + title, std::move(buttons),
                            [this](int index) { answers.push_back(index); });
    }
};

TEST(Services, PlatformNameFollowsTheDevice)
{
    struct Case {
        DeviceKind device;
        const char* name;
        bool on_device;
    };
    const Case cases[] = {
        {DeviceKind::Desktop, "Linux", false},
        {DeviceKind::Ios, "iPhone OS", true},
        {DeviceKind::Android, "Android", true},
    };
    for (const auto& c : cases) {
        SystemServices services(c.device, true, nullptr, 960, 640);
        EXPECT_EQ(services.platform_name(), c.name);
        EXPECT_EQ(services.on_device(), c.on_device) << c.name;
    }
}

TEST_F(ServicesTest, AlertIsDrawnOnTheOverlayAndAnsweredByIndex)
{
    platform::LogCapture log;
    show("Tarvexa", {"Cancel", "OK"});
    ASSERT_TRUE(services.alert_open());
    EXPECT_EQ(services.open_alert_title(), "Tarvexa");
    EXPECT_TRUE(log.contains("Alert: Tarvexa"));
    auto* view = find_tag(*stage.overlay(), "alert");
    ASSERT_NE(view, nullptr);
    for (const char* part : {"alert-backdrop", "alert-panel", "alert-title", "alert-message", "alert-button-1",
                             "alert-button-2"})
        EXPECT_NE(find_tag(*stage.overlay(), part), nullptr) << part;
    const auto* title = dynamic_cast<const platform::Text*>(find_tag(*stage.overlay(), "alert-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Tarvexa");
    EXPECT_TRUE(stage.dump_json().find("Message of Tarvexa") != std::string::npos);

    EXPECT_FALSE(services.answer_alert(3)); // no such button
    EXPECT_TRUE(services.alert_open());
    EXPECT_TRUE(services.answer_alert(2));
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_FALSE(services.alert_open());
    // The drawing is off the tree as soon as answer_alert returns; no frame has ended in between.
    EXPECT_EQ(find_tag(*stage.overlay(), "alert"), nullptr);
    EXPECT_FALSE(services.answer_alert(1)); // none open
}

TEST_F(ServicesTest, AlertTextsAreCentredAtTheirOwnWidthWithinThePanel)
{
    struct Case {
        std::string title, message;
        bool message_wraps;
    };
    const Case cases[] = {
        {"Twitter", "Short message", false},
        {"Alert!", "Sorry but it is not possible to login in 'Google Play Games' right now, please try again later",
         true},
    };
    for (const Case& c : cases) {
        services.show_alert(c.title, c.message, {"OK"});
        const auto* panel = find_tag(*stage.overlay(), "alert-panel");
        ASSERT_NE(panel, nullptr);
        const double panel_width = panel->content_bounds().width();
        struct Part {
            const char* tag;
            const std::string& text;
            const char* font;
            bool wraps;
        };
        for (const Part& part : {Part{"alert-title", c.title, "Arial Bold", false},
                                 Part{"alert-message", c.message, "Arial", c.message_wraps}}) {
            const auto* text = dynamic_cast<const platform::Text*>(find_tag(*stage.overlay(), part.tag));
            ASSERT_NE(text, nullptr) << part.tag;
            // Built without a parent, so it is measured but not part of the tree: the same text,
            // font and size with no width to wrap at, which gives the natural width and the height
            // of one line.
            auto one_line = platform::Text::create(nullptr, part.text, part.font, text->size);
            const auto box = text->content_bounds();
            EXPECT_NEAR((box.x_min + box.x_max) / 2, 480, 1) << part.tag;
            EXPECT_LT(box.width(), panel_width) << part.tag;
            if (part.wraps) {
                EXPECT_GE(text->height(), 2 * one_line->height()) << part.text;
            } else {
                EXPECT_DOUBLE_EQ(text->width(), one_line->width()) << part.text;
            }
        }
        // Closes this alert, or the next case's would queue behind it and find_tag would return
        // the old panel.
        ASSERT_TRUE(services.answer_alert(1));
    }
}

TEST_F(ServicesTest, AlertWithoutButtonsGetsOk)
{
    services.show_alert("Plain", "", {});
    EXPECT_NE(find_tag(*stage.overlay(), "alert-button-1"), nullptr);
    EXPECT_EQ(find_tag(*stage.overlay(), "alert-button-2"), nullptr);
    EXPECT_FALSE(services.answer_alert(2));
    EXPECT_TRUE(services.answer_alert(1));
}

// Second's callback runs when Third has already been asked for, so Fourth lands after it. The
// answers follow the same order: First gives 1, Second 20, Third and Fourth 1 each.
TEST_F(ServicesTest, AlertsQueueInOrder)
{
    show("First", {"OK"});
    services.show_alert("Second", "", {"OK"}, [this](int) {
        answers.push_back(20);
        show("Fourth", {"OK"}); // shown from a callback: waits behind the third
    });
    show("Third", {"OK"});
    std::vector<std::string> titles;
    // The next alert opens without a call to services.advance, so the loop ends only when the
    // queue is empty.
    while (services.alert_open()) {
        titles.push_back(services.open_alert_title());
        ASSERT_EQ(stage.overlay()->num_children(), 1u); // one alert drawn at a time
        ASSERT_TRUE(services.answer_alert(1));
        stage.end_frame();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    EXPECT_EQ(answers, (std::vector<int>{1, 20, 1, 1}));
}

TEST_F(ServicesTest, ButtonsAnswerOnReleaseInside)
{
    struct Case {
        int button;
        bool release_inside;
        bool cancelled;
        std::vector<int> expected;
    };
    // The last case ends the touch over the button, but as Cancelled, so the position alone is not
    // enough. An empty expected also means that the alert must still be open.
    const Case cases[] = {
        {1, true, false, {1}},
        {2, true, false, {2}},
        {2, false, false, {}}, // slid off before letting go
        {1, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        answers.clear();
        show("Touch", {"No", "Yes"});
        const auto* button = find_tag(*stage.overlay(), "alert-button-" + std::to_string(c.button));
        ASSERT_NE(button, nullptr);
        // Taken before the touches, because an answer removes the button that the pointer refers
        // to.
        const auto at = centre(*button);
        touch(stage, TouchPhase::Began, at);
        EXPECT_TRUE(answers.empty()); // a press alone does not answer
        const platform::Point away{at.x, at.y + 200};
        touch(stage, c.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, c.release_inside ? at : away);
        EXPECT_EQ(answers, c.expected);
        EXPECT_EQ(services.alert_open(), c.expected.empty());
        // Closes an alert left unanswered, so that the next show is not queued behind it. This
        // adds a 1 to answers, which the clear at the top of the loop takes out.
        if (services.alert_open())
            services.answer_alert(1);
        stage.end_frame();
    }
}

TEST_F(ServicesTest, OpenAlertSwallowsTouchesMeantForTheScene)
{
    // Anchored at its top left corner, the rect covers the whole stage, so a touch that gets past
    // the alert is counted wherever it lands.
    auto target = platform::Rect::create(stage.scenes().get(), 960, 640);
    target->set_anchor(0, 0);
    int scene_touches = 0;
    target->on_touch([&](const TouchEvent&) { return ++scene_touches, true; });
    show("Modal", {"OK"});
    services.advance(16);
    touch(stage, TouchPhase::Began, {10, 10});
    touch(stage, TouchPhase::Ended, {10, 10});
    EXPECT_EQ(scene_touches, 0);
    EXPECT_TRUE(services.alert_open());

    const auto at = centre(*find_tag(*stage.overlay(), "alert-button-1"));
    touch(stage, TouchPhase::Began, at);
    touch(stage, TouchPhase::Ended, at);
    EXPECT_EQ(answers, std::vector<int>{1});
    touch(stage, TouchPhase::Began, {10, 10});
    EXPECT_EQ(scene_touches, 1);
}

TEST_F(ServicesTest, AlertStaysAboveLaterOverlays)
{
    show("Top", {"OK"});
    // A child added later goes to the end of the list, in front of the alert; the next advance
    // brings the alert back to the end.
    auto later = platform::Group::create(stage.overlay().get());
    services.advance(16);
    EXPECT_EQ(stage.overlay()->children().back()->tag, "alert");
}

// The inner block ends the services while the stage lives on. The alert must leave the overlay at
// that point without its callback being run, then or when the frame ends.
TEST(Services, DestroyingTheServicesTakesTheAlertAway)
{
    platform::Stage stage(960, 640);
    int answered = 0;
    {
        SystemServices services(DeviceKind::Ios, true, stage.overlay(), 960, 640);
        services.show_alert("Bye", "", {"OK"}, [&](int) { ++answered; });
        EXPECT_EQ(stage.overlay()->num_children(), 1u);
    }
    EXPECT_EQ(stage.overlay()->num_children(), 0u);
    stage.end_frame();
    EXPECT_EQ(answered, 0);
}

TEST(Services, WithoutAnOverlayAlertsAreStillAnswered)
{
    SystemServices services(DeviceKind::Desktop, true, nullptr, 960, 640);
    int answered = 0;
    services.show_alert("Headless", "no drawing", {"A", "B"}, [&](int index) { answered = index; });
    EXPECT_TRUE(services.alert_open());
    EXPECT_TRUE(services.answer_alert(2));
    EXPECT_EQ(answered, 2);
}

TEST(Services, HeadlessLinksAreLoggedNotOpened)
{
    SystemServices services(DeviceKind::Desktop, true, nullptr, 960, 640);
    platform::LogCapture log;
    services.open_url("mailto:support@example.org");
    services.show_store_page({"id123456789", "com.example.tarvexa", {"google", "amazon"}},
                             "https://example.org/store/tarvexa");
    EXPECT_TRUE(log.contains("URL: mailto:support@example.org"));
    EXPECT_TRUE(log.contains("id123456789"));
    EXPECT_TRUE(log.contains("com.example.tarvexa"));
    EXPECT_TRUE(log.contains("google, amazon"));
    EXPECT_TRUE(log.contains("URL: https://example.org/store/tarvexa"));
}

// Addresses come from build settings and stored files: only web and mail ones are opened.
TEST(Services, OnlyWebAndMailAddressesAreOpened)
{
    SystemServices services(DeviceKind::Desktop, true, nullptr, 960, 640);
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/fans", true}, {"HTTP://example.org", true}, {"mailto:a@example.org", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false},
        {"https:example.org", false},       {"ftp://example.org", false},   {"/etc/passwd", false},
        {"data:text/html,x", false},        {"https://", false},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a line logged for an earlier address cannot satisfy the
        // checks. Each address must log exactly one of the two messages.
        platform::LogCapture log;
        services.open_url(c.url);
        EXPECT_EQ(log.contains("URL: " + c.url), c.opened) << c.url;
        EXPECT_EQ(log.contains("Refusing to open"), !c.opened) << c.url;
    }
}

// Each device face opens its own store; identifiers are percent-encoded into the address.
TEST(Services, EachDeviceOpensItsOwnStore)
{
    struct Case {
        DeviceKind device;
        std::string opened;
    };
    // The characters &, = and space become %26, %3D and %20, so 123&x=1 stays one part of the
    // path. The newline in each expected text shows that nothing follows the address.
    const Case cases[] = {
        {DeviceKind::Ios, "URL: https://apps.apple.com/app/id123%26x%3D1\n"},
        {DeviceKind::Android, "URL: https://play.google.com/store/apps/details?id=com.example.t%20v%26x\n"},
        {DeviceKind::Desktop, "URL: https://example.org/web\n"},
    };
    for (const auto& c : cases) {
        SystemServices services(c.device, true, nullptr, 960, 640);
        platform::LogCapture log;
        services.show_store_page({"123&x=1", "com.example.t v&x", {"google"}}, "https://example.org/web");
        EXPECT_TRUE(log.contains(c.opened)) << log.text();
    }
}

TEST(Services, NotificationsArePendingUntilCancelledOrDue)
{
    SystemServices services(DeviceKind::Ios, true, nullptr, 960, 640);
    // advance takes the present time in ms, not a step: were 5000 and 6999 added up, the 2 s
    // notification below would already be due at the first check.
    services.advance(5000);
    // Steps of 1296000 s, or 15 days, so the last one is 24 * 1296000 = 31104000 s away.
    for (int k = 1; k <= 24; ++k)
        services.schedule_notification({k * 1296000.0, "Let's go to shoot!!", 1, "alarm.caf"});
    ASSERT_EQ(services.pending_notifications().size(), 24u);
    EXPECT_EQ(services.pending_notifications().front().scheduled_at_ms, 5000);
    EXPECT_EQ(services.pending_notifications().back().seconds_from_now, 31104000);
    services.cancel_all_notifications();
    EXPECT_TRUE(services.pending_notifications().empty());

    // Scheduled at 5000 ms, so 2 s makes it due at 7000: still pending at 6999, logged and dropped
    // from the list at exactly 7000. The other waits until 65000.
    services.schedule_notification({2, "soon", 1, ""});
    services.schedule_notification({60, "later", 1, ""});
    platform::LogCapture log;
    services.advance(6999);
    EXPECT_EQ(services.pending_notifications().size(), 2u);
    services.advance(7000);
    ASSERT_EQ(services.pending_notifications().size(), 1u);
    EXPECT_EQ(services.pending_notifications().front().alert, "later");
    EXPECT_TRUE(log.contains("soon"));
}

TEST(Services, BadgeAndVibration)
{
    SystemServices services(DeviceKind::Desktop, true, nullptr, 960, 640);
    EXPECT_EQ(services.badge(), 0);
    services.set_badge(3);
    EXPECT_EQ(services.badge(), 3);
    // Starts after set_badge, so the empty text speaks for vibrate alone: its calls are counted,
    // not logged.
    platform::LogCapture log;
    for (int i = 0; i < 3; ++i)
        services.vibrate();
    EXPECT_EQ(services.vibrations(), 3);
    EXPECT_EQ(log.text(), "");
}

} // namespace
