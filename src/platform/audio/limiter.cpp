#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

Limiter::Limiter(int rate, int channels)
    : lookahead_(static_cast<std::size_t>(std::max(1.0, std::round(rate * lookahead_ms / 1000)))),
      channels_(std::clamp(channels, 1, 8)),
      release_(1 - std::exp(-1000.0 / (std::max(rate, 1) * release_ms))),
      delay_((lookahead_ + 1) * static_cast<std::size_t>(channels_), 0.0),
      wanted_(lookahead_ + 1, 1.0),
      floors_(lookahead_ + 1, 1.0)
{
}

void Limiter::process(std::int16_t* samples, std::size_t count)
{
    const auto channels = static_cast<std::size_t>(channels_);
    const std::size_t window = lookahead_ + 1;
    const double makeup = 1 / headroom;
    for (std::size_t frame = 0; frame + channels <= count; frame += channels) {
        at_ = (at_ + 1) % window;
        double peak = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            const double x = samples[frame + c] / 32768.0 * makeup;
            delay_[at_ * channels + c] = x;
            peak = std::max(peak, std::abs(x));
        }
        wanted_[at_] = peak > ceiling ? ceiling / peak : 1;
        // The frame leaving now entered `lookahead_` frames ago; every floor of the last window saw it, so
        // their mean is at most the gain it wants, and the mean moves smoothly from one frame to the next.
        floors_[at_] = *std::min_element(wanted_.begin(), wanted_.end());
        double mean = 0;
        for (double f : floors_)
            mean += f;
        mean /= static_cast<double>(window);
        gain_ = std::min(mean, gain_ + (1 - gain_) * release_);
        const std::size_t out = (at_ + 1) % window; // the oldest frame in the ring
        for (std::size_t c = 0; c < channels; ++c) {
            const double y = std::clamp(delay_[out * channels + c] * gain_, -ceiling, ceiling);
            samples[frame + c] = static_cast<std::int16_t>(std::lround(y * 32768.0));
        }
    }
}

void scale_samples(std::int16_t* samples, std::size_t count, double gain)
{
    if (gain == 1)
        return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::clamp<long>(std::lround(samples[i] * gain), -32768, 32767));
}

} // namespace platform
