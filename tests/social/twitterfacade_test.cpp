#include "social/twitterfacade.h"

#include "platform/network/crypto.h"
#include "platform/storage/files.h"
#include "platform/network/http.h"
#include "platform/runtime/log.h"
#include "platform/runtime/random.h"
#include "platform/display/scheduler.h"
#include "platform/services/webview.h"
#include "social/fake_twitter.h"
#include "support/frames.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using social::TweetArgument;
using social::TwitterArgs;
using social::TwitterFacade;
using testing_support::FakeTwitter;
using testing_support::TempFolder;

constexpr const char* kMessage = "I scored 10.500 on Classic Ducks! Can you beat it?";

// One client over a fake Twitter, with its own folders, frame loop, HTTP client and scripted web view.
struct TwitterTest : ::testing::Test {
    // The order of these members matters. They are built from the top down, since the folders need
    // the root and the HTTP client needs the scheduler, and destroyed from the bottom up, so the
    // client goes before the services it was given and the folder on disk goes last.
    TempFolder root;
    platform::Folders folders{root / "res", root / "docs", root / "tmp"};
    FakeTwitter twitter;
    platform::Scheduler frames;
    platform::HttpClient http{frames};
    platform::ScriptedWebView view;
    // A fixed seed, so that what the client draws from it repeats from run to run.
    platform::Random random{7};
    std::unique_ptr<TwitterFacade> client;
    std::vector<std::string> events; // the callbacks, in the order they came
    // Virtual milliseconds, moved on by the frames and not by the real clock.
    double now = 0;

    void SetUp() override
    {
        // The folders have to exist before the client is made: without docs it complains about
        // twitterFacade.sqlite and cannot store an account, as a test further down shows.
        for (const char* folder : {"res", "docs", "tmp"})
            std::filesystem::create_directories(root / folder);
        client = make_client(twitter.base());
    }

    // Makes a client on the fixture's services, so the view's history and the stored accounts
    // carry over from one client to the next. With `configured` false init is still called; the
    // client that never saw init is built by hand in its own test.
    std::unique_ptr<TwitterFacade> make_client(const std::string& host, bool configured = true)
    {
        // The last entry gives the same number on each call, so what the client derives from it
        // does not change between runs.
        auto made = std::make_unique<TwitterFacade>(social::TwitterServices{
            http, view, frames, folders, random, host, [] { return std::int64_t{1700000000}; }});
        if (configured)
            made->init(FakeTwitter::consumer_key, FakeTwitter::consumer_secret, FakeTwitter::callback);
        else
            made->init("", "", FakeTwitter::callback);
        return made;
    }

    TwitterArgs with_callbacks(std::string message = kMessage)
    {
        // Each callback appends its name to the one shared list. When several operations run, the
        // list tells how many ended and how, but not which one an entry belongs to.
        TwitterArgs args;
        args.message = std::move(message);
        args.onSuccess = [this] { events.push_back("success"); };
        args.onFail = [this] { events.push_back("fail"); };
        args.onUserCancel = [this] { events.push_back("cancel"); };
        args.onBusy = [this] { events.push_back("busy"); };
        return args;
    }

    // Frames until `done` or five real seconds; false on the deadline.
    template <class Done>
    bool run_until(Done done)
    {
        // A frame adds about 16.7 ms to `now` but sleeps just one real millisecond, so virtual
        // waits usually pass much faster than their length suggests.
        return testing_support::scheduler_frames_until(frames, now, done);
    }
    // Frames for a while so that anything still coming has come.
    void settle(double ms = 300)
    {
        // Both conditions count: 300 ms are about 18 frames, but a request still in flight keeps
        // the loop going beyond them.
        const double until = now + ms;
        run_until([&] { return now >= until && http.in_flight() == 0; });
    }
    bool got_events(std::size_t n)
    {
        // Waits for at least `n`, so that a surplus event ends the wait too; the exact comparison
        // in the test then shows it.
        return run_until([&] { return events.size() >= n; });
    }

