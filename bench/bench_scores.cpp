// The scores browser: entering it over a full tour ranking (parse the catalogue, read and check the 25
// stored tours, build both lists with their fitted texts and draw the first frame), and one flick of the
// 25-tour list from the finger's release to rest (glide, bounce at the end, bar fade), frame by frame.
// Then a hand-made tour ranking of 100,000 tours (about 100 MB, far past the 25 the game keeps): reading it,
// and entering the browser over it, with the process's peak resident memory after the runs.
#include "core/escena.h"
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/xml.h"
#include "platform/app/app.h"
#include "results/ficheropuntuaciones.h"
#include "results/scores.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The stored tour ranking as an editor or another version might leave it: `tours` tours over the catalogue's
// screens, best first, ranked 1, 2, 3 ..., written line by line straight into the file.
void escribirtoursamano(const platform::Folders& folders, const core::XmlNode& infopantallas, int tours)
{
    const auto ruta = folders.resolve(platform::Folder::Documents, results::kRankingTour);
    std::FILE* f = ruta ? std::fopen(ruta->c_str(), "wb") : nullptr;
    if (!f)
        std::abort();
    std::fprintf(f, "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='%d'>\n", 100 * (tours + 1000));
    for (int t = 1; t <= tours; ++t) {
        const int puntos = tours + 1000 - t; // per screen: strictly falling totals
        std::fprintf(f, "<tour>\n<id>%d</id>\n<pantallas>\n", t);
        long long acumulado = 0;
        for (const auto& entrada : infopantallas.child) {
            acumulado += puntos;
            std::fprintf(f, "<pantalla>\n<nombre>%s</nombre>\n<score>%d</score>\n<scoreacump>%lld</scoreacump>\n</pantalla>\n",
                         entrada.child_at(1)->text().c_str(), puntos, acumulado);
        }
        std::fprintf(f, "</pantallas>\n<scoretotal>%lld</scoretotal>\n<ranking>%d</ranking>\n<fecha>1/1/2020</fecha>\n</tour>\n",
                     acumulado, t);
    }
    std::fprintf(f, "</puntuaciones>\n");
    if (std::fclose(f) != 0)
        std::abort();
}

double picomegas()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

struct Bench : bench_support::JuegoEnVacio {
    explicit Bench(int tours = results::kMaximoRanking)
    {
        if (tours == results::kMaximoRanking)
            guardartours();
        else
            escribirtoursamano(app->folders(), estado.infopantallas, tours);
    }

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

void ReadAHandMadeTourRanking(benchmark::State& state)
{
    Bench b(static_cast<int>(state.range(0)));
    std::size_t leidos = 0;
    for (auto _ : state)
        leidos = results::leerrankingtour(b.app->folders()).tours.size();
    state.counters["tours_read"] = static_cast<double>(leidos);
    state.counters["peak_MB"] = picomegas();
}

void EnterScoresOverAHandMadeTourRanking(benchmark::State& state)
{
    Bench b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.entrar("scores");
        state.PauseTiming();
        b.entrar("vacia");
        b.app->scenes().remove_scene("scores");
        b.app->step();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = picomegas();
}

} // namespace

BENCHMARK(EnterScoresOver25Tours)->Unit(benchmark::kMillisecond);
BENCHMARK(FlickTheTourListToRest)->Unit(benchmark::kMillisecond);
// Run apart (--benchmark_filter) for a peak that is theirs alone.
BENCHMARK(ReadAHandMadeTourRanking)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EnterScoresOverAHandMadeTourRanking)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
