#include "platform/audio/audio.h"

#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_calls.h"
#include "platform/runtime/log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr int mixer_frequency = 44100;
constexpr int mixer_channels = 2;
// 512 frames = 11.6 ms a mix: a shot is mixed at most one period after the frame that fires it, and heard
// after the device's own buffer of about one more, well within 25 ms.
constexpr int mixer_chunk_samples = 512;
constexpr int dummy_chunk_samples = 128; // short buffers let the silent device's thread stop at once
constexpr double forever = std::numeric_limits<double>::infinity();

// The samples an MPEG-1 layer III file at the mixer's rate decodes to, counted from its frame headers:
// every frame holds 1152 samples, less the encoder's delay and padding that LAME writes in its first
// (silent) frame and that the decoder drops. Anything else (another rate or layer, no LAME tag, a frame
// that does not follow on from the last, a tag count that disagrees) gives nullopt and is decoded to be
// measured. This lets a silent run know its sounds' lengths without starting the mixer.
std::optional<std::uint64_t> mp3_samples(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail())
        return std::nullopt;
    auto be = [&](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | d[at + i];
        return v;
    };
    std::size_t at = 0;
    if (d.size() >= 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3') {
        // A tag in front: its size is four 7-bit bytes, plus a footer when flagged.
        at = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
        if (d[5] & 0x10)
            at += 10;
    }
    static constexpr int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    std::optional<std::uint64_t> tagged_frames;
    std::uint64_t frames = 0, trimmed = 0;
    bool first = true, tagged = false;
    while (at < d.size()) {
        if (d.size() - at == 128 && d[at] == 'T' && d[at + 1] == 'A' && d[at + 2] == 'G')
            break; // the old tag at the end
        if (d.size() - at < 4)
            return std::nullopt;
        // Sync, MPEG-1, layer III (with or without a checksum), 44.1 kHz.
        if (d[at] != 0xff || (d[at + 1] & 0xfe) != 0xfa || ((d[at + 2] >> 2) & 3) != 0)
            return std::nullopt;
        const int bitrate = kbps[d[at + 2] >> 4];
        if (bitrate == 0)
            return std::nullopt;
        const std::size_t size = 144000 * bitrate / mixer_frequency + ((d[at + 2] >> 1) & 1);
        if (size > d.size() - at)
            return std::nullopt;
        if (first) {
            first = false;
            const bool mono = (d[at + 3] >> 6) == 3;
            std::size_t x = at + 4 + (mono ? 17 : 32) + ((d[at + 1] & 1) ? 0 : 2);
            if (x + 8 <= at + size && (std::equal(d.begin() + x, d.begin() + x + 4, "Xing") ||
                                       std::equal(d.begin() + x, d.begin() + x + 4, "Info"))) {
                const auto flags = be(x + 4, 4);
                x += 8;
                if (flags & 1) {
                    tagged_frames = be(x, 4);
                    x += 4;
                }
                x += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
                // LAME's extension: a 9-byte encoder name, then delay and padding as two 12-bit numbers.
                if (x + 24 > at + size || !std::equal(d.begin() + x, d.begin() + x + 4, "LAME"))
                    return std::nullopt;
                trimmed = (d[x + 21] << 4 | d[x + 22] >> 4) + ((d[x + 22] & 0x0f) << 8 | d[x + 23]);
                tagged = true;
                at += size;
                continue;
            }
        }
        ++frames;
        at += size;
    }
    if (!tagged || (tagged_frames && *tagged_frames != frames) || frames * 1152 < trimmed)
        return std::nullopt;
    return frames * 1152 - trimmed;
}

