/*
 * Checks how sounds load, play, pause, stop and complete on a clock that the caller moves, both
 * without and with an audio device. For each fixture test, two tones are written to a temporary
 * folder and an Audio is opened in the mode given by the parameter. Time passes only in run_until,
 * which adds whole frames to now_ and hands each new time to advance, so completions are expected
 * on frames and not at the exact end of a sound. The tests at the end compare silent measuring
 * with real decoding on the shipped files, which are found through TARVEXA_RESOURCE_DIR.
 */
#include "platform/audio/audio.h"

#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Audio;
using platform::PlayOptions;

constexpr double frame_ms = 1000.0 / 60.0;

// A mono 16-bit PCM WAV of a sine tone, written byte by byte.
void write_wav(const fs::path& path, double length_ms, int rate = 22050)
{
    // For the short tone this is 22050 * 500 / 1000 = 11025 samples.
    const auto samples = static_cast<std::uint32_t>(std::lround(rate * length_ms / 1000.0));
    std::vector<char> bytes;
    // WAV numbers are little-endian, so the low byte goes first whatever the byte order of the
    // machine.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xff));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    // Takes exactly four characters and leaves out the string's closing zero.
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts what follows this field: 36 bytes of headers and two bytes a sample, so
    // 22086 for 11025 samples.
    u32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    // Length of the format fields that follow, up to the bits per sample.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; with one channel of 16
    // bits a frame takes two bytes.
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(samples * 2);
    // The value passes through a signed 16-bit integer first, because converting a negative double
    // straight to an unsigned type is undefined.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Both modes must track plays identically: silent (tests, headless) and with a device (SDL's dummy driver here).
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("tarvexa-audio-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The tones differ in sample rate as well as in length, so a length worked out with the
        // wrong rate would show.
        write_wav(dir_ / "short.wav", 500);
        write_wav(dir_ / "long.wav", 2000, 44100);
        audio_ = std::make_unique<Audio>(GetParam());
    }
    void TearDown() override
    {
        // The Audio goes first, so its plays are over before the files they came from are removed.
        audio_.reset();
        fs::remove_all(dir_);
    }

    // Runs frames on the virtual clock until `until_ms`.
    void run_until(double until_ms)
    {
        // Stops at the last whole frame not past until_ms, so the clock may stay almost a frame
        // short: 520 is reached as 516.67, after 31 frames. The tiny allowance keeps a frame that
        // falls on the target, such as the 30th at 500, from being lost to rounding in the sum. A
        // time already passed does nothing.
        while (now_ + frame_ms <= until_ms + 1e-9) {
            now_ += frame_ms;
            audio_->advance(now_);
        }
    }

    fs::path dir_;
    std::unique_ptr<Audio> audio_;
    // Runs on through a whole test, so a test with several plays has to count from the time each
    // one started.
    double now_ = 0;
};

TEST_P(AudioTest, LoadMeasuresTheDecodedLength)
{
    struct Case {
        const char* file;
        bool stream;
        double length_ms;
    };
    const Case cases[] = {
        {"short.wav", false, 500},
        {"long.wav", false, 2000},
        {"short.wav", true, 500},
        {"long.wav", true, 2000},
    };
    for (const auto& c : cases) {
        const auto sound = c.stream ? audio_->load_stream(dir_ / c.file) : audio_->load_sound(dir_ / c.file);
        ASSERT_NE(sound, nullptr) << c.file;
        // One millisecond is about 22 samples of the short tone, room for rounding but not for a
        // wrong rate.
        EXPECT_NEAR(Audio::length_ms(*sound), c.length_ms, 1.0) << c.file << " stream " << c.stream;
    }
}

