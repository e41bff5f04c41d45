/*
 * Makes mouse, keyboard and controller input by pushing SDL events or driving virtual joysticks.
 * Each action ends by having App pump SDL's queue, so its effect is in place when the call
 * returns. Controllers behave as a stack: axis, button and detach calls act on the one attached
 * last and return false when there is none.
 */
#include "platform/app/synthetic_input.h"

#include "platform/app/app.h"
#include "platform/runtime/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
bool is_trigger(PadAxis axis)
{
    return axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
}

// An axis position as the virtual joystick's raw value. Its triggers span the whole raw range, from
// -32768 released to 32767 fully pressed.
Sint16 raw_axis(PadAxis axis, double value)
{
    // A trigger at 0 gives -32768 and at 1 gives 32767. A stick is centred on 0: 0.5 becomes
    // 16383.5, rounded to 16384, and -1 becomes -32767.
    const double v = is_trigger(axis) ? std::clamp(value, 0.0, 1.0) * 65535 - 32768 : std::clamp(value, -1.0, 1.0) * 32767;
    return static_cast<Sint16>(std::lround(std::clamp(v, -32768.0, 32767.0)));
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

Uint8 sdl_button(MouseButton b)
{
    switch (b) {
    case MouseButton::Left: return SDL_BUTTON_LEFT;
    case MouseButton::Middle: return SDL_BUTTON_MIDDLE;
    case MouseButton::Right: return SDL_BUTTON_RIGHT;
    default: return SDL_BUTTON_X1;
    }
}

void unplug(SDL_Joystick* j, SDL_GameController* c)
{
    // The index has to be found first, because device_index() asks the open joystick for its
    // instance id and the handle is gone after the close.
    const int index = device_index(j);
    if (c)
        SDL_GameControllerClose(c);
    SDL_JoystickClose(j);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
}
} // namespace

// Closes SDL handles, so it must run while SDL's joystick support is still up. Unlike
// detach_pad(), it does not pump the events this causes.
SyntheticInput::~SyntheticInput()
{
    for (const Pad& p : pads_)
        unplug(p.joystick, p.controller);
}

// Writes to the raw input that a controller mapping points at. On a button, an analogue value
// counts as pressed from 0.5 in either direction: 0.7 presses, 0.3 releases. Other binding types,
// such as a hat or none, are ignored.
void SyntheticInput::set(const Pad& pad, int bind_type, int index, double value, bool trigger)
{
    switch (bind_type) {
    case SDL_CONTROLLER_BINDTYPE_BUTTON:
        SDL_JoystickSetVirtualButton(pad.joystick, index, std::fabs(value) >= 0.5 ? SDL_PRESSED : SDL_RELEASED);
        break;
    case SDL_CONTROLLER_BINDTYPE_AXIS:
        // A button on an axis is the axis at full lean; a trigger spans the axis from end to end.
        SDL_JoystickSetVirtualAxis(pad.joystick, index, raw_axis(trigger ? PadAxis::RightTrigger : PadAxis::LeftX, value));
        break;
    default:
        break;
    }
}

void SyntheticInput::deliver()
{
    app_.pump_events();
}

void SyntheticInput::pointer(Point content)
{
    const Point w = app_.content_to_window(content);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Carries the buttons held by earlier mouse_button() calls, as a real motion event does during
    // a drag.
    e.motion.state = mouse_buttons_;
    e.motion.x = static_cast<Sint32>(std::lround(w.x));
    e.motion.y = static_cast<Sint32>(std::lround(w.y));
    SDL_PushEvent(&e);
    deliver();
}

void SyntheticInput::mouse_button(MouseButton button, bool down, Point content)
{
    const Point w = app_.content_to_window(content);
    const Uint8 b = sdl_button(button);
    // SDL_BUTTON() turns a button number into its bit, so the right button, 3, sets or clears mask
    // 4 and leaves the others held.
    mouse_buttons_ = down ? (mouse_buttons_ | SDL_BUTTON(b)) : (mouse_buttons_ & ~SDL_BUTTON(b));
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(w.x));
    e.button.y = static_cast<Sint32>(std::lround(w.y));
    SDL_PushEvent(&e);
    deliver();
}

void SyntheticInput::key(std::int32_t sdl_keycode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdl_keycode;
    // Derived from the key code through the current keyboard layout, so that the two fields agree.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
    SDL_PushEvent(&e);
    deliver();
}

bool SyntheticInput::attach_pad()
{
    // The joystick support must be running before a device can be attached. App starts it once, so
    // asking again for a second pad is harmless.
    app_.start_pads();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Tarvexa virtual controller";
    // SDL keeps this pointer for later rumbles, so this object must stay at its address while a
    // pad is attached. All pads add to the same counter.
    desc.userdata = &rumbles_;
    desc.Rumble = [](void* counter, Uint16 low, Uint16 high) {
        if (low || high) // SDL sends (0, 0) when a rumble's time is over
            ++*static_cast<int*>(counter);
        return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!j) {
        log_line(std::string("Cannot attach a virtual controller: ") + SDL_GetError());
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        return false;
    }
    // The controller handle can be null when SDL cannot open the joystick as a controller. The pad
    // is kept anyway, and pad_axis() and pad_button() then drive the raw joystick.
    const Pad pad{j, SDL_GameControllerOpen(index)};
    pads_.push_back(pad);
    // Has to follow the push_back, since pad_axis() acts on the last pad in the list.
    for (PadAxis axis : {PadAxis::LeftTrigger, PadAxis::RightTrigger})
        pad_axis(axis, 0); // a released trigger is the far end of its axis
    deliver();
    return true;
}

bool SyntheticInput::detach_pad()
{
    if (pads_.empty())
        return false;
    unplug(pads_.back().joystick, pads_.back().controller);
    pads_.pop_back();
    deliver();
    return true;
}

bool SyntheticInput::pad_axis(PadAxis axis, double value)
{
    if (pads_.empty())
        return false;
    const Pad& pad = pads_.back();
    const auto sdl_axis = static_cast<SDL_GameControllerAxis>(axis);
    if (pad.controller) {
        // The binding's value is a union, so its type decides which member may be read. The
        // mapping may place an axis on a button, or a button on an axis.
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(pad.controller, sdl_axis);
        set(pad, bind.bindType, bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON ? bind.value.button : bind.value.axis,
            value, is_trigger(axis));
    } else {
        SDL_JoystickSetVirtualAxis(pad.joystick, static_cast<int>(axis), raw_axis(axis, value));
    }
    deliver();
    return true;
}

bool SyntheticInput::pad_button(PadButton button, bool down)
{
    // Other names no single SDL button, so it is refused in the same way as a missing pad.
    if (pads_.empty() || button == PadButton::Other)
        return false;
    const Pad& pad = pads_.back();
    const auto sdl_button = static_cast<SDL_GameControllerButton>(button);
    if (pad.controller) {
        // A press is passed on as 1, so a button mapped to an axis drives it to 32767 and a
        // release returns it to 0.
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(pad.controller, sdl_button);
        set(pad, bind.bindType, bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON ? bind.value.button : bind.value.axis,
            down ? 1 : 0, false);
    } else {
        SDL_JoystickSetVirtualButton(pad.joystick, static_cast<int>(button), down ? SDL_PRESSED : SDL_RELEASED);
    }
    deliver();
    return true;
}

} // namespace platform
