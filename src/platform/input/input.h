#pragma once

#include "platform/display/display.h"
#include "platform/runtime/geometry.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

namespace platform {

enum class Key { Escape, F11, Space, Left, Right, Up, Down, PageUp, PageDown, Enter, Tab, Shift, Other };

enum class MouseButton { Left, Middle, Right, Other };

// A game controller's buttons and axes, in SDL's game-controller order.
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Other
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int pad_axis_count = 6;

// The input events the app loop hands to the game, one type per kind. Each names itself and lists its
// fields (whole numbers, numbers or enumerations), so that recording and replaying need no per-kind code.
struct TouchInput {
    static constexpr std::string_view name = "touch";
    TouchPhase phase = TouchPhase::Began;
    int finger = 0;
    double x = 0, y = 0; // content units
    auto fields() { return std::tie(phase, finger, x, y); }
    Point at() const { return {x, y}; }
};

// A key going down or up.
struct KeyInput {
    static constexpr std::string_view name = "key";
    Key key = Key::Other;
    bool down = true;
    auto fields() { return std::tie(key, down); }
};

// A mouse wheel turn at a point: notches, positive away from the player.
struct WheelInput {
    static constexpr std::string_view name = "wheel";
    double x = 0, y = 0;
    double notches = 0;
    auto fields() { return std::tie(x, y, notches); }
    Point at() const { return {x, y}; }
};

// The mouse moved to a point (content units), whatever buttons are held.
struct PointerInput {
    static constexpr std::string_view name = "pointer";
    double x = 0, y = 0;
    auto fields() { return std::tie(x, y); }
    Point at() const { return {x, y}; }
};

// A mouse button going down or up at a point.
struct MouseButtonInput {
    static constexpr std::string_view name = "button";
    MouseButton button = MouseButton::Other;
    bool down = false;
    double x = 0, y = 0;
    auto fields() { return std::tie(button, down, x, y); }
    Point at() const { return {x, y}; }
};

// A game controller plugged in or out; `pad` is its instance id.
struct PadPlugInput {
    static constexpr std::string_view name = "pad";
    int pad = 0;
    bool added = true;
    auto fields() { return std::tie(pad, added); }
};

struct PadButtonInput {
    static constexpr std::string_view name = "padbutton";
    int pad = 0;
    PadButton button = PadButton::Other;
    bool down = false;
    auto fields() { return std::tie(pad, button, down); }
};

// An axis of a controller: -1..1 (triggers 0..1).
struct PadAxisInput {
    static constexpr std::string_view name = "padaxis";
    int pad = 0;
    PadAxis axis = PadAxis::LeftX;
    double value = 0;
    auto fields() { return std::tie(pad, axis, value); }
};

// The window lost the keyboard focus.
struct FocusLostInput {
    static constexpr std::string_view name = "focuslost";
    auto fields() { return std::tie(); }
};

using InputEvent = std::variant<TouchInput, KeyInput, WheelInput, PointerInput, MouseButtonInput, PadPlugInput,
                                PadButtonInput, PadAxisInput, FocusLostInput>;

// A number as the shortest text that reads back to the same bits, and reading one (whole text, finite).
// Written by hand over printf and strtod: the standard library's floating-point charconv is not everywhere.
std::string exact_number(double value);
bool parse_exact_number(std::string_view text, double& value);

// One line of words: the kind's name, then its fields in order ("touch 0 1 412.5 300"). Numbers are
// written so that reading them back gives the same bits.
std::string input_to_text(const InputEvent& event);
// The event of such a line; nullopt when the kind is unknown or a field is missing or malformed.
std::optional<InputEvent> input_from_text(std::string_view text);

// The state of every game controller plugged in, kept from the events the app delivers, so that it
// follows exactly what the game was handed (a replay rebuilds it). Several controllers act as one.
class PadState {
public:
    void apply(const InputEvent& event);
    // The left stick's position with the D-pad added, each part within -1..1.
    Point stick() const;
    double axis(PadAxis axis) const; // the strongest deflection among the controllers
    bool held(PadButton button) const;
    bool any() const { return !pads_.empty(); }
    std::size_t count() const { return pads_.size(); }

    // How far a D-pad press counts on the stick: short of full speed, so that it can aim.
    static constexpr double dpad_deflection = 0.7;

private:
    struct Pad {
        std::array<double, pad_axis_count> axes{};
        std::map<PadButton, bool> buttons;
    };
    std::map<int, Pad> pads_;
};

// Maps a point of the window (in window units) onto the content, which is drawn scaled to fit and centred
// (letterboxed) in the window.
Point window_to_content(Point window_point, double window_width, double window_height, double content_width,
                        double content_height);

} // namespace platform
