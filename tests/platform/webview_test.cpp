/*
 * Tests two web views against one contract: open() takes an address and a listener, addresses that
 * arrive while the view is open go to that listener, and its answer keeps the view or closes it.
 * The scripted view gets its addresses from navigate() calls. The desktop view gets them from
 * answers to an alert and from the SDL clipboard, so its fixture starts SDL video first, then the
 * services, then the view.
 */
#include "platform/services/webview.h"

#include "platform/display/stage.h"
#include "platform/services/services.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::ScriptedWebView;

TEST(ScriptedWebView, RefusedAddressesCloseTheViewAndLoadedOnesKeepIt)
{
    struct Case {
        std::vector<std::string> addresses;
        std::vector<bool> loaded;
        bool open_after;
    };
    // The listener loads whatever names "pages" and refuses the rest.
    const Case cases[] = {
        {{"https://x/pages/1", "https://x/pages/2"}, {true, true}, true},
        {{"https://x/pages/1", "https://x/done", "https://x/pages/3"}, {true, false, false}, false},
        {{"https://x/done"}, {false}, false},
    };
    for (const auto& c : cases) {
        ScriptedWebView view;
        std::vector<std::string> heard;
        EXPECT_FALSE(view.navigate("https://x/pages/0")) << "nothing to navigate before open()";
        view.open("https://x/start", [&](const std::string& url) {
            heard.push_back(url);
            return url.find("pages") != std::string::npos;
        });
        std::vector<bool> loaded;
        // In the second case the first address loads, the second is refused and closes the view,
        // and the third returns false although it names "pages": a closed view no longer asks the
        // listener.
        for (const auto& address : c.addresses)
            loaded.push_back(view.navigate(address));
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(view.is_open(), c.open_after);
        EXPECT_EQ(view.opened(), std::vector<std::string>{"https://x/start"});
        EXPECT_LE(heard.size(), c.addresses.size()) << "a closed view hears nothing more";
    }
}

TEST(ScriptedWebView, AViewOpenedByTheListenerSurvivesTheRefusal)
{
    ScriptedWebView view;
    // The listener opens a second address while navigate() is still running the first listener.
    // Its false must count against the first opening alone, so navigate() reports a refusal and
    // the view stays open with the second listener in place.
    view.open("https://x/first", [&](const std::string&) {
        view.open("https://x/second", [](const std::string&) { return true; });
        return false;
    });
    EXPECT_FALSE(view.navigate("https://x/done"));
    EXPECT_TRUE(view.is_open());
    EXPECT_EQ(view.opened().back(), "https://x/second");
    EXPECT_TRUE(view.navigate("https://x/next"));
}

// The desktop view waits in an alert: Cancel leaves the pages, Paste hands over the clipboard's address.
struct DesktopWebViewTest : ::testing::Test {
    platform::Stage stage{960, 640};
    std::unique_ptr<platform::SystemServices> services;
    std::unique_ptr<platform::WebView> view;

    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        services = std::make_unique<platform::SystemServices>(platform::DeviceKind::Desktop, true, stage.overlay(),
                                                              960, 640);
        view = platform::make_desktop_webview(*services, true);
    }
    void TearDown() override
    {
        // The view was made from a reference to the services, so it goes first. SDL video is
        // released last, paired with the SDL_InitSubSystem call in SetUp.
        view.reset();
        services.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(DesktopWebViewTest, AnswersOfTheAlertBecomeAddresses)
{
    struct Case {
        const char* clipboard;
        std::vector<int> answers; // 1 Cancel, 2 Paste
        std::vector<std::string> heard;
        bool open_after;
    };
    // Spaces and the newline around a pasted address are trimmed. In the third case the listener
    // accepts, so the alert is there again for the second Paste. In the fourth, Paste on an empty
    // clipboard tells the listener nothing, and Cancel then sends about:blank, which is refused
    // and closes the view.
    const Case cases[] = {
        {"", {1}, {"about:blank"}, false},
        {"  https://fans.example/?oauth_token=t&oauth_verifier=v\n", {2}, {"https://fans.example/?oauth_token=t&oauth_verifier=v"}, false},
        {"https://twitter.com/login", {2, 2}, {"https://twitter.com/login", "https://twitter.com/login"}, true},
        {"", {2, 1}, {"about:blank"}, false}, // an empty clipboard asks again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        ASSERT_EQ(SDL_SetClipboardText(c.clipboard), 0) << SDL_GetError();
        std::vector<std::string> heard;
        view->open("https://api.example/oauth/authorize?oauth_token=t", [&](const std::string& url) {
            heard.push_back(url);
            return url.find("twitter") != std::string::npos; // the sign-in pages load, the rest is refused
        });
        for (const int answer : c.answers) {
            ASSERT_EQ(services->open_alert_title(), "Twitter");
            EXPECT_TRUE(services->answer_alert(answer));
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(view->is_open(), c.open_after);
        EXPECT_EQ(services->alert_open(), c.open_after) << "the alert stays exactly while the view is open";
        // The third case ends with its view open, so it is closed here before the next case opens
        // the same view again.
        view->close();
        EXPECT_FALSE(services->alert_open());
    }
}

TEST_F(DesktopWebViewTest, ClosingDismissesTheAlertWithoutTellingTheListener)
{
    int heard = 0;
    // This listener would accept anything, so a count of zero shows that close() does not send
    // about:blank the way Cancel does.
    view->open("https://api.example/oauth/authorize", [&](const std::string&) {
        ++heard;
        return true;
    });
    ASSERT_TRUE(services->alert_open());
    view->close();
    EXPECT_FALSE(view->is_open());
    EXPECT_FALSE(services->alert_open());
    EXPECT_EQ(heard, 0);
}

} // namespace
