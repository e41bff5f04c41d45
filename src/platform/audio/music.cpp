#include "platform/audio/music.h"

#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_calls.h"
#include "platform/runtime/log.h"
#include "platform/runtime/web_page.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double enable_fade_ms = 500; // the sound switched back on: the piece comes in, never with a jump

template <typename T>
bool ready(const std::future<T>& f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

double Music::Ramp::at(double now_ms) const
{
    if (length <= 0 || now_ms >= start + length)
        return to;
    if (now_ms <= start)
        return from;
    return from + (to - from) * (now_ms - start) / length;
}

void Music::Ramp::go(double target, double now_ms, double length_ms, double current)
{
    from = current;
    to = target;
    start = now_ms;
    length = std::max(0.0, length_ms);
}

Music::Music(bool audible, int first_mixer_channel, double headroom)
    : audible_(audible), first_channel_(first_mixer_channel), headroom_(headroom)
{
    duck_.go(1, 0, 0, 1);
}

Music::~Music()
{
    for (auto& v : voices_)
        release(v);
}

void Music::play(const std::filesystem::path& file, double fade_ms)
{
    if (file.empty()) {
        stop(fade_ms);
        return;
    }
    if (file == piece_)
        return;
    // A piece that could not be had is tried once and logged once, however often it is asked for.
    if (unavailable_.count(file)) {
        stop(fade_ms);
        return;
    }
    // The voice that is not current may still be fading out: it makes way for the new piece.
    const int next = 1 - current_;
    release(voices_[next]);
    Voice& old = voices_[current_];
    if (old.playing()) {
        old.fade.go(0, now_ms_, fade_ms, old.fade.at(now_ms_));
        old.duck_cap = duck_.at(now_ms_);
    }
    Voice& v = voices_[next];
    v.file = file;
    v.fade_ms = fade_ms;
    v.fade.go(1, now_ms_, fade_ms, 0);
    current_ = next;
    piece_ = file;
}

void Music::stop(double fade_ms)
{
    Voice& v = voices_[current_];
    if (v.playing()) {
        v.fade.go(0, now_ms_, fade_ms, v.fade.at(now_ms_));
        if (!piece_.empty())
            v.duck_cap = duck_.at(now_ms_);
    }
    piece_.clear();
}

void Music::duck(double level, double fade_ms)
{
    level = std::clamp(level, 0.0, 1.0);
    if (level != duck_.target())
        duck_.go(level, now_ms_, fade_ms, duck_.at(now_ms_));
}

void Music::set_enabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Off: what fades out goes at once; the current piece waits, silent, for the sound to come back.
    release(voices_[1 - current_]);
    Voice& v = voices_[current_];
    if (v.started) {
        mixer_calls::post([channel = first_channel_ + current_] { mixer()->HaltChannel(channel); });
        v.started = false;
        v.volume = -1;
    }
    if (enabled && v.playing()) {
        v.fade_ms = enable_fade_ms;
        v.fade.go(1, now_ms_, enable_fade_ms, 0);
    }
}

void Music::set_volume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
}

void Music::set_suspended(bool suspended)
{
    if (suspended == suspended_)
        return;
    suspended_ = suspended;
    for (int i = 0; i < mixer_channels; ++i) {
        if (!voices_[i].started)
            continue;
        const int channel = first_channel_ + i;
        if (suspended)
            mixer_calls::post([channel] { mixer()->Pause(channel); });
        else
            mixer_calls::post([channel] { mixer()->Resume(channel); });
    }
}

double Music::voice_level(const Voice& v) const
{
    if (!enabled_ || !v.playing())
        return 0;
    const double fade = std::sin(std::clamp(v.fade.at(now_ms_), 0.0, 1.0) * std::numbers::pi / 2);
    return fade * std::min(duck_.at(now_ms_), v.duck_cap) * volume_;
}

double Music::level() const
{
    return piece_.empty() ? 0 : voice_level(voices_[current_]);
}

double Music::leaving_level() const
{
    const Voice& v = voices_[piece_.empty() ? current_ : 1 - current_];
    return v.fade.target() <= 0 ? voice_level(v) : 0;
}

void Music::start_decoding(Voice& v)
{
    auto decode = [headroom = headroom_](const std::filesystem::path& file) {
        Decoded d;
        // We close the file ourselves: SDL_mixer forgets to when it does not recognise the format.
        if (SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb")) {
            d.chunk = mixer()->LoadWAV_RW(source, 0);
            SDL_RWclose(source);
        }
        if (!d.chunk)
            d.error = Mix_GetError();
        else // here, off the frame loop: a piece of 40 s takes about 14 ms
            scale_samples(reinterpret_cast<std::int16_t*>(d.chunk->abuf), d.chunk->alen / sizeof(std::int16_t), headroom);
        return d;
    };
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the piece is decoded at once, on the frame that asks for it.
    std::promise<Decoded> done;
    done.set_value(decode(v.file));
    v.decoding = done.get_future();
#else
    v.decoding = std::async(std::launch::async, [decode, file = v.file] {
        Decoded d = decode(file);
        SDL_TLSCleanup(); // SDL keeps the error text per thread; this one ends here
        return d;
    });
#endif
}

void Music::release(Voice& v)
{
    const int channel = first_channel_ + static_cast<int>(&v - voices_.data());
    if (v.started)
        mixer_calls::post([channel] { mixer()->HaltChannel(channel); });
    if (v.decoding.valid())
        v.chunk = v.decoding.get().chunk;
    if (Mix_Chunk* chunk = v.chunk)
        mixer_calls::post([chunk] { mixer()->FreeChunk(chunk); });
    v = Voice{};
}

void Music::apply(int index)
{
    // Set only when it changes: most frames of a piece keep its level.
    Voice& v = voices_[index];
    const int volume = static_cast<int>(std::lround(voice_level(v) * MIX_MAX_VOLUME));
    if (volume == v.volume)
        return;
    v.volume = volume;
    mixer_calls::post([channel = first_channel_ + index, volume] { mixer()->Volume(channel, volume); });
}

void Music::advance(double now_ms)
{
    now_ms_ = now_ms;
    for (int i = 0; i < mixer_channels; ++i) {
        Voice& v = voices_[i];
        if (!v.playing())
            continue;
        if (v.fade.target() <= 0 && v.fade.at(now_ms) <= 0) {
            release(v);
            continue;
        }
        if (!audible_ || !enabled_ || suspended_)
            continue;
        if (!v.chunk) {
            if (!v.decoding.valid()) {
                if (file_arriving(v.file))
                    continue; // the browser's page is still fetching it: it plays once it is there
                start_decoding(v);
                continue;
            }
            if (!ready(v.decoding))
                continue;
            Decoded d = v.decoding.get();
            v.chunk = d.chunk;
            if (!v.chunk) {
                log_line("Music: cannot load " + v.file.string() + (d.error.empty() ? "" : " (" + d.error + ")"));
                unavailable_.insert(v.file);
                if (i == current_)
                    piece_.clear();
                v = Voice{};
                continue;
            }
        }
        if (!v.started) {
            // The fade in counts from the moment the piece is heard, however long decoding took.
            if (v.fade.target() > 0)
                v.fade.go(1, now_ms, v.fade_ms, 0);
            apply(i);
            mixer_calls::post([channel = first_channel_ + i, chunk = v.chunk] {
                if (mixer()->PlayChannel(channel, chunk, -1) < 0)
                    log_line(std::string("Music: playback failed (") + Mix_GetError() + ")");
            });
            v.started = true;
        }
        apply(i);
    }
}

} // namespace platform
