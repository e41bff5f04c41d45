#include "social/twitterfacade.h"

#include "platform/display/scheduler.h"
#include "platform/network/crypto.h"
#include "platform/network/http.h"
#include "platform/runtime/log.h"
#include "platform/runtime/random.h"
#include "platform/services/webview.h"
#include "platform/storage/files.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

namespace social {

namespace {

// Written to the inapp_userid column, so changing it would leave accounts already stored under it
// unfound.
constexpr const char* kDefaultUser = "defaultUser";
constexpr const char* kDatabase = "twitterFacade.sqlite";
// Run more than once per client, hence IF NOT EXISTS. Nothing in the table makes inapp_userid
// unique; guardarcuenta keeps one row per user by deleting before it inserts.
constexpr const char* kTablaAuth = "CREATE TABLE IF NOT EXISTS auth (inapp_userid TEXT, access_token TEXT,"
                                   " access_token_secret TEXT, tw_user_id TEXT, tw_screen_name TEXT)";
constexpr const char* kNonceKey = "tarvexa-oauth-nonce";
constexpr const char* kHttpSource = " [source: libcurl]";
constexpr const char* kApiSource = " [source: Twitter API]";
constexpr const char* kNotInitialised =
    "ERROR: twitterFacade has not been initialized. Please call init(). [source: twitterFacade]";
constexpr const char* kBusy =
    "ERROR: a request has been sent already, please wait until it ends. [source: twitterFacade]";
constexpr const char* kNoAccessToken = "ERROR: no oAuth access token found [source: twitterFacade]";
constexpr const char* kNoResponse = "No response [source: twitterFacade]";

bool contains(const std::string& text, const std::string& fragment)
{
    return text.find(fragment) != std::string::npos;
}

// Ignores case by upper-casing its own copy of the text, so "error", "Errors" and "ERROR VARIADO:
// ..." all match.
bool contains_error(std::string text)
{
    // The unsigned char parameter keeps bytes above 127 from reaching toupper as negative values,
    // which would be undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return contains(text, "ERROR");
}

// The value after `key=` up to the next "&".
std::string valor(const std::string& answer, const std::string& key)
{
    const std::string needle = key + "=";
    std::size_t at = 0;
    while ((at = answer.find(needle, at)) != std::string::npos) {
        // A hit counts only at the start or right after "&", so a key is not found in the tail of
        // a longer one. With key "token" in "oauth_token=a&token=b", the hit at 6 follows "_" and
        // is skipped; the one at 14 follows "&" and yields "b".
        if (at == 0 || answer[at - 1] == '&')
            break;
        at += needle.size();
    }
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + needle.size();
    // For the last pair find returns npos; the count is then still huge and substr stops at the
    // end of the text.
    return answer.substr(start, answer.find('&', start) - start);
}

} // namespace

TwitterFacade::TwitterFacade(TwitterServices services) : services_(std::move(services))
{
    // Opened with the client; a missing documents folder leaves the client without accounts.
    // A damaged file is set aside here and a fresh one started: the accounts can be signed in again.
    if (auto file = services_.folders.resolve(platform::Folder::Documents, kDatabase))
        db = platform::Database::open_checked(*file, kTablaAuth, "SELECT inapp_userid, access_token, access_token_secret,"
                                                                 " tw_user_id, tw_screen_name FROM auth LIMIT 0");
    // The accounts table is there from the start, so that a client that is never configured (no consumer key)
    // still answers "no account" instead of logging a failed query on every result window.
    createTablesIfNotExist();
}

// Pending answers and timers hold their own copy of alive_ and test it before they touch the
// client, so those arriving after this point do nothing.
TwitterFacade::~TwitterFacade()
{
    *alive_ = false;
}

// May be called again: each call replaces all the settings, and one with an empty key, secret or
// callback address puts the client back to not configured.
void TwitterFacade::init(std::string key, std::string secret, std::string callback, bool several_accounts)
{
    consumer_key = std::move(key);
    consumer_secret = std::move(secret);
    callback_url = std::move(callback);
    single_account = !several_accounts;
    createTablesIfNotExist();
    initialized = !consumer_key.empty() && !consumer_secret.empty() && !callback_url.empty();
    // Only whether the values are there; never the values.
    platform::log_line(initialized ? "Twitter: client ready"
                                   : "Twitter: not configured (consumer key, secret or callback address missing)");
}

void TwitterFacade::createTablesIfNotExist()
{
    if (db)
        db->execute(kTablaAuth);
}

// Tells only that a row exists, not that Twitter still accepts its tokens. A failed query counts
// as no account.
bool TwitterFacade::isAuthorized(const std::string& inapp_user)
{
    if (!db)
        return false;
    const auto rows = db->query("SELECT 1 FROM auth WHERE inapp_userid = ? LIMIT 1", {inapp_user});
    return rows && !rows->empty();
}

// Leaves the tokens out of the result. Without a database, or when the query fails, the list is
// empty.
std::vector<StoredAccount> TwitterFacade::returnAllStoredAccounts()
{
    std::vector<StoredAccount> accounts;
    if (!db)
        return accounts;
    if (auto rows = db->query("SELECT inapp_userid, tw_user_id, tw_screen_name FROM auth"))
        for (auto& row : *rows)
            accounts.push_back({row[0], row[1], row[2]});
    return accounts;
}

// Makes the user's tokens the current ones, which makeOAuthRequest signs with. They are cleared
// first, so a failed load cannot leave the previous user's tokens in place.
bool TwitterFacade::cargarusuario(const std::string& user)
{
    access_token.clear();
    access_token_secret.clear();
    twitter_user_id.clear();
    twitter_screen_name.clear();
    if (!db)
        return false;
    const auto rows = db->query(
        "SELECT access_token, access_token_secret, tw_user_id, tw_screen_name FROM auth WHERE inapp_userid = ? LIMIT 1",
        {user});
    if (!rows || rows->empty())
        return false;
    // The indexes follow the column order of the SELECT above; change both together.
    const auto& row = rows->front();
    access_token = row[0];
    access_token_secret = row[1];
    twitter_user_id = row[2];
    twitter_screen_name = row[3];
    return true;
}

// Stores the fields of the access token answer. A field missing from it is stored as empty text,
// so the caller checks oauth_token beforehand. Returns false without a database or when the
// transaction fails.
bool TwitterFacade::guardarcuenta(const std::string& user, const std::map<std::string, std::string>& answer)
{
    const auto get = [&](const char* key) {
        const auto found = answer.find(key);
        return found == answer.end() ? std::string() : found->second;
    };
    // The user's old rows go with the new one or not at all.
    return db && db->transaction({
                     {"DELETE FROM auth WHERE inapp_userid = ?", {user}},
                     {"INSERT INTO auth (inapp_userid, access_token, access_token_secret, tw_user_id, tw_screen_name)"
                      " VALUES (?, ?, ?, ?, ?)",
                      {user, get("oauth_token"), get("oauth_token_secret"), get("user_id"), get("screen_name")}},
                 });
}

// Picks the row key for an operation. With single_account set, "u7" becomes "defaultUser"; with
// several accounts "u7" stays "u7", and an empty id still becomes "defaultUser".
std::string TwitterFacade::usuario(const TwitterArgs& args) const
{
    return single_account || args.inAppUserId.empty() ? kDefaultUser : args.inAppUserId;
}

// Client callbacks go through a timer rather than being run in place, so the facade finishes its
// own state changes first. An empty callback is skipped.
void TwitterFacade::llamar(const std::function<void()>& callback)
{
    if (!callback)
        return;
    services_.timers.timer(callbackDelay, [callback, alive = alive_](const platform::TimerEvent&) {
        if (*alive)
            callback();
    });
}

// Called before llamar, so last_error is already set when the client's callback runs.
void TwitterFacade::error(std::string text)
{
    last_error = std::move(text);
    platform::log_line(last_error);
}

std::int64_t TwitterFacade::seconds() const
{
    return services_.seconds_now ? services_.seconds_now() : static_cast<std::int64_t>(std::time(nullptr));
}

// Hashes a random number together with the time. The 20 bytes of HMAC-SHA1 become 40 hex digits
// and then 56 base64 characters, the last two being "==" padding.
std::string TwitterFacade::get_nonce()
{
    const std::string seed = std::to_string(services_.random.next_u64()) + "random" + std::to_string(seconds());
    return platform::base64_encode(platform::to_hex(platform::hmac_sha1(kNonceKey, seed)));
}

// Runs one second ahead of the clock: at 1000 it gives "1001".
std::string TwitterFacade::get_timestamp()
{
    return std::to_string(seconds() + 1);
}

// Draws a new nonce and timestamp on each call, so call it once per request and sign that same
// list. Callers append the token, verifier or callback themselves.
ParametrosOAuth TwitterFacade::oauth_parameters()
{
    return {{"oauth_consumer_key", consumer_key},
            {"oauth_nonce", get_nonce()},
            {"oauth_signature_method", "HMAC-SHA1"},
            {"oauth_timestamp", get_timestamp()},
            {"oauth_version", "1.0"}};
}

// ---- the operation cycle ----

void TwitterFacade::callbackLoop(std::function<void(std::function<void()>)> request, std::function<void()> repeat,
                                 const TwitterArgs& args)
{
    // The order of the checks matters: configuration, then a running sign-in, then the account.
    // Each refusal reports through its own callback and sends nothing.
    if (!initialized) {
        error(kNotInitialised);
        llamar(args.onFail);
        return;
    }
    // busy is still set while a finished sign-in repeats its operation; performing_client_callback
    // lets that one call through.
    if (busy && !performing_client_callback) {
        error(kBusy);
        llamar(args.onBusy);
        return;
    }
    const std::string user = usuario(args);
    if (!isAuthorized(user)) {
        autorizar(user, std::move(repeat), args);
        return;
    }
    // The token members hold one user at a time, so they are loaded right before the request that
    // signs with them.
    cargarusuario(user);
    // The repetition that ends a sign-in was sent with fresh tokens: a rejection then is not about them.
    const bool after_sign_in = performing_client_callback;
    // after_sign_in is captured by value because performing_client_callback is reset as soon as
    // repeat() returns, before an answer from the network arrives.
    request([this, user, repeat = std::move(repeat), args, after_sign_in, alive = alive_] {
        if (!*alive)
            return;
        if (last_response.empty()) {
            error(kNoResponse);
            llamar(args.onFail);
        } else if (contains_error(last_response)) {
            error(last_response + kApiSource);
            // Breaks what could be an endless loop. With a stale stored token the first rejection
            // starts a sign-in and repeats the operation; if that is rejected too, onFail ends it.
            if (after_sign_in)
                llamar(args.onFail);
            else
                autorizar(user, repeat, args);
        } else {
            llamar(args.onSuccess);
        }
    });
}

void TwitterFacade::autorizar(const std::string& user, std::function<void()> repeat, const TwitterArgs& args)
{
    // Held from the first request on, so that two sign-ins never run at once.
    busy = true;
    // Whichever way the sign-in ends, busy must be cleared, or later operations would be refused
    // as busy. Here no handler is set yet, so the failure clears it directly.
    getNewOAuthRequestToken([this, user, repeat = std::move(repeat), args](bool ok) {
        if (!ok) {
            busy = false;
            llamar(args.onFail);
            return;
        }
        // Kept in members because the web view listener and the access token answer finish the
        // sign-in later. One set is enough while busy keeps a second sign-in out.
        temp_request_in_app_user_id = user;
        temp_request_client_callback = [this, repeat] {
            // Set only around repeat(), which needs it to get past the busy check and to be
            // recognised as the attempt after a sign-in.
            performing_client_callback = true;
            repeat();
            performing_client_callback = false;
            busy = false;
        };
        temp_request_on_cancel = [this, on_cancel = args.onUserCancel] {
            busy = false;
            llamar(on_cancel);
        };
        temp_request_on_error = [this, on_fail = args.onFail] {
            busy = false;
            llamar(on_fail);
        };
        // Set after the three handlers, since whoever sees this flag may call them, and before the
        // view opens, since the listener ignores addresses without it.
        esperandovista = true;
        services_.webview.open(services_.api_host + "/oauth/authorize?oauth_token=" + temp_request_token,
                               [this, alive = alive_](const std::string& url) {
                                   return *alive ? authorizationCallbackListener(url) : false;
                               });
    });
}

// Judges each address the view reports. It returns true while the sign-in goes on in the view and
// false once it has left it.
bool TwitterFacade::authorizationCallbackListener(const std::string& url)
{
    if (!esperandovista)
        return false; // a view left over from an ended sign-in
    // Both parts are needed: the authorize page opened first also carries "oauth_token" in its
    // address, but only the way back has callback_url as well.
    if (contains(url, "oauth_token") && contains(url, callback_url)) {
        // Cleared before the token exchange, so further addresses are ignored and closing the view
        // no longer cancels the sign-in.
        esperandovista = false;
        const auto query = url.find('?');
        const auto pairs = dividirrespuesta(query == std::string::npos ? std::string() : url.substr(query + 1));
        const auto verifier = pairs.find("oauth_verifier");
        getOAuthAccessToken(verifier == pairs.end() ? std::string() : verifier->second, [this](bool ok) {
            // Despite its name, temp_oauth_access_token holds the whole response body, such as
            // "oauth_token=a&oauth_token_secret=b&user_id=1". It is emptied once split.
            const auto answer = dividirrespuesta(temp_oauth_access_token);
            temp_oauth_access_token.clear();
            const auto token = answer.find("oauth_token");
            if (!ok || token == answer.end() || token->second.empty()) {
                error(kNoAccessToken);
                temp_request_on_error();
                return;
            }
            // Must succeed before the operation is repeated, because callbackLoop looks the
            // account up again and would otherwise start another sign-in.
            if (!guardarcuenta(temp_request_in_app_user_id, answer)) {
                error("ERROR: the account could not be stored [source: twitterFacade]");
                temp_request_on_error();
                return;
            }
            platform::log_line("Twitter: account authorised");
            temp_request_client_callback();
        });
        return false;
    }
    // Back at callback_url without a token, or at an address without "twitter" in it, the sign-in
    // counts as cancelled. This has to follow the test above, whose address contains callback_url
    // too.
    if (contains(url, callback_url) || !contains(url, "twitter")) {
        esperandovista = false;
        platform::log_line("Twitter: sign-in left");
        temp_request_on_cancel();
        return false;
    }
    return true;
}

// ---- requests ----

void TwitterFacade::post_form(const std::string& url, const std::string& body,
                              std::function<void(const platform::HttpResponse&)> answer)
{
    // Sends text that is already form-encoded and signed, so the body must go out unchanged.
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"Content-Length", std::to_string(body.size())}};
    services_.http.request(std::move(request), [answer = std::move(answer), alive = alive_](const auto& response) {
        if (*alive)
            answer(response);
    });
}

