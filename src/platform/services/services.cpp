/*
 * Carries out a game's requests to the system: modal alerts, web and store addresses,
 * notifications and vibration. Alerts wait in a queue whose front entry is the open one; a touch
 * on a drawn button and a call to answer_alert both end in the same answer routine, which removes
 * the front entry, draws the next and then runs the callback. Store pages are turned into an
 * address and go through open_url, so they meet the same scheme check as other addresses. The
 * frame loop has to call advance, since it sets the clock that stamps notifications, drops the due
 * ones and keeps the alert on top.
 */
#include "platform/services/services.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <deque>

namespace platform {

namespace {

const Color backdrop_fill{0, 0, 0, 0.55};
const Color panel_fill = Color::rgb(242, 242, 246, 245);
const Color text_colour = Color::rgb(20, 20, 24);
const Color button_fill = Color::rgb(222, 226, 234);
const Color button_pressed_fill = Color::rgb(180, 190, 210);
const Color button_text_colour = Color::rgb(0, 100, 220);

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::function<void(int)> on_answer;
};

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A text's height, or an estimate from its size when no font could measure it.
double text_height(const Text& text, int lines = 1)
{
    // The estimate is also a lower bound for measured text: size 28 never counts as less than 35
    // high for one line.
    return std::max(text.height(), text.size * 1.25 * lines);
}

} // namespace

struct SystemServices::Impl {
    bool headless = false;
    GroupPtr overlay;
    double width = 0, height = 0;
    double now_ms = 0;
    std::deque<AlertRequest> alerts; // the front one is open
    // Stays null while an alert is open if there is no overlay to draw on, so the queue, not this
    // pointer, tells whether an alert is open.
    GroupPtr view;                  // the open alert as drawn
    // Touch listeners hold this weakly: once the services are gone they do nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    void show_front();
    void close_view();
    bool answer(int index);
    void add_button(Group& panel, int index, const std::string& label, double x, double y, double w, double h,
                    double unit);
};

void SystemServices::Impl::close_view()
{
    if (view)
        view->remove_self();
    view.reset();
}

void SystemServices::Impl::show_front()
{
    // The old drawing goes first, even when the queue is empty; this is how the last answered
    // alert leaves the screen.
    close_view();
    if (alerts.empty())
        return;
    const AlertRequest& alert = alerts.front();
    // Logged before the overlay check, so an alert that cannot be drawn still shows up in the log
    // and can be answered through answer_alert.
    log_line("Alert: " + alert.title + " / " + alert.message + " [" + joined(alert.buttons) + "]");
    if (!overlay)
        return;

    // Sizes follow the content area: the design screen is 960 x 640.
    const double unit = std::min(width / 960.0, height / 640.0);
    const double pad = 20 * unit;
    // On a 960 x 640 area the unit is 1 and the panel 500 wide; on 480 x 320 the unit is 0.5 and
    // the panel 250. The second limit keeps a margin at both sides when the area is narrow.
    const double panel_w = std::min(500 * unit, width - 2 * pad);

    view = Group::create(overlay.get());
    view->tag = "alert";
    auto backdrop = Rect::create(view.get(), width, height);
    backdrop->tag = "alert-backdrop";
    backdrop->set_anchor(0, 0);
    backdrop->fill = backdrop_fill;
    backdrop->on_touch([](const TouchEvent&) { return true; }); // modal: nothing below gets a touch

    auto panel = Group::create(view.get());
    panel->tag = "alert-panel";
    // The height is 0 for now because it depends on the texts, but the box has to be created
    // before them to lie underneath.
    auto box = Rect::create(panel.get(), panel_w, 0, 14 * unit);
    box->fill = panel_fill;
    auto title = Text::create(panel.get(), alert.title, "Arial Bold", 28 * unit);
    title->tag = "alert-title";
    auto message = Text::create(panel.get(), alert.message, "Arial", 22 * unit);
    message->tag = "alert-message";
    for (auto* text : {title.get(), message.get()}) {
        text->color = text_colour;
        text->align = TextAlign::Center;
        // The wrap width must be set before the heights are read below, as wrapping changes how
        // many lines a text takes.
        text->wrap_width = panel_w - 2 * pad;
        text->set_anchor(0.5, 0);
    }

    const double button_h = 56 * unit;
    const double title_h = alert.title.empty() ? 0 : text_height(*title);
    const double message_h = alert.message.empty() ? 0 : text_height(*message);
    // With unit 1, a title of height 35 and a message of height 27.5 this gives 20 + 35 + 10 +
    // 27.5 + 20 + 56 + 20 = 188.5. An empty title or message adds no height of its own, but the
    // gaps around it remain.
    const double panel_h = pad + title_h + pad * 0.5 + message_h + pad + button_h + pad;
    box->height = panel_h;
    // Positions inside the panel are measured from its centre, so the top edge is at minus half
    // the height.
    const double top = -panel_h / 2;
    title->set_position(0, top + pad);
    message->set_position(0, top + pad + title_h + pad * 0.5);

    const int count = static_cast<int>(alert.buttons.size());
    // There is one gap before each button and one after the last. In a panel 500 wide with gaps of
    // 20, two buttons get (500 - 60) / 2 = 220 each and a single one gets 460. The count cannot be
    // 0 here, because show_alert adds a button to an empty list.
    const double button_w = (panel_w - pad * (count + 1)) / count;
    const double button_y = panel_h / 2 - pad - button_h / 2;
    for (int i = 0; i < count; ++i) {
        // Centre of button i: for two buttons of 220 this gives -120 and 120, for a single one of
        // 460 it gives 0.
        const double button_x = -panel_w / 2 + pad + button_w / 2 + i * (button_w + pad);
        add_button(*panel, i + 1, alert.buttons[i], button_x, button_y, button_w, button_h, unit);
    }
    panel->set_position(width / 2, height / 2);
}

