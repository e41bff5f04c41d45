// The output stage's cost on the audio thread: one device period (512 stereo frames, 11.6 ms of sound) through
// the limiter, quiet (passing) and loud (limiting), and the headroom scaling a piece of music gets once when
// decoded (40 s of stereo).
#include "platform/audio/limiter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::int16_t> tone(std::size_t frames, double level)
{
    std::vector<std::int16_t> s(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<std::int16_t>(std::lround(32767 * level * std::sin(0.031 * double(i))));
    return s;
}

void LimiterPeriod(benchmark::State& state)
{
    // The mix as the limiter gets it, 12 dB down: 0.2 passes unchanged, 0.5 is twice the ceiling.
    const double level = state.range(0) / 10.0;
    const auto block = tone(512, level);
    platform::Limiter limiter(44100, 2);
    std::vector<std::int16_t> work = block;
    for (auto _ : state) {
        work = block;
        limiter.process(work.data(), work.size());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetLabel(level > platform::Limiter::ceiling * platform::Limiter::headroom ? "limiting" : "passing");
}
BENCHMARK(LimiterPeriod)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

void ScalePiece(benchmark::State& state)
{
    const auto piece = tone(40 * 44100, 0.5);
    std::vector<std::int16_t> work;
    for (auto _ : state) {
        work = piece;
        platform::scale_samples(work.data(), work.size(), platform::Limiter::headroom);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(ScalePiece)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
