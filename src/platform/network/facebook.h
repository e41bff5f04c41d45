#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Folders;
class HttpClient;
class Scheduler;
class WebView;

// What the Facebook client reports. A login answers with type "session" and a phase: "login" when the
// player is signed in with the permissions asked for, "loginFailed" or "loginCancelled" otherwise. A
// graph request answers with type "request", its error flag and the response text.
struct FacebookEvent {
    std::string type;
    std::string phase;
    bool is_error = false;
    std::string response;
};

using FacebookListener = std::function<void(const FacebookEvent&)>;

// A graph request's parameters: a message and a picture file sent as the post's source.
struct FacebookParams {
    std::string message;
    std::filesystem::path source;
    std::string source_type = "image/jpeg";
};

// The platform's Facebook client. Answers always come on a later frame, never inside the call. The
// listener of the latest login hears every later answer, requests included.
class FacebookClient {
public:
    virtual ~FacebookClient() = default;
    virtual void login(const std::string& app_id, FacebookListener listener,
                       const std::vector<std::string>& permissions = {}) = 0;
    virtual void request(const std::string& path, const std::string& method, const FacebookParams& params) = 0;
    // Gives up a sign-in still waiting on the player: its view closes and nothing is reported.
    virtual void close_login() = 0;
    // Whether a login can answer without the player signing in first (a phone's own account, a token
    // already held); false when the next login opens a sign-in page the player has to go through.
    virtual bool signed_in() const { return true; }
};

// An application identifier as the build must give it: 15 decimal digits.
bool valid_facebook_app_id(const std::string& app_id);

// Where the desktop client signs in and posts; tests point both at a local server.
struct FacebookHosts {
    std::string dialog = "https://www.facebook.com";
    std::string graph = "https://graph.facebook.com";
    // The address the sign-in pages end on; the web view hands it back with the token in its fragment.
    std::string redirect = "https://www.facebook.com/connect/login_success.html";
    // Permissions every browser sign-in asks for besides a login's own, so that the game's later login
    // for them answers without a second sign-in in the same run.
    std::vector<std::string> sign_in_scope;
};

// The desktop client over the Graph API: the sign-in page opens in the web view, the token comes back
// in the address it ends on and is kept in memory only (never logged, never stored), and requests are
// multipart posts over the HTTP client. Logging in again with permissions already granted answers
// without opening the view.
std::unique_ptr<FacebookClient> make_desktop_facebook(HttpClient& http, WebView& webview, Scheduler& timers,
                                                      FacebookHosts hosts = {});

// A client driven by tests: it records the logins and requests and answers when the test says so.
class ScriptedFacebook : public FacebookClient {
public:
    struct Login {
        std::string app_id;
        std::vector<std::string> permissions;
    };
    struct Request {
        std::string path, method;
        FacebookParams params;
    };

    void login(const std::string& app_id, FacebookListener listener,
               const std::vector<std::string>& permissions = {}) override;
    void request(const std::string& path, const std::string& method, const FacebookParams& params) override;
    void close_login() override { ++closes_; }
    int closes() const { return closes_; }
    bool signed_in() const override { return signed_in_; }
    void set_signed_in(bool signed_in) { signed_in_ = signed_in; }

    // Answers the latest login with `phase` ("login", "loginFailed", "loginCancelled"...); false when no
    // listener was given yet.
    bool answer_login(const std::string& phase);
    // Answers a request: success with `response`, or an error.
    bool answer_request(bool is_error, const std::string& response);
    // Any event, as the platform might send one the game does not expect.
    bool send(const FacebookEvent& event);

    const std::vector<Login>& logins() const { return logins_; }
    const std::vector<Request>& requests() const { return requests_; }

private:
    FacebookListener listener_;
    std::vector<Login> logins_;
    std::vector<Request> requests_;
    int closes_ = 0;
    bool signed_in_ = true;
};

} // namespace platform
