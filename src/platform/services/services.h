#pragma once

#include "platform/display/display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Scheduler;

enum class DeviceKind { Desktop, Ios, Android };

// A local notification as the game schedules it.
struct Notification {
    double seconds_from_now = 0;
    std::string alert;
    int badge = 0;
    std::string sound;
    double scheduled_at_ms = 0; // frame clock when it was scheduled
};

// A store page: what a phone's app-store view needs, and the web address the desktop opens instead.
struct StorePage {
    std::string ios_app_id;
    std::string android_package;
    std::vector<std::string> android_stores; // "google", "amazon"
};

// The phone's services as the game uses them. The desktop backend really does them where the desktop
// can (web addresses open in the browser, alerts are drawn as a modal overlay, notifications are kept
// in a pending list); headless runs log instead of opening anything, and tests answer alerts.
class SystemServices {
public:
    // `overlay`: the stage layer above every scene where alerts are drawn; `headless`: open nothing.
    SystemServices(DeviceKind device, bool headless, GroupPtr overlay, double content_width, double content_height);
    ~SystemServices();
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    // "iPhone OS" on --device ios, "Android" on --device android, "Linux" otherwise.
    std::string platform_name() const;
    DeviceKind device() const { return device_; }
    // True only when running as (or as if on) a phone: --device ios|android.
    bool on_device() const { return device_ != DeviceKind::Desktop; }

    // A native alert with one or two buttons; the answer (1-based button index) comes through the callback.
    // Alerts queue: a second one shows when the first is answered.
    void show_alert(std::string title, std::string message, std::vector<std::string> buttons,
                    std::function<void(int index)> on_answer = {});
    bool alert_open() const;
    // Answers the open alert as if its button `index` (1-based) was pressed; false when none is open.
    bool answer_alert(int index);
    // Title of the open alert ("" when none), for tests and logs.
    std::string open_alert_title() const;

    // Opens a web or mail address in the desktop's browser/mailer (logged and not opened when headless).
    void open_url(const std::string& url);
    // On the desktop a store page is the web address given (logged with the identifiers).
    void show_store_page(const StorePage& page, const std::string& web_address);

    // Local notifications.
    void schedule_notification(Notification notification);
    void cancel_all_notifications();
    const std::vector<Notification>& pending_notifications() const { return pending_; }
    int badge() const { return badge_; }
    void set_badge(int badge) { badge_ = badge; }

    void vibrate();
    int vibrations() const { return vibrations_; }
    // What else a vibration sets off (the desktop rumbles its game controllers).
    void on_vibrate(std::function<void()> hook) { vibrate_hook_ = std::move(hook); }
    void hide_status_bar() {}

    // Frame clock, for the notification timestamps and the alert's drawing.
    void advance(double now_ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DeviceKind device_;
    std::vector<Notification> pending_;
    int badge_ = 0;
    int vibrations_ = 0;
    std::function<void()> vibrate_hook_;
};

} // namespace platform
