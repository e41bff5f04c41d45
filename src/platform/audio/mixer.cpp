#include "platform/audio/mixer.h"

#ifndef __EMSCRIPTEN__
#include "platform/runtime/shared_library.h"
#endif

#include <string>

namespace platform {

namespace {

#ifndef __EMSCRIPTEN__
// The soname the game is built against (Debian's libsdl2-mixer-2.0-0).
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// Fills every entry, from the library opened at `library` or, in the browser build (SDL_mixer linked in,
// no dynamic loading), from the linked functions. The native build must not name the functions themselves,
// or the linker would bring the library back in.
#ifdef __EMSCRIPTEN__
void bind_all(Mixer& m)
{
#define TARVEXA_MIXER_BIND(name) m.name = &::Mix_##name
#else
void bind_all(Mixer& m, SharedLibrary& library)
{
#define TARVEXA_MIXER_BIND(name) library.bind(m.name, "Mix_" #name)
#endif
    TARVEXA_MIXER_BIND(Init);
    TARVEXA_MIXER_BIND(OpenAudio);
    TARVEXA_MIXER_BIND(CloseAudio);
    TARVEXA_MIXER_BIND(QuerySpec);
    TARVEXA_MIXER_BIND(AllocateChannels);
    TARVEXA_MIXER_BIND(ReserveChannels);
    TARVEXA_MIXER_BIND(LoadWAV_RW);
    TARVEXA_MIXER_BIND(LoadMUS);
    TARVEXA_MIXER_BIND(MusicDuration);
    TARVEXA_MIXER_BIND(FreeChunk);
    TARVEXA_MIXER_BIND(FreeMusic);
    TARVEXA_MIXER_BIND(PlayChannel);
    TARVEXA_MIXER_BIND(PlayChannelTimed);
    TARVEXA_MIXER_BIND(FadeInChannelTimed);
    TARVEXA_MIXER_BIND(PlayMusic);
    TARVEXA_MIXER_BIND(FadeInMusic);
    TARVEXA_MIXER_BIND(HaltChannel);
    TARVEXA_MIXER_BIND(HaltMusic);
    TARVEXA_MIXER_BIND(Pause);
    TARVEXA_MIXER_BIND(Resume);
    TARVEXA_MIXER_BIND(PauseMusic);
    TARVEXA_MIXER_BIND(ResumeMusic);
    TARVEXA_MIXER_BIND(Volume);
    TARVEXA_MIXER_BIND(VolumeMusic);
    TARVEXA_MIXER_BIND(MasterVolume);
    TARVEXA_MIXER_BIND(SetPostMix);
#undef TARVEXA_MIXER_BIND
}

} // namespace

const Mixer* mixer()
{
    static const Mixer* const opened = []() -> const Mixer* {
        static Mixer m;
#ifdef __EMSCRIPTEN__
        bind_all(m);
#else
        SharedLibrary library("Audio", kMixerLibrary);
        bind_all(m, library);
        if (!library.complete())
            return nullptr;
#endif
        return &m;
    }();
    return opened;
}

} // namespace platform
