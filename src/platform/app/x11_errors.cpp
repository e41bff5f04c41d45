#include "platform/app/x11_errors.h"

#include "platform/runtime/log.h"

#include <csignal>
#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

volatile std::sig_atomic_t g_window_lost = 0;

#ifndef __EMSCRIPTEN__
// Xlib's error event, as its headers lay it out; the game includes no X header of its own.
struct XErrorEventLayout {
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};
using ErrorHandler = int (*)(void*, XErrorEventLayout*);
using IoErrorHandler = int (*)(void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadDrawable = 9;

ErrorHandler g_previous = nullptr;

extern "C" int on_x11_error(void* display, XErrorEventLayout* event)
{
    if (event != nullptr && (event->error_code == kBadWindow || event->error_code == kBadDrawable)) {
        g_window_lost = 1;
        return 0;
    }
    return g_previous != nullptr ? g_previous(display, event) : 0;
}

extern "C" int on_x11_io_error(void*)
{
    // Xlib ends the process once this returns: say why, and end it with 0 ourselves.
    log_line("The display is gone: ending the game");
    std::fflush(stdout);
    ::_exit(0);
}
#endif

} // namespace

void watch_x11_errors()
{
#ifndef __EMSCRIPTEN__
    // Only when SDL has loaded Xlib already: nothing new is loaded here.
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    auto set_error = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"));
    auto set_io_error = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (set_error != nullptr) {
        const ErrorHandler previous = set_error(on_x11_error);
        if (previous != on_x11_error)
            g_previous = previous;
    }
    if (set_io_error != nullptr)
        set_io_error(on_x11_io_error);
#endif
}

void settle_x11_errors([[maybe_unused]] void* display)
{
#ifndef __EMSCRIPTEN__
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr || display == nullptr)
        return;
    watch_x11_errors();
    using Sync = int (*)(void*, int);
    if (auto sync = reinterpret_cast<Sync>(::dlsym(xlib, "XSync")))
        sync(display, 0);
#endif
}

bool x11_window_lost()
{
    return g_window_lost != 0;
}

} // namespace platform