    // The player signs in on the pages the view shows and allows access.
    void sign_in(const std::string& landing = FakeTwitter::allowed())
    {
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void. It ends the helper, and the calling test goes on.
        ASSERT_TRUE(run_until([&] { return view.is_open(); })) << client->getLastError();
        // The view keeps the addresses of earlier openings as well, so the newest one is at the
        // back.
        EXPECT_EQ(view.opened().back(), twitter.authorise_page());
        EXPECT_TRUE(view.navigate("https://twitter.com/login?lang=en")) << "the sign-in pages load";
        // navigate tells whether the page may load. False means the client has recognised the
        // address as the end of the sign-in, and the view is closed by then.
        EXPECT_FALSE(view.navigate(landing)) << "the landing address is refused";
        EXPECT_FALSE(view.is_open());
    }

    // A first tweet through the whole sign-in.
    void authorise()
    {
        client->tweet(with_callbacks("first"));
        sign_in();
        ASSERT_TRUE(got_events(1));
        ASSERT_EQ(events, std::vector<std::string>{"success"});
        // Cleared so that the calling test counts its events from zero. The status "first" stays
        // on the server, which is why later expectations begin with it.
        events.clear();
    }

    std::vector<std::vector<std::string>> rows()
    {
        // Reads the file through a connection of its own, so the rows are what was really written
        // and not what the client remembers. A query that fails gives no rows, the same as an
        // empty table.
        auto db = platform::Database::open(root / "docs" / "twitterFacade.sqlite");
        auto found = db->query("SELECT inapp_userid, access_token, access_token_secret, tw_user_id, tw_screen_name FROM auth");
        return found ? *found : std::vector<std::vector<std::string>>{};
    }
};

TEST_F(TwitterTest, AFirstTweetSignsInStoresTheAccountAndPosts)
{
    // Captures from before the first request, so the search for secrets at the end covers the
    // whole sign-in and the post.
    platform::LogCapture log;
    EXPECT_FALSE(client->isAuthorized());
    client->tweet(with_callbacks());
    sign_in();
    ASSERT_TRUE(got_events(1));
    // The success is already in; these extra frames give a second callback or a second post the
    // time to show up before the exact comparisons.
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_EQ(twitter.statuses(), std::vector<std::string>{kMessage});
    EXPECT_EQ(twitter.bad_signatures(), 0);
    EXPECT_TRUE(client->isAuthorized());
    EXPECT_FALSE(client->isBusy());

    const auto stored = client->returnAllStoredAccounts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].inapp_id, "defaultUser");
    EXPECT_EQ(stored[0].twitter_user_id, "4242");
    EXPECT_EQ(stored[0].twitter_screen_name, "tarvexa_fan");
    // The 1 at the end of the token and its secret marks the first sign-in; the one after a
    // revocation further down brings AccT0ken2 and AccS3cret2.
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"defaultUser", "AccT0ken1", "AccS3cret1", "4242", "tarvexa_fan"}}));

    struct stat info {};
    ASSERT_EQ(::stat((root / "docs" / "twitterFacade.sqlite").c_str(), &info), 0);
    // The file holds the access token and its secret in plain columns, so other users of the
    // machine must not be able to read it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The status travels encoded with %20 for spaces.
    const auto requests = twitter.server.requests();
    // Refers into the local copy made above, which lives to the end of the test. The post is the
    // last request because it follows the whole sign-in.
    const auto& post = requests.back();
    EXPECT_EQ(post.path(), "/1.1/statuses/update.json");
    EXPECT_NE(post.body.find("status=I%20scored%2010.500"), std::string::npos) << post.body;
    // OAuth signs percent-encoded text, where a space is %20. The message has no plus sign of its
    // own, so one in the body would be a space encoded the way HTML forms do it.
    EXPECT_EQ(post.body.find('+'), std::string::npos);

    for (const char* secret : {"AccT0ken1", "AccS3cret1", FakeTwitter::request_secret, FakeTwitter::request_token,
                               FakeTwitter::verifier, FakeTwitter::consumer_secret, FakeTwitter::consumer_key})
        EXPECT_FALSE(log.contains(secret)) << secret << " was logged:\n" << log.text();
}

