/*
 * Follows music through fades, ducking, stops and failed loads by reading the levels the player
 * reports. Each test opens an Audio of its own beside a folder of generated tones, and moves time
 * on in 60 Hz frames through run_ms(). The silent tests run on computed time alone, so their
 * levels can be checked closely; those with a device also sleep between frames, because decoding
 * goes on outside the frame loop.
 */
#include "platform/audio/audio.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Audio;
using platform::Music;

constexpr double frame_ms = 1000.0 / 60.0;

// A mono 16-bit PCM WAV of a quiet tone.
void write_tone(const fs::path& path, double seconds)
{
    const int rate = 22050;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 36 of header plus two per
    // sample, so 3 seconds make 36 + 66150 * 2 = 132336.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 2 * std::numbers::pi * 330 / rate))));
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tarvexa-music-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        write_tone(dir_ / "a.wav", 3);
        write_tone(dir_ / "b.wav", 3);
    }
    void TearDown() override
    {
        // Audio goes first, so that nothing is playing from the files when they are deleted.
        audio_.reset();
        fs::remove_all(dir_);
    }
    void open(bool silent) { audio_ = std::make_unique<Audio>(silent); }
    Music& music() { return audio_->music(); }
    void run_ms(double ms)
    {
        // 500 ms is 30 frames; without the 1e-9, rounding in the running sum could add a 31st.
        for (const double end = now_ + ms - 1e-9; now_ < end;) {
            now_ += frame_ms;
            audio_->advance(now_);
        }
    }
    // With a device the piece is decoded off the frame loop: frames run (in real time) until it sounds.
    bool run_until_sounding()
    {
        // Gives up after 300 rounds, at least 1.5 seconds of sleep, so a piece that never sounds
        // fails the test instead of hanging it.
        for (int i = 0; i < 300 && !music().sounding(); ++i) {
            run_ms(frame_ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return music().sounding();
    }

    fs::path dir_;
    std::unique_ptr<Audio> audio_;
    double now_ = 0;
};

TEST_F(MusicTest, CrossFadesWithEqualPowerAndLeavesThePiecePlayingAlone)
{
    open(true);
    const double half = std::sin(std::numbers::pi / 4); // equal power: half-way is -3 dB, not -6 dB
    music().play(dir_ / "a.wav", 1000);
    run_ms(500);
    EXPECT_NEAR(music().level(), half, 0.02);
    run_ms(500);
    EXPECT_NEAR(music().level(), 1.0, 1e-9);

    music().play(dir_ / "b.wav", 2000);
    EXPECT_EQ(music().current(), dir_ / "b.wav");
    run_ms(1000);
    EXPECT_NEAR(music().level(), half, 0.02);
    run_ms(1000);
    music().play(dir_ / "b.wav", 2000); // asked again (the next menu screen): it goes on untouched
    run_ms(frame_ms);
    // Had the piece started over, its 2000 ms fade would be one frame old here and the level about
    // 0.013.
    EXPECT_NEAR(music().level(), 1.0, 1e-9);

    music().duck(Music::ducked_level, 400);
    run_ms(200);
    EXPECT_GT(music().level(), Music::ducked_level);
    run_ms(200);
    EXPECT_NEAR(music().level(), Music::ducked_level, 1e-9);
    music().duck(1, 400);
    music().set_volume(0.5);
    run_ms(400);
    EXPECT_NEAR(music().level(), 0.5, 1e-9);

    // A piece that is fading out no longer counts as current: current() and level() drop at once,
    // and leaving_level() follows the fade.
    music().stop(500);
    EXPECT_EQ(music().current(), fs::path());
    EXPECT_EQ(music().level(), 0.0);
    EXPECT_FALSE(music().sounding()) << "nothing is ever heard without a device";
}

TEST_F(MusicTest, OnADeviceItPlaysOnChannelsOfItsOwnThatEffectsNeverTakeOrStop)
{
    open(false); // SDL's dummy driver: a device that mixes into nothing
    if (!audio_->audible())
        GTEST_SKIP() << "no audio driver";
    write_tone(dir_ / "effect.wav", 5);
    const auto effect = audio_->load_sound(dir_ / "effect.wav");
    ASSERT_NE(effect, nullptr);
    music().play(dir_ / "a.wav", 300);
    ASSERT_TRUE(run_until_sounding());

    for (int c = 1; c <= Audio::channel_count; ++c)
        EXPECT_EQ(audio_->play(effect), c);
    // 0 means no channel is free, so the effects hold all of theirs and the music must be on
    // others.
    EXPECT_EQ(audio_->find_free_channel(), 0);
    EXPECT_TRUE(music().sounding());
    audio_->pause(0);
    audio_->stop(0);
    run_ms(100);
    EXPECT_TRUE(music().sounding()) << "stopping every effect leaves the music";

    music().set_enabled(false);
    EXPECT_FALSE(music().sounding());
    EXPECT_EQ(music().level(), 0.0);
    music().set_enabled(true);
    ASSERT_TRUE(run_until_sounding());

    // A cross-fade to a piece that cannot be decoded leaves nothing playing, with a log line.
    std::ofstream(dir_ / "broken.mp3") << "not a sound";
    music().play(dir_ / "broken.mp3", 300);
    // play() can take the path as current before the decode has failed, so the loop runs frames
    // until current() empties, or gives up after 100.
    for (int i = 0; i < 100 && !music().current().empty(); ++i) {
        run_ms(frame_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(music().current(), fs::path());
}

TEST_F(MusicTest, APieceLeavingWhileTheStreamComesUpFromADuckNeverRises)
{
    open(true);
    // Under a result window, then its Menu button: the next piece comes in as the stream is raised again.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "cross-faded");
        music().play(dir_ / "a.wav", 0);
        music().duck(Music::ducked_level, 400);
        run_ms(1000);
        const double ducked = music().level();
        EXPECT_NEAR(ducked, Music::ducked_level, 1e-9);
        if (stop)
            music().stop(1500);
        else
            music().play(dir_ / "b.wav", 1500);
        // The rise takes 400 ms and the fade-out 1500. An equal-power fade is still at about 0.91
        // after 400 ms, so a leaving piece that followed the rise would swell before it faded.
        music().duck(1, 400);
        double last = ducked;
        for (double t = 0; t < 1500; t += frame_ms) {
            run_ms(frame_ms);
            EXPECT_LE(music().leaving_level(), last + 1e-9) << t << " ms after the change";
            // Each frame is held against the one before, so even a brief rise that stays under the
            // ducked level is caught.
            last = music().leaving_level();
        }
        EXPECT_EQ(music().leaving_level(), 0.0);
        if (!stop) {
            EXPECT_NEAR(music().level(), 1.0, 1e-9) << "the piece that stays comes up to full";
        }
        // Both passes share one Audio, so it is silenced before the next begins.
        music().stop(0);
        run_ms(frame_ms);
    }
}

} // namespace

namespace {

// The menus ask for their theme on every frame: a theme that cannot be decoded is tried and logged once.
TEST_F(MusicTest, APieceThatCannotBeHadIsLoggedOnceHoweverOftenItIsAskedFor)
{
    open(false);
    if (!audio_->audible())
        GTEST_SKIP() << "no audio driver";
    platform::LogCapture log;
    std::ofstream(dir_ / "broken.mp3") << "not a sound";
    for (int i = 0; i < 120; ++i) {
        // current() empties again once the decode has failed, so play() is asked for the same path
        // over and over in these 120 frames. The single log line expected below means that the
        // failure has to be remembered.
        if (music().current().empty())
            music().play(dir_ / "broken.mp3", 300);
        run_ms(frame_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(log.count("Music: cannot load " + (dir_ / "broken.mp3").string()), 1);
    // Another piece still plays.
    music().play(dir_ / "a.wav", 300);
    EXPECT_TRUE(run_until_sounding());
}

} // namespace