void SystemServices::Impl::add_button(Group& panel, int index, const std::string& label, double x, double y,
                                      double w, double h, double unit)
{
    auto area = Rect::create(&panel, w, h, 10 * unit);
    area->tag = "alert-button-" + std::to_string(index);
    area->focusable = true; // keys and controllers can answer too
    area->fill = button_fill;
    area->set_position(x, y);
    auto text = Text::create(&panel, label, "Arial Bold", 24 * unit);
    text->tag = "alert-button-text-" + std::to_string(index);
    text->color = button_text_colour;
    text->set_position(x, y);

    std::weak_ptr<int> token = alive;
    // The listener is stored on the rectangle itself, so it captures a plain pointer; a shared one
    // would make the rectangle keep itself alive.
    Rect* raw = area.get();
    // A button answers on release inside it; a press that slides off or is cancelled does nothing.
    area->on_touch([this, token, raw, index](const TouchEvent& event) {
        // This test has to come before any use of the captured this, which points to freed memory
        // once the token has expired.
        if (token.expired())
            return true;
        Stage* stage = Stage::of(*raw);
        switch (event.phase) {
        case TouchPhase::Began:
            raw->fill = button_pressed_fill;
            // With the focus on the button, later events of this touch reach it even after the
            // finger has left it, so the colour can follow and the release is seen.
            if (stage)
                stage->set_focus(raw->shared_from_this(), event.id);
            break;
        case TouchPhase::Moved:
            raw->fill = raw->hit_test({event.x, event.y}) ? button_pressed_fill : button_fill;
            break;
        case TouchPhase::Ended:
            raw->fill = button_fill;
            if (stage)
                stage->clear_focus(event.id);
            // Answering comes last: it takes this button's view off the stage, so the focus must
            // be released before it and the button must not be used after it.
            if (raw->hit_test({event.x, event.y}))
                answer(index);
            break;
        case TouchPhase::Cancelled:
            raw->fill = button_fill;
            if (stage)
                stage->clear_focus(event.id);
            break;
        }
        return true;
    });
}

// Shared end of button touches and answer_alert. An index outside 1 to the number of buttons is
// logged and leaves the alert open.
bool SystemServices::Impl::answer(int index)
{
    if (alerts.empty())
        return false;
    const int count = static_cast<int>(alerts.front().buttons.size());
    if (index < 1 || index > count) {
        log_line("Alert: no button " + std::to_string(index) + " on \"" + alerts.front().title + "\"");
        return false;
    }
    // The request is moved out before the pop, so its callback and labels outlive the queue entry
    // and the callback can freely add alerts.
    AlertRequest answered = std::move(alerts.front());
    alerts.pop_front();
    log_line("Alert answered: " + std::to_string(index) + " (" + answered.buttons[index - 1] + ")");
    // The next alert opens first, so one shown from the callback queues behind those already waiting.
    show_front();
    // With B waiting when A is answered, B is already open at this point, and an alert C shown by
    // the callback comes after it.
    if (answered.on_answer)
        answered.on_answer(index);
    return true;
}

SystemServices::SystemServices(DeviceKind device, bool headless, GroupPtr overlay, double content_width,
                               double content_height)
    : impl_(std::make_unique<Impl>()), device_(device)
{
    impl_->headless = headless;
    impl_->overlay = std::move(overlay);
    impl_->width = content_width;
    impl_->height = content_height;
}

