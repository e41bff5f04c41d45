#include "platform/script.h"

#include "platform/app.h"
#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

namespace {
// The key names of `T key`, which predate the SDL names of `T keydown`, and the keys they are.
std::optional<SDL_Keycode> key_named(std::string name)
{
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

std::optional<int> mouse_button_named(const std::string& name)
{
    if (name == "left")
        return SDL_BUTTON_LEFT;
    if (name == "right")
        return SDL_BUTTON_RIGHT;
    if (name == "middle")
        return SDL_BUTTON_MIDDLE;
    return std::nullopt;
}

bool is_trigger(int axis)
{
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// A controller axis position (-1..1; a trigger 0..1) as the virtual joystick's raw value. The virtual
// controller's triggers span the whole raw range, from -32768 released to 32767 fully pressed.
Sint16 raw_axis(int axis, double value)
{
    const double v = is_trigger(axis) ? std::clamp(value, 0.0, 1.0) * 65535 - 32768 : std::clamp(value, -1.0, 1.0) * 32767;
    return static_cast<Sint16>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

SDL_Joystick* joystick(void* handle)
{
    return static_cast<SDL_Joystick*>(handle);
}

// The device index the joystick has now (indices shift as devices come and go).
int device_index(SDL_Joystick* j)
{
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    return -1;
}
} // namespace

ScriptPlayer::~ScriptPlayer()
{
    for (void* pad : pads_) {
        const int index = device_index(joystick(pad));
        SDL_JoystickClose(joystick(pad));
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
    }
}

bool ScriptPlayer::load(const std::string& content, std::string* error)
{
    actions_.clear();
    next_ = 0;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "script:" + std::to_string(number) + ": " + why + ": " + raw;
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
            std::optional<int> b;
            if (!(words >> button) || !(b = mouse_button_named(button)))
                return fail("expected left, right or middle");
            a.number = *b;
            if (!(words >> a.x >> a.y))
                return fail("expected X Y");
        } else if (a.verb == "pad") {
            if (!(words >> a.text))
                return fail("expected a controller action");
            if (a.text == "axis") {
                std::string name;
                const int axis = (words >> name) ? SDL_GameControllerGetAxisFromString(name.c_str())
                                                 : SDL_CONTROLLER_AXIS_INVALID;
                if (axis == SDL_CONTROLLER_AXIS_INVALID)
                    return fail("unknown controller axis");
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
        std::string extra;
        if (!rest_of_line && (words >> extra))
            return fail("unexpected text after the action");
        actions_.push_back(std::move(a));
    }
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const ScriptAction& l, const ScriptAction& r) { return l.time_ms < r.time_ms; });
    return true;
}

namespace {
void push_key(SDL_Keycode key, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}
} // namespace

void ScriptPlayer::push_mouse(App& app, const ScriptAction& a)
{
    const Point w = app.content_to_window({a.x, a.y});
    SDL_Event e{};
    const int x = static_cast<int>(std::lround(w.x)), y = static_cast<int>(std::lround(w.y));
    if (a.verb == "pointer") {
        e.type = SDL_MOUSEMOTION;
        e.motion.state = mouse_buttons_; // buttons pressed by the script and not yet released stay held
        e.motion.x = x;
        e.motion.y = y;
    } else {
        const bool down = a.text == "down";
        const unsigned mask = SDL_BUTTON(a.number);
        mouse_buttons_ = down ? (mouse_buttons_ | mask) : (mouse_buttons_ & ~mask);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(a.number);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void ScriptPlayer::run_pad(App& app, const ScriptAction& a)
{
    (void)app;
    const std::string where = "script:" + std::to_string(a.line) + ": ";
    if (a.text == "attach") {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Tarvexa virtual controller";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!j) {
            log_line(where + "cannot attach a virtual controller: " + SDL_GetError());
            return;
        }
        for (int axis : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            SDL_JoystickSetVirtualAxis(j, axis, raw_axis(axis, 0));
        pads_.push_back(j);
        return;
    }
    if (pads_.empty()) {
        log_line(where + "no controller attached");
        return;
    }
    SDL_Joystick* j = joystick(pads_.back());
    if (a.text == "detach") {
        const int index = device_index(j);
        SDL_JoystickClose(j);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        pads_.pop_back();
    } else if (a.text == "axis") {
        SDL_JoystickSetVirtualAxis(j, a.number, raw_axis(a.number, a.value));
    } else {
        SDL_JoystickSetVirtualButton(j, a.number, a.text == "down" ? SDL_PRESSED : SDL_RELEASED);
    }
}

void ScriptPlayer::run_due(App& app, double now_ms)
{
    while (next_ < actions_.size() && actions_[next_].time_ms <= now_ms + 1e-9) {
        const ScriptAction a = actions_[next_++];
        if (a.verb == "down")
            app.inject_touch(TouchPhase::Began, a.finger, a.x, a.y);
        else if (a.verb == "move")
            app.inject_touch(TouchPhase::Moved, a.finger, a.x, a.y);
        else if (a.verb == "up")
            app.inject_touch(TouchPhase::Ended, a.finger, a.x, a.y);
        else if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup" || a.verb == "pointer" ||
                 a.verb == "mouse" || a.verb == "pad") {
            if (a.verb == "key" || a.verb == "keydown")
                push_key(a.number, true);
            if (a.verb == "key" || a.verb == "keyup")
                push_key(a.number, false);
            if (a.verb == "pointer" || a.verb == "mouse")
                push_mouse(app, a);
            if (a.verb == "pad")
                run_pad(app, a);
            // Handled now, as SDL delivers them, so that a dump on the same line's time sees the effect.
            app.pump_events();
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