// First step of the sign-in. No token exists yet, so the signature uses the consumer secret with
// an empty token secret.
void TwitterFacade::getNewOAuthRequestToken(std::function<void(bool)> done)
{
    temp_request_token.clear();
    temp_request_token_secret.clear();
    const std::string url = services_.api_host + "/oauth/request_token";
    ParametrosOAuth parameters = oauth_parameters();
    parameters.emplace_back("oauth_callback", callback_url);
    const OAuthFirma firma = oAuthSign(consumer_secret, "", "POST", url, parameters, false);
    post_form(url, firma.text, [this, done = std::move(done)](const platform::HttpResponse& response) {
        if (response.is_error) {
            error(response.error + kHttpSource);
            done(false);
            return;
        }
        if (response.status == 200) {
            temp_request_token = valor(response.body, "oauth_token");
            temp_request_token_secret = valor(response.body, "oauth_token_secret");
            // A 200 answer without a token falls through to the failure below, as autorizar needs
            // the token for the authorize address.
            if (!temp_request_token.empty()) {
                done(true);
                return;
            }
        }
        temp_request_token.clear();
        temp_request_token_secret.clear();
        // Reports the body if there is one, otherwise the status: an empty 503 gives "HTTP 503
        // [source: Twitter API]".
        error((response.body.empty() ? "HTTP " + std::to_string(response.status) : response.body) + kApiSource);
        done(false);
    });
}

