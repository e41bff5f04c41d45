/*
 * Turns device events into the actions that levels and menus act on, and reads and writes the
 * table that says which inputs stand for which action. Preference entries become a Bindings
 * through bindings_of_entries(), and binding_entries() goes the other way. Controls::translate()
 * takes one event at a time, updates the Shift, controller and trigger state, and returns first
 * the actions bound in the table, then the fixed menu gestures. Aiming by velocity is separate:
 * pad_lean() gives the current lean from the state that translate() has gathered, and aim_speed()
 * turns a lean into a speed.
 */
#include "platform/input/actions.h"

#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Indexed by the value of Action, so the order must match the first six enumerators. The names are
// also part of the preference keys, such as "key.fire"; renaming one orphans the entries already
// saved under it.
constexpr std::string_view action_names[bindable_action_count] = {"aim_left", "aim_right", "aim_up",
                                                                   "aim_down", "fire",      "pause"};

// How far the left stick must lean to move the focus one step.
constexpr double stick_step = 0.5;
// How far the right trigger must go down to fire.
constexpr double trigger_press = 0.5;

} // namespace

std::string_view action_name(Action action)
{
    const auto i = static_cast<std::size_t>(action);
    // The fixed gestures, from AimAt on, lie past the table and get an empty name.
    return i < bindable_action_count ? action_names[i] : std::string_view{};
}

std::optional<Action> action_of_name(std::string_view name)
{
    for (std::size_t i = 0; i < bindable_action_count; ++i)
        if (action_names[i] == name)
            return static_cast<Action>(i);
    return std::nullopt;
}

Bindings Bindings::defaults()
{
    // keys_of() and buttons_of() index arrays of six without a check, so they may be given
    // bindable actions only.
    Bindings b;
    b.keys_of(Action::AimLeft) = {Key::Left};
    b.keys_of(Action::AimRight) = {Key::Right};
    b.keys_of(Action::AimUp) = {Key::Up};
    b.keys_of(Action::AimDown) = {Key::Down};
    b.keys_of(Action::Fire) = {Key::Space};
    b.keys_of(Action::Pause) = {Key::Escape};
    b.buttons_of(Action::AimLeft) = {PadButton::DpadLeft};
    b.buttons_of(Action::AimRight) = {PadButton::DpadRight};
    b.buttons_of(Action::AimUp) = {PadButton::DpadUp};
    b.buttons_of(Action::AimDown) = {PadButton::DpadDown};
    b.buttons_of(Action::Fire) = {PadButton::A};
    b.buttons_of(Action::Pause) = {PadButton::Start};
    return b;
}

namespace {

struct Number {
    const char* key;
    double Bindings::*field;
    double low, high;
};
// One row per numeric setting, used both for writing and for reading with its range. The dead
// zone's upper limit of 0.5 also keeps the divisor 1 - deadzone in curve() well above zero.
constexpr Number numbers[] = {{"pad.sensitivity", &Bindings::pad_sensitivity, 0.25, 4},
                              {"pad.deadzone", &Bindings::pad_deadzone, 0, 0.5},
                              {"key.speed", &Bindings::key_speed, 0.25, 4}};

template <typename T, typename Name>
std::string joined(const std::vector<T>& items, Name name)
{
    std::string out;
    for (const T& item : items) {
        // The comma key's own name is not escaped: comma then Space is written ",,Space", the form
        // that binding_names() can split again.
        if (!out.empty())
            out += ',';
        out += name(item);
    }
    return out;
}

} // namespace

std::vector<std::string> binding_names(std::string_view list)
{
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t end = list.find(',', i);
        // In ",,Space" the search finds a comma at the very start, so the name is "," and the next
        // one starts at index 2, past the separator. Without this case the name would come out
        // empty and the comma key would be lost.
        if (end == i) // the comma key itself: a comma at the start of a name, followed by a comma or the end
            end = i + 1;
        if (end == std::string_view::npos)
            end = list.size();
        std::string name(list.substr(i, end - i));
        while (!name.empty() && name.back() == ' ' && name != " ")
            name.pop_back();
        // A name of nothing but spaces ends up empty here and is dropped below.
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        if (!name.empty())
            names.push_back(std::move(name));
        i = end + 1; // past the separating comma
    }
    return names;
}

