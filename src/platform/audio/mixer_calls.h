#pragma once

// The calls into SDL_mixer that frames make (play, halt, volume, pause, free) run in the order they were
// made on a thread of their own. SDL_mixer holds its lock while it decodes a piece of music on the
// music's worker (14 ms and more for the game's pieces), and a frame that set a volume or started a
// sound meanwhile waited for it: at 3840 x 2160 the first frame of a level's clock took 25 ms.

#include <functional>

namespace platform::mixer_calls {

// Runs `call` after every call posted before it (at once where there are no threads).
void post(std::function<void()> call);
// Returns once every call posted so far has run: before the device closes.
void drain();

} // namespace platform::mixer_calls
