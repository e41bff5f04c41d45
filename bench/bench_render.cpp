// The software renderer's time for one frame of every screen in play, at 960 x 640 and 1920 x 1080: the
// game is laid out for that size, the built-in player plays the screen for 12 s (targets struck, falling
// and flying, floating texts, bullet holes), then that frame is drawn whole again and again (RenderScreen).
// RenderPlay draws frames of play one after the other as the window does, 60 times a second, where what
// stays the same is drawn from the kept picture (RenderPlayHighContrast: in the high-contrast look). A tenth
// of the budget of 60 Hz (16.7 ms) is the aim at 960 x 640.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "platform/drawing/renderer.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

void RenderScreen(benchmark::State& state, const std::string& pantalla)
{
    platform::LogCapture quiet;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto documentos = bench_support::carpetanueva();
    auto o = bench_support::opciones(documentos);
    o.width = w;
    o.height = h;
    auto app = bench_support::iniciar(o);
    core::GameState estado;
    tarvexa::Escenas escenas(*app, estado);
    auto jugador = bench_support::jugarconautojugador(*app, estado, pantalla);
    for (int i = 0; i < 60 * 13; ++i) // the fade in, then 12 s of play
        app->step();
    {
        platform::Renderer renderer(nullptr, w, h, [&](const std::string& n) { return app->resource_path(n); });
        renderer.reuse_frames(false); // the same frame again and again: all of it would be kept
        renderer.draw_frame(app->stage().root()); // pictures decoded once, as in play
        renderer.draw_frame(app->stage().root());
        for (auto _ : state)
            renderer.draw_frame(app->stage().root());
        state.counters["texture_mb"] = static_cast<double>(renderer.texture_memory()) / (1024.0 * 1024.0);
    }
    jugador.reset();
    bench_support::cerrar(app, documentos);
}

// Frames of play, each drawn as the window does: the game steps between them (not timed), so the renderer
// meets what changes from one frame to the next. From 3 s into the level, 10 s of it. Each frame is also
// drawn whole by a second renderer, just after, so that the two are compared under the same load
// (`whole_ms`).
// With `alto`, in the high-contrast look: every target drawn over its two outline silhouettes.
void RenderPlay(benchmark::State& state, const std::string& pantalla, bool alto = false)
{
    platform::LogCapture quiet;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto documentos = bench_support::carpetanueva();
    if (alto)
        std::ofstream(documentos / "preferencias_escritorio.txt") << "contrast=high\n";
    auto o = bench_support::opciones(documentos);
    o.width = w;
    o.height = h;
    auto app = bench_support::iniciar(o);
    core::GameState estado;
    tarvexa::Escenas escenas(*app, estado);
    auto jugador = bench_support::jugarconautojugador(*app, estado, pantalla);
    {
        auto resolve = [&](const std::string& n) { return app->resource_path(n); };
        platform::Renderer renderer(nullptr, w, h, resolve), whole_renderer(nullptr, w, h, resolve);
        whole_renderer.reuse_frames(false);
        for (int i = 0; i < 60 * 4; ++i) { // the fade in, then 3 s of play
            app->step();
            renderer.draw_frame(app->stage().root());
            whole_renderer.draw_frame(app->stage().root());
        }
        double whole = 0, rebuilt = 0, whole_s = 0;
        auto timed = [](platform::Renderer& r, const platform::DisplayObject& root) {
            const auto start = std::chrono::steady_clock::now();
            r.draw_frame(root);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        for (auto _ : state) {
            app->step();
            state.SetIterationTime(timed(renderer, app->stage().root()));
            whole_s += timed(whole_renderer, app->stage().root());
            whole += renderer.last_frame().whole;
            rebuilt += renderer.last_frame().rebuilt;
        }
        // Shares of the frames drawn whole anyway, and of those for which the kept picture was made again.
        state.counters["whole"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
        state.counters["rebuilt"] = benchmark::Counter(rebuilt, benchmark::Counter::kAvgIterations);
        state.counters["whole_ms"] = benchmark::Counter(whole_s * 1000, benchmark::Counter::kAvgIterations);
    }
    jugador.reset();
    bench_support::cerrar(app, documentos);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({960, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(RenderScreen, bolas, std::string("Fixed Balls"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, bolas_moviles, std::string("Balls in Motion"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, bolas_locas, std::string("Crazy Balls"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, patos, std::string("Classic Ducks"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, patos_locos, std::string("Crazy Ducks"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, platos, std::string("Clay Shooting"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, latas, std::string("Flying Cans"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, latas_platos, std::string("Cans and Clay"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, pajaros, std::string("Flying Birds"))->Apply(sizes);
BENCHMARK_CAPTURE(RenderScreen, aguilas, std::string("Eagles in the Forest"))->Apply(sizes);

// Frames of play: 20 s at most (1200 frames) of each screen.
void play_sizes(benchmark::internal::Benchmark* b)
{
    b->Args({960, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);
}
BENCHMARK_CAPTURE(RenderPlay, bolas, std::string("Fixed Balls"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, bolas_moviles, std::string("Balls in Motion"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, bolas_locas, std::string("Crazy Balls"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, patos, std::string("Classic Ducks"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, patos_locos, std::string("Crazy Ducks"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, platos, std::string("Clay Shooting"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, latas, std::string("Flying Cans"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, latas_platos, std::string("Cans and Clay"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, pajaros, std::string("Flying Birds"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlay, aguilas, std::string("Eagles in the Forest"))->Apply(play_sizes);
// The same frames in the high-contrast look, on the screens with the most targets outlined at once.
void RenderPlayHighContrast(benchmark::State& state, const std::string& pantalla)
{
    RenderPlay(state, pantalla, true);
}
BENCHMARK_CAPTURE(RenderPlayHighContrast, bolas, std::string("Fixed Balls"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlayHighContrast, patos, std::string("Classic Ducks"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlayHighContrast, latas_platos, std::string("Cans and Clay"))->Apply(play_sizes);
BENCHMARK_CAPTURE(RenderPlayHighContrast, aguilas, std::string("Eagles in the Forest"))->Apply(play_sizes);
BENCHMARK_MAIN();