TEST_P(AudioTest, PlayLastsTheSoundsLengthOnTheFrameClock)
{
    struct Case {
        const char* file;
        bool stream;
        int loops;
        double duration_ms;
        double expected_ms; // how long the channel plays
    };
    // Loops count the repeats after the first play, so 2 gives 3 * 500 = 1500 ms, and -1 repeats
    // without end. A duration of -1 sets no limit; any other can only shorten the play.
    const Case cases[] = {
        {"short.wav", false, 0, -1, 500},
        {"short.wav", false, 2, -1, 1500},   // two repeats after the first play
        {"long.wav", false, 0, 300, 300},    // duration cuts it
        {"short.wav", false, 0, 4000, 500},  // a longer duration does not extend it
        {"short.wav", false, -1, 1000, 1000}, // forever, cut by the duration
        {"long.wav", true, 0, -1, 2000},
        {"long.wav", true, 0, 700, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " loops " + std::to_string(c.loops) + " duration " +
                     std::to_string(c.duration_ms));
        const auto sound = c.stream ? audio_->load_stream(dir_ / c.file) : audio_->load_sound(dir_ / c.file);
        ASSERT_NE(sound, nullptr);
        const double start = now_;
        int completed = 0, completed_channel = 0;
        double completed_at = -1;
        PlayOptions options;
        options.loops = c.loops;
        options.duration_ms = c.duration_ms;
        // The callback writes to locals of this pass by reference, so the play has to be over
        // before the pass ends, as the checks below require.
        options.on_complete = [&](int channel) {
            ++completed;
            completed_channel = channel;
            completed_at = now_;
        };
        const int channel = audio_->play(sound, options);
        // Channels are numbered from 1, which leaves 0 to say that nothing was played.
        ASSERT_GE(channel, 1);
        ASSERT_LE(channel, Audio::channel_count);
        EXPECT_TRUE(audio_->is_playing(channel));
        // Two milliseconds before the end no frame can have reached it, so the play must still be
        // running and unreported.
        run_until(start + c.expected_ms - 2);
        EXPECT_TRUE(audio_->is_playing(channel));
        EXPECT_EQ(completed, 0);
        // A whole frame and a little more past the end makes sure that at least one frame has
        // fallen there.
        run_until(start + c.expected_ms + frame_ms + 2);
        EXPECT_FALSE(audio_->is_playing(channel));
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(completed_channel, channel);
        // Reported on the first frame at or past the end.
        EXPECT_GE(completed_at, start + c.expected_ms - 1);
        EXPECT_LT(completed_at, start + c.expected_ms + frame_ms);
    }
}

TEST_P(AudioTest, StopEndsAPlayWithoutCompletion)
{
    const auto sound = audio_->load_sound(dir_ / "long.wav");
    ASSERT_NE(sound, nullptr);
    int completed = 0;
    PlayOptions options;
    options.on_complete = [&](int) { ++completed; };
    const int first = audio_->play(sound, options);
    const int second = audio_->play(sound, options);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    run_until(500);
    audio_->stop(first);
    EXPECT_FALSE(audio_->is_playing(first));
    EXPECT_TRUE(audio_->is_playing(second));
    audio_->stop(); // every channel
    EXPECT_FALSE(audio_->is_playing(second));
    // Both plays would have ended by 2000, so a completion that was merely late would have been
    // counted by now.
    run_until(3000);
    EXPECT_EQ(completed, 0);
}

TEST_P(AudioTest, PauseHoldsTheRemainingTime)
{
    const auto sound = audio_->load_sound(dir_ / "short.wav");
    ASSERT_NE(sound, nullptr);
    const int channel = audio_->play(sound);
    // Exactly twelve frames, which leaves 300 of the 500 ms to play.
    run_until(200);
    audio_->pause(channel);
    EXPECT_FALSE(audio_->is_playing(channel));
    EXPECT_NE(audio_->find_free_channel(), channel); // a paused channel is not free
    run_until(1200);
    audio_->resume(channel);
    EXPECT_TRUE(audio_->is_playing(channel));
    // The second spent paused must not count, so the end is due at 1200 + 300 = 1500. The margin
    // of 20 ms on each side is wider than a frame, so the last check surely has a frame past the
    // end.
    run_until(1200 + 300 - 20);
    EXPECT_TRUE(audio_->is_playing(channel));
    run_until(1200 + 300 + 20);
    EXPECT_FALSE(audio_->is_playing(channel));
}

TEST_P(AudioTest, ReservedChannelsAreNeverPickedAutomatically)
{
    const auto sound = audio_->load_sound(dir_ / "long.wav");
    ASSERT_NE(sound, nullptr);
    audio_->reserve_channels(2);
    EXPECT_EQ(audio_->find_free_channel(), 3);
    std::vector<int> used;
    // Asks for as many plays as there are channels. The first ones fill channels 3 and up in
    // order, and the last two find only the reserved pair left and get 0.
    for (int i = 0; i < Audio::channel_count; ++i)
        used.push_back(audio_->play(sound));
    for (int i = 0; i < Audio::channel_count - 2; ++i)
        EXPECT_EQ(used[i], i + 3);
    EXPECT_EQ(used[Audio::channel_count - 2], 0); // only reserved ones left: none free
    EXPECT_EQ(used[Audio::channel_count - 1], 0);
    EXPECT_EQ(audio_->find_free_channel(), 0);

    PlayOptions on_reserved;
    // Reserving only keeps a channel from automatic choice; a play that names it still gets it.
    on_reserved.channel = 1;
    EXPECT_EQ(audio_->play(sound, on_reserved), 1);
    EXPECT_TRUE(audio_->is_playing(1));
    EXPECT_FALSE(audio_->is_playing(2));
}