TEST_F(TwitterTest, TheStoredAccountServesANewClientWithoutSigningIn)
{
    authorise();
    // Destroys the old client first. A plain assignment would build the new one while the old one
    // still existed, and the test is about an account read back from disk.
    client.reset();
    client = make_client(twitter.base());
    EXPECT_TRUE(client->isAuthorized());
    // The view belongs to the fixture and remembers the opening from authorise(), so the test
    // compares with this count and not with zero.
    const auto opened = view.opened().size();
    client->tweet(with_callbacks("second"));
    ASSERT_TRUE(got_events(1));
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_EQ(view.opened().size(), opened);
    EXPECT_EQ(twitter.statuses(), (std::vector<std::string>{"first", "second"}));
    // One token request in the whole test, the one from authorise(): the second tweet went out on
    // the stored account.
    EXPECT_EQ(twitter.server.count("/oauth/request_token"), 1);
}

TEST_F(TwitterTest, AnUnconfiguredClientFailsEveryOperationAndSendsNothing)
{
    platform::LogCapture log;
    client = make_client(twitter.base(), false);
    EXPECT_FALSE(client->configured());
    EXPECT_TRUE(log.contains("Twitter: not configured"));
    client->tweet(with_callbacks());
    TwitterArgs search = with_callbacks();
    search.q = "ducks";
    client->searchTweets(search);
    // Both operations report through onFail even though nothing is sent, so a caller waiting for
    // an outcome still gets one.
    ASSERT_TRUE(got_events(2));
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"fail", "fail"}));
    EXPECT_EQ(client->getLastError(),
              "ERROR: twitterFacade has not been initialized. Please call init(). [source: twitterFacade]");
    EXPECT_TRUE(twitter.server.requests().empty());
    EXPECT_TRUE(view.opened().empty());
}

// The game builds its client without calling init when no consumer key is installed; the share flow still
// asks it for the stored account on every result window.
TEST_F(TwitterTest, AClientThatWasNeverInitialisedHasNoAccountsAndLogsNoDatabaseFailure)
{
    // A documents folder that no configured client has opened yet.
    std::filesystem::create_directories(root / "fresh");
    platform::Folders fresh{root / "res", root / "fresh", root / "tmp"};
    platform::LogCapture log;
    // Built without make_client, which calls init on both of its branches.
    client = std::make_unique<TwitterFacade>(social::TwitterServices{
        http, view, frames, fresh, random, twitter.base(), [] { return std::int64_t{1700000000}; }});
    EXPECT_FALSE(client->configured());
    EXPECT_FALSE(client->isAuthorized());
    EXPECT_FALSE(client->isAuthorized("defaultUser"));
    EXPECT_TRUE(client->returnAllStoredAccounts().empty());
    client->tweet(with_callbacks());
    ASSERT_TRUE(got_events(1));
    EXPECT_EQ(events, std::vector<std::string>{"fail"});
    // "no such table" is what SQLite says about a query on a table that was never created, so
    // asking for accounts here must not end in such a query.
    EXPECT_FALSE(log.contains("cannot prepare")) << log.text();
    EXPECT_FALSE(log.contains("no such table")) << log.text();
    EXPECT_TRUE(twitter.server.requests().empty());
}