SystemServices::~SystemServices()
{
    // The overlay is shared and may outlive the services, so the drawn alert is taken off it here.
    // Alerts still queued are dropped without their callbacks being run.
    impl_->close_view();
}

std::string SystemServices::platform_name() const
{
    switch (device_) {
    case DeviceKind::Ios:
        return "iPhone OS";
    case DeviceKind::Android:
        return "Android";
    case DeviceKind::Desktop:
        break;
    }
    return "Linux";
}

void SystemServices::show_alert(std::string title, std::string message, std::vector<std::string> buttons,
                                std::function<void(int index)> on_answer)
{
    // The layout divides by the number of buttons, and every alert needs one that can answer it.
    if (buttons.empty())
        buttons.push_back("OK");
    if (buttons.size() > 2) {
        log_line("Alert: only two buttons are shown, \"" + title + "\" had " + std::to_string(buttons.size()));
        buttons.resize(2);
    }
    impl_->alerts.push_back({std::move(title), std::move(message), std::move(buttons), std::move(on_answer)});
    // A size of 1 means the new alert is itself the front one. Otherwise another is open, and
    // answer will show this one when its turn comes.
    if (impl_->alerts.size() == 1)
        impl_->show_front();
}

bool SystemServices::alert_open() const
{
    return !impl_->alerts.empty();
}

bool SystemServices::answer_alert(int index)
{
    return impl_->answer(index);
}

std::string SystemServices::open_alert_title() const
{
    return impl_->alerts.empty() ? std::string() : impl_->alerts.front().title;
}

namespace {

bool outward_address(const std::string& url)
{
    // Compared without case, as schemes are; anything else (file:, javascript:, a program's own scheme)
    // could read or run something on the player's machine.
    std::string scheme = url.substr(0, std::min(url.find(':'), url.size()));
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "https" || scheme == "http")
        return url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3;
    return scheme == "mailto" && url.size() > scheme.size() + 1;
}

// A phone whose own identifier is empty falls back to the web address, as the desktop does.
std::string store_address(DeviceKind device, const StorePage& page, const std::string& web_address)
{
    if (device == DeviceKind::Ios && !page.ios_app_id.empty())
        return "https://apps.apple.com/app/id" + percent_encode(page.ios_app_id);
    if (device == DeviceKind::Android && !page.android_package.empty())
        return "https://play.google.com/store/apps/details?id=" + percent_encode(page.android_package);
    return web_address;
}

} // namespace

void SystemServices::open_url(const std::string& url)
{
    if (url.empty())
        return;
    // Checked before the headless return, so a headless run logs the same refusals as a real one.
    if (!outward_address(url)) {
        log_line("Refusing to open \"" + log_excerpt(url) + "\": only https, http and mailto addresses are opened");
        return;
    }
    log_line("URL: " + url);
    if (impl_->headless)
        return;
    if (SDL_OpenURL(url.c_str()) != 0)
        log_line(std::string("Cannot open ") + url + ": " + SDL_GetError());
}

void SystemServices::show_store_page(const StorePage& page, const std::string& web_address)
{
    log_line("Store page: iOS app " + page.ios_app_id + ", Android package " + page.android_package + " (" +
             joined(page.android_stores) + ")");
    // Each phone opens its own store's page; the desktop opens the web page it is given.
    open_url(store_address(device_, page, web_address));
}

void SystemServices::schedule_notification(Notification notification)
{
    // This is the time of the latest advance call, not of this moment; before the first one it is
    // 0. A value set by the caller is overwritten.
    notification.scheduled_at_ms = impl_->now_ms;
    pending_.push_back(std::move(notification));
}

void SystemServices::cancel_all_notifications()
{
    pending_.clear();
}

void SystemServices::vibrate()
{
    ++vibrations_;
    if (vibrate_hook_)
        vibrate_hook_();
}

void SystemServices::advance(double now_ms)
{
    impl_->now_ms = now_ms;
    // A notification due while the game is in front is delivered to it, not shown: it just leaves the list.
    std::erase_if(pending_, [&](const Notification& n) {
        // The delay is in seconds and the clock in milliseconds: scheduled at 5000 with a delay of
        // 3, it is due from 8000 on.
        const bool due = n.scheduled_at_ms + n.seconds_from_now * 1000 <= now_ms;
        if (due)
            log_line("Notification delivered: " + n.alert);
        return due;
    });
    // Whatever scenes add to the overlay later, an open alert stays on top.
    if (impl_->view && impl_->overlay && impl_->overlay->num_children() > 0 &&
        impl_->overlay->children().back() != impl_->view)
        impl_->view->to_front();
}

} // namespace platform
