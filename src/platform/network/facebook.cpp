#include "platform/network/facebook.h"

#include "platform/display/scheduler.h"
#include "platform/network/http.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url.h"
#include "platform/services/webview.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Decodes form encoding: "a%2Cb+c" gives "a,b c". A percent sign without two hexadecimal digits
// after it is kept as it stands.
std::string percent_decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The pairs after the address's '#' (where the sign-in puts the token) and after its '?'.
std::map<std::string, std::string> address_pairs(const std::string& url)
{
    std::map<std::string, std::string> pairs;
    auto read = [&](std::string part) {
        std::istringstream in(part);
        std::string pair;
        // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. Pieces
        // without "=" are dropped.
        while (std::getline(in, pair, '&')) {
            const auto equals = pair.find('=');
            if (equals != std::string::npos)
                pairs[percent_decode(pair.substr(0, equals))] = percent_decode(pair.substr(equals + 1));
        }
    };
    const auto hash = url.find('#');
    const auto query = url.find('?');
    // A "?" after the "#" belongs to the fragment, so it starts no query. The fragment is read
    // last and wins where both have the same key.
    if (query != std::string::npos && (hash == std::string::npos || query < hash))
        read(url.substr(query + 1, hash == std::string::npos ? std::string::npos : hash - query - 1));
    if (hash != std::string::npos)
        read(url.substr(hash + 1));
    return pairs;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : ",") + w;
    return out;
}

// Holds the token and the granted permissions in memory, and keeps track of one running request at
// a time.
class DesktopFacebook : public FacebookClient {
public:
    DesktopFacebook(HttpClient& http, WebView& webview, Scheduler& timers, FacebookHosts hosts)
        : http_(http), webview_(webview), timers_(timers), hosts_(std::move(hosts))
    {
    }
    // Timers and the web view may still hold callbacks to this object; clearing the flag turns
    // them into no-ops.
    ~DesktopFacebook() override
    {
        *alive_ = false;
        if (request_)
            http_.cancel(request_);
    }

    void login(const std::string& app_id, FacebookListener listener,
               const std::vector<std::string>& permissions) override
    {
        // Set before any check, so that a refused identifier is reported to the new listener and
        // not the former one.
        listener_ = std::move(listener);
        if (!valid_facebook_app_id(app_id)) {
            log_line("Facebook: the build's application identifier is not 15 digits");
            report({"session", "loginFailed", true, ""});
            return;
        }
        // True for an empty list, so a caller that asks for nothing gets by with any token it
        // already has.
        const bool granted = std::all_of(permissions.begin(), permissions.end(),
                                         [&](const std::string& p) { return granted_.count(p) > 0; });
        if (!token_.empty() && granted) {
            report({"session", "login", false, ""});
            return;
        }
        // The caller's permissions come first, then those of the configured scope not yet among
        // them. signed_in_at() later measures the grant against this whole list.
        asked_ = permissions;
        for (const auto& p : hosts_.sign_in_scope)
            if (std::find(asked_.begin(), asked_.end(), p) == asked_.end())
                asked_.push_back(p);
        // The token comes back in the address's fragment; the address is never logged for that reason.
        const std::string url = hosts_.dialog + "/dialog/oauth?client_id=" + app_id +
                                "&redirect_uri=" + percent_encode(hosts_.redirect) +
                                "&response_type=token&return_scopes=true" +
                                (asked_.empty() ? "" : "&scope=" + percent_encode(joined(asked_)));
        // The flag is captured by value, since alive_ itself is gone once the client is destroyed.
        // A false answer stops the load.
        webview_.open(url, [this, alive = alive_](const std::string& address) {
            return *alive ? signed_in_at(address) : false;
        });
    }

