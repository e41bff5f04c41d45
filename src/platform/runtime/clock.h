#pragma once

#include <cstdint>
#include <deque>

namespace platform {

// The game's frame clock. Headless it is virtual: every frame lasts exactly 1000/60 ms. In a window it
// follows real time in whole milliseconds (the fraction carried to the next frame, so it never drifts),
// with each frame's step capped so that a stall (or a suspension) never makes a round's clock jump.
// Whole steps keep a recorded round's clock exact to replay and short to write down.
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

    // Replaying a recorded round: the clock's time jumps to `now_ms` (between frames), and the next ticks
    // take the steps given, in turn, before going back to their own.
    void set_time(double now_ms) { now_ = now_ms; real_ = now_ms; }
    void take_steps(std::deque<double> steps) { steps_ = std::move(steps); }

private:
    bool virtual_;
    bool suspended_ = false;
    double now_ = 0;
    double suspended_ms_ = 0;
    double real_ = 0; // real time followed, with the fraction the whole steps have not taken yet
    double frame_ = 0;
    std::deque<double> steps_;
    std::uint64_t frames_ = 0;
};

} // namespace platform
