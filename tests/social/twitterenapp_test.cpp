#include "social/twitterenapp.h"

#include "platform/app/app.h"
#include "social/fake_twitter.h"
#include "support/frames.h"
#include "support/harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using testing_support::FakeTwitter;

// The client on a running (headless) game with the desktop web view: the player pastes the address the
// browser ended on into the alert.
TEST(TwitterEnApp, TheDesktopSignInPostsThroughTheGameLoop)
{
    testing_support::Harness game;
    FakeTwitter twitter;
    social::TwitterEnApp twitter_app(game.app(), twitter.base());
    auto& client = twitter_app.client;
    client.init(FakeTwitter::consumer_key, FakeTwitter::consumer_secret, FakeTwitter::callback);
    ASSERT_TRUE(client.configured());

    std::vector<std::string> events;
    social::TwitterArgs args;
    args.message = "From the game loop";
    args.onSuccess = [&] { events.push_back("success"); };
    args.onFail = [&] { events.push_back("fail"); };
    args.onUserCancel = [&] { events.push_back("cancel"); };
    client.tweet(args);

    const auto run_until = [&](auto done) { return testing_support::frames_until([&] { game.frames(1); }, done); };
    auto& services = game.app().services();
    ASSERT_TRUE(run_until([&] { return services.alert_open(); })) << client.getLastError();
    EXPECT_EQ(services.open_alert_title(), "Twitter");
    // Filled before the alert is answered, so the address is already there when the client goes
    // on.
    ASSERT_EQ(SDL_SetClipboardText(FakeTwitter::allowed().c_str()), 0) << SDL_GetError();
    EXPECT_TRUE(services.answer_alert(2));
    ASSERT_TRUE(run_until([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_EQ(twitter.statuses(), std::vector<std::string>{"From the game loop"});
    EXPECT_FALSE(services.alert_open());

    struct stat info {};
    ASSERT_EQ(::stat((game.documents() / "twitterFacade.sqlite").c_str(), &info), 0);
    // The mask drops the file type bits, which leaves the permissions: 0600 lets the owner read
    // and write and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
