#include "platform/mixer.h"

#include "platform/log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <string>
#include <type_traits>

namespace platform {

namespace {

#ifndef __EMSCRIPTEN__
// The soname the game is built against (Debian's libsdl2-mixer-2.0-0).
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// Fills every entry, from the library opened at `library` or, in the browser build (SDL_mixer linked in,
// no dynamic loading), from the linked functions. Returns the names that could not be found. The native
// build must not name the functions themselves, or the linker would bring the library back in.
std::string bind_all(Mixer& m, [[maybe_unused]] void* library)
{
    std::string missing;
#ifdef __EMSCRIPTEN__
#define TARVEXA_MIXER_BIND(name) m.name = &::Mix_##name
#else
    const auto bind = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
        if (entry == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    };
#define TARVEXA_MIXER_BIND(name) bind(m.name, "Mix_" #name)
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
#undef TARVEXA_MIXER_BIND
    return missing;
}

} // namespace

const Mixer* mixer()
{
    static const Mixer* const opened = []() -> const Mixer* {
        void* library = nullptr;
#ifndef __EMSCRIPTEN__
        library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            log_line(std::string("Audio: ") + kMixerLibrary + " cannot be opened: " + (why ? why : "unknown"));
            return nullptr;
        }
#endif
        static Mixer m;
        if (const std::string missing = bind_all(m, library); !missing.empty()) {
            log_line(std::string("Audio: SDL_mixer lacks ") + missing);
            return nullptr;
        }
        return &m;
    }();
    return opened;
}

} // namespace platform