std::map<std::string, std::string> binding_entries(const Bindings& b)
{
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < bindable_action_count; ++i) {
        const std::string action(action_name(static_cast<Action>(i)));
        out["key." + action] = joined(b.keys[i], [](Key k) { return std::string(key_name(k)); });
        out["pad." + action] = joined(b.buttons[i], [](PadButton p) { return std::string(pad_button_name(p)); });
    }
    for (const Number& n : numbers)
        out[n.key] = exact_number(b.*n.field);
    return out;
}

Bindings bindings_of_entries(const std::map<std::string, std::string>& entries)
{
    Bindings b = Bindings::defaults();
    for (std::size_t i = 0; i < bindable_action_count; ++i) {
        const std::string action(action_name(static_cast<Action>(i)));
        if (auto it = entries.find("key." + action); it != entries.end()) {
            // An entry that is present replaces the defaults rather than adding to them, so an
            // empty list leaves the action without any key.
            b.keys[i].clear();
            for (const std::string& name : binding_names(it->second)) {
                const auto key = key_of_name(name);
                if (!key)
                    log_line("Tecla desconocida en " + it->first + ": \"" + name.substr(0, 40) + "\" (ignorada)");
                else if (std::find(b.keys[i].begin(), b.keys[i].end(), *key) == b.keys[i].end())
                    b.keys[i].push_back(*key);
            }
        }
        if (auto it = entries.find("pad." + action); it != entries.end()) {
            b.buttons[i].clear();
            for (const std::string& name : binding_names(it->second)) {
                const auto button = pad_button_of_name(name);
                if (!button)
                    log_line("Boton de mando desconocido en " + it->first + ": \"" + name.substr(0, 40) + "\" (ignorado)");
                else if (std::find(b.buttons[i].begin(), b.buttons[i].end(), *button) == b.buttons[i].end())
                    b.buttons[i].push_back(*button);
            }
        }
    }
    for (const Number& n : numbers) {
        auto it = entries.find(n.key);
        if (it == entries.end())
            continue;
        double v = 0;
        // Text that is no number leaves the default in place, while a number out of range is
        // pulled to the nearer limit: a key.speed of 9 becomes 4.
        if (!parse_exact_number(it->second, v)) {
            log_line(std::string("Valor no numerico en ") + n.key + " (se usa " + exact_number(b.*n.field) + ")");
            continue;
        }
        if (v < n.low || v > n.high) {
            log_line(std::string("Valor fuera de rango en ") + n.key + ": " + it->second.substr(0, 40));
            v = std::clamp(v, n.low, n.high);
        }
        b.*n.field = v;
    }
    return b;
}

bool Controls::binds(Key key) const
{
    // Only the table counts here: Tab gives false unless it is bound, although translate() gives
    // it a fixed gesture.
    return std::any_of(bindings_.keys.begin(), bindings_.keys.end(), [&](const std::vector<Key>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    });
}

void Controls::bound(std::vector<ActionInput>& out, Key key, bool down) const
{
    // A key may stand for several actions; each is added in the order of the enum, for releases as
    // well as presses, since held actions need both.
    for (std::size_t i = 0; i < bindable_action_count; ++i)
        if (std::find(bindings_.keys[i].begin(), bindings_.keys[i].end(), key) != bindings_.keys[i].end())
            out.push_back({static_cast<Action>(i), down, {}, Device::Keyboard});
}

