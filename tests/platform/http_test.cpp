/*
 * Runs the HTTP client against a small server on this machine, then checks the loopback host test
 * and the multipart form builder by themselves. A request returns at once and its listener is
 * called while the test turns the scheduler's frames, so a test has to keep running frames until
 * its answer lands. The server echoes method, target and body, which lets a test read from the
 * answer what arrived; two paths stand apart, one for a 404 and one for a late answer.
 */
#include "platform/network/http.h"

#include "platform/network/crypto.h"
#include "platform/runtime/log.h"
#include "platform/display/scheduler.h"
#include "social/local_server.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Scheduler;
using testing_support::LocalServer;
using testing_support::ServedAnswer;
using testing_support::ServedRequest;

// Runs frames (the app's loop in small) until `done` or five real seconds.
template <class Done>
bool run_frames(Scheduler& frames, Done done)
{
    // A static in a template exists once per type of Done. Calls made through send() therefore
    // share one clock variable, while a different lambda gets its own, starting at 0.
    static double now = 0;
    return testing_support::scheduler_frames_until(frames, now, done);
}

// The parts are joined by spaces even when the body is empty, so a GET for /one comes back as "GET
// /one " with a space at the end.
ServedAnswer echo(const ServedRequest& r)
{
    if (r.path() == "/missing")
        return {404, "no such page"};
    // Held back long enough to outlast the 200 ms timeout used below.
    if (r.path() == "/slow")
        return {200, "late", 1500};
    return {200, r.method + " " + r.target + " " + r.body};
}

struct HttpTest : ::testing::Test {
    LocalServer server{echo};
    // Must be declared before http, which is built on it. Members are destroyed in reverse, so the
    // client goes first, then the scheduler, then the server.
    Scheduler frames;
    HttpClient http{frames};

    // Sends one request and turns frames until its listener has stored the answer. The result is
    // empty when none came in time, so callers assert it before use. The checks inside are EXPECTs
    // because gtest's ASSERT macros need a function that returns void.
    std::optional<HttpResponse> send(HttpRequest request)
    {
        std::optional<HttpResponse> answer;
        http.request(std::move(request), [&](const HttpResponse& r) { answer = r; });
        EXPECT_FALSE(answer) << "answers come on a later frame, never inside request()";
        EXPECT_TRUE(run_frames(frames, [&] { return answer.has_value(); }));
        return answer;
    }
};

TEST_F(HttpTest, GetAndPostReachTheServerWithTheirHeadersAndBody)
{
    struct Case {
        std::string method, path, body, answer;
    };
    // The %20 must arrive as sent, neither decoded nor escaped again. The 5000-byte body is there
    // because HTTP clients may announce large bodies with an Expect header and wait before sending
    // them.
    const Case cases[] = {
        {"GET", "/a?x=1&y=%20", "", "GET /a?x=1&y=%20 "},
        {"POST", "/form", "status=Hello%20there", "POST /form status=Hello%20there"},
        {"POST", "/big", std::string(5000, 'b'), "POST /big " + std::string(5000, 'b')},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.url = server.base() + c.path;
        request.body = c.body;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Game", "tarvexa"}};
        const auto answer = send(request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->is_error) << answer->error;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, c.answer);
        // send() has waited for the answer, so the last request the server recorded is this
        // case's. The header was sent as X-Game and is looked up in lower case.
        const ServedRequest seen = server.requests().back();
        EXPECT_EQ(seen.header("x-game"), "tarvexa");
        EXPECT_EQ(seen.header("expect"), "") << "no 100-continue wait";
    }
}

// is_error is kept for requests that got no answer at all; a 404 carries its status and body like
// a 200.
TEST_F(HttpTest, AnErrorStatusIsAnAnswerNotANetworkFailure)
{
    HttpRequest request;
    request.url = server.base() + "/missing";
    const auto answer = send(request);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->is_error);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, "no such page");
}

TEST_F(HttpTest, FailuresComeBackAsErrorsOnALaterFrame)
{
    // A port nobody listens on: bind one, note it, close it.
    int closed_port = 0;
    {
        LocalServer gone{echo};
        closed_port = gone.port();
    }
    struct Case {
        std::string url, method;
        long timeout_ms;
        std::string why; // a fragment of the log line when the client refuses outright
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "GET", 3000, ""},
        {server.base() + "/slow", "GET", 200, ""},
        {"http://example.com/plain", "GET", 3000, "only https"},
        {"ftp://127.0.0.1/file", "GET", 3000, "only https"},
        {"not an address", "GET", 3000, "not a web address"},
        {server.base() + "/", "DELETE", 3000, "unsupported method"},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        HttpRequest request;
        request.url = c.url;
        request.method = c.method;
        request.timeout_ms = c.timeout_ms;
        // send() also checks that nothing arrives inside request(), so a refusal known at once
        // must still wait for a frame.
        const auto answer = send(request);
        ASSERT_TRUE(answer) << c.url;
        EXPECT_TRUE(answer->is_error) << c.url;
        // No HTTP answer came, so there is no status to report.
        EXPECT_EQ(answer->status, 0) << c.url;
        EXPECT_FALSE(answer->error.empty()) << c.url;
        if (!c.why.empty()) {
            EXPECT_TRUE(log.contains(c.why)) << log.text();
        }
    }
    EXPECT_EQ(server.count("/plain"), 0);
}

