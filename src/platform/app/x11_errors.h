#pragma once

namespace platform {

// On an X11 display, takes over X's error handlers after SDL has opened its window: an error about a
// window or drawable that is gone (another program destroyed the window) is noted instead of ending the
// process with "BadWindow", and the frame loop then ends the game cleanly with exit code 0; the display's
// connection lost ends the process at once with 0 (every stored file is whole at any moment, and Xlib
// never lets the program go on). Other errors still reach the handler SDL had. Nothing on other drivers.
void watch_x11_errors();

// True once an error said the window is gone.
bool x11_window_lost();

// Takes X's errors of a lost window once more and waits for those still on their way (after the window's
// destroying): SDL puts the handler it found back and waits for them itself when it closes the display,
// which would end the process on them.
void settle_x11_errors(void* display);

} // namespace platform
