/*
 * Runs the desktop Facebook client against a local HTTP server and a scripted web view, so no real
 * sign-in takes place. A login opens an address in the view, the test plays the browser by calling
 * navigate, and the client reads the outcome from the address it ends on. Requests travel over
 * HTTP to the server. Results reach the listener only while scheduler frames advance, so tests
 * call until before looking at events.
 */
#include "platform/network/facebook.h"

#include "platform/network/http.h"
#include "platform/runtime/log.h"
#include "platform/display/scheduler.h"
#include "platform/services/webview.h"
#include "social/local_server.h"
#include "support/frames.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using platform::FacebookEvent;
using testing_support::LocalServer;
using testing_support::ServedAnswer;
using testing_support::ServedRequest;

// Fifteen digits, the form that valid_facebook_app_id accepts in the identifier test.
constexpr const char* kAppId = "481726395018342";
constexpr const char* kRedirect = "https://www.facebook.com/connect/login_success.html";
constexpr const char* kToken = "EAAtoken7Secret";

struct FacebookDesktop : ::testing::Test {
    // Tests change this while the server's handler reads it; being atomic, it allows the two to be
    // on different threads. It is declared before server, so it outlives the handler.
    std::atomic<int> status{200};
    // A path other than /me/photos gets 404, so a wrongly built address shows up as a failed
    // request.
    LocalServer server{[this](const ServedRequest& r) -> ServedAnswer {
        if (r.path() != "/me/photos")
            return {404, "no such page"};
        return {status, status == 200 ? R"({"id":"7","post_id":"7_1"})" : R"({"error":{"message":"bad"}})"};
    }};
    platform::Scheduler frames;
    platform::HttpClient http{frames};
    platform::ScriptedWebView view;
    // Must come after server, http, view and frames, because members are initialised in order of
    // declaration and this one uses all four. The last, empty host field means that sign-in asks
    // for no scopes beyond those passed to login.
    std::unique_ptr<platform::FacebookClient> client =
        platform::make_desktop_facebook(http, view, frames, {server.base(), server.base(), kRedirect, {}});
    std::vector<FacebookEvent> events;
    // Clock handed to the scheduler, in milliseconds; it carries on from one wait to the next.
    double now = 0;

    platform::FacebookListener listener()
    {
        return [this](const FacebookEvent& e) { events.push_back(e); };
    }
    // Frames until `count` events came, or five real seconds.
    bool until(std::size_t count)
    {
        // Counts all events since the last clear, so until(2) after until(1) waits for just one
        // more.
        return testing_support::scheduler_frames_until(frames, now, [&] { return events.size() >= count; });
    }
    // Brings the client to a signed-in state with publish_actions granted and leaves events empty,
    // so the caller's next event is events[0]. A failed ASSERT leaves only this helper, not the
    // calling test.
    void signin()
    {
        events.clear();
        client->login(kAppId, listener(), {"publish_actions"});
        ASSERT_TRUE(view.is_open());
        // navigate gives false when the client takes the address as the end of sign-in, and true
        // when the page may load.
        ASSERT_FALSE(view.navigate(std::string(kRedirect) + "#access_token=" + kToken +
                                   "&expires_in=5183999&granted_scopes=publish_actions"));
        ASSERT_TRUE(until(1));
        ASSERT_EQ(events[0].phase, "login");
        events.clear();
    }
};

// The share's plain login and then its publishing login: one browser sign-in for both, and for the run.
TEST_F(FacebookDesktop, TheSignInScopeMakesOneSignInServeBothLogins)
{
    // The last field makes even a login without permissions ask for publish_actions, so a later
    // publishing login is already covered.
    platform::FacebookHosts hosts{server.base(), server.base(), kRedirect, {"publish_actions"}};
    client = platform::make_desktop_facebook(http, view, frames, hosts);
    EXPECT_FALSE(client->signed_in());
    client->login(kAppId, listener());
    ASSERT_EQ(view.opened().size(), 1u);
    EXPECT_NE(view.opened()[0].find("scope=publish_actions"), std::string::npos) << view.opened()[0];
    EXPECT_FALSE(view.navigate(std::string(kRedirect) + "#access_token=" + kToken + "&granted_scopes=publish_actions"));
    ASSERT_TRUE(until(1));
    EXPECT_EQ(events[0].phase, "login");
    EXPECT_TRUE(client->signed_in());
    // Two rounds of two logins, added to the first one, give the five events awaited below.
    for (int share = 0; share < 2; ++share) {
        client->login(kAppId, listener());
        client->login(kAppId, listener(), {"publish_actions"});
    }
    ASSERT_TRUE(until(5));
    for (const auto& e : events)
        EXPECT_EQ(e.phase, "login");
    EXPECT_EQ(view.opened().size(), 1u);
}

