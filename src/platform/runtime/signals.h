#pragma once

namespace platform {

// Puts the process's signal handling in place; main calls it before anything else, so that a signal at
// any moment of start-up is kept rather than ending the process. SIGTERM, SIGINT and SIGHUP only note the
// signal: the frame loop reads it between two frames and ends the game there, its writes finished, with
// exit code 0. SIGPIPE is ignored: a closed standard output or log makes writes fail, never ends the game.
// Calling it again changes nothing.
void install_signal_handling();

// The ending signal received since then (the first one), or 0.
int ending_signal();

} // namespace platform