int mixer_volume(double volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

// SDL audio and SDL_mixer's device, kept open while the Audio or any Sound it loaded is alive.
class MixerSession {
public:
    // Without a real device SDL's dummy driver still lets SDL_mixer decode files.
    explicit MixerSession(bool real)
    {
        if (mixer() == nullptr)
            return; // said once in the log: nothing is heard or decoded
        mixer()->Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
        if (real) {
            if (open(nullptr)) {
                audible_ = true;
                return;
            }
            log_line(std::string("Audio: no audio device (") + Mix_GetError() + "), playing silently");
            // Changing to the silent driver means stopping SDL's audio, which waits for its device watch
            // thread (up to 100 ms with ALSA): a window would show its first frame that much later. Shipped
            // sounds are measured from their headers, so the decoder is started only for a sound that is not.
            return;
        }
        start_decoder();
    }
    // Opens the device that only decodes, when none is open.
    void start_decoder()
    {
        if (mixer() == nullptr || mixer_open_ || decoder_tried_)
            return;
        decoder_tried_ = true;
#ifdef __EMSCRIPTEN__
        // SDL's dummy driver needs a thread, which the browser build has not: decode through the browser's
        // own device, muted.
        if (!open("emscripten"))
            log_line(std::string("Audio: cannot decode sounds (") + Mix_GetError() + ")");
        else
            mixer()->MasterVolume(0);
#else
        if (!open("dummy"))
            log_line(std::string("Audio: cannot decode sounds (") + Mix_GetError() + ")");
#endif
    }
    ~MixerSession()
    {
        if (!subsystem_)
            return;
        mixer_calls::drain();
        if (mixer_open_) {
            mixer()->HaltChannel(-1);
            mixer()->HaltMusic();
            mixer()->SetPostMix(nullptr, nullptr);
            mixer()->CloseAudio();
        }
        limiter_.reset(); // the device's thread, which ran it, has stopped
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    MixerSession(const MixerSession&) = delete;
    MixerSession& operator=(const MixerSession&) = delete;

    bool decoding() const { return mixer_open_; }
    bool audible() const { return audible_; }
    // The gain every source enters the mix at: the limiter's headroom on a device it guards, else 1.
    double headroom() const { return limiter_ ? Limiter::headroom : 1.0; }
    // Bytes per second of the device format, to turn a decoded chunk's size into its length.
    double bytes_per_second() const { return bytes_per_second_; }

private:
    bool open(const char* driver)
    {
        close();
        if (driver != nullptr)
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (driver != nullptr)
            SDL_ResetHint(SDL_HINT_AUDIODRIVER); // only our own start-up is forced onto that driver
        if (!started)
            return false;
        subsystem_ = true;
        const int chunk = driver != nullptr ? dummy_chunk_samples : mixer_chunk_samples;
        if (mixer()->OpenAudio(mixer_frequency, MIX_DEFAULT_FORMAT, mixer_channels, chunk) != 0)
            return false;
        mixer_open_ = true;
        mixer()->AllocateChannels(Audio::channel_count + Music::mixer_channels);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        mixer()->QuerySpec(&frequency, &format, &channels);
        bytes_per_second_ = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        // A device that is heard gets the output stage; decoding alone needs none.
        if (driver == nullptr && format == AUDIO_S16SYS) {
            limiter_ = std::make_unique<Limiter>(frequency, channels);
            mixer()->SetPostMix(&MixerSession::limit, limiter_.get());
        } else if (driver == nullptr) {
            log_line("Audio: the device's samples are not 16-bit, the mix is not limited");
        }
        return true;
    }
    static void SDLCALL limit(void* limiter, Uint8* stream, int bytes)
    {
        static_cast<Limiter*>(limiter)->process(reinterpret_cast<std::int16_t*>(stream),
                                                 static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    }
    void close()
    {
        mixer_calls::drain();
        if (mixer_open_) {
            mixer()->SetPostMix(nullptr, nullptr);
            mixer()->CloseAudio();
        }
        limiter_.reset();
        if (subsystem_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer_open_ = subsystem_ = false;
    }

    bool subsystem_ = false;
    bool mixer_open_ = false;
    bool audible_ = false;
    bool decoder_tried_ = false;
    double bytes_per_second_ = 0;
    std::unique_ptr<Limiter> limiter_;
};

} // namespace

class Sound {
public:
    Sound(std::shared_ptr<MixerSession> session, std::filesystem::path file, bool stream)
        : session_(std::move(session)), file_(std::move(file)), stream_(stream)
    {
    }
    // A sound only measured, for a run that plays nothing: it has its length but no samples.
    Sound(std::filesystem::path file, bool stream, double length_ms)
        : file_(std::move(file)), stream_(stream), length_ms_(length_ms)
    {
    }
    ~Sound()
    {
        // After every call posted with it; the session, which closes the device, drains them first.
        if (Mix_Chunk* chunk = chunk_)
            mixer_calls::post([chunk] { mixer()->FreeChunk(chunk); });
        if (Mix_Music* music = music_)
            mixer_calls::post([music] { mixer()->FreeMusic(music); });
    }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool load()
    {
        const std::string name = file_.string();
        if (stream_) {
            music_ = mixer()->LoadMUS(name.c_str());
            if (music_ == nullptr)
                return false;
            length_ms_ = std::max(0.0, mixer()->MusicDuration(music_) * 1000.0);
        } else {
            SDL_RWops* source = SDL_RWFromFile(name.c_str(), "rb");
            if (source == nullptr)
                return false;
            // We close the file ourselves: SDL_mixer forgets to when it does not recognise the format.
            chunk_ = mixer()->LoadWAV_RW(source, 0);
            SDL_RWclose(source);
            if (chunk_ == nullptr)
                return false;
            scale_samples(reinterpret_cast<std::int16_t*>(chunk_->abuf), chunk_->alen / sizeof(std::int16_t),
                          session_->headroom());
            if (session_->bytes_per_second() > 0)
                length_ms_ = chunk_->alen * 1000.0 / session_->bytes_per_second();
        }
        return true;
    }

    bool stream() const { return stream_; }
    double length_ms() const { return length_ms_; }
    Mix_Chunk* chunk() const { return chunk_; }
    Mix_Music* music() const { return music_; }

private:
    std::shared_ptr<MixerSession> session_;
    std::filesystem::path file_;
    bool stream_;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
    double length_ms_ = 0;
};

struct Audio::Impl {
    // One play on one channel, timed on the frame clock whether or not anything is heard.
    struct Channel {
        SoundPtr sound;
        double end_ms = 0;
        double paused_left_ms = -1; // time still to play while paused; -1 when not paused
        std::function<void(int)> on_complete;
        double volume = 1;

        bool busy() const { return sound != nullptr; }
        bool paused() const { return paused_left_ms >= 0; }
    };

    // Opened at once when sounds may be heard; in a silent run only when a sound must be decoded to be
    // measured (shipped sounds are measured from their headers, and the mixer is never started).
    std::shared_ptr<MixerSession> session;
    std::array<Channel, channel_count + 1> channels; // index 0 unused: channels count from 1
    int reserved = 0;
    double master_volume = 1;
    double now_ms = 0;

    bool audible() const { return session && session->audible(); }
    double headroom() const { return session ? session->headroom() : 1.0; }
    bool valid(int channel) const { return channel >= 1 && channel <= channel_count; }

    // Effects that end by themselves keep their mixer tail (they started after the frame time); music must be halted.
    void silence(int channel, bool natural_end = false)
    {
        Channel& c = channels[channel];
        if (!c.busy())
            return;
        if (audible()) {
            if (c.sound->stream())
                mixer_calls::post([] { mixer()->HaltMusic(); });
            else if (!natural_end)
                mixer_calls::post([channel] { mixer()->HaltChannel(channel - 1); });
        }
        c.sound.reset();
        c.on_complete = {};
        c.paused_left_ms = -1;
    }

    // SDL_mixer plays one stream at a time, so a new stream ends the previous one in every mode alike.
    void silence_streams()
    {
        for (int i = 1; i <= channel_count; ++i)
            if (channels[i].busy() && channels[i].sound->stream())
                silence(i);
    }

    void apply_volume(int channel)
    {
        if (!audible())
            return;
        const Channel& c = channels[channel];
        const int volume = mixer_volume(c.volume);
        mixer_calls::post([channel, volume] { mixer()->Volume(channel - 1, volume); });
        if (c.busy() && c.sound->stream()) {
            const int music = mixer_volume(c.volume * master_volume * headroom());
            mixer_calls::post([music] { mixer()->VolumeMusic(music); });
        }
    }

    // Posted: a failure is logged when the mixer meets it, and the play goes on silently.
    void start_playback(int channel, const Sound& sound, const PlayOptions& options)
    {
        const int ticks = options.duration_ms >= 0 ? static_cast<int>(std::lround(options.duration_ms)) : -1;
        const int fade = static_cast<int>(std::lround(std::max(0.0, options.fade_in_ms)));
        auto failed = [] { log_line(std::string("Audio: playback failed (") + Mix_GetError() + "), continuing silently"); };
        if (sound.stream()) {
            // Music counts plays rather than repeats; our clock halts it at the right time anyway.
            const int plays = options.loops < 0 ? -1 : options.loops + 1;
            const int volume = mixer_volume(channels[channel].volume * master_volume * headroom());
            mixer_calls::post([music = sound.music(), plays, fade, volume, failed] {
                mixer()->VolumeMusic(volume);
                if ((fade > 0 ? mixer()->FadeInMusic(music, plays, fade) : mixer()->PlayMusic(music, plays)) != 0)
                    failed();
            });
            return;
        }
        mixer_calls::post([chunk = sound.chunk(), channel, loops = options.loops, fade, ticks, failed] {
            const int used = fade > 0 ? mixer()->FadeInChannelTimed(channel - 1, chunk, loops, fade, ticks)
                                      : mixer()->PlayChannelTimed(channel - 1, chunk, loops, ticks);
            if (used < 0)
                failed();
        });
    }

    SoundPtr load(const std::filesystem::path& file, bool stream)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            log_line("Audio: no sound file " + file.string());
            return nullptr;
        }
        if (!audible()) {
            if (const auto samples = mp3_samples(file)) {
                // What decoding would give: stereo 16-bit at the mixer's rate, or the stream's duration.
                const double ms = stream ? double(*samples) / mixer_frequency * 1000.0
                                         : double(*samples * 4) * 1000.0 / (mixer_frequency * 4.0);
                return std::make_shared<Sound>(file, stream, ms);
            }
            if (!session)
                session = std::make_shared<MixerSession>(false);
            session->start_decoder();
        }
        if (!session->decoding()) {
            log_line("Audio: cannot load " + file.string() + " (no decoder)");
            return nullptr;
        }
        auto sound = std::make_shared<Sound>(session, file, stream);
        if (!sound->load()) {
            log_line("Audio: cannot load " + file.string() + " (" + Mix_GetError() + ")");
            return nullptr;
        }
        return sound;
    }
};

void Audio::load_mixer_ahead()
{
#ifndef __EMSCRIPTEN__
    // Kept until the process ends, which waits for it; mixer() itself is safe to call from any thread.
    static const std::future<void> loading = std::async(std::launch::async, [] { mixer(); });
#endif
}

Audio::Audio(bool silent) : impl_(std::make_unique<Impl>())
{
    if (!silent)
        impl_->session = std::make_shared<MixerSession>(true);
    device_open_ = impl_->audible();
    music_ = std::make_unique<Music>(device_open_, channel_count, impl_->headroom());
    if (device_open_) {
        mixer_calls::post([] { mixer()->MasterVolume(MIX_MAX_VOLUME); });
        for (int i = 1; i <= channel_count; ++i)
            impl_->apply_volume(i);
    }
}

Audio::~Audio()
{
    stop(0);
}

SoundPtr Audio::load_sound(const std::filesystem::path& file)
{
    return impl_->load(file, false);
}

SoundPtr Audio::load_stream(const std::filesystem::path& file)
{
    return impl_->load(file, true);
}
int Audio::play(const SoundPtr& sound, const PlayOptions& options)
{
    if (!sound)
        return 0;
    int channel = options.channel;
    if (channel == -1) {
        channel = find_free_channel();
        if (channel == 0)
            return 0;
    } else if (!impl_->valid(channel)) {
        log_line("Audio: no channel " + std::to_string(channel));
        return 0;
    }
    impl_->silence(channel);
    if (sound->stream())
        impl_->silence_streams();

    double length = options.loops < 0 ? forever : sound->length_ms() * (options.loops + 1);
    if (options.duration_ms >= 0)
        length = std::min(length, options.duration_ms);

    auto& c = impl_->channels[channel];
    c.sound = sound;
    c.end_ms = impl_->now_ms + length;
    c.paused_left_ms = -1;
    c.on_complete = options.on_complete;
    if (impl_->audible())
        impl_->start_playback(channel, *sound, options);
    return channel;
}

bool Audio::is_playing(int channel) const
{
    if (!impl_->valid(channel))
        return false;
    const auto& c = impl_->channels[channel];
    return c.busy() && !c.paused();
}

void Audio::stop(int channel)
{
    if (channel == 0) {
        for (int i = 1; i <= channel_count; ++i)
            impl_->silence(i);
    } else if (impl_->valid(channel)) {
        impl_->silence(channel);
    }
}

void Audio::pause(int channel)
{
    for (int i = 1; i <= channel_count; ++i) {
        auto& c = impl_->channels[i];
        if ((channel != 0 && i != channel) || !c.busy() || c.paused())
            continue;
        c.paused_left_ms = std::max(0.0, c.end_ms - impl_->now_ms);
        if (impl_->audible()) {
            if (c.sound->stream())
                mixer_calls::post([] { mixer()->PauseMusic(); });
            else
                mixer_calls::post([i] { mixer()->Pause(i - 1); });
        }
    }
}

void Audio::resume(int channel)
{
    for (int i = 1; i <= channel_count; ++i) {
        auto& c = impl_->channels[i];
        if ((channel != 0 && i != channel) || !c.busy() || !c.paused())
            continue;
        c.end_ms = impl_->now_ms + c.paused_left_ms;
        c.paused_left_ms = -1;
        if (impl_->audible()) {
            if (c.sound->stream())
                mixer_calls::post([] { mixer()->ResumeMusic(); });
            else
                mixer_calls::post([i] { mixer()->Resume(i - 1); });
        }
    }
}

void Audio::reserve_channels(int count)
{
    impl_->reserved = std::clamp(count, 0, channel_count);
    if (impl_->audible())
        mixer_calls::post([reserved = impl_->reserved] { mixer()->ReserveChannels(reserved); });
}

int Audio::find_free_channel() const
{
    for (int i = impl_->reserved + 1; i <= channel_count; ++i)
        if (!impl_->channels[i].busy())
            return i;
    return 0;
}

void Audio::set_volume(double volume, int channel)
{
    volume = std::clamp(volume, 0.0, 1.0);
    if (channel == 0) {
        impl_->master_volume = volume;
        if (impl_->audible())
            mixer_calls::post([master = mixer_volume(volume)] { mixer()->MasterVolume(master); });
        for (int i = 1; i <= channel_count; ++i)
            if (impl_->channels[i].busy() && impl_->channels[i].sound->stream())
                impl_->apply_volume(i);
    } else if (impl_->valid(channel)) {
        impl_->channels[channel].volume = volume;
        impl_->apply_volume(channel);
    }
}

double Audio::volume(int channel) const
{
    if (channel == 0)
        return impl_->master_volume;
    return impl_->valid(channel) ? impl_->channels[channel].volume : 0;
}

void Audio::release(const SoundPtr& sound)
{
    if (!sound)
        return;
    for (int i = 1; i <= channel_count; ++i)
        if (impl_->channels[i].sound == sound)
            impl_->silence(i);
}

void Audio::advance(double now_ms)
{
    impl_->now_ms = now_ms;
    music_->advance(now_ms);
    // Endings are gathered first: a completion may start a new play on any channel, its own included.
    std::vector<std::pair<int, std::function<void(int)>>> ended;
    for (int i = 1; i <= channel_count; ++i) {
        auto& c = impl_->channels[i];
        if (!c.busy() || c.paused() || c.end_ms > now_ms)
            continue;
        ended.emplace_back(i, std::move(c.on_complete));
        impl_->silence(i, true);
    }
    for (auto& [channel, on_complete] : ended)
        if (on_complete)
            on_complete(channel);
}

double Audio::length_ms(const Sound& sound)
{
    return sound.length_ms();
}

} // namespace platform
