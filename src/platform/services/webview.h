#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SystemServices;

// Sees each address the view is about to load (not the one it was opened on): true loads it, false
// refuses it, and a refused address closes the view.
using WebViewListener = std::function<bool(const std::string& url)>;

// A full-screen web view over the whole visible screen.
class WebView {
public:
    virtual ~WebView() = default;
    // Opens on `url`; a view already open is replaced (its listener hears nothing more).
    virtual void open(const std::string& url, WebViewListener listener) = 0;
    // Closes without telling the listener; harmless when closed.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

// The desktop's view: the address opens in the player's browser, and an alert waits for the player to
// paste the address the browser ended on (the sign-in's answer) or to cancel, which counts as leaving
// the pages for "about:blank". Headless, no browser opens; the alert still waits.
// `title` and `message` are the alert's, naming the service being signed in to.
std::unique_ptr<WebView> make_desktop_webview(
    SystemServices& services, bool headless, std::string title = "Twitter",
    std::string message = "Sign in in the browser window. When it shows the game's page, copy its address and press Paste.");

// A view driven by tests: navigate() plays an address the pages would go to.
class ScriptedWebView : public WebView {
public:
    void open(const std::string& url, WebViewListener listener) override;
    void close() override;
    bool is_open() const override { return open_; }

    // Offers `url` to the listener as the next address; true when it was loaded (the view stays open).
    // False when the listener refused it or no view is open.
    bool navigate(const std::string& url);
    // Every address open() was called with, oldest first.
    const std::vector<std::string>& opened() const { return opened_; }
    int closes() const { return closes_; }

private:
    WebViewListener listener_;
    std::vector<std::string> opened_;
    bool open_ = false;
    int closes_ = 0;
    int generation_ = 0;
};

} // namespace platform
