// Start-up to the first frame, headless: the platform opens, the game state is built from the shipped
// and stored files, the first scene is entered and one frame runs. Measured on a fresh documents folder
// (first start: seeding) and on one that already holds settings.xml (every later start).
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void start_once(const fs::path& documents)
{
    platform::App app(bench_support::opciones(documents));
    if (!app.init())
        std::abort();
    core::GameState estado;
    tarvexa::Escenas escenas(app, estado);
    core::arrancar(app, estado);
    app.step();
    benchmark::DoNotOptimize(app.scenes().current_name());
}

void StartupFirstInstall(benchmark::State& state)
{
    platform::LogCapture quiet;
    const fs::path root = bench_support::carpetanueva();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path docs = root / std::to_string(run++);
        state.ResumeTiming();
        start_once(docs);
    }
    fs::remove_all(root);
}

void StartupInstalled(benchmark::State& state)
{
    platform::LogCapture quiet;
    const fs::path docs = bench_support::carpetanueva();
    start_once(docs); // seeds settings.xml
    for (auto _ : state)
        start_once(docs);
    fs::remove_all(docs);
}

} // namespace

BENCHMARK(StartupFirstInstall)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupInstalled)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