TEST_F(TwitterTest, ASignInThatDoesNotCompleteEndsInFailureOrCancel)
{
    struct Case {
        const char* name;
        // Runs after the case's client is made, so it may change the fake or put another client in
        // its place.
        std::function<void(TwitterTest&)> prepare; // before the tweet
        std::string landing;                       // "" when the view never opens
        std::string outcome;
        std::string error_fragment;
    };
    // The first two cases fail before the view opens, and the third after the player has allowed
    // access but with a verifier the fake does not accept. The last two are the player's own
    // doing, by refusing or by going to an address outside the sign-in, and so end in cancel and
    // not in failure.
    const Case cases[] = {
        {"request token refused", [](TwitterTest& t) { t.twitter.request_token_status = 500; }, "", "fail",
         "[source: Twitter API]"},
        {"nobody listening",
         [](TwitterTest& t) {
             int port = 0;
             {
                 // Takes a free port and gives it up again at the end of the block, so the client
                 // is sent to a port where nobody listens and the error comes from libcurl and not
                 // from an HTTP answer.
                 testing_support::LocalServer gone{[](const auto&) { return testing_support::ServedAnswer{}; }};
                 port = gone.port();
             }
             t.client = t.make_client("http://127.0.0.1:" + std::to_string(port));
         },
         "", "fail", "[source: libcurl]"},
        {"wrong verifier", {}, FakeTwitter::allowed("forged"), "fail",
         "ERROR: no oAuth access token found [source: twitterFacade]"},
        {"player refused", {}, std::string(FakeTwitter::callback) + "?denied=RQT0ken", "cancel", ""},
        {"player left the pages", {}, "https://example.org/elsewhere", "cancel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is shared by the cases, so the 500 of the first has to be undone. The new
        // client in the same way undoes the dead address of the second case and starts with no
        // operation under way.
        twitter.request_token_status = 200;
        client = make_client(twitter.base());
        events.clear();
        // A case written with {} holds an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.prepare)
            c.prepare(*this);
        client->tweet(with_callbacks());
        if (!c.landing.empty()) {
            ASSERT_TRUE(run_until([&] { return view.is_open(); }));
            EXPECT_FALSE(view.navigate(c.landing));
        }
        ASSERT_TRUE(got_events(1));
        settle();
        EXPECT_EQ(events, std::vector<std::string>{c.outcome});
        if (!c.error_fragment.empty()) {
            EXPECT_NE(client->getLastError().find(c.error_fragment), std::string::npos) << client->getLastError();
        }
        EXPECT_FALSE(client->isAuthorized());
        EXPECT_FALSE(client->isBusy());
        EXPECT_FALSE(view.is_open());
    }
    EXPECT_TRUE(twitter.statuses().empty());
}

TEST_F(TwitterTest, AFailedPostIsReportedAsFailure)
{
    authorise();
    struct Case {
        const char* name;
        int status;
        bool empty;
        std::string error;
    };
    // The error text is put together from the HTTP status, the body and the source. The fake sends
    // the same body for 403 and 503, so just the number differs between the first two.
    const Case cases[] = {
        {"duplicate status", 403, false,
         R"(HTTP 403 - Response: {"errors":[{"code":187,"message":"Status is a duplicate."}]} [source: Twitter API])"},
        {"server trouble", 503, false,
         R"(HTTP 503 - Response: {"errors":[{"code":187,"message":"Status is a duplicate."}]} [source: Twitter API])"},
        {"empty answer", 0, true, "No response [source: twitterFacade]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set in each round, as the fake keeps them from the case before.
        twitter.post_status = c.status;
        twitter.post_empty = c.empty;
        events.clear();
        client->tweet(with_callbacks());
        // A rejection of a stored authorisation asks for a new sign-in; the player gives it.
        if (!c.empty)
            sign_in();
        ASSERT_TRUE(got_events(1));
        settle();
        // In the first two cases this one event stands for two refused posts: the first refusal
        // leads to the sign-in without being reported, and the second one ends the operation.
        EXPECT_EQ(events, std::vector<std::string>{"fail"});
        EXPECT_EQ(client->getLastError(), c.error);
        EXPECT_FALSE(view.is_open()) << "a post failing again after the new sign-in asks no third time";
    }
    EXPECT_EQ(twitter.statuses(), std::vector<std::string>{"first"});
}

TEST_F(TwitterTest, ARejectedAuthorisationSignsInAgainAndPostsTheSameTweet)
{
    authorise();
    // The server forgets the tokens while the client still has its row, so the client first learns
    // of it when the post is refused.
    twitter.revoke_all();
    client->tweet(with_callbacks("after revoke"));
    sign_in();
    ASSERT_TRUE(got_events(1));
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_EQ(twitter.statuses(), (std::vector<std::string>{"first", "after revoke"}));
    // The second sign-in brought the tokens ending in 2. There is still one row, because the
    // in-app user is the same.
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"defaultUser", "AccT0ken2", "AccS3cret2", "4242", "tarvexa_fan"}}))
        << "the user's row is replaced, not added";
}

