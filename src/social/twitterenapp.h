#pragma once

#include "platform/network/http.h"
#include "platform/runtime/random.h"
#include "platform/services/webview.h"
#include "social/twitterfacade.h"

#include <memory>
#include <string>

namespace platform {
class App;
}

namespace social {

// The Twitter client as the running game keeps it: the client together with the HTTP client, the web
// view and the nonce source it runs on, all made for one app and gone with it (the client first).
struct TwitterEnApp {
    explicit TwitterEnApp(platform::App& app, std::string api_host = "https://api.twitter.com");

    platform::HttpClient http;
    std::unique_ptr<platform::WebView> webview;
    platform::Random nonces; // apart from the game's seeded source, whose sequence it must not shift
    TwitterFacade client;
};

} // namespace social
