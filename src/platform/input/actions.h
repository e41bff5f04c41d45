#pragma once

#include "platform/runtime/geometry.h"
#include "platform/input/input.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a player asks of the game, whatever device said it. Levels and menus act on these; the devices'
// events (which replays record) are turned into them in one place, Controls::translate.
enum class Action {
    // The actions a player can bind to keys and controller buttons, in the order the preferences name them.
    AimLeft, AimRight, AimUp, AimDown, // held: the sight moves by velocity while they are
    Fire,
    Pause, // pauses a level, and resumes it
    // Fixed gestures.
    AimAt,  // the sight to a point (the mouse's pointer)
    FireAt, // the sight to a point and a shot there (the mouse's main button); released too
    Back,   // the scene's way back (Escape and a controller's B, whatever is bound); resumes a paused level
    FocusNext, FocusPrevious, FocusLeft, FocusRight, FocusUp, FocusDown,
    Press, // presses the focused button
    PageUp, PageDown,
    Fullscreen,
    FocusLost, // the window lost the keyboard
};
inline constexpr std::size_t bindable_action_count = 6;
// The name of a bindable action as the preferences write it ("aim_left", "fire", ...).
std::string_view action_name(Action action);
std::optional<Action> action_of_name(std::string_view name);

// The device an action came from: a second player's own device can be told apart, and a controller's
// actions count only where the game lets a controller act.
enum class Device { Keyboard, Mouse, Pad, Window };

struct ActionInput {
    Action action = Action::Press;
    bool down = true; // pressed, or (held actions, Fire, FireAt, Pause) released
    Point at{};       // AimAt and FireAt: content units
    Device device = Device::Keyboard;
};

// Which keys and controller buttons stand for each bindable action, and how aiming by velocity feels.
// The default table is the game's own bindings: arrows, Space and Escape; the D-pad, A (and the right
// trigger) and Start.
struct Bindings {
    std::array<std::vector<Key>, bindable_action_count> keys;
    std::array<std::vector<PadButton>, bindable_action_count> buttons;
    bool trigger_fires = true;  // the right trigger pressed past half way is a shot
    double pad_sensitivity = 1; // the speed at full lean scales with it (0.25 to 4)
    double pad_deadzone = 0.15; // how far the stick leans before it moves the sight (0 to 0.5)
    double key_speed = 1;       // the keyboard's aiming speed scales with it (0.25 to 4)

    static Bindings defaults();
    std::vector<Key>& keys_of(Action a) { return keys[static_cast<std::size_t>(a)]; }
    const std::vector<Key>& keys_of(Action a) const { return keys[static_cast<std::size_t>(a)]; }
    std::vector<PadButton>& buttons_of(Action a) { return buttons[static_cast<std::size_t>(a)]; }
    const std::vector<PadButton>& buttons_of(Action a) const { return buttons[static_cast<std::size_t>(a)]; }
    bool operator==(const Bindings&) const = default;
};

// The entries of a binding table as the preferences keep them: `key.ACTION=NAME[,NAME...]` (SDL key
// names), `pad.ACTION=NAME[,NAME...]` (SDL controller button names), `pad.sensitivity`, `pad.deadzone` and
// `key.speed`. Every entry is written.
std::map<std::string, std::string> binding_entries(const Bindings& bindings);
// The table of such entries over the defaults: an entry missing keeps its default; a name the game does
// not know is left out, and a number out of its range is brought within it, each with a log line; other
// keys are not the table's and are passed over.
Bindings bindings_of_entries(const std::map<std::string, std::string>& entries);
// The names of a list such as "Space,F" or ",,Space" (the comma key, then Space).
std::vector<std::string> binding_names(std::string_view list);

// The mapping from devices to actions: the binding table, the controllers' state and the modifier keys.
// Every event the app loop dispatches passes through translate() once, so that the state follows exactly
// what the game was handed (a replay rebuilds it from the recorded events).
class Controls {
public:
    Controls() : bindings_(Bindings::defaults()) {}

    const Bindings& bindings() const { return bindings_; }
    void set_bindings(Bindings bindings) { bindings_ = std::move(bindings); }

    // The actions of one event, in the order they are offered: the bound ones first, then the fixed ones
    // (menu gestures come with presses only). Touches and the wheel give none: they go to the stage, where
    // a finger is at.
    std::vector<ActionInput> translate(const InputEvent& event);

    const PadState& pads() const { return pads_; }
    // How far the controllers lean the sight, each part within -1..1: the left stick, and the buttons
    // bound to aims (short of full speed, so that they can aim).
    Point pad_lean() const;
    // The sight's speed for a lean (-1..1) in screen widths a second, before any sensitivity: still within
    // the dead zone, a fine middle, full speed at the edge.
    static double curve(double lean, double deadzone);
    // The speed of a lean with the player's dead zone and sensitivity; `keys` for the keyboard's.
    double aim_speed(double lean, bool keys) const;
    // Whether a key stands for a bound action (the window delivers the further keys only then).
    bool binds(Key key) const;

    // While a player picks a new key or button for an action: the next key or controller button pressed
    // goes to `picked` (Escape as such: the caller cancels on it) instead of becoming actions.
    using Picked = std::function<void(std::optional<Key>, std::optional<PadButton>)>;
    void start_picking(Picked picked) { picking_ = std::move(picked); }
    void stop_picking() { picking_ = nullptr; }
    bool picking() const { return static_cast<bool>(picking_); }

    // Forgets that the right trigger is held, so that the next press past half way is a shot (a level
    // built starts from a trigger at rest, whatever the controller did before).
    void release_trigger() { trigger_held_ = false; }

    // Screen widths a second at full lean.
    static constexpr double full_speed = 1.0;

private:
    void bound(std::vector<ActionInput>& out, Key key, bool down) const;
    void bound(std::vector<ActionInput>& out, PadButton button, bool down) const;

    Bindings bindings_;
    PadState pads_;
    bool shift_ = false;
    bool trigger_held_ = false;
    Picked picking_;
};

} // namespace platform
