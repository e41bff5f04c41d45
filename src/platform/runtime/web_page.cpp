#include "platform/runtime/web_page.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
bool file_arriving(const std::filesystem::path& file)
{
    return EM_ASM_INT({ return Module['tarvexaFileArriving'] ? Module['tarvexaFileArriving'](UTF8ToString($0)) : 0; },
                      file.c_str()) != 0;
}

void first_frame_drawn()
{
    EM_ASM({ if (Module['tarvexaFirstFrame']) Module['tarvexaFirstFrame'](); });
}
#else
bool file_arriving(const std::filesystem::path&)
{
    return false;
}

void first_frame_drawn() {}
#endif

} // namespace platform

#ifdef __EMSCRIPTEN__
// Called by the page when something covers the game (the request to turn a phone to landscape): the game
// hears it as the window losing the focus, which pauses a level as on a desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void tarvexa_page_covered()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}
#endif
