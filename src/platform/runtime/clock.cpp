#include "platform/runtime/clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

void FrameClock::tick(double real_elapsed_ms)
{
    ++frames_;
    // Real time: at most a quarter of a second per frame, so a stall is not a jump.
    const double step = virtual_ ? frame_ms_virtual : std::clamp(real_elapsed_ms, 0.0, 250.0);
    if (suspended_) {
        frame_ = 0;
        suspended_ms_ += step;
        return;
    }
    if (!steps_.empty()) {
        frame_ = steps_.front();
        steps_.pop_front();
        now_ += frame_;
        real_ = now_;
        return;
    }
    if (virtual_) {
        frame_ = step;
        now_ += frame_;
        return;
    }
    real_ += step;
    frame_ = std::floor(real_ + 0.5) - now_;
    now_ += frame_;
}

} // namespace platform
