#pragma once

#include "platform/storage/database.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
class Folders;
class HttpClient;
class Random;
class Scheduler;
class WebView;
struct HttpResponse;
} // namespace platform

namespace social {

using ParametrosOAuth = std::vector<std::pair<std::string, std::string>>;

// The argument record of an operation. Each callback is called only when given.
struct TwitterArgs {
    std::string message;
    std::string imageFullPath;
    std::function<void()> onSuccess, onFail, onUserCancel, onBusy;
    std::string inAppUserId;
    std::string id, q, user_id, screen_name;
};

// One argument of tweet() as a caller with loose types hands it over: nothing, a flag, a number, a
// text or a record.
using TweetArgument = std::variant<std::monostate, bool, double, std::string, TwitterArgs>;

struct StoredAccount {
    std::string inapp_id;
    std::string twitter_user_id;
    std::string twitter_screen_name;
};

// What the client works with; the app owns all of it and outlives the client.
struct TwitterServices {
    platform::HttpClient& http;
    platform::WebView& webview;
    platform::Scheduler& timers; // the app's own scheduler: callbacks outlive scenes
    const platform::Folders& folders;
    platform::Random& random;
    std::string api_host = "https://api.twitter.com";
    std::function<std::int64_t()> seconds_now; // wall-clock seconds; empty: the system clock
};

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (a space becomes %20, never a plus).
std::string encode_parameter(const std::string& text);

struct OAuthFirma {
    std::string base_string;
    std::string signature; // Base64, not encoded
    std::string text;      // the Authorization header, or the signed parameter string
};

// OAuth 1.0a HMAC-SHA1 signing of `parameters` for `method` on `url`.
OAuthFirma oAuthSign(const std::string& consumer_secret, const std::string& token_secret, const std::string& method,
                     const std::string& url, const ParametrosOAuth& parameters, bool header);

// Splits "a=1&b=2" into its pairs; no percent-decoding.
std::map<std::string, std::string> dividirrespuesta(const std::string& text);

// The Twitter client: OAuth 1.0a sign-in in the web view, the authorised accounts in
// "twitterFacade.sqlite" of the documents folder, and the API operations. Everything runs on the game
// thread: requests answer on later frames and every callback waits callbackDelay ms on a timer.
class TwitterFacade {
public:
    explicit TwitterFacade(TwitterServices services);
    ~TwitterFacade();
    TwitterFacade(const TwitterFacade&) = delete;
    TwitterFacade& operator=(const TwitterFacade&) = delete;

    // Without a consumer key and secret and a callback address the client stays unconfigured and every
    // operation fails with the not-initialised error.
    void init(std::string consumer_key, std::string consumer_secret, std::string callback_url,
              bool several_accounts = false);
    bool configured() const { return initialized; }

    void tweet(const std::vector<TweetArgument>& arguments);
    void tweet(TwitterArgs args) { tweet(std::vector<TweetArgument>{std::move(args)}); }
    void tweet(std::string message) { tweet(std::vector<TweetArgument>{std::move(message)}); }
    void tweet(std::string message, std::string picture)
    {
        tweet(std::vector<TweetArgument>{std::move(message), std::move(picture)});
    }

    bool isAuthorized(const std::string& inapp_user = "defaultUser");
    const std::string& getLastResponse() const { return last_response; }
    const std::string& getLastError() const { return last_error; }
    std::vector<StoredAccount> returnAllStoredAccounts();

    void retweet(TwitterArgs args);
    void searchTweets(TwitterArgs args);
    void getMentionsTimeline(TwitterArgs args = {});
    void getUserTimeline(TwitterArgs args);
    void getHomeTimeline(TwitterArgs args = {});
    void getRetweetsOfMe(TwitterArgs args = {});
    void getFollowersOf(TwitterArgs args);
    void follow(TwitterArgs args);
    void getFriendsOf(TwitterArgs args);
    void getAccount(TwitterArgs args = {});
    void getFavoritesOf(TwitterArgs args = {});
    void getOwnTimeline(TwitterArgs args = {});
    void getOwnFollowers(TwitterArgs args = {});
    void getOwnFriends(TwitterArgs args = {});

    // Closes the sign-in web view when one is open (the share flow does it once a tweet is out). A sign-in
    // still waiting on the view ends as cancelled by the player.
    void closeWebView();
    bool isBusy() const { return busy; }

    int callbackDelay = 20; // ms from an event to the caller's callback

private:
    struct Operacion {
        std::string method, path;
        ParametrosOAuth parameters;
        std::string picture; // full path, for a post with a picture
    };

    void ejecutar(Operacion operacion, TwitterArgs args);
    void callbackLoop(std::function<void(std::function<void()>)> request, std::function<void()> repeat,
                      const TwitterArgs& args);
    void autorizar(const std::string& user, std::function<void()> repeat, const TwitterArgs& args);
    bool authorizationCallbackListener(const std::string& url);
    void getNewOAuthRequestToken(std::function<void(bool)> done);
    void getOAuthAccessToken(const std::string& verifier, std::function<void(bool)> done);
    void makeOAuthRequest(const Operacion& operacion, std::function<void()> done);
    void createMultipartObject(const Operacion& operacion, const std::string& authorization,
                               std::function<void(const platform::HttpResponse&)> answer);
    void post_form(const std::string& url, const std::string& body,
                   std::function<void(const platform::HttpResponse&)> answer);
    ParametrosOAuth oauth_parameters();
    std::string get_nonce();
    std::string get_timestamp();
    std::int64_t seconds() const;

    void createTablesIfNotExist();
    bool cargarusuario(const std::string& user);
    bool guardarcuenta(const std::string& user, const std::map<std::string, std::string>& answer);
    std::string usuario(const TwitterArgs& args) const;
    // The user check of the operations that name a user; false (logged) when neither is given.
    bool comprobarusuario(TwitterArgs& args) const;
    std::optional<std::string> buscarimagen(const std::string& name) const;
    void llamar(const std::function<void()>& callback);
    void error(std::string text);

    TwitterServices services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    bool initialized = false;
    std::unique_ptr<platform::Database> db;
    std::string consumer_key, consumer_secret, callback_url;
    bool single_account = true;
    std::string access_token, access_token_secret, twitter_user_id, twitter_screen_name;
    bool busy = false;
    bool performing_client_callback = false;
    std::string temp_request_token, temp_request_token_secret;
    std::string temp_oauth_access_token;
    std::string temp_request_in_app_user_id;
    std::function<void()> temp_request_client_callback, temp_request_on_cancel, temp_request_on_error;
    std::string last_response, last_error;
    bool esperandovista = false; // the sign-in view is open and its answer has not come
};

} // namespace social
