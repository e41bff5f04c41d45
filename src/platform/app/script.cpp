/*
 * Parses a timed input script and plays it into an App. load() checks the text before anything
 * runs, resolves key, button and axis names to numbers, and sorts the actions by time. run_due()
 * then moves the cursor next_ through that list, carrying out what the clock has reached. Touches,
 * lifecycle changes and captures go straight to App, while mouse, key and controller actions go
 * through its SyntheticInput. An alert or controller action that finds nothing to act on is
 * logged, and the script goes on.
 */
#include "platform/app/script.h"

#include "platform/app/app.h"
#include "platform/runtime/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

namespace {
// The key names of `T key`, which predate the SDL names of `T keydown`, and the keys they are.
std::optional<SDL_Keycode> key_named(std::string name)
{
    // Lowercasing lets names match in any case. The lambda takes unsigned char because tolower()
    // is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, SDL_Keycode> keys[] = {
        {"escape", SDLK_ESCAPE}, {"esc", SDLK_ESCAPE},   {"back", SDLK_AC_BACK},   {"f11", SDLK_F11},
        {"space", SDLK_SPACE},   {"left", SDLK_LEFT},    {"right", SDLK_RIGHT},    {"up", SDLK_UP},
        {"down", SDLK_DOWN},     {"pageup", SDLK_PAGEUP}, {"pagedown", SDLK_PAGEDOWN}, {"enter", SDLK_RETURN},
        {"return", SDLK_RETURN},
    };
    for (const auto& [n, k] : keys)
        if (name == n)
            return k;
    return std::nullopt;
}

// Matches the lowercase names only, unlike key_named().
std::optional<MouseButton> mouse_button_named(const std::string& name)
{
    if (name == "left")
        return MouseButton::Left;
    if (name == "right")
        return MouseButton::Right;
    if (name == "middle")
        return MouseButton::Middle;
    return std::nullopt;
}

} // namespace

// Replaces any script loaded before and rewinds the cursor. After a false return, actions_ holds
// the lines read before the bad one, still in file order.
bool ScriptPlayer::load(const std::string& content, std::string* error)
{
    actions_.clear();
    next_ = 0;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    // Captures by reference, so the message carries the number and text of the line being read at
    // that moment. `error` may be null when the caller wants only the result.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "script:" + std::to_string(number) + ": " + why + ": " + log_excerpt(raw);
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        std::string line = raw;
        // The search for the first character that is not a space or tab finds blank lines and also
        // lets a comment be indented. Skipped lines still count in the line numbers.
        if (auto hash = line.find_first_not_of(" \t"); hash == std::string::npos || line[hash] == '#')
            continue;
        std::istringstream words(line);
        ScriptAction a;
        a.line = number;
        if (!(words >> a.time_ms) || a.time_ms < 0)
            return fail("expected a time in ms");
        if (!(words >> a.verb))
            return fail("expected an action");
        // For these verbs the argument is all the remaining text, so a path may hold spaces and
        // the check for extra words at the end is skipped.
        bool rest_of_line = a.verb == "screenshot" || a.verb == "dump";
        if (a.verb == "down" || a.verb == "move" || a.verb == "up") {
            if (!(words >> a.finger >> a.x >> a.y))
                return fail("expected ID X Y");
        } else if (a.verb == "key") {
            std::optional<SDL_Keycode> key;
            if (!(words >> a.text) || !(key = key_named(a.text)))
                return fail("unknown key");
            a.number = *key;
        } else if (a.verb == "keydown" || a.verb == "keyup") {
            // SDL's key names may hold spaces ("Left Shift"): the name is the rest of the line.
            std::getline(words >> std::ws, a.text);
            // SDL looks the name up as a whole, so trailing white space, including the carriage
            // return of a CRLF file, would make a good name unknown.
            while (!a.text.empty() && std::isspace(static_cast<unsigned char>(a.text.back())))
                a.text.pop_back();
            const SDL_Keycode key = a.text.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(a.text.c_str());
            if (key == SDLK_UNKNOWN)
                return fail("unknown key");
            a.number = key;
            rest_of_line = true;
        } else if (a.verb == "pointer") {
            if (!(words >> a.x >> a.y))
                return fail("expected X Y");
        } else if (a.verb == "mouse") {
            std::string button;
            if (!(words >> a.text) || (a.text != "down" && a.text != "up"))
                return fail("expected down or up");
            std::optional<MouseButton> b;
            if (!(words >> button) || !(b = mouse_button_named(button)))
                return fail("expected left, right or middle");
            // Holds the MouseButton value, not SDL's button number; run_due() casts it back and
            // SyntheticInput translates it for SDL.
            a.number = static_cast<int>(*b);
            if (!(words >> a.x >> a.y))
                return fail("expected X Y");
        } else if (a.verb == "pad") {
            if (!(words >> a.text))
                return fail("expected a controller action");
            if (a.text == "axis") {
                std::string name;
                // A missing name gives the same invalid value as an unknown one, so both end in
                // the one error below. The names are SDL's mapping names, such as "leftx" or
                // "lefttrigger".
                const int axis = (words >> name) ? SDL_GameControllerGetAxisFromString(name.c_str())
                                                 : SDL_CONTROLLER_AXIS_INVALID;
                if (axis == SDL_CONTROLLER_AXIS_INVALID)
                    return fail("unknown controller axis");
                // The finite test is needed beside the range: NaN compares false with both limits
                // and would pass them.
                if (!(words >> a.value) || !std::isfinite(a.value) || a.value < -1 || a.value > 1)
                    return fail("expected a value from -1 to 1");
                a.number = axis;
            } else if (a.text == "down" || a.text == "up") {
                std::string name;
                const int button = (words >> name) ? SDL_GameControllerGetButtonFromString(name.c_str())
                                                   : SDL_CONTROLLER_BUTTON_INVALID;
                if (button == SDL_CONTROLLER_BUTTON_INVALID)
                    return fail("unknown controller button");
                a.number = button;
            } else if (a.text != "attach" && a.text != "detach") {
                return fail("unknown controller action");
            }
        } else if (a.verb == "alert") {
            if (!(words >> a.number) || a.number < 1)
                return fail("expected a button number");
        } else if (a.verb == "screenshot" || a.verb == "dump") {
            std::getline(words >> std::ws, a.text);
            if (a.text.empty())
                return fail("expected a path");
        } else if (a.verb != "suspend" && a.verb != "resume" && a.verb != "quit") {
            return fail("unknown action");
        }
        // A word left over is an error, so a line such as "100 key up 5" is refused rather than
        // half understood.
        std::string extra;
        if (!rest_of_line && (words >> extra))
            return fail("unexpected text after the action");
        actions_.push_back(std::move(a));
    }
    // Lines may be written in any order of time. The sort is stable so that actions with the same
    // time keep their file order: a pointer move written before a press at 100 ms still comes
    // first.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.time_ms < r.time_ms; });
    return true;
}

