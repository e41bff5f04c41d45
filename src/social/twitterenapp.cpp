#include "social/twitterenapp.h"

#include "platform/app/app.h"

#include <random>

namespace social {

namespace {

std::uint64_t unpredictable_seed()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace

TwitterEnApp::TwitterEnApp(platform::App& app, std::string api_host)
    : http(app.scheduler()),
      webview(platform::make_desktop_webview(app.services(), app.headless())),
      nonces(unpredictable_seed()),
      client(TwitterServices{http, *webview, app.scheduler(), app.folders(), nonces, std::move(api_host), {}})
{
}

} // namespace social