TEST_P(AudioTest, PlayOnABusyChannelReplacesItsPlay)
{
    const auto sound = audio_->load_sound(dir_ / "short.wav");
    ASSERT_NE(sound, nullptr);
    int first_completed = 0, second_completed = 0;
    PlayOptions options;
    options.channel = 5;
    options.on_complete = [&](int) { ++first_completed; };
    EXPECT_EQ(audio_->play(sound, options), 5);
    run_until(300);
    // A counter of its own for each play tells whose completion ran; the replaced play must never
    // report.
    options.on_complete = [&](int) { ++second_completed; };
    EXPECT_EQ(audio_->play(sound, options), 5);
    // The second play began at 300 and so ends at 800, between this check and the next.
    run_until(700); // the first play would have ended at 500
    EXPECT_TRUE(audio_->is_playing(5));
    run_until(850);
    EXPECT_FALSE(audio_->is_playing(5));
    EXPECT_EQ(first_completed, 0);
    EXPECT_EQ(second_completed, 1);
}

TEST_P(AudioTest, ACompletionMayPlayAgainOnItsChannel)
{
    const auto sound = audio_->load_sound(dir_ / "short.wav");
    ASSERT_NE(sound, nullptr);
    int plays = 0;
    PlayOptions options;
    // Called while the clock advances, when the finished play must already have given up its
    // channel for the new one to take it. The new play has no callback, so plays stays at 1 and
    // the chain ends after one repeat, a little past 1000.
    options.on_complete = [&](int channel) {
        if (++plays < 3) {
            PlayOptions again;
            again.channel = channel;
            EXPECT_EQ(audio_->play(sound, again), channel);
        }
    };
    const int channel = audio_->play(sound, options);
    run_until(520);
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(audio_->is_playing(channel));
    run_until(1100);
    EXPECT_FALSE(audio_->is_playing(channel));
}

TEST_P(AudioTest, ASecondStreamEndsTheFirst)
{
    const auto music = audio_->load_stream(dir_ / "long.wav");
    ASSERT_NE(music, nullptr);
    const int first = audio_->play(music);
    // Playing the same stream again takes another channel and silences the first, unlike a loaded
    // sound, which may play on several channels at once.
    const int second = audio_->play(music);
    EXPECT_FALSE(audio_->is_playing(first));
    EXPECT_TRUE(audio_->is_playing(second));
}

TEST_P(AudioTest, ReleaseStopsTheSoundEverywhere)
{
    const auto sound = audio_->load_sound(dir_ / "long.wav");
    // Loaded from the same file but separately: releasing one sound must end its own plays and
    // leave those of the other alone.
    const auto other = audio_->load_sound(dir_ / "long.wav");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(other, nullptr);
    const int a = audio_->play(sound);
    const int b = audio_->play(sound);
    const int c = audio_->play(other);
    audio_->release(sound);
    EXPECT_FALSE(audio_->is_playing(a));
    EXPECT_FALSE(audio_->is_playing(b));
    EXPECT_TRUE(audio_->is_playing(c));
}

TEST_P(AudioTest, VolumesAreClampedPerChannelAndMaster)
{
    struct Case {
        int channel;
        double set, expected;
    };
    // Channel 0 is the master volume and the others are single channels, up to the last one.
    // Values outside 0 to 1 move to the nearer limit, so 1.7 reads back as 1 and -1 as 0.
    const Case cases[] = {{0, 0.5, 0.5}, {0, 1.7, 1}, {3, 0.25, 0.25}, {3, -1, 0}, {Audio::channel_count, 0.8, 0.8}};
    for (const auto& c : cases) {
        audio_->set_volume(c.set, c.channel);
        EXPECT_DOUBLE_EQ(audio_->volume(c.channel), c.expected) << "channel " << c.channel;
    }
    EXPECT_DOUBLE_EQ(audio_->volume(4), 1); // untouched channels stay at full
}

TEST_P(AudioTest, MissingFileAndNullSound)
{
    // Must be in place before the loads, since each failed load is expected to log the file's name
    // once.
    platform::LogCapture log;
    EXPECT_EQ(audio_->load_sound(dir_ / "missing.mp3"), nullptr);
    EXPECT_EQ(audio_->load_stream(dir_ / "missing.mp3"), nullptr);
    EXPECT_EQ(log.count("missing.mp3"), 2);

    // This file exists but holds no sound, so the failure comes from reading its contents and not
    // from opening it.
    std::ofstream(dir_ / "noise.wav") << "not a sound";
    EXPECT_EQ(audio_->load_sound(dir_ / "noise.wav"), nullptr);
    EXPECT_EQ(audio_->load_stream(dir_ / "noise.wav"), nullptr);
    EXPECT_EQ(log.count("noise.wav"), 2);

    int completed = 0;
    PlayOptions options;
    options.on_complete = [&](int) { ++completed; };
    // A null sound is refused without taking a channel, as the next check shows, and without ever
    // calling the completion.
    EXPECT_EQ(audio_->play(nullptr, options), 0);
    EXPECT_EQ(audio_->find_free_channel(), 1);
    run_until(100);
    EXPECT_EQ(completed, 0);
}