    // Every refusal before sending goes through report(), so the listener is not called from
    // inside this method.
    void request(const std::string& path, const std::string& method, const FacebookParams& params) override
    {
        if (token_.empty()) {
            report({"request", "", true, "not signed in"});
            return;
        }
        if (method != "POST") {
            report({"request", "", true, "unsupported method " + method});
            return;
        }
        std::string picture;
        // An empty source means a post without a picture. Otherwise the whole file is read into
        // memory before anything is sent.
        if (!params.source.empty()) {
            std::ifstream in(params.source, std::ios::binary);
            if (!in) {
                log_line("Facebook: cannot read the picture " + params.source.filename().string());
                report({"request", "", true, "picture not readable"});
                return;
            }
            picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        HttpRequest r;
        r.method = "POST";
        r.url = hosts_.graph + "/" + path;
        // The counter gives each post its own boundary; the first one ends in "-1". Header and
        // body must use the same string.
        const std::string boundary = "tarvexa-facebook-" + std::to_string(++posts_);
        r.headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
        r.body = multipart(boundary, params, picture);
        // Only one identifier is kept, so a newer post cancels the one still running.
        if (request_)
            http_.cancel(request_);
        request_ = http_.request(std::move(r), [this, alive = alive_](const HttpResponse& answer) {
            if (!*alive)
                return;
            // Cleared first, so that neither the destructor nor a later post, even one made by the
            // listener, cancels a finished request.
            request_ = 0;
            if (answer.is_error)
                deliver({"request", "", true, answer.error});
            else
                deliver({"request", "", answer.status != 200, answer.body});
        });
    }

    void close_login() override { webview_.close(); }
    bool signed_in() const override { return !token_.empty(); }

private:
    // The web view is about to load `address`: true lets the sign-in pages go on.
    bool signed_in_at(const std::string& address)
    {
        // A blank page is taken as the user leaving the dialog: a cancellation, not an error.
        if (address == "about:blank") {
            report({"session", "loginCancelled", false, ""});
            return false;
        }
        // Other addresses are pages of the sign-in itself and may load.
        if (address.rfind(hosts_.redirect, 0) != 0)
            return true;
        auto pairs = address_pairs(address);
        // operator[] yields an empty string for a missing key, so absent and empty tokens are
        // treated alike. The scopes below are tested with count() because there the difference
        // matters.
        if (!pairs["access_token"].empty()) {
            token_ = pairs["access_token"];
            granted_.clear();
            if (pairs.count("granted_scopes")) {
                std::istringstream in(pairs["granted_scopes"]);
                std::string p;
                while (std::getline(in, p, ','))
                    granted_.insert(p);
            } else {
                // Without a list of granted scopes, everything asked for is taken as granted.
                granted_.insert(asked_.begin(), asked_.end());
            }
            // With "a" and "b" asked and only "a" granted, loginFailed is reported as an error.
            // The token is stored all the same, so signed_in() is true from here on.
            const bool all = std::all_of(asked_.begin(), asked_.end(),
                                         [&](const std::string& p) { return granted_.count(p) > 0; });
            report({"session", all ? "login" : "loginFailed", !all, ""});
        } else {
            // A refusal by the user is reported as loginCancelled without the error flag; other
            // failures carry it. Both pass on the description.
            const bool denied = pairs["error_reason"] == "user_denied" || pairs["error"] == "access_denied";
            report({"session", denied ? "loginCancelled" : "loginFailed", !denied, pairs["error_description"]});
        }
        // The redirect address has served its purpose once read, so the page behind it is not
        // loaded.
        return false;
    }

    // Each part opens with "--" and the boundary, and a blank line separates its headers from its
    // content. The token travels as a form field in the body, not in the address.
    std::string multipart(const std::string& boundary, const FacebookParams& params, const std::string& picture) const
    {
        std::string body;
        auto field = [&](const std::string& name, const std::string& value) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                    "\r\n";
        };
        field("access_token", token_);
        field("message", params.message);
        if (!params.source.empty())
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"source\"; filename=\"" +
                    params.source.filename().string() + "\"\r\nContent-Type: " + params.source_type + "\r\n\r\n" +
                    picture + "\r\n";
        // The trailing "--" marks the end of the form; without it the receiver cannot tell that
        // the last part is complete.
        body += "--" + boundary + "--\r\n";
        return body;
    }

    // Answers on a later frame, as the client promises.
    void report(FacebookEvent event)
    {
        // The event is captured by value because the caller's object is gone when the timer fires.
        // The flag is checked then, not now.
        timers_.timer(0, [this, alive = alive_, event](const TimerEvent&) {
            if (*alive)
                deliver(event);
        });
    }
    // Calls the listener at once; without one the event is dropped.
    void deliver(const FacebookEvent& event)
    {
        if (listener_) {
            auto listener = listener_; // the listener may log in again and replace itself
            listener(event);
        }
    }

    HttpClient& http_;
    WebView& webview_;
    Scheduler& timers_;
    FacebookHosts hosts_;
    // Shared with the callbacks, so it outlives this object and can still be read as false
    // afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    FacebookListener listener_;
    // Empty means not signed in.
    std::string token_;
    std::set<std::string> granted_;
    std::vector<std::string> asked_;
    // 0 when no request is running.
    HttpId request_ = 0;
    int posts_ = 0;
};

} // namespace

// login() puts the identifier into the address without encoding it, which works because only
// digits pass. The unsigned char parameter matters: isdigit() is undefined for negative values.
bool valid_facebook_app_id(const std::string& app_id)
{
    return app_id.size() == 15 &&
           std::all_of(app_id.begin(), app_id.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The client keeps references to the three services, so they must outlive it.
std::unique_ptr<FacebookClient> make_desktop_facebook(HttpClient& http, WebView& webview, Scheduler& timers,
                                                      FacebookHosts hosts)
{
    return std::make_unique<DesktopFacebook>(http, webview, timers, std::move(hosts));
}

// Records the call and keeps the listener, but answers nothing until answer_login() is called.
void ScriptedFacebook::login(const std::string& app_id, FacebookListener listener,
                             const std::vector<std::string>& permissions)
{
    logins_.push_back({app_id, permissions});
    listener_ = std::move(listener);
}

void ScriptedFacebook::request(const std::string& path, const std::string& method, const FacebookParams& params)
{
    requests_.push_back({path, method, params});
}

// Each phase other than "login" sets the error flag, "loginCancelled" included.
bool ScriptedFacebook::answer_login(const std::string& phase)
{
    return send({"session", phase, phase != "login", ""});
}

bool ScriptedFacebook::answer_request(bool is_error, const std::string& response)
{
    return send({"request", "", is_error, response});
}

// Delivers before returning, without a timer; false means no login() has supplied a listener yet.
// The copy keeps the running listener alive if it calls login() and replaces the stored one.
bool ScriptedFacebook::send(const FacebookEvent& event)
{
    if (!listener_)
        return false;
    auto listener = listener_;
    listener(event);
    return true;
}

} // namespace platform
