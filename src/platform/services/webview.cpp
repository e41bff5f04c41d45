#include "platform/services/webview.h"

namespace platform {

void ScriptedWebView::open(const std::string& url, WebViewListener listener)
{
    opened_.push_back(url);
    ++generation_;
    listener_ = std::move(listener);
    open_ = true;
}

void ScriptedWebView::close()
{
    if (open_)
        ++closes_;
    open_ = false;
    listener_ = nullptr;
}

bool ScriptedWebView::navigate(const std::string& url)
{
    if (!open_)
        return false;
    // The listener may close or reopen the view; keep it alive through the call.
    const WebViewListener listener = listener_;
    const int generation = generation_;
    const bool load = !listener || listener(url);
    if (generation != generation_)
        return false; // the listener opened a new view: the refusal or load concerned the old one
    if (!load)
        close();
    return load && open_;
}

} // namespace platform
