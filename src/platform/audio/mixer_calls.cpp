/*
 * Runs posted calls one at a time, in posting order, on a single worker thread that the first post
 * or drain starts. Posting only appends under the lock, so a frame does not wait for the call
 * itself. The browser build has no worker: a post runs its call before returning, so a drain has
 * nothing to wait for.
 */
#include "platform/audio/mixer_calls.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

namespace platform::mixer_calls {

namespace {

#ifndef __EMSCRIPTEN__
struct Queue {
    std::mutex lock;
    std::condition_variable posted, done;
    std::deque<std::function<void()>> calls;
    // Covers the time when the last call has left `calls` but not yet returned; without it a drain
    // would return too early.
    bool running = false; // a call is being made
    bool stopping = false;
    std::thread worker;

    Queue()
    {
        worker = std::thread([this] {
            std::unique_lock<std::mutex> hold(lock);
            for (;;) {
                posted.wait(hold, [this] { return stopping || !calls.empty(); });
                if (calls.empty())
                    break;
                auto call = std::move(calls.front());
                calls.pop_front();
                running = true;
                // Unlocked so that frames can post during a slow call, and a call may itself post.
                hold.unlock();
                call();
                hold.lock();
                running = false;
                if (calls.empty())
                    done.notify_all();
            }
            hold.unlock();
            SDL_TLSCleanup(); // SDL keeps an error message per thread
        });
    }
    ~Queue()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        posted.notify_all();
        worker.join(); // what was posted is run first
    }
};

Queue& queue()
{
    static Queue q;
    return q;
}
#endif

} // namespace

void post(std::function<void()> call)
{
#ifdef __EMSCRIPTEN__
    call();
#else
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.calls.push_back(std::move(call));
    }
    q.posted.notify_one();
#endif
}

// Must not be called from a posted call: `running` would stay true and the wait never end.
void drain()
{
#ifndef __EMSCRIPTEN__
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    q.done.wait(hold, [&q] { return q.calls.empty() && !q.running; });
#endif
}

} // namespace platform::mixer_calls
