#pragma once

#include "platform/display/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

enum class Easing { Linear, InOutExpo, OutQuad, InQuad, OutExpo };

double ease(Easing easing, double t); // t in [0, 1] -> progress in [0, 1]

// What a tween animates. Unset fields are left alone; with `delta`, values are added to the start.
struct TweenDef {
    double time_ms = 500;
    double delay_ms = 0;
    Easing easing = Easing::Linear;
    bool delta = false;
    std::optional<double> x, y, alpha, rotation, xscale, yscale;
    std::function<void()> on_complete;
};

struct TimerEvent {
    int count = 0; // 1 on the first firing
};

class Scheduler;

// A cancellable handle to a timer or tween. Copies share the same entry; a handle outliving its
// scheduler is harmless (every call becomes a no-op).
class TaskHandle {
public:
    TaskHandle() = default;
    void cancel();
    void pause();
    void resume();
    bool active() const; // scheduled and not finished or cancelled

    struct Entry; // the scheduler's record, defined in scheduler.cpp

private:
    friend class Scheduler;
    explicit TaskHandle(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

// Timers, tweens and per-frame listeners of one owner (a scene, or a platform service). Destroying
// the scheduler cancels all of them; a tween or a timer bound to a display object stops when that
// object is removed, so no callback ever runs on a destroyed object.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn` after delay_ms, `iterations` times (0 = forever), at most once per frame.
    // With `bound`, the timer dies with that object.
    TaskHandle timer(double delay_ms, std::function<void(const TimerEvent&)> fn, int iterations = 1,
                     const DisplayPtr& bound = nullptr);
    TaskHandle tween(const DisplayPtr& target, TweenDef def);
    // Called every frame with the frame time in ms.
    TaskHandle on_frame(std::function<void(double frame_ms)> fn);

    // Cancels every tween acting on the object.
    void cancel_tweens(const DisplayObject* target);
    void cancel_all();
    // Freezes or thaws every timer and tween (frame listeners keep running).
    void pause_all();
    void resume_all();

    // Advances to the frame-clock time now_ms (dt_ms since the previous frame). Entries added
    // during this call start on the next frame.
    void advance(double now_ms, double dt_ms);
    double now_ms() const { return now_; }

    std::size_t pending() const;

private:
    using Entry = TaskHandle::Entry;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> added_;
    double now_ = 0;
};

} // namespace platform