TEST_P(AudioTest, ChannelsOutOfRangeAreRefused)
{
    const auto sound = audio_->load_sound(dir_ / "short.wav");
    // Just below the range, just above it and negative: each is refused rather than moved to a
    // free channel, and asking about it is answered with false.
    for (int channel : {0, Audio::channel_count + 1, -7}) {
        PlayOptions options;
        options.channel = channel;
        EXPECT_EQ(audio_->play(sound, options), 0) << channel;
        EXPECT_FALSE(audio_->is_playing(channel));
    }
}

TEST_P(AudioTest, SoundsMayOutliveTheAudio)
{
    const auto sound = audio_->load_sound(dir_ / "short.wav");
    ASSERT_NE(sound, nullptr);
    audio_->play(sound);
    // Destroyed in the middle of a play while the test still holds the sound, whose length must
    // stay readable. The reset in TearDown then finds nothing left to do.
    audio_.reset();
    EXPECT_NEAR(Audio::length_ms(*sound), 500, 1.0);
}

TEST_P(AudioTest, ShippedMp3SoundsDecodeBothWays)
{
    for (const char* name : {"cargarifle_avance.mp3", "cargarifle_retroceso.mp3"}) {
        const fs::path file = fs::path(TARVEXA_RESOURCE_DIR) / name;
        const auto sound = audio_->load_sound(file);
        const auto stream = audio_->load_stream(file);
        ASSERT_NE(sound, nullptr) << name;
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_GT(Audio::length_ms(*sound), 50) << name;
        // The decoded samples and the stream's own duration agree to within an MP3 frame or two.
        EXPECT_NEAR(Audio::length_ms(*sound), Audio::length_ms(*stream), 60) << name;
    }
}

// Runs each fixture test twice; true is the silent mode, as in Audio's constructor.
INSTANTIATE_TEST_SUITE_P(Modes, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Silent" : "WithDevice"; });

TEST(AudioSilent, OpensNoDevice)
{
    Audio audio(true);
    EXPECT_FALSE(audio.audible());
}

// A silent run measures the shipped sounds without decoding them: the lengths must be the decoder's to the
// last bit, or the same seed would time its sounds differently headless and in a window. Damaged copies
// (cut inside a frame, without the encoder's tag) must not be miscounted either.
TEST(AudioSilent, MeasuresSoundsExactlyAsDecodingThem)
{
    Audio silent(true), decoding(false);
    // Without a device here, both sides might measure in the same way and the comparison would
    // prove nothing.
    ASSERT_TRUE(decoding.audible()) << "the dummy audio driver decodes";
    const fs::path damaged = fs::temp_directory_path() / ("tarvexa_damaged_" + std::to_string(getpid()));
    fs::create_directories(damaged);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TARVEXA_RESOURCE_DIR))
        if (entry.path().extension() == ".mp3")
            files.push_back(entry.path());
    // Guards against a wrong or empty folder, with which the loop below would check next to
    // nothing.
    ASSERT_GE(files.size(), 10u);
    for (const char* name : {"gunshot.mp3", "aguila.mp3"}) {
        std::ifstream in(fs::path(TARVEXA_RESOURCE_DIR) / name, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 3000u);
        std::ofstream(damaged / ("cut_" + std::string(name)), std::ios::binary) << bytes.substr(0, bytes.size() / 2 + 7);
        // A tag not found gives npos, the largest value, so the minimum picks the one that is
        // there; if both are missing, the next check fails.
        const auto tag = std::min(bytes.find("Info"), bytes.find("Xing"));
        ASSERT_LT(tag, 200u);
        // The replacement has the same length, so everything after the tag stays at its offset.
        bytes.replace(tag, 4, "Junk"); // no encoder's delay and padding to drop
        std::ofstream(damaged / ("untagged_" + std::string(name)), std::ios::binary) << bytes;
        files.push_back(damaged / ("cut_" + std::string(name)));
        files.push_back(damaged / ("untagged_" + std::string(name)));
    }
    for (const auto& file : files) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(file.filename().string() + (stream ? " stream" : " sound"));
            const auto measured = stream ? silent.load_stream(file) : silent.load_sound(file);
            const auto decoded = stream ? decoding.load_stream(file) : decoding.load_sound(file);
            // Both ways must also agree on which files cannot be loaded; the lengths are compared
            // only when both succeeded.
            ASSERT_EQ(measured == nullptr, decoded == nullptr);
            if (decoded) {
                EXPECT_EQ(Audio::length_ms(*measured), Audio::length_ms(*decoded));
            }
        }
    }
    fs::remove_all(damaged);
}

} // namespace
