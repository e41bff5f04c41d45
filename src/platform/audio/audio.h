#pragma once

#include "platform/audio/music.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Sound;
using SoundPtr = std::shared_ptr<Sound>;

struct PlayOptions {
    int channel = -1;         // a given channel (1-based), or -1 for any free one
    int loops = 0;            // extra repetitions; -1 forever
    double duration_ms = -1;  // stop after this long; -1 plays the whole sound
    double fade_in_ms = 0;
    std::function<void(int channel)> on_complete; // called on the frame the play ends (not when stopped)
};

// Sound effects and streams over SDL_mixer. Channel numbers are 1-based as the game counts them. The
// music has channels of its own beyond these (music()), which nothing here stops, pauses or takes.
// Headless (or without an audio device) nothing is heard but everything behaves the same: channels
// start, report playing for the sound's length on the frame clock, and end, identically every run.
class Audio {
public:
    static constexpr int channel_count = 32;

    // Starts loading SDL_mixer on a worker, so that a window's start-up does its other work meanwhile
    // instead of waiting for the library (and the many it brings) when the Audio is made.
    static void load_mixer_ahead();

    // `silent`: never open an audio device (headless runs, tests).
    explicit Audio(bool silent);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool audible() const { return device_open_; }

    // Loads a whole sound (effects) or a stream (long music, decoded while playing). A file that cannot
    // be loaded gives nullptr and a log line; playing nullptr does nothing.
    SoundPtr load_sound(const std::filesystem::path& file);
    SoundPtr load_stream(const std::filesystem::path& file);

    // Plays; returns the channel used, or 0 when none was free or the sound is null.
    int play(const SoundPtr& sound, const PlayOptions& options = {});
    bool is_playing(int channel) const;
    // 0 stops every channel.
    void stop(int channel = 0);
    void pause(int channel = 0);
    void resume(int channel = 0);
    // Keeps channels 1..count out of automatic choice (play with channel -1 never takes them).
    void reserve_channels(int count);
    int find_free_channel() const;
    // 0..1; channel 0 is the master volume.
    void set_volume(double volume, int channel = 0);
    double volume(int channel = 0) const;
    // Stops the sound wherever it plays; the memory goes when the last SoundPtr is dropped.
    void release(const SoundPtr& sound);

    // Called once per frame with the frame clock (advances the silent channels, reports endings).
    void advance(double now_ms);

    // Length of a loaded sound in ms (0 when unknown).
    static double length_ms(const Sound& sound);

    Music& music() { return *music_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Music> music_; // after impl_: its chunks go before the mixer closes
    bool device_open_ = false;
};

} // namespace platform