TEST_F(FacebookDesktop, SignsInInTheWebViewAndPostsThePictureWithTheTokenKeptOutOfTheLog)
{
    platform::LogCapture log;
    client->login(kAppId, listener(), {"publish_actions"});
    ASSERT_EQ(view.opened().size(), 1u);
    const std::string& page = view.opened()[0];
    // Searching backwards from position 0 tests for a prefix: 0 means that the address starts with
    // this text.
    EXPECT_EQ(page.rfind(server.base() + "/dialog/oauth?client_id=" + kAppId, 0), 0u) << page;
    EXPECT_NE(page.find("response_type=token"), std::string::npos);
    EXPECT_NE(page.find("scope=publish_actions"), std::string::npos);
    // An ordinary page on the way must load and must not end the sign-in.
    EXPECT_TRUE(view.navigate("https://www.facebook.com/login/device-based/regular/login/"));
    // The granted scopes arrive as one percent-encoded list. The %2C has to be decoded to a comma
    // before publish_actions can be found in it.
    EXPECT_FALSE(view.navigate(std::string(kRedirect) + "#access_token=" + kToken +
                               "&expires_in=5183999&granted_scopes=public_profile%2Cpublish_actions"));
    EXPECT_FALSE(view.is_open());
    EXPECT_TRUE(events.empty()) << "answers come on a later frame";
    ASSERT_TRUE(until(1));
    EXPECT_EQ(events[0].type, "session");
    EXPECT_EQ(events[0].phase, "login");

    // Asking again for what was granted answers without the view.
    client->login(kAppId, listener(), {"publish_actions"});
    ASSERT_TRUE(until(2));
    EXPECT_EQ(events[1].phase, "login");
    EXPECT_EQ(view.opened().size(), 1u);

    testing_support::TempFolder dir;
    // The explicit length keeps the zero byte. CRLF followed by two dashes resembles a multipart
    // delimiter, so a body handled as text or split carelessly would show.
    const std::string picture("\xFF\xD8\xFF\xE0\0\r\n--JFIF\xFF\xD9", 13); // bytes that must arrive untouched
    const auto file = dir.path() / "pantallapuntos.jpg";
    // The temporary stream closes with this statement, so the picture is written out before the
    // request reads it.
    std::ofstream(file, std::ios::binary) << picture;
    client->request("me/photos", "POST", {"New score of 10.500", file, "image/jpeg"});
    ASSERT_TRUE(until(3));
    EXPECT_EQ(events[2].type, "request");
    EXPECT_FALSE(events[2].is_error);
    EXPECT_EQ(events[2].response, R"({"id":"7","post_id":"7_1"})");

    const auto requests = server.requests();
    // Only the photo post reached the server; both logins were settled without an HTTP request.
    ASSERT_EQ(requests.size(), 1u);
    const ServedRequest& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    // The boundary may vary, so only the part before it is compared.
    EXPECT_EQ(post.header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    // The token travels as a form field. The empty line ends the part's headers and the last CRLF
    // ends its value, so the match proves that the value is exact.
    EXPECT_NE(post.body.find("name=\"access_token\"\r\n\r\n" + std::string(kToken) + "\r\n"), std::string::npos);
    EXPECT_NE(post.body.find("name=\"message\"\r\n\r\nNew score of 10.500\r\n"), std::string::npos);
    EXPECT_NE(post.body.find("name=\"source\"; filename=\"pantallapuntos.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                             picture + "\r\n"),
              std::string::npos);
    // The capture has been running since before the login, so this covers sign-in and upload.
    EXPECT_FALSE(log.contains(kToken));
}

TEST_F(FacebookDesktop, SignInOutcomesByTheAddressThePagesEndOn)
{
    struct Case {
        std::string address;
        const char* phase;
    };
    const std::string r = kRedirect;
    // A token without the requested scope is a failure, not a login. Of the two error answers,
    // access_denied counts as the player's cancelling and server_error as a failure. A view that
    // ends on about:blank also counts as cancelled.
    for (const Case& c : {Case{r + "#access_token=T1&granted_scopes=public_profile", "loginFailed"},
                          Case{r + "?error=access_denied&error_reason=user_denied#_=_", "loginCancelled"},
                          Case{r + "?error=server_error&error_description=Try+later", "loginFailed"},
                          Case{"about:blank", "loginCancelled"}}) {
        SCOPED_TRACE(c.address);
        events.clear();
        // The same client serves all rows. None of them grants publish_actions, so each login has
        // to open the view again.
        client->login(kAppId, listener(), {"publish_actions"});
        EXPECT_FALSE(view.navigate(c.address));
        ASSERT_TRUE(until(1));
        EXPECT_EQ(events[0].type, "session");
        EXPECT_EQ(events[0].phase, c.phase);
    }
}

TEST_F(FacebookDesktop, AClosedSignInReportsNothing)
{
    client->login(kAppId, listener(), {"publish_actions"});
    ASSERT_TRUE(view.is_open());
    client->close_login();
    EXPECT_FALSE(view.is_open());
    // A redirect that arrives after closing must be ignored, even though it carries a token.
    EXPECT_FALSE(view.navigate(std::string(kRedirect) + "#access_token=" + kToken));
    // Answers come on later frames, so silence only means something after some have passed: ten
    // frames at 60 a second, about 167 ms.
    for (int i = 0; i < 10; ++i)
        frames.advance(now += 1000.0 / 60, 1000.0 / 60);
    EXPECT_TRUE(events.empty());
}

TEST_F(FacebookDesktop, ABadApplicationIdentifierFailsWithoutOpeningTheView)
{
    // Empty, 14 digits, 16 digits, and 15 characters ending in a letter.
    for (const char* id : {"", "48172639501834", "4817263950183420", "48172639501834x"}) {
        SCOPED_TRACE(id);
        events.clear();
        EXPECT_FALSE(platform::valid_facebook_app_id(id));
        client->login(id, listener());
        // The refusal reaches the listener as an event, like other login results, so callers need
        // no separate error path.
        ASSERT_TRUE(until(1));
        EXPECT_EQ(events[0].phase, "loginFailed");
        EXPECT_TRUE(view.opened().empty());
    }
    EXPECT_TRUE(platform::valid_facebook_app_id(kAppId));
}

TEST_F(FacebookDesktop, RequestsThatCannotSucceedAnswerAsErrors)
{
    testing_support::TempFolder dir;
    const auto file = dir.path() / "pantallapuntos.jpg";
    std::ofstream(file, std::ios::binary) << "jpeg";
    struct Case {
        const char* nombre;
        bool signedin;
        int status;
        std::filesystem::path source;
        const char* method;
    };
    // The server does not look at the method and would answer 200 in the last row, so the error
    // for DELETE must come from the client. The same holds for the missing picture, as none.jpg is
    // never written.
    for (const Case& c : {Case{"not signed in", false, 200, file, "POST"},
                          Case{"refused by the graph", true, 400, file, "POST"},
                          Case{"picture missing", true, 200, dir.path() / "none.jpg", "POST"},
                          Case{"method other than POST", true, 200, file, "DELETE"}}) {
        SCOPED_TRACE(c.nombre);
        events.clear();
        // A new client for each row, because a sign-in lasts as long as its client and would carry
        // over.
        client = platform::make_desktop_facebook(http, view, frames, {server.base(), server.base(), kRedirect, {}});
        if (c.signedin) {
            signin();
        } else {
            // This login supplies the listener that the request's error will reach, but no token.
            // As events[0] must be the request, closing the view may not report anything first.
            client->login(kAppId, listener(), {"publish_actions"});
            view.close(); // the player walked away from the sign-in
        }
        status = c.status;
        client->request("me/photos", c.method, {"m", c.source, "image/jpeg"});
        ASSERT_TRUE(until(1));
        EXPECT_EQ(events[0].type, "request");
        EXPECT_TRUE(events[0].is_error);
    }
}

} // namespace