void Controls::bound(std::vector<ActionInput>& out, PadButton button, bool down) const
{
    for (std::size_t i = 0; i < bindable_action_count; ++i)
        if (std::find(bindings_.buttons[i].begin(), bindings_.buttons[i].end(), button) != bindings_.buttons[i].end())
            out.push_back({static_cast<Action>(i), down, {}, Device::Pad});
}

std::vector<ActionInput> Controls::translate(const InputEvent& event)
{
    // Events must come in the order they happened, because each one is read against the Shift,
    // stick and trigger state left by those before it.
    std::vector<ActionInput> out;
    auto fixed = [&](Action a, Device d) { out.push_back({a, true, {}, d}); };

    if (picking_) {
        // The next key or button pressed is the player's pick, and nothing else.
        const auto* k = std::get_if<KeyInput>(&event);
        const auto* b = std::get_if<PadButtonInput>(&event);
        // The controller state is kept up to date while picking too; otherwise a button released
        // now would still count as held afterwards.
        if (b)
            pads_.apply(event);
        // Shift is followed here as well, so that a release during the pick does not leave Tab
        // moving backwards.
        if (k && k->key == Key::Shift)
            shift_ = k->down;
        if ((k && k->down && k->key != Key::Other) || (b && b->down && b->button != PadButton::Other)) {
            // The callback is taken out and picking ended before the call, so that it may itself
            // start another pick without that being wiped on return.
            Picked picked = std::move(picking_);
            picking_ = nullptr;
            picked(k ? std::optional<Key>(k->key) : std::nullopt, b ? std::optional<PadButton>(b->button) : std::nullopt);
        }
        // Every key and button event is swallowed, including releases and those that were no valid
        // pick; other events go on to be translated as usual.
        if (k || b)
            return out;
    }
    if (const auto* k = std::get_if<KeyInput>(&event)) {
        if (k->key == Key::Shift)
            shift_ = k->down;
        // With the default table, pressing Escape gives Pause and then Back, while releasing it
        // gives only the release of Pause.
        bound(out, k->key, k->down);
        if (!k->down)
            return out;
        // The menus' keys, whatever is bound: arrows and Tab move the focus, Enter and Space press it,
        // Escape is back.
        switch (k->key) {
        case Key::Escape: fixed(Action::Back, Device::Keyboard); break;
        case Key::F11: fixed(Action::Fullscreen, Device::Keyboard); break;
        case Key::Tab: fixed(shift_ ? Action::FocusPrevious : Action::FocusNext, Device::Keyboard); break;
        case Key::Left: fixed(Action::FocusLeft, Device::Keyboard); break;
        case Key::Right: fixed(Action::FocusRight, Device::Keyboard); break;
        case Key::Up: fixed(Action::FocusUp, Device::Keyboard); break;
        case Key::Down: fixed(Action::FocusDown, Device::Keyboard); break;
        case Key::Enter:
        case Key::Space: fixed(Action::Press, Device::Keyboard); break;
        case Key::PageUp: fixed(Action::PageUp, Device::Keyboard); break;
        case Key::PageDown: fixed(Action::PageDown, Device::Keyboard); break;
        default: break;
        }
    } else if (const auto* p = std::get_if<PointerInput>(&event)) {
        out.push_back({Action::AimAt, true, p->at(), Device::Mouse});
    } else if (const auto* m = std::get_if<MouseButtonInput>(&event)) {
        if (m->button == MouseButton::Left)
            out.push_back({Action::FireAt, m->down, m->at(), Device::Mouse});
        else if (m->button == MouseButton::Right)
            out.push_back({Action::Fire, m->down, m->at(), Device::Mouse});
    } else if (const auto* b = std::get_if<PadButtonInput>(&event)) {
        pads_.apply(event);
        bound(out, b->button, b->down);
        if (!b->down)
            return out;
        // The menus' buttons, whatever is bound: the D-pad moves the focus, A presses it, B is back.
        switch (b->button) {
        case PadButton::DpadUp: fixed(Action::FocusUp, Device::Pad); break;
        case PadButton::DpadDown: fixed(Action::FocusDown, Device::Pad); break;
        case PadButton::DpadLeft: fixed(Action::FocusLeft, Device::Pad); break;
        case PadButton::DpadRight: fixed(Action::FocusRight, Device::Pad); break;
        case PadButton::A: fixed(Action::Press, Device::Pad); break;
        case PadButton::B: fixed(Action::Back, Device::Pad); break;
        default: break;
        }
    } else if (const auto* a = std::get_if<PadAxisInput>(&event)) {
        // The lean is read before and after the event so that a crossing can be told from a stick
        // that merely stays leaned.
        const Point before = pads_.stick();
        pads_.apply(event);
        if (a->axis == PadAxis::RightTrigger && bindings_.trigger_fires) {
            const bool pressed = a->value >= trigger_press;
            // Only a change of state is reported: values 0.4, 0.6, 0.8, 0.3 give one press at 0.6
            // and one release at 0.3.
            if (pressed != trigger_held_)
                out.push_back({Action::Fire, pressed, {}, Device::Pad});
            trigger_held_ = pressed;
        }
        // The stick moves the focus one step each time it leans past half way.
        const Point now = pads_.stick();
        // Going from 0.3 to 0.6 moves the focus once; going on to 0.9 does nothing until the lean
        // has dropped below 0.5 again.
        if (a->axis == PadAxis::LeftX && std::fabs(now.x) >= stick_step && std::fabs(before.x) < stick_step)
            fixed(now.x > 0 ? Action::FocusRight : Action::FocusLeft, Device::Pad);
        if (a->axis == PadAxis::LeftY && std::fabs(now.y) >= stick_step && std::fabs(before.y) < stick_step)
            fixed(now.y > 0 ? Action::FocusDown : Action::FocusUp, Device::Pad);
    } else if (std::holds_alternative<PadPlugInput>(event)) {
        pads_.apply(event);
    } else if (std::holds_alternative<FocusLostInput>(event)) {
        fixed(Action::FocusLost, Device::Window);
    }
    return out;
}

