#pragma once

// Frame loops for tests that wait on real threads (a local server, an HTTP worker).

#include "platform/display/scheduler.h"

#include <chrono>
#include <thread>

namespace testing_support {

// Runs `frame` with a millisecond of real time after each, so that other threads get to answer, until `done`
// or five real seconds; whether `done` came.
template <class Frame, class Done>
bool frames_until(Frame frame, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// `frames_until` over a bare scheduler, moving the virtual clock `now` on by one 60 fps frame each time.
template <class Done>
bool scheduler_frames_until(platform::Scheduler& frames, double& now, Done done)
{
    return frames_until(
        [&] {
            now += 1000.0 / 60;
            frames.advance(now, 1000.0 / 60);
        },
        done);
}

} // namespace testing_support