// attach_pad() logs its own failure, so its result is not looked at here. The other actions report
// false when they had no controller to act on, which is logged with the script's line.
void ScriptPlayer::run_pad(App& app, const ScriptAction& a)
{
    SyntheticInput& input = app.synthetic();
    if (a.text == "attach") {
        input.attach_pad();
        return;
    }
    // load() stored SDL's axis or button code in `number`, and it is cast directly, so PadAxis and
    // PadButton have to keep SDL's numbering.
    const bool done = a.text == "detach" ? input.detach_pad()
                      : a.text == "axis" ? input.pad_axis(static_cast<PadAxis>(a.number), a.value)
                                         : input.pad_button(static_cast<PadButton>(a.number), a.text == "down");
    if (!done)
        log_line("script:" + std::to_string(a.line) + ": no controller attached");
}

void ScriptPlayer::run_due(App& app, double now_ms)
{
    // The small tolerance absorbs rounding in the clock: at 99.9999999999 ms an action set for 100
    // still runs now instead of a frame later.
    while (next_ < actions_.size() && actions_[next_].time_ms <= now_ms + 1e-9) {
        // The cursor moves on before the action is carried out, so finished() is already true
        // while the last one runs.
        const ScriptAction a = actions_[next_++];
        if (a.verb == "down")
            app.inject_touch(TouchPhase::Began, a.finger, a.x, a.y);
        else if (a.verb == "move")
            app.inject_touch(TouchPhase::Moved, a.finger, a.x, a.y);
        else if (a.verb == "up")
            app.inject_touch(TouchPhase::Ended, a.finger, a.x, a.y);
        else if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup" || a.verb == "pointer" ||
                 a.verb == "mouse" || a.verb == "pad") {
            // Each is handled at once, as SDL delivers it, so that a dump at the same time sees its effect.
            SyntheticInput& input = app.synthetic();
            // "key" matches both tests and so gives a press followed by a release, each handled
            // before the next; "keydown" and "keyup" match one each.
            if (a.verb == "key" || a.verb == "keydown")
                input.key(a.number, true);
            if (a.verb == "key" || a.verb == "keyup")
                input.key(a.number, false);
            if (a.verb == "pointer")
                input.pointer({a.x, a.y});
            if (a.verb == "mouse")
                input.mouse_button(static_cast<MouseButton>(a.number), a.text == "down", {a.x, a.y});
            if (a.verb == "pad")
                run_pad(app, a);
        } else if (a.verb == "suspend")
            app.suspend();
        else if (a.verb == "resume")
            app.resume();
        else if (a.verb == "alert") {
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