TEST_F(TwitterTest, ASecondOperationDuringTheSignInIsBusyAndSendsNothing)
{
    client->tweet(with_callbacks());
    ASSERT_TRUE(run_until([&] { return view.is_open(); }));
    // Counted while the view is open and the sign-in waits for the player, so a rise could come
    // only from the two operations that follow.
    const auto sent = twitter.server.requests().size();
    client->tweet(with_callbacks("another"));
    client->getHomeTimeline(with_callbacks());
    ASSERT_TRUE(got_events(2));
    EXPECT_EQ(events, (std::vector<std::string>{"busy", "busy"}));
    EXPECT_EQ(client->getLastError(),
              "ERROR: a request has been sent already, please wait until it ends. [source: twitterFacade]");
    EXPECT_EQ(twitter.server.requests().size(), sent);
    EXPECT_TRUE(view.is_open());
    EXPECT_FALSE(view.navigate(FakeTwitter::allowed()));
    ASSERT_TRUE(got_events(3));
    settle();
    EXPECT_EQ(events.back(), "success");
    // The refused tweet is not kept for later: "another" never reaches the server, even after the
    // sign-in has ended.
    EXPECT_EQ(twitter.statuses(), std::vector<std::string>{kMessage});
}

TEST_F(TwitterTest, ClosingTheSignInViewEndsItAsCancelledAndFreesTheClient)
{
    client->tweet(with_callbacks());
    ASSERT_TRUE(run_until([&] { return view.is_open(); }));
    client->closeWebView();
    EXPECT_FALSE(view.is_open());
    ASSERT_TRUE(got_events(1));
    EXPECT_EQ(events, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(client->isBusy());
    client->closeWebView(); // nothing open: nothing happens
    settle();
    EXPECT_EQ(events.size(), 1u);

    // The same client is used again, which shows that the cancelled sign-in left nothing behind
    // that would make it answer busy.
    client->tweet(with_callbacks("again"));
    sign_in();
    ASSERT_TRUE(got_events(2));
    EXPECT_EQ(events.back(), "success");
    client->closeWebView(); // as the share flow does after a success
    settle();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(twitter.statuses(), std::vector<std::string>{"again"});
}

TEST_F(TwitterTest, WithoutItsDocumentsFolderTheClientFailsCleanly)
{
    platform::LogCapture log;
    // Removed after SetUp has made it, so the client built next finds no place for its database.
    std::filesystem::remove_all(root / "docs");
    client = make_client(twitter.base());
    EXPECT_TRUE(log.contains("twitterFacade.sqlite")) << log.text();
    EXPECT_FALSE(client->isAuthorized());
    client->tweet(with_callbacks());
    sign_in();
    ASSERT_TRUE(got_events(1));
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"fail"});
    // The sign-in itself works without the folder. The operation ends where the account should be
    // stored, which comes before the post, so no status goes out.
    EXPECT_EQ(client->getLastError(), "ERROR: the account could not be stored [source: twitterFacade]");
    EXPECT_TRUE(twitter.statuses().empty());
    EXPECT_FALSE(client->isBusy());
}