// Trades the verified request token for an access token, signing with the secret that came with
// the request token. It passes on only success or failure; the listener reads the body.
void TwitterFacade::getOAuthAccessToken(const std::string& verifier, std::function<void(bool)> done)
{
    temp_oauth_access_token.clear();
    const std::string url = services_.api_host + "/oauth/access_token";
    ParametrosOAuth parameters = oauth_parameters();
    parameters.emplace_back("oauth_token", temp_request_token);
    parameters.emplace_back("oauth_verifier", verifier);
    const OAuthFirma firma = oAuthSign(consumer_secret, temp_request_token_secret, "POST", url, parameters, false);
    post_form(url, firma.text, [this, done = std::move(done)](const platform::HttpResponse& response) {
        const bool ok = !response.is_error && response.status == 200;
        if (ok)
            temp_oauth_access_token = response.body;
        done(ok);
    });
}

// Expects cargarusuario to have loaded the tokens. The outcome is left in last_response before
// done runs, since callbackLoop judges the request from that text.
void TwitterFacade::makeOAuthRequest(const Operacion& operacion, std::function<void()> done)
{
    const std::string url = services_.api_host + operacion.path;
    ParametrosOAuth oauth = oauth_parameters();
    oauth.emplace_back("oauth_token", access_token);
    auto answer = [this, done = std::move(done)](const platform::HttpResponse& response) {
        if (response.is_error)
            last_response = "ERROR VARIADO: " + response.error;
        else if (response.status == 200)
            last_response = response.body;
        else
            last_response = "HTTP " + std::to_string(response.status) + " - Response: " + response.body;
        done();
    };
    if (!operacion.picture.empty()) {
        // Only the OAuth parameters are signed: the fields travel in the multipart body.
        const OAuthFirma firma = oAuthSign(consumer_secret, access_token_secret, operacion.method, url, oauth, true);
        createMultipartObject(operacion, firma.text, std::move(answer));
        return;
    }
    // Here the operation's own parameters are part of the signature and travel in the signed text,
    // as a POST body or as a query.
    ParametrosOAuth all = oauth;
    all.insert(all.end(), operacion.parameters.begin(), operacion.parameters.end());
    const OAuthFirma firma = oAuthSign(consumer_secret, access_token_secret, operacion.method, url, all, false);
    if (operacion.method == "POST") {
        post_form(url, firma.text, std::move(answer));
        return;
    }
    platform::HttpRequest request;
    // Adds the "?" itself, so operacion.path must come without a query of its own.
    request.url = url + "?" + firma.text;
    services_.http.request(std::move(request), [answer = std::move(answer), alive = alive_](const auto& response) {
        if (*alive)
            answer(response);
    });
}

