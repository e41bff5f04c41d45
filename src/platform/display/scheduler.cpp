/*
 * Runs timers, tweens and frame listeners on a clock that moves only when advance() is called. New
 * entries wait in added_ and join entries_ at the start of the next advance(), so the list being
 * walked does not grow under a callback. Cancelling and finishing only set flags; advance() drops
 * the flagged entries once its loop is over. Handles point weakly at the same entries, and a pause
 * works by moving an entry's times later by as long as it lasted.
 */
#include "platform/display/scheduler.h"

#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <cmath>

namespace platform {

double ease(Easing easing, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::OutQuad:
        return t * (2 - t);
    case Easing::InQuad:
        return t * t;
    case Easing::OutExpo:
        // The curve alone would stop at 1 - 2^-10, about 0.999, so the end is pinned to 1.
        return t >= 1 ? 1 : 1 - portable_exp2(-10 * t);
    case Easing::InOutExpo:
        if (t <= 0 || t >= 1)
            return t;
        // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
        return t < 0.5 ? portable_exp2(20 * t - 10) / 2 : (2 - portable_exp2(-20 * t + 10)) / 2;
    }
    return t;
}

// One record serves all three kinds; kind decides which group of fields advance() reads.
struct TaskHandle::Entry {
    enum class Kind { Timer, Tween, Frame } kind = Kind::Timer;
    bool cancelled = false;
    bool finished = false;
    bool paused = false;
    double paused_at = 0;
    // Timer
    double delay = 0;
    // Absolute time on the scheduler's clock, not a remaining delay, so a pause has to shift it.
    double next_fire = 0;
    int iterations = 1;
    int count = 0;
    std::function<void(const TimerEvent&)> timer_fn;
    // Tells a timer that was never bound from one whose object is gone, since the weak pointer is
    // empty in both cases.
    bool bound = false;
    std::weak_ptr<DisplayObject> bound_object;
    // Tween
    std::weak_ptr<DisplayObject> target;
    TweenDef def;
    double start = 0;
    // Set on the first step after the delay, when the start values are read from the target.
    bool started = false;
    struct Channel {
        double DisplayObject::*field;
        double from, to;
    };
    std::vector<Channel> channels;
    // Frame listener
    std::function<void(double)> frame_fn;
    // Set when a scheduler entry is created, so pausing knows the clock.
    Scheduler* owner = nullptr;

    bool done() const { return cancelled || finished; }
};

void TaskHandle::cancel()
{
    if (auto e = entry_.lock())
        e->cancelled = true;
}

void TaskHandle::pause()
{
    // A second pause must not overwrite paused_at, or the time already spent paused would be lost.
    if (auto e = entry_.lock(); e && !e->paused && !e->done()) {
        e->paused = true;
        e->paused_at = e->owner ? e->owner->now_ms() : 0;
    }
}

void TaskHandle::resume()
{
    auto e = entry_.lock();
    if (!e || !e->paused)
        return;
    e->paused = false;
    // A timer due at 1000, paused at 400 and resumed at 900, has a gap of 500 and becomes due at
    // 1500: the 600 ms it had left are kept.
    const double gap = (e->owner ? e->owner->now_ms() : 0) - e->paused_at;
    e->next_fire += gap;
    e->start += gap;
}

bool TaskHandle::active() const
{
    // A paused entry still counts as active.
    auto e = entry_.lock();
    return e && !e->done();
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler()
{
    for (auto& e : entries_)
        e->cancelled = true;
    for (auto& e : added_)
        e->cancelled = true;
}

TaskHandle Scheduler::timer(double delay_ms, std::function<void(const TimerEvent&)> fn, int iterations,
                            const DisplayPtr& bound)
{
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::Timer;
    e->owner = this;
    e->delay = std::max(0.0, delay_ms);
    // Counted from the time of the last advance(), not from the moment of the call.
    e->next_fire = now_ + e->delay;
    e->iterations = iterations;
    e->timer_fn = std::move(fn);
    if (bound) {
        e->bound = true;
        e->bound_object = bound;
    }
    added_.push_back(e);
    return TaskHandle(e);
}

// The tween is bound to its own target, so advance() cancels it, without on_complete, once the
// target is removed or if it was null.
TaskHandle Scheduler::tween(const DisplayPtr& target, TweenDef def)
{
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::Tween;
    e->owner = this;
    e->target = target;
    e->bound = true;
    e->bound_object = target;
    e->start = now_ + std::max(0.0, def.delay_ms);
    e->def = std::move(def);
    added_.push_back(e);
    return TaskHandle(e);
}

TaskHandle Scheduler::on_frame(std::function<void(double)> fn)
{
    auto e = std::make_shared<Entry>();
    e->kind = Entry::Kind::Frame;
    e->owner = this;
    e->frame_fn = std::move(fn);
    added_.push_back(e);
    return TaskHandle(e);
}

// Searches added_ too, because a tween made this frame is still there. The object keeps the values
// it has reached, and on_complete does not run.
void Scheduler::cancel_tweens(const DisplayObject* target)
{
    auto cancel = [target](auto& list) {
        for (auto& e : list)
            if (e->kind == Entry::Kind::Tween && e->target.lock().get() == target)
                e->cancelled = true;
    };
    cancel(entries_);
    cancel(added_);
}

void Scheduler::cancel_all()
{
    for (auto& e : entries_)
        e->cancelled = true;
    for (auto& e : added_)
        e->cancelled = true;
}

void Scheduler::pause_all()
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e->kind != Entry::Kind::Frame)
                TaskHandle(e).pause();
}