TEST_F(TwitterTest, BadArgumentsLogAndCallNothing)
{
    struct Case {
        std::vector<TweetArgument> arguments;
        std::string line;
    };
    // The messages name the types as Lua does: a TwitterArgs is a table, a double a number and
    // std::monostate nil. The count is checked apart from the types, so no argument and three
    // arguments give the same line.
    const Case cases[] = {
        {{std::string("")}, "ERROR: you must provide a 'message' argument to function 'tweet()'"},
        {{TwitterArgs{}}, "ERROR: you must provide a 'message' argument to function 'tweet()'"},
        {{}, "ERROR: wrong number of arguments provided to function 'tweet()'"},
        {{std::string("a"), std::string("b"), std::string("c")},
         "ERROR: wrong number of arguments provided to function 'tweet()'"},
        {{3.0}, "ERROR: wrong argument provided to function 'tweet()', expected table or string, got number"},
        {{true}, "ERROR: wrong argument provided to function 'tweet()', expected table or string, got boolean"},
        {{std::string("hi"), 2.0},
         "ERROR: wrong arguments provided to function 'tweet()', expected two strings, got string and number"},
        {{std::monostate{}, std::string("x.jpg")},
         "ERROR: wrong arguments provided to function 'tweet()', expected two strings, got nil and string"},
        {{std::string("hi"), std::string("nowhere.jpg")}, "ERROR: cannot find the file nowhere.jpg"},
    };
    // Signed in first, so that a missing account cannot be the reason why nothing is sent.
    authorise();
    const auto sent = twitter.server.requests().size();
    for (const auto& c : cases) {
        // A new capture for each case, because several cases expect the same line and an earlier
        // one must not satisfy a later check.
        platform::LogCapture log;
        client->tweet(c.arguments);
        EXPECT_TRUE(log.contains(c.line)) << c.line << "\n" << log.text();
    }
    TwitterArgs no_id = with_callbacks();
    TwitterArgs path_id = with_callbacks();
    // The id becomes part of the request path, as in retweet/1001.json. With slashes and dots in
    // it the path would lead to another operation, so it has to be a plain tweet id.
    path_id.id = "1/../../account/settings";
    TwitterArgs no_user = with_callbacks();
    TwitterArgs no_query = with_callbacks();
    {
        platform::LogCapture log;
        client->retweet(no_id);
        client->retweet(path_id);
        client->follow(no_user);
        client->searchTweets(no_query);
        EXPECT_TRUE(log.contains("ERROR: you must provide an 'id' argument to function 'retweet()'"));
        EXPECT_TRUE(log.contains("must be a tweet id"));
        EXPECT_TRUE(log.contains("ERROR: you must provide either a 'user_id' or a 'screen_name' argument"));
        EXPECT_TRUE(log.contains("ERROR: you must provide a 'q' argument to function 'searchTweets()'"));
    }
    settle();
    // The arguments of these calls carry callbacks, so the empty list shows that a bad argument
    // does not even reach onFail, unlike a client that is not configured.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(twitter.server.requests().size(), sent);
}

TEST_F(TwitterTest, APictureFoundInTheTemporaryFolderGoesUpAsMultipart)
{
    authorise();
    // The first bytes are not valid UTF-8, so the picture must be handled as bytes and not as
    // text. It is 323 bytes long, which makes 432 base64 characters before line breaks.
    const std::string picture = "\xff\xd8\xff\xe0 not really a jpeg " + std::string(300, '\x01');
    ASSERT_TRUE(platform::write_file(root / "tmp" / "pantallapuntos.jpg", picture));
    client->tweet("With the picture", "pantallapuntos.jpg");
    // This form of tweet takes no callbacks, so there is no event to wait for, and the test lets
    // frames run until the request is through.
    settle(500);
    EXPECT_EQ(twitter.statuses(), (std::vector<std::string>{"first", "With the picture"}));
    EXPECT_EQ(twitter.bad_signatures(), 0);
    const auto post = twitter.server.requests().back();
    EXPECT_EQ(post.path(), "/1.1/statuses/update_with_media.json");
    const std::string type = post.header("content-type");
    const std::string prefix = "multipart/form-data; boundary=MPFD-";
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    // Going back 5 characters keeps "MPFD-", which belongs to the boundary: 5 characters plus 40
    // generated ones.
    const std::string boundary = type.substr(prefix.size() - 5);
    EXPECT_EQ(boundary.size(), 5u + 40u);
    EXPECT_EQ(post.header("content-length"), std::to_string(post.body.size()));
    EXPECT_EQ(post.header("authorization").rfind("OAuth ", 0), 0u);
    EXPECT_EQ(post.header("authorization").find("status"), std::string::npos) << "only the OAuth pairs are signed";
    const auto file_part = post.body.find("name=\"media[]\"; filename=\"./pantallapuntos.jpg\"");
    const auto status_part = post.body.find("name=\"status\"");
    ASSERT_NE(file_part, std::string::npos);
    EXPECT_LT(file_part, status_part) << "the picture goes first";
    // In a multipart body each part starts with two dashes and the boundary, and nothing stands
    // before the first one.
    EXPECT_EQ(post.body.rfind("--" + boundary, 0), 0u);
    EXPECT_NE(post.body.find(platform::base64_lines(picture)), std::string::npos);

    // The same name given as a full path is used as it is.
    client->tweet("Full path", (root / "tmp" / "pantallapuntos.jpg").string());
    settle(500);
    EXPECT_EQ(twitter.statuses().back(), "Full path");
}