// Sends the picture and the fields as multipart, with the signature in the Authorization header
// instead of the body.
void TwitterFacade::createMultipartObject(const Operacion& operacion, const std::string& authorization,
                                          std::function<void(const platform::HttpResponse&)> answer)
{
    const std::string seed = "MultipartFormData" + std::to_string(seconds()) + std::to_string(std::clock());
    platform::MultipartForm form("MPFD-" + platform::to_hex(platform::sha1(seed)));
    std::string error_text;
    auto bytes = platform::read_file(operacion.picture, &error_text);
    if (!bytes) {
        platform::log_line("ERROR: cannot read the picture " + std::filesystem::path(operacion.picture).filename().string());
        // An unreadable picture is answered with a made-up failed response, before this method
        // returns and without any network traffic. It goes through the same handler and becomes
        // "ERROR VARIADO: cannot read the picture".
        platform::HttpResponse failed;
        failed.is_error = true;
        failed.error = "cannot read the picture";
        answer(failed);
        return;
    }
    // Sends the bare file name, so the folders of the local path are not disclosed.
    form.add_file("media[]", "./" + std::filesystem::path(operacion.picture).filename().string(),
                  "application/octet-stream", std::move(*bytes));
    for (const auto& [name, value] : operacion.parameters)
        form.add_field(name, value);

    platform::HttpRequest request;
    request.method = operacion.method;
    request.url = services_.api_host + operacion.path;
    request.body = form.body();
    request.headers = {{"Content-Type", form.content_type()},
                       {"Content-Length", std::to_string(request.body.size())},
                       {"Accept", "*/*"},
                       {"Accept-Encoding", "gzip"},
                       {"Accept-Language", "en-us"},
                       {"connection", "keep-alive"},
                       {"Authorization", authorization}};
    services_.http.request(std::move(request), [answer = std::move(answer), alive = alive_](const auto& response) {
        if (*alive)
            answer(response);
    });
}

// After the callback address has arrived esperandovista is false, and this closes just the view
// while the token exchange carries on.
void TwitterFacade::closeWebView()
{
    services_.webview.close();
    // Closed while the sign-in still waited on it: nothing else would ever end that sign-in.
    if (esperandovista) {
        // Cleared before the cancel handler, so the sign-in cannot be cancelled a second time.
        esperandovista = false;
        platform::log_line("Twitter: sign-in closed");
        temp_request_on_cancel();
    }
}

} // namespace social
