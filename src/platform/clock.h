#pragma once

#include <cstdint>

namespace platform {

// The game's frame clock. Headless it is virtual: every frame lasts exactly 1000/60 ms. In a window it
// follows real time, with each frame's step capped so that a stall (or a suspension) never makes a
// round's clock jump.
class FrameClock {
public:
    static constexpr double frame_ms_virtual = 1000.0 / 60.0;

    explicit FrameClock(bool virtual_time) : virtual_(virtual_time) {}

    // Starts a new frame; `real_elapsed_ms` is the wall time since the previous one (ignored when virtual).
    void tick(double real_elapsed_ms);
    // While suspended, ticks do not advance the game's time.
    void set_suspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }

    double now_ms() const { return now_; }
    // Time since start-up that goes on while suspended, frame by frame as the game's would: what a
    // replayed script's times count, so that its `resume` comes due.
    double uptime_ms() const { return now_ + suspended_ms_; }
    double frame_ms() const { return frame_; }
    std::uint64_t frames() const { return frames_; }
    bool is_virtual() const { return virtual_; }

private:
    bool virtual_;
    bool suspended_ = false;
    double now_ = 0;
    double suspended_ms_ = 0;
    double frame_ = 0;
    std::uint64_t frames_ = 0;
};

} // namespace platform
