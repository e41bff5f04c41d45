#pragma once

#include <array>
#include <filesystem>
#include <future>
#include <set>
#include <string>

struct Mix_Chunk;

namespace platform {

// The music stream: one piece at a time, looping without end, cross-faded into the next, faded and lowered
// ("ducked") as a whole. It plays on mixer channels of its own beyond the effects' channels, one per piece
// while two overlap in a cross-fade, so it never takes an effect's channel nor SDL_mixer's single stream
// (which the birds' nature loop uses). A piece is decoded whole, off the frame loop (at once in the browser
// build, which has no threads), and looped sample-exactly.
// Every fade runs on the frame clock; without a device nothing is decoded and the state is the same.
class Music {
public:
    // Mixer channels the music uses after the effects' ones.
    static constexpr int mixer_channels = 2;
    // The whole stream's level under a panel or a window.
    static constexpr double ducked_level = 0.35;

    // `audible`: a device is open; `first_mixer_channel`: the first of the music's channels (0-based);
    // `headroom`: the gain a decoded piece's samples enter the mix at (the output stage's).
    Music(bool audible, int first_mixer_channel, double headroom = 1);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Cross-fades to `file` over `fade_ms` (equal power). The piece already playing goes on untouched.
    void play(const std::filesystem::path& file, double fade_ms);
    // Fades the piece out and plays nothing.
    void stop(double fade_ms);
    // Moves the stream's level towards `level` (1 full, ducked_level under a window) over `fade_ms`. A piece
    // fading out keeps the level it left at, or follows it down, but never rises: raising the music as a
    // window closes is for the piece that stays.
    void duck(double level, double fade_ms);
    // The sound setting: off silences the music at once; on brings the current piece back with a short fade.
    void set_enabled(bool enabled);
    // The player's music volume, 0..1.
    void set_volume(double volume);
    // While the app is suspended the music is paused where it is.
    void set_suspended(bool suspended);

    // Called once per frame with the frame clock.
    void advance(double now_ms);

    // What plays: the current piece ("" for none), and its level now (fade x duck x volume, 0 when disabled).
    const std::filesystem::path& current() const { return piece_; }
    double level() const;
    // The piece fading out behind the current one: its level now (0 when none).
    double leaving_level() const;
    bool enabled() const { return enabled_; }
    // The current piece is decoded and its mixer channel plays (never without a device).
    bool sounding() const { return !piece_.empty() && voices_[current_].started; }
    // The level the whole stream is at or moving to.
    double duck_level() const { return duck_.target(); }

private:
    // A level moving linearly from `from` to `to` over [start, start + length] ms of the frame clock.
    struct Ramp {
        double from = 0, to = 0, start = 0, length = 0;
        double at(double now_ms) const;
        double target() const { return to; }
        void go(double target, double now_ms, double length_ms, double current);
    };
    // A decoded piece, or why it could not be (SDL's error text belongs to the decoding thread).
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    struct Voice {
        std::filesystem::path file;
        Ramp fade;                         // 0..1, shaped to equal power when applied
        double duck_cap = 1;               // leaving: the stream's level when it began to leave
        double fade_ms = 0;                // the fade in, counted again from the moment it is heard
        std::future<Decoded> decoding;     // a piece being decoded off the frame loop
        Mix_Chunk* chunk = nullptr;
        bool started = false;              // its mixer channel is playing
        int volume = -1;                   // the mixer volume last set on its channel (-1: none yet)
        bool playing() const { return !file.empty(); }
    };

    double voice_level(const Voice& v) const;
    void start_decoding(Voice& v);
    void release(Voice& v);
    void apply(int index);

    bool audible_;
    int first_channel_;
    double headroom_;
    std::array<Voice, mixer_channels> voices_;
    std::set<std::filesystem::path> unavailable_; // pieces that could not be decoded: never tried again
    int current_ = 0;                 // the voice of piece_
    std::filesystem::path piece_;
    Ramp duck_;
    double volume_ = 1;
    bool enabled_ = true;
    bool suspended_ = false;
    double now_ms_ = 0;
};

} // namespace platform
