#pragma once

#include "platform/display.h"
#include "platform/geometry.h"

#include <array>
#include <map>
#include <string>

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

enum class InputKind {
    Touch,      // phase, finger, at
    KeyDown,    // key
    KeyUp,      // key
    Wheel,      // at, value (notches, positive away from the player)
    Pointer,    // at: the mouse moved
    MouseDown,  // button, at
    MouseUp,    // button, at
    PadAdded,   // pad
    PadRemoved, // pad
    PadDown,    // pad, pad_button
    PadUp,      // pad, pad_button
    PadMotion,  // pad, axis, value (-1..1; triggers 0..1)
    FocusLost,  // the window lost the keyboard focus
};

// One input event as the platform hands it to the game: every touch, mouse, key and controller event
// goes through App::dispatch as one of these, so that what reaches the game can be watched in one place.
struct InputEvent {
    InputKind kind = InputKind::Touch;
    TouchPhase phase = TouchPhase::Began;
    int finger = 0;
    Point at;
    Key key = Key::Other;
    MouseButton button = MouseButton::Other;
    int pad = 0; // the controller's instance id
    PadButton pad_button = PadButton::Other;
    PadAxis axis = PadAxis::LeftX;
    double value = 0;
};

// The state of every game controller plugged in, kept from the events that pass App::dispatch, so that it
// follows exactly what the game was handed. Several controllers act as one.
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
