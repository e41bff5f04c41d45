// A scroll view of 200 rows of text, flicked again and again for 10 s of the 60 fps clock (600 frames):
// the CPU time per frame of the logic (touch tracking, coasting, spring-back, bar), of the coasting
// frames alone, and of drawing the whole screen with the software renderer. Then filling a view with n rows
// of text, as a long score list does: linear in n when each insertion costs the same.
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "platform/drawing/renderer.h"
#include "widgets/libscrollView.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600; // 10 s at 60 frames per second

struct Bench {
    std::unique_ptr<platform::App> app;
    widgets::ScrollPtr view;
    int direction = -1;
    int flick_frame = -1; // frame of the current flick's next step, -1 when coasting

    explicit Bench(int rows = 200)
    {
        app = bench_support::iniciar(bench_support::opciones(bench_support::carpetanueva()));
        widgets::DefinicionScroll def;
        def.origenx = 96;
        def.origeny = 80;
        def.anchoscroll = 768;
        def.altoscroll = 480;
        def.colorfondobase = {0, 0, 0, 0.7};
        def.colorfondotexto = {0, 0, 0, 0};
        def.colorscrollbar = {1, 1, 1, 0.75};
        def.mascara = "circlemask2.png";
        def.anchomascara = def.altomascara = 200;
        view = widgets::nuevoscroll({&app->scheduler(), 960, 640, 1}, def);
        app->stage().root().insert(view->grupo());
        for (int i = 1; i <= rows; ++i) {
            auto row = platform::Text::create(nullptr, "Row " + std::to_string(i) + ": 12.345.678 points", "Arial", 30);
            view->insertarcontenido(row, "Esquina", "Izquierda", "Abajo", 20, 10);
        }
        app->step();
    }

    ~Bench()
    {
        const fs::path docs = app->folders().root(platform::Folder::Documents);
        view.reset();
        bench_support::cerrar(app, docs);
    }

    // One frame: a new five-move flick whenever the content has come to rest, the other way each time.
    void frame()
    {
        auto& c = view->contenido();
        if (flick_frame < 0 && !c.enmovimiento() && !c.isFocus) {
            direction = -direction;
            flick_frame = 0;
            app->inject_touch(platform::TouchPhase::Began, 1, 480, 320);
        } else if (flick_frame >= 0 && flick_frame < 5) {
            ++flick_frame;
            app->inject_touch(platform::TouchPhase::Moved, 1, 480, 320 - direction * 40 * flick_frame);
        } else if (flick_frame == 5) {
            app->inject_touch(platform::TouchPhase::Ended, 1, 480, 320 - direction * 200);
            flick_frame = -1;
        }
        app->step();
    }
};

// CPU seconds per frame: the iteration's time over its 600 frames.
benchmark::Counter per_frame()
{
    return benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ScrollFlickLogicPerFrame(benchmark::State& state)
{
    platform::LogCapture quiet;
    Bench b;
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i)
            b.frame();
    state.counters["s_per_frame"] = per_frame();
}

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Only the frames in which the content coasts or springs back by itself (no finger down), each timed in
// this thread's CPU time.
void ScrollCoastPerFrame(benchmark::State& state)
{
    platform::LogCapture quiet;
    Bench b;
    double coasting = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < kFrames; ++i) {
            const bool coasts = b.flick_frame < 0 && b.view->contenido().enmovimiento();
            const double start = cpu_seconds();
            b.frame();
            if (coasts) {
                seconds += cpu_seconds() - start;
                ++frames;
            }
        }
        state.SetIterationTime(seconds);
        coasting += seconds;
    }
    state.counters["s_per_coasting_frame"] = frames > 0 ? coasting / static_cast<double>(frames) : 0;
    state.counters["coasting_frames"] = static_cast<double>(frames);
}

void ScrollFlickRenderPerFrame(benchmark::State& state)
{
    platform::LogCapture quiet;
    Bench b(static_cast<int>(state.range(0)));
    platform::Renderer renderer(nullptr, 960, 640,
                                [&](const std::string& n) { return b.app->resource_path(n); });
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            state.PauseTiming();
            b.frame();
            state.ResumeTiming();
            renderer.draw_frame(b.app->stage().root());
        }
    }
    state.counters["s_per_frame"] = per_frame();
    state.SetLabel("software renderer, 960 x 640");
}

// Building a view and inserting `rows` rows of text one below the other, their log lines dropped. The rows
// repeat a hundred texts, so that every size of list meets the text-measure cache the same way and only the
// insertion itself grows with the rows.
void FillAScrollView(benchmark::State& state)
{
    platform::LogCapture quiet;
    auto app = bench_support::iniciar(bench_support::opciones(bench_support::carpetanueva()));
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto view = widgets::nuevoscroll({&app->scheduler(), 960, 640, 1});
        for (int i = 1; i <= rows; ++i) {
            auto row = platform::Text::create(nullptr, "Row " + std::to_string(i % 100) + ": 12.345.678 points",
                                              "Arial", 30);
            view->insertarcontenido(row, "Esquina", "Izquierda", "Abajo", 20, 10);
        }
        benchmark::DoNotOptimize(view->contenido().alto());
        quiet.clear();
    }
    state.counters["us_per_row"] = benchmark::Counter(static_cast<double>(rows) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    const fs::path docs = app->folders().root(platform::Folder::Documents);
    bench_support::cerrar(app, docs);
}

} // namespace

BENCHMARK(ScrollFlickLogicPerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollCoastPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
// 200 rows, and for comparison 12, about what the view shows at once.
BENCHMARK(ScrollFlickRenderPerFrame)->Arg(200)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(FillAScrollView)->Arg(250)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