Point Controls::pad_lean() const
{
    // Looks up the buttons bound to the aim and not the D-pad itself, so rebinding moves the lean
    // along with it. Several buttons bound to one aim count once.
    auto held = [&](Action a) {
        const auto& buttons = bindings_.buttons_of(a);
        return std::any_of(buttons.begin(), buttons.end(), [&](PadButton b) { return pads_.held(b); });
    };
    const double d = PadState::dpad_deflection;
    // Opposite aims held together cancel out, and the clamp below holds stick and button combined
    // to full lean.
    const double x = pads_.axis(PadAxis::LeftX) + (held(Action::AimRight) ? d : 0) - (held(Action::AimLeft) ? d : 0);
    const double y = pads_.axis(PadAxis::LeftY) + (held(Action::AimDown) ? d : 0) - (held(Action::AimUp) ? d : 0);
    return {std::clamp(x, -1.0, 1.0), std::clamp(y, -1.0, 1.0)};
}

double Controls::curve(double lean, double deadzone)
{
    const double a = std::fabs(lean);
    if (a <= deadzone)
        return 0;
    // Measuring from the edge of the dead zone lets the speed start at 0 without a jump, and
    // squaring makes small leans finer. With a dead zone of 0.15, a lean of 0.575 gives s = 0.5
    // and a quarter of full speed.
    const double s = std::min(1.0, (a - deadzone) / (1 - deadzone));
    return (lean < 0 ? -1 : 1) * full_speed * s * s;
}

double Controls::aim_speed(double lean, bool keys) const
{
    // The factor is applied after the curve and not capped, so a sensitivity of 2 at full lean
    // gives two screen widths a second. The dead zone applies to keyboard leans too.
    return curve(lean, bindings_.pad_deadzone) * (keys ? bindings_.key_speed : bindings_.pad_sensitivity);
}

} // namespace platform