TEST_F(HttpTest, ACancelledRequestNeverCallsItsListener)
{
    int calls = 0;
    HttpRequest slow;
    slow.url = server.base() + "/slow";
    const auto id = http.request(slow, [&](const HttpResponse&) { ++calls; });
    HttpRequest refused;
    refused.url = "http://example.com/";
    const auto refused_id = http.request(refused, [&](const HttpResponse&) { ++calls; });
    // A refused request counts as in flight until its error is delivered, which is why it can
    // still be cancelled.
    EXPECT_EQ(http.in_flight(), 2u);
    http.cancel(id);
    http.cancel(refused_id);
    EXPECT_EQ(http.in_flight(), 0u);
    bool other = false;
    HttpRequest quick;
    quick.url = server.base() + "/quick";
    // Turning frames until this third request is answered gives the refused one's pending error
    // its chance to arrive, had cancel not dropped it.
    http.request(quick, [&](const HttpResponse&) { other = true; });
    EXPECT_TRUE(run_frames(frames, [&] { return other; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, AListenerMayStartTheNextRequest)
{
    std::vector<std::string> bodies;
    HttpRequest first;
    first.url = server.base() + "/one";
    // The second request starts while the client is still delivering the first answer, so its
    // bookkeeping must bear a change at that point. second is gone when the listener returns; the
    // client must have taken what it needs by then.
    http.request(first, [&](const HttpResponse& r) {
        bodies.push_back(r.body);
        HttpRequest second;
        second.url = server.base() + "/two";
        http.request(second, [&](const HttpResponse& r2) { bodies.push_back(r2.body); });
    });
    EXPECT_TRUE(run_frames(frames, [&] { return bodies.size() == 2; }));
    // No method was set on either request, so this also pins GET as the default.
    EXPECT_EQ(bodies, (std::vector<std::string>{"GET /one ", "GET /two "}));
}

TEST(HttpLoopback, OnlyLoopbackHostsCount)
{
    struct Case {
        std::string host;
        bool loopback;
    };
    const Case cases[] = {{"127.0.0.1", true},  {"127.1.2.3", true},   {"localhost", true},  {"[::1]", true},
                          {"LOCALHOST", true},  {"128.0.0.1", false},  {"127.0.0", false},   {"127.0.0.1.5", false},
                          {"127.0.0.256", false}, {"api.twitter.com", false}, {"", false}, {"127.0.0.1x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_loopback_host(c.host), c.loopback) << c.host;
}

TEST(MultipartForm, PartsInOrderWithTheFileInBase64Lines)
{
    platform::MultipartForm form("MPFD-b");
    // 100 bytes make 34 groups of three, the last one padded, so 136 base64 characters: more than
    // the 76 MIME allows on a line, which forces a break.
    const std::string picture(100, '\x7f');
    form.add_file("media[]", "./shot.jpg", "application/octet-stream", picture);
    // Line ends in field values become \r\n: the lone \n in "Hi\nthere" gains a \r, while the \r\n
    // in the next value stays single.
    form.add_field("status", "Hi\nthere");
    form.add_field("lang", "en\r\nus\n");
    EXPECT_EQ(form.content_type(), "multipart/form-data; boundary=MPFD-b");
    // The \r\n before a boundary belongs to the boundary and not to the part. The lang value ends
    // in its own \r\n, so two stand in a row there. The closing boundary has two more dashes and
    // no line end.
    const std::string expected = "--MPFD-b\r\n"
                                 "Content-Disposition: form-data; name=\"media[]\"; filename=\"./shot.jpg\"\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "Content-Transfer-Encoding: base64\r\n\r\n" +
                                 platform::base64_lines(picture) +
                                 "\r\n--MPFD-b\r\n"
                                 "Content-Disposition: form-data; name=\"status\"\r\n\r\n"
                                 "Hi\r\nthere"
                                 "\r\n--MPFD-b\r\n"
                                 "Content-Disposition: form-data; name=\"lang\"\r\n\r\n"
                                 "en\r\nus\r\n"
                                 "\r\n--MPFD-b--";
    EXPECT_EQ(form.body(), expected);
}

} // namespace
