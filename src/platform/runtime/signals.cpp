#include "platform/runtime/signals.h"

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t g_signal = 0;
bool g_installed = false;

extern "C" void on_ending_signal(int signal)
{
    if (g_signal == 0)
        g_signal = signal;
}

} // namespace

void install_signal_handling()
{
    if (g_installed)
        return;
    g_installed = true;
    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    sigemptyset(&ending.sa_mask);
    // Interrupted system calls resume: a write in progress is finished, and the loop sees the signal next.
    ending.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &ending, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int ending_signal()
{
    return g_signal;
}

} // namespace platform

namespace {
// Before main and the static objects of the game: the first moment the program's own code runs.
__attribute__((constructor(101))) void install_at_load()
{
    platform::install_signal_handling();
}
} // namespace
