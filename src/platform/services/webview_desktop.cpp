/*
 * Runs a sign-in through the player's own browser, with an alert standing in for the view's
 * navigation events. Opening shows the page and asks; the answer becomes an address for the
 * listener, which either keeps the view waiting with a fresh alert or closes it. Opening and
 * closing both raise a generation number, and an alert's answer counts only while the number it
 * was created with is current.
 */
#include "platform/runtime/log.h"
#include "platform/services/services.h"
#include "platform/services/webview.h"

#include <SDL.h>

#include <memory>

namespace platform {

namespace {

// These are 1-based positions in the button list that ask passes, so they must change together
// with its order.
constexpr int kCancel = 1;
constexpr int kPaste = 2;

// Strips blanks and line breaks around pasted text; text made only of them becomes empty.
std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

class DesktopWebView : public WebView {
public:
    DesktopWebView(SystemServices& services, bool headless, std::string title, std::string message)
        : services_(services), headless_(headless), title_(std::move(title)), message_(std::move(message))
    {
    }
    // A queued alert can outlive this view. Its callback shares the flag and learns from it that
    // the view is gone.
    ~DesktopWebView() override { *alive_ = false; }

    void open(const std::string& url, WebViewListener listener) override
    {
        ++generation_;
        listener_ = std::move(listener);
        open_ = true;
        // The address carries a request token: it goes to the browser, never to the log.
        if (headless_)
            log_line("Web view: page not opened in a browser (headless)");
        else if (SDL_OpenURL(url.c_str()) != 0)
            log_line(std::string("Web view: cannot open the browser: ") + SDL_GetError());
        ask();
    }

    void close() override
    {
        ++generation_;
        open_ = false;
        listener_ = nullptr;
        // The services show one alert at a time for everybody, so the title is compared to avoid
        // cancelling an alert with another title.
        if (services_.alert_open() && services_.open_alert_title() == title_)
            services_.answer_alert(kCancel); // our own answer handler ignores it: the generation moved on
    }

    bool is_open() const override { return open_; }

private:
    void ask()
    {
        const int generation = generation_;
        services_.show_alert(title_, message_, {"Cancel", "Paste"},
                             [this, generation, alive = alive_](int index) {
                                 // The flag must be tested first, since generation_ belongs to an
                                 // object that may no longer exist.
                                 if (*alive && generation == generation_)
                                     answer(index);
                             });
    }

    void answer(int index)
    {
        std::string url = "about:blank"; // leaving the sign-in pages
        if (index == kPaste) {
            if (char* text = SDL_GetClipboardText()) {
                url = trimmed(text);
                SDL_free(text);
            }
            // Nothing usable was pasted, so the player is asked again and the listener is not
            // called.
            if (url.empty()) {
                ask();
                return;
            }
        }
        // The listener may call open or close, which replaces listener_, so a copy is run. Either
        // call also changes the generation, and the result is then ignored because it concerns a
        // view that was replaced or closed.
        const int generation = generation_;
        const WebViewListener listener = listener_;
        const bool load = !listener || listener(url);
        if (generation != generation_)
            return;
        if (load)
            ask(); // still on the sign-in pages: keep waiting
        else
            close();
    }

    SystemServices& services_;
    bool headless_;
    std::string title_, message_;
    WebViewListener listener_;
    bool open_ = false;
    int generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<WebView> make_desktop_webview(SystemServices& services, bool headless, std::string title,
                                              std::string message)
{
    return std::make_unique<DesktopWebView>(services, headless, std::move(title), std::move(message));
}

} // namespace platform
