// The scores browser: entering it over a full tour ranking (parse the catalogue, read and check the 25
// stored tours, build both lists with their fitted texts and draw the first frame), and one flick of the
// 25-tour list from the finger's release to rest (glide, bounce at the end, bar fade), frame by frame.
#include "core/escena.h"
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/xml.h"
#include "platform/app.h"
#include "results/ficheropuntuaciones.h"
#include "results/scores.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Bench : bench_support::JuegoEnVacio {
    Bench() { guardartours(); }

    void guardartours()
    {
        core::reemplazarfichero(app->folders(), results::kRankingTour,
                                results::textorankingtour(bench_support::rankingtourlleno(app->folders(), estado.infopantallas)));
    }
    void entrar(const std::string& escena)
    {
        app->scenes().go_to(escena, {platform::Effect::None, 0});
        for (int i = 0; i < 10 && app->scenes().current_name() != escena; ++i)
            app->step();
        if (app->scenes().current_name() != escena)
            std::abort();
    }
};

void EnterScoresOver25Tours(benchmark::State& state)
{
    Bench b;
    for (auto _ : state) {
        b.entrar("scores");
        state.PauseTiming();
        b.entrar("vacia");
        b.app->scenes().remove_scene("scores"); // built afresh on every visit, as the game does
        b.app->step();
        state.ResumeTiming();
    }
}

void FlickTheTourListToRest(benchmark::State& state)
{
    Bench b;
    b.entrar("scores");
    auto& scores = dynamic_cast<results::Scores&>(*b.app->scenes().current());
    b.app->inject_touch(platform::TouchPhase::Began, 1, 0.8 * b.estado.anchopantalla, 50); // the Tour tab
    b.app->inject_touch(platform::TouchPhase::Ended, 1, 0.8 * b.estado.anchopantalla, 50);
    b.app->step();
    widgets::ListView& lista = *scores.paneltour().lista;
    const double x = b.estado.anchopantalla / 2, y = 0.15 * b.estado.altopantalla + 0.45 * b.estado.altopantalla;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lista.y = lista.limitesuperior();
        lista.realzar_rango();
        b.app->inject_touch(platform::TouchPhase::Began, 1, x, y);
        b.app->step();
        for (int i = 1; i <= 3; ++i) {
            b.app->inject_touch(platform::TouchPhase::Moved, 1, x, y - 60 * i);
            b.app->step();
        }
        b.app->inject_touch(platform::TouchPhase::Ended, 1, x, y - 180);
        state.ResumeTiming();
        int n = 0;
        do {
            b.app->step();
            ++n;
        } while ((lista.planeando() || lista.tween.active()) && n < 2000);
        frames += n;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(EnterScoresOver25Tours)->Unit(benchmark::kMillisecond);
BENCHMARK(FlickTheTourListToRest)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
