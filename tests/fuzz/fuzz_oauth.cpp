// The parsers of what the networks answer: OAuth token answers ("a=1&b=2") and the address a Facebook
// sign-in ends on, with its token and granted permissions in the fragment.
#include "platform/network/facebook.h"
#include "platform/network/http.h"
#include "platform/display/scheduler.h"
#include "platform/runtime/url.h"
#include "platform/services/webview.h"
#include "social/twitterfacade.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    social::dividirrespuesta(text);
    platform::percent_encode(text);

    static platform::Scheduler frames;
    static platform::HttpClient http(frames);
    platform::ScriptedWebView view;
    const std::string redirect = "https://www.facebook.com/connect/login_success.html";
    auto client = platform::make_desktop_facebook(http, view, frames, {"https://127.0.0.1:1", "https://127.0.0.1:1",
                                                                       redirect, {"publish_actions"}});
    client->login("481726395018342", [](const platform::FacebookEvent&) {});
    view.navigate(redirect + text);
    frames.advance(16, 16); // the answer comes on a later frame
    return 0;
}