TEST_F(TwitterTest, APictureNameIsLookedForInResourcesThenDocumentsThenTemporary)
{
    authorise();
    struct Case {
        std::vector<std::string> folders; // where a file of that name is, each holding its folder's name
        std::string sent;
    };
    // Each case leaves out the folder that won the one before, so the next in the order has to be
    // found.
    const Case cases[] = {
        {{"res", "docs", "tmp"}, "res"},
        {{"docs", "tmp"}, "docs"},
        {{"tmp"}, "tmp"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each case, so that files left by an earlier one cannot be picked up.
        const std::string name = "shot" + std::to_string(++n) + ".jpg";
        for (const auto& folder : c.folders)
            ASSERT_TRUE(platform::write_file(root / folder / name, folder));
        client->tweet("picture " + name, name);
        settle(500);
        const auto post = twitter.server.requests().back();
        EXPECT_EQ(post.path(), "/1.1/statuses/update_with_media.json");
        // Each file contains the name of its folder, so the body tells which was chosen: "res"
        // appears as cmVz.
        EXPECT_NE(post.body.find(platform::base64_lines(c.sent)), std::string::npos) << name;
    }
    // The sign-in tweet and one for each of the three cases.
    EXPECT_EQ(twitter.statuses().size(), 4u);
}

TEST_F(TwitterTest, AccountsBelongToTheirInAppUser)
{
    authorise();
    EXPECT_TRUE(client->isAuthorized("defaultUser"));
    EXPECT_FALSE(client->isAuthorized("someone"));

    client = make_client(twitter.base());
    // A second init on the same client, now with true as its last argument; after it ana's account
    // is stored beside the first one and does not replace it.
    client->init(FakeTwitter::consumer_key, FakeTwitter::consumer_secret, FakeTwitter::callback, true);
    TwitterArgs ana = with_callbacks("from ana");
    ana.inAppUserId = "ana";
    client->tweet(ana);
    // The account of defaultUser does not serve ana, so her first tweet goes through a sign-in of
    // its own.
    sign_in();
    ASSERT_TRUE(got_events(1));
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_TRUE(client->isAuthorized("ana"));
    const auto stored = client->returnAllStoredAccounts();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].inapp_id, "defaultUser");
    EXPECT_EQ(stored[1].inapp_id, "ana");
}

TEST_F(TwitterTest, FurtherOperationsAreSignedWithTheirParameters)
{
    authorise();
    TwitterArgs search = with_callbacks();
    search.q = "tarvexa ducks & cans";
    client->searchTweets(search);
    // The four operations start without waiting for one another, and none of them is answered with
    // busy as it would be during a sign-in.
    client->getOwnTimeline(with_callbacks());
    TwitterArgs favourites = with_callbacks();
    client->getFavoritesOf(favourites);
    TwitterArgs retweet = with_callbacks();
    retweet.id = "1001";
    client->retweet(retweet);
    ASSERT_TRUE(got_events(4));
    EXPECT_EQ(events, (std::vector<std::string>{"success", "success", "success", "success"}));
    EXPECT_EQ(twitter.server.count("/1.1/statuses/retweet/1001.json"), 1);
    EXPECT_EQ(twitter.bad_signatures(), 0);
    EXPECT_EQ(client->getLastResponse(), R"([{"id_str":"7"}])");
    std::map<std::string, std::string> queries; // path -> query of the GET requests
    for (const auto& r : twitter.server.requests())
        if (r.method == "GET")
            queries[r.path()] = r.query();
    // Just the two timelines and the search are GET requests; the retweet is not. Checked before
    // the lookups below, because operator[] would add an empty entry for a missing path.
    ASSERT_EQ(queries.size(), 3u);
    // The ampersand has to arrive as %26, or the server would take what follows it for another
    // parameter.
    EXPECT_NE(queries["/1.1/search/tweets.json"].find("q=tarvexa%20ducks%20%26%20cans"), std::string::npos);
    const std::string timeline = queries["/1.1/statuses/user_timeline.json"];
    // The caller named no user, so the id comes from the stored account. The favourites below are
    // filled in the same way.
    EXPECT_NE(timeline.find("user_id=4242"), std::string::npos) << timeline;
    EXPECT_EQ(timeline.find("screen_name"), std::string::npos) << timeline;
    EXPECT_NE(queries["/1.1/favorites/list.json"].find("user_id=4242"), std::string::npos);
}

} // namespace
