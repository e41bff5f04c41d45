#pragma once

#include "platform/input/input.h"

#include <cstdint>
#include <vector>

struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform {

class App;

// Input made as a device would send it: mouse and key events pushed onto SDL's queue, and virtual game
// controllers plugged into SDL (its virtual joystick), so that they come back through the very path real
// devices take. The script and the built-in player use it; every call is handled at once (deliver()).
class SyntheticInput {
public:
    explicit SyntheticInput(App& app) : app_(app) {}
    ~SyntheticInput(); // unplugs its controllers
    SyntheticInput(const SyntheticInput&) = delete;
    SyntheticInput& operator=(const SyntheticInput&) = delete;

    // The mouse moves to a content point; buttons pressed here and not yet released stay held.
    void pointer(Point content);
    void mouse_button(MouseButton button, bool down, Point content);
    // A key by its SDL key code.
    void key(std::int32_t sdl_keycode, bool down);

    // Plugs in one more virtual controller; false (logged) when SDL refuses.
    bool attach_pad();
    // Unplugs the controller plugged in last; false when none is.
    bool detach_pad();
    // The last controller plugged in: an axis (-1..1; a trigger 0..1) or a button; false when none is.
    bool pad_axis(PadAxis axis, double value);
    bool pad_button(PadButton button, bool down);
    bool has_pad() const { return !pads_.empty(); }
    // How many times the game asked the virtual controllers to rumble.
    int rumbles() const { return rumbles_; }

private:
    // A virtual controller: the joystick the script moves, and SDL's controller view of it, whose mapping
    // tells which of the joystick's buttons and axes each controller button and axis is (it differs
    // between platforms: the browser's standard layout is not SDL's own order).
    struct Pad {
        ::_SDL_Joystick* joystick;
        ::_SDL_GameController* controller;
    };
    void deliver();
    void set(const Pad& pad, int bind_type, int index, double value, bool trigger);

    App& app_;
    std::vector<Pad> pads_; // oldest first
    unsigned mouse_buttons_ = 0;         // SDL's mask of the buttons held
    int rumbles_ = 0;
};

} // namespace platform
