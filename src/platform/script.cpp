/*
 * Turns a script's text into a list of actions ordered by time and plays them into the App as its
 * clock reaches them. load() replaces the list and rewinds the cursor next_; run_due() is then
 * called with a rising time and moves the cursor forward, so an action runs once per load. All
 * checking of verbs and arguments happens in load(), and run_due() relies on it.
 */
#include "platform/script.h"

#include "platform/app.h"
#include "platform/log.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {
// Ignores case and accepts several names for one key: "ESC" is lowered to "esc" and gives
// Key::Escape, as "back" does. An unknown name gives nullopt, which load() reports as an error.
std::optional<Key> key_named(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, Key> keys[] = {
        {"escape", Key::Escape}, {"esc", Key::Escape}, {"back", Key::Escape}, {"f11", Key::F11},
        {"space", Key::Space},   {"left", Key::Left},  {"right", Key::Right}, {"up", Key::Up},
        {"down", Key::Down},     {"pageup", Key::PageUp}, {"pagedown", Key::PageDown}, {"enter", Key::Enter},
        {"return", Key::Enter},
    };
    for (const auto& [n, k] : keys)
        if (name == n)
            return k;
    return std::nullopt;
}
} // namespace

bool ScriptPlayer::load(const std::string& content, std::string* error)
{
    actions_.clear();
    next_ = 0;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    // Holds raw and number by reference, so the message quotes the line being read at the moment
    // of failure.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "script:" + std::to_string(number) + ": " + why + ": " + log_excerpt(raw);
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        std::string line = raw;
        if (auto hash = line.find_first_not_of(" \t"); hash == std::string::npos || line[hash] == '#')
            continue;
        std::istringstream words(line);
        ScriptAction a;
        a.line = number;
        if (!(words >> a.time_ms) || a.time_ms < 0)
            return fail("expected a time in ms");
        if (!(words >> a.verb))
            return fail("expected an action");
        if (a.verb == "down" || a.verb == "move" || a.verb == "up") {
            if (!(words >> a.finger >> a.x >> a.y))
                return fail("expected ID X Y");
        } else if (a.verb == "key") {
            if (!(words >> a.text) || !key_named(a.text))
                return fail("unknown key");
        } else if (a.verb == "alert") {
            if (!(words >> a.number) || a.number < 1)
                return fail("expected a button number");
        } else if (a.verb == "screenshot" || a.verb == "dump") {
            // A path takes the rest of the line, so it may contain spaces; only the blanks before
            // it are skipped.
            std::getline(words >> std::ws, a.text);
            if (a.text.empty())
                return fail("expected a path");
        } else if (a.verb != "suspend" && a.verb != "resume" && a.verb != "quit") {
            return fail("unknown action");
        }
        std::string extra;
        if (a.verb != "screenshot" && a.verb != "dump" && (words >> extra))
            return fail("unexpected text after the action");
        actions_.push_back(std::move(a));
    }
    // Lines may come in any order. The sort is stable so that actions with equal times keep their
    // file order: a down and an up both at 500 stay down, then up.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.time_ms < r.time_ms; });
    return true;
}

void ScriptPlayer::run_due(App& app, double now_ms)
{
    // A late frame catches up on everything due. The small tolerance absorbs rounding in the
    // clock: an action at 100 still runs when now_ms comes out as 99.9999999999.
    while (next_ < actions_.size() && actions_[next_].time_ms <= now_ms + 1e-9) {
        // Copied and stepped past before it acts, so that a nested run_due() or load() can neither
        // repeat it nor pull it away.
        const ScriptAction a = actions_[next_++];
        if (a.verb == "down")
            app.inject_touch(TouchPhase::Began, a.finger, a.x, a.y);
        else if (a.verb == "move")
            app.inject_touch(TouchPhase::Moved, a.finger, a.x, a.y);
        else if (a.verb == "up")
            app.inject_touch(TouchPhase::Ended, a.finger, a.x, a.y);
        else if (a.verb == "key")
            app.inject_key(*key_named(a.text));
        else if (a.verb == "suspend")
            app.suspend();
        else if (a.verb == "resume")
            app.resume();
        else if (a.verb == "alert") {
            // A missing alert is only logged; the script goes on.
            if (!app.services().answer_alert(a.number))
                log_line("script:" + std::to_string(a.line) + ": no alert open");
        } else if (a.verb == "screenshot")
            app.screenshot_png(a.text);
        else if (a.verb == "dump")
            app.dump_json(a.text);
        else if (a.verb == "quit")
            app.request_quit(0);
    }
}

} // namespace platform