// Also thaws entries that were paused one by one through their handles.
void Scheduler::resume_all()
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e->kind != Entry::Kind::Frame)
                TaskHandle(e).resume();
}

std::size_t Scheduler::pending() const
{
    std::size_t n = 0;
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            n += e->done() ? 0 : 1;
    return n;
}

namespace {
using Entry = TaskHandle::Entry;

// An object can be removed while something still holds it, so a pointer that locks is not enough.
bool bound_alive(const Entry& e)
{
    if (!e.bound)
        return true;
    auto object = e.bound_object.lock();
    return object && !object->removed();
}

void begin_tween(Entry& e, DisplayObject& o)
{
    e.started = true;
    const auto& d = e.def;
    auto add = [&](const std::optional<double>& value, double DisplayObject::*field) {
        if (!value)
            return;
        // With delta, a start of 100 and a value of 20 end at 120; without it they end at 20.
        const double from = o.*field;
        e.channels.push_back({field, from, d.delta ? from + *value : *value});
    };
    add(d.x, &DisplayObject::x);
    add(d.y, &DisplayObject::y);
    add(d.alpha, &DisplayObject::alpha);
    add(d.rotation, &DisplayObject::rotation);
    add(d.xscale, &DisplayObject::xscale);
    add(d.yscale, &DisplayObject::yscale);
}
} // namespace

void Scheduler::advance(double now_ms, double dt_ms)
{
    // Set before any callback runs, so what a callback schedules is timed from this frame.
    now_ = now_ms;
    // Entries made during the previous frame join now.
    for (auto& e : added_)
        entries_.push_back(std::move(e));
    added_.clear();

    // Index loop: callbacks may add entries (to added_) or cancel any entry.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto e = entries_[i];
        if (e->done() || e->paused)
            continue;
        if (!bound_alive(*e)) {
            e->cancelled = true;
            continue;
        }
        switch (e->kind) {
        case Entry::Kind::Frame:
            e->frame_fn(dt_ms);
            break;
        case Entry::Kind::Timer:
            if (now_ + 1e-9 >= e->next_fire) {
                ++e->count;
                // With a delay of 100 and a firing due at 1000, a frame at 1016 sets the next one
                // to 1100, so lateness does not add up. A frame at 1350 finds 1100 already past
                // and sets 1450, dropping the missed firings.
                const bool last = e->iterations > 0 && e->count >= e->iterations;
                if (last)
                    e->finished = true;
                else
                    e->next_fire += std::max(e->delay, 1e-6);
                // Catch up at most to now: a timer fires once per frame.
                if (!last && e->next_fire < now_)
                    e->next_fire = now_ + std::max(e->delay, 1e-6);
                auto fn = e->timer_fn;
                fn(TimerEvent{e->count});
            }
            break;
        case Entry::Kind::Tween: {
            if (now_ + 1e-9 < e->start)
                break;
            auto target = e->target.lock();
            if (!target) {
                e->cancelled = true;
                break;
            }
            if (!e->started)
                begin_tween(*e, *target);
            // A duration of zero or less jumps to the end on the first step.
            const double t = e->def.time_ms <= 0 ? 1.0 : (now_ - e->start) / e->def.time_ms;
            const double k = ease(e->def.easing, std::min(1.0, t));
            for (const auto& c : e->channels)
                (*target).*(c.field) = c.from + (c.to - c.from) * k;
            if (t >= 1.0 - 1e-9) {
                // Writes the exact end values, which the interpolation might miss by a rounding
                // error.
                for (const auto& c : e->channels)
                    (*target).*(c.field) = c.to;
                // Flagged before on_complete runs, so the handle already reads as inactive inside
                // it.
                e->finished = true;
                if (e->def.on_complete) {
                    auto done = e->def.on_complete;
                    done();
                }
            }
            break;
        }
        }
    }
    // Erasing waits until here so that the loop's indexes stay valid.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->done(); });
}

} // namespace platform
