/*
 * Keeps one state per controller id from the events given to apply() and lets axis(), held() and
 * stick() read them as a single controller; window_to_content() stands apart and undoes the
 * letterbox scaling.
 */
#include "platform/input.h"

#include <cmath>

namespace platform {

void PadState::apply(const InputEvent& e)
{
    switch (e.kind) {
    case InputKind::PadAdded:
        // An id that is already known keeps its state.
        pads_.try_emplace(e.pad);
        break;
    case InputKind::PadRemoved:
        pads_.erase(e.pad);
        break;
    case InputKind::PadDown:
    case InputKind::PadUp:
        pads_[e.pad].buttons[e.pad_button] = e.kind == InputKind::PadDown;
        break;
    case InputKind::PadMotion:
        pads_[e.pad].axes[static_cast<std::size_t>(e.axis)] = std::clamp(e.value, -1.0, 1.0);
        break;
    default:
        break;
    }
}

double PadState::axis(PadAxis which) const
{
    double strongest = 0;
    for (const auto& [id, pad] : pads_) {
        const double v = pad.axes[static_cast<std::size_t>(which)];
        // Magnitude decides and the sign is kept: -0.8 beats 0.5.
        if (std::fabs(v) > std::fabs(strongest))
            strongest = v;
    }
    return strongest;
}

bool PadState::held(PadButton button) const
{
    for (const auto& [id, pad] : pads_)
        if (auto it = pad.buttons.find(button); it != pad.buttons.end() && it->second)
            return true;
    return false;
}

Point PadState::stick() const
{
    double x = axis(PadAxis::LeftX), y = axis(PadAxis::LeftY);
    x += (held(PadButton::DpadRight) ? dpad_deflection : 0) - (held(PadButton::DpadLeft) ? dpad_deflection : 0);
    y += (held(PadButton::DpadDown) ? dpad_deflection : 0) - (held(PadButton::DpadUp) ? dpad_deflection : 0);
    return {std::clamp(x, -1.0, 1.0), std::clamp(y, -1.0, 1.0)};
}

Point window_to_content(Point p, double ww, double wh, double cw, double ch)
{
    if (ww <= 0 || wh <= 0 || cw <= 0 || ch <= 0)
        return p;
    // A 1920x1080 window with 1000x1000 content gives scale 1.08 and side bars of 420, so (960,
    // 540) maps to (500, 500). Points on the bars land outside the content.
    const double s = std::min(ww / cw, wh / ch);
    const double ox = (ww - cw * s) / 2, oy = (wh - ch * s) / 2;
    return {(p.x - ox) / s, (p.y - oy) / s};
}

} // namespace platform
