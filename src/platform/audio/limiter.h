#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The game's output stage. SDL_mixer sums its channels into 16-bit samples with a saturating add, so two
// sounds near full scale clip before anything can look at the sum. Every source therefore enters the mix
// lowered by `headroom` (its samples scaled once when decoded, a stream through its volume), which leaves
// room for four full-scale sounds at once; the limiter then brings the sum back up by 1 / headroom and
// holds it under `ceiling` with a short look-ahead. A lone sound (mastered below the ceiling) passes
// unchanged, only delayed by the look-ahead; a louder sum is turned down smoothly, never clipped.
class Limiter {
public:
    static constexpr double headroom = 0.25;       // -12 dB for every source on the way in
    static constexpr double ceiling = 0.95;        // -0.45 dBFS: 31129, below the 32767 of full scale
    static constexpr double lookahead_ms = 1.5;    // the gain is down before the loud sample leaves
    static constexpr double release_ms = 150;      // and comes back up over about this long

    // `rate` in frames a second; `channels` interleaved samples a frame (1 to 8).
    Limiter(int rate, int channels);

    // Brings interleaved 16-bit samples, mixed from sources lowered by `headroom`, back to their level and
    // limits them, in place. The output runs `delay_frames()` behind the input.
    void process(std::int16_t* samples, std::size_t count);

    std::size_t delay_frames() const { return lookahead_; }
    // The gain applied to the last frame out (1 when nothing is being limited).
    double gain() const { return gain_; }

private:
    std::size_t lookahead_;
    int channels_;
    double release_;              // per frame: how much of the way back to 1 the gain moves
    std::vector<double> delay_;   // lookahead_ + 1 frames of samples, at full level
    std::vector<double> wanted_;  // per frame in the window: the gain that keeps it under the ceiling
    std::vector<double> floors_;  // per frame in the window: the lowest wanted gain of the window before it
    std::size_t at_ = 0;          // the ring position of the newest frame
    double gain_ = 1;
};

// Scales 16-bit samples in place by `gain` (rounded, saturated).
void scale_samples(std::int16_t* samples, std::size_t count, double gain);

} // namespace platform
