#pragma once

// SDL_mixer's types and constants; its functions are reached through mixer() only.
#include <SDL_mixer.h>

namespace platform {

// The SDL_mixer entry points the audio and the music use. SDL_mixer, with the decoders and sound
// servers' clients under it (FluidSynth, GLib, JACK, PulseAudio, libmodplug and a dozen more), is opened
// the first time a sound must be heard or decoded rather than when the game starts: a headless run
// measures its sounds without it, and loading and starting those libraries was about a third of a
// headless start to its first frame.
struct Mixer {
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_FadeInChannelTimed) FadeInChannelTimed = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_FadeInMusic) FadeInMusic = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&::Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&::Mix_SetPostMix) SetPostMix = nullptr;
};

// SDL_mixer, opened once (thread-safe); null, logged once, when it cannot be: then nothing is heard or
// decoded, and sounds that cannot be measured otherwise are not loaded.
const Mixer* mixer();

} // namespace platform
