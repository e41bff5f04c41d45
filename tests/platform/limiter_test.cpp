#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using platform::Limiter;

constexpr int rate = 44100;

// A shot-like burst, stereo: noise under a sharp attack and a 60 ms decay, its peak at `peak` of full scale.
std::vector<double> burst(double peak, unsigned seed)
{
    std::vector<double> s(2 * rate / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>((seed >> 8) & 0xffff) / 32768.0 - 1;
        const double t = static_cast<double>(i / 2) / rate;
        s[i] = s[i + 1] = noise * std::exp(-t / 0.06);
    }
    double top = 0;
    for (double x : s)
        top = std::max(top, std::abs(x));
    for (double& x : s)
        x *= peak / top;
    return s;
}

// What SDL_mixer hands the output stage: each source's samples lowered by the headroom when decoded, then
// summed with a saturating 16-bit add, starting `offsets` frames apart.
std::vector<std::int16_t> mixed(const std::vector<std::vector<double>>& sources, const std::vector<std::size_t>& offsets)
{
    std::vector<std::int16_t> out(2 * rate, 0);
    for (std::size_t k = 0; k < sources.size(); ++k)
        for (std::size_t i = 0; i < sources[k].size() && 2 * offsets[k] + i < out.size(); ++i) {
            const auto in = static_cast<long>(std::lround(sources[k][i] * 32768.0 * Limiter::headroom));
            auto& o = out[2 * offsets[k] + i];
            o = static_cast<std::int16_t>(std::clamp<long>(o + in, -32768, 32767));
        }
    return out;
}

double peak(const std::vector<std::int16_t>& s)
{
    int p = 0;
    for (auto x : s)
        p = std::max(p, std::abs(static_cast<int>(x)));
    return p / 32768.0;
}

// Runs the samples through a limiter in device-sized blocks of 512 frames.
std::vector<std::int16_t> limited(std::vector<std::int16_t> s, Limiter& limiter)
{
    for (std::size_t at = 0; at < s.size(); at += 1024)
        limiter.process(s.data() + at, std::min<std::size_t>(1024, s.size() - at));
    return s;
}

TEST(Limiter, ALoneSoundPassesAtItsOwnLevelOnlyDelayed)
{
    for (const double level : {0.3, 0.7, 0.9}) {
        SCOPED_TRACE(level);
        const auto source = burst(level, 7);
        const auto in = mixed({source}, {0});
        Limiter limiter(rate, 2);
        const auto out = limited(in, limiter);
        EXPECT_NEAR(20 * std::log10(peak(out) / level), 0.0, 0.05) << "a lone sound's peak is its own";
        const std::size_t d = 2 * limiter.delay_frames();
        for (std::size_t i = 0; i + d < out.size(); ++i)
            ASSERT_NEAR(out[i + d], std::lround(source.size() > i ? source[i] * 32768.0 : 0.0), 3) << "sample " << i;
    }
}

TEST(Limiter, SoundsTogetherNeverReachFullScaleAndTheLevelComesBack)
{
    struct Case {
        int sounds;
        std::size_t apart; // frames between their starts
    };
    const Case cases[] = {{2, 0}, {2, 30}, {3, 0}, {4, 5}, {6, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sounds << " sounds " << c.apart << " frames apart");
        std::vector<std::vector<double>> sources;
        std::vector<std::size_t> offsets;
        for (int k = 0; k < c.sounds; ++k) {
            sources.push_back(burst(0.9, 11u + static_cast<unsigned>(k)));
            offsets.push_back(static_cast<std::size_t>(k) * c.apart);
        }
        const auto in = mixed(sources, offsets);
        Limiter limiter(rate, 2);
        auto out = limited(in, limiter);
        EXPECT_LT(peak(out) * 32768, 32700);
        EXPECT_GT(peak(out), 0.9) << "limited to the ceiling, not far below it";
        // Silence after the sounds: within half a second the gain is back to (almost) nothing taken.
        std::vector<std::int16_t> quiet(2 * rate / 2, 0);
        limited(quiet, limiter);
        EXPECT_GT(limiter.gain(), 0.99);
    }
}

TEST(Limiter, EveryChannelOfAFrameIsTurnedDownTogether)
{
    // Mono and six-channel devices as well as stereo: a loud left channel turns the quiet right one down as
    // much, so the picture of the sound stays where it was.
    for (const int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        std::vector<std::int16_t> s(static_cast<std::size_t>(channels) * 4410);
        for (std::size_t f = 0; f < 4410; ++f) {
            const double x = std::sin(static_cast<double>(f) * 0.05);
            s[f * channels] = static_cast<std::int16_t>(std::lround(x * 32767 * 0.5));   // twice the ceiling
            for (int c = 1; c < channels; ++c)
                s[f * channels + c] = static_cast<std::int16_t>(std::lround(x * 32767 * 0.05));
        }
        Limiter limiter(rate, channels);
        limiter.process(s.data(), s.size());
        for (std::size_t f = 2000; f < 4410; ++f) {
            EXPECT_LE(std::abs(s[f * channels]), Limiter::ceiling * 32768 + 1);
            for (int c = 1; c < channels; ++c)
                EXPECT_NEAR(s[f * channels + c], s[f * channels] / 10.0, 3) << "frame " << f;
        }
        EXPECT_LT(limiter.gain(), 0.6);
    }
}

} // namespace
