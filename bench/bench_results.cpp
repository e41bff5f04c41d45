// Opening a result window, the work done in the one frame where a finished screen shows its result:
// a single window over a full ranking of 25 (read the file, rank, draw 26 rows, rewrite the file through
// its temporary sibling) and a tour window at the last of ten screens over 25 stored tours (read both
// tour files, draw the table and the rank line, store the tour, rewrite the tour in progress).
// Then the result capture 750 ms later, headless as a replay check or `--quit-after-result` meets it:
// a screen played to its end by the built-in player, and the one frame that captures, whose wall time
// holds the drawing and (headless frames wait for it) the writing of both pictures.
#include "core/escena.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/xml.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionsingle.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>

namespace fs = std::filesystem;

namespace {

struct Bench : bench_support::JuegoEnVacio {
    core::Escena& escena() { return dynamic_cast<core::Escena&>(*app->scenes().current()); }
    void escribir(const std::string& fichero, const std::string& texto)
    {
        core::reemplazarfichero(app->folders(), fichero, texto);
    }
    // Opens a window, draws one frame with it and takes it away again.
    template <class Abrir>
    void abrir(Abrir&& ventana)
    {
        auto grupo = ventana();
        escena().view().insert(grupo);
        app->step();
        grupo->remove_self();
    }
};

void VentanaSingleFullRanking(benchmark::State& state)
{
    Bench b;
    const core::XmlNode* pantalla = b.estado.infopantallas.child_at(1);
    const std::string fichero = pantalla->child_at(3)->text();
    b.estado.actualizar_modalidad("Single-Seleccionar");
    b.estado.actualizar_ficheropuntuacion(fichero, pantalla->child_at(1)->text(), pantalla->child_at(2)->text(),
                                          std::string_view(pantalla->child_at(7)->text()));
    results::Puntuaciones llenas = results::leerpuntuaciones(b.app->folders(), fichero);
    for (int i = 0; i < results::kMaximoRanking; ++i)
        llenas = results::conpuntuacion(llenas, i + 1, 1000000 - 1000 * i, "1/1/2020");
    const std::string texto = results::textopuntuaciones(llenas);
    for (auto _ : state) {
        state.PauseTiming();
        b.escribir(fichero, texto);
        state.ResumeTiming();
        b.abrir([&] { return b.escenas->resultados().ventanasingle(b.escena(), 987654, fichero); }); // rank 13
    }
}

void VentanaTourLastScreen(benchmark::State& state)
{
    Bench b;
    const std::size_t n = b.estado.infopantallas.child.size();
    results::TourEnCurso tour = results::tournuevo("30", b.estado.infopantallas);
    long long suma = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        suma += 50000;
        tour.pantallas[i].score = "50000";
        tour.pantallas[i].scoreacump = std::to_string(suma);
    }
    tour.siguiente_nombre = tour.pantallas.back().nombre;
    tour.siguiente_fic_lua = tour.pantallas.back().fic_lua;
    const results::RankingTour ranking = bench_support::rankingtourlleno(b.app->folders(), b.estado.infopantallas);
    const std::string textoranking = results::textorankingtour(ranking);
    const std::string textotour = results::textotourencurso(tour);
    b.estado.actualizar_modalidad("Tour-Continuar");
    b.estado.actualizar_ficheropuntuacion("puntuaciontour.xml", tour.siguiente_nombre, tour.siguiente_fic_lua,
                                          std::string_view("1"));
    for (auto _ : state) {
        state.PauseTiming();
        b.escribir("puntuaciontour.xml", textoranking);
        b.escribir("tourencurso.xml", textotour);
        state.ResumeTiming();
        b.abrir([&] { return b.escenas->resultados().ventanatour(b.escena(), 50000, "puntuaciontour.xml"); });
    }
}

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The ms of the capture's own log line ("Captura de FILE: N ms"): its drawing, on the frame's thread.
double logged_ms(const std::string& log)
{
    const std::string mark = "Captura de pantallapuntos_original.jpg: ";
    const auto at = log.rfind(mark);
    if (at == std::string::npos)
        std::abort();
    return std::stod(log.substr(at + mark.size()));
}

void ResultCapture(benchmark::State& state, const std::string& pantalla)
{
    // The pictures go to the run's own folder: the system's temporary folder is taken once, before the first.
    static const fs::path base = fs::temp_directory_path();
    double dibujo = 0, cpu = 0;
    for (auto _ : state) {
        platform::LogCapture log;
        std::string pattern = (base / "tarvexa-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        const fs::path carpeta = pattern;
        setenv("TMPDIR", carpeta.c_str(), 1);
        auto app = bench_support::iniciar(bench_support::opciones(carpeta));
        {
            core::GameState estado;
            tarvexa::Escenas escenas(*app, estado);
            bool capturado = false;
            core::AlCapturar alcapturar(estado.eventos, [&](long long) { capturado = true; });
            auto jugador = bench_support::jugarconautojugador(*app, estado, pantalla);
            double pared = 0, hilo = 0;
            while (!capturado && app->clock().now_ms() < 180000) {
                const auto t = std::chrono::steady_clock::now();
                const double c = cpu_seconds();
                app->step();
                pared = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
                hilo = cpu_seconds() - c;
            }
            if (!capturado)
                std::abort();
            state.SetIterationTime(pared);
            dibujo += logged_ms(log.text());
            cpu += hilo;
            jugador.reset();
        }
        bench_support::cerrar(app, carpeta);
    }
    const double n = static_cast<double>(state.iterations());
    // The capture's drawing alone, as its log line tells it.
    state.counters["draw_ms"] = dibujo / n;
    // The frame's own CPU time: the drawing, without the writing a worker does meanwhile.
    state.counters["frame_cpu_ms"] = 1000 * cpu / n;
    state.SetLabel("headless, the frame that captures, drawing and both pictures written");
}

} // namespace

BENCHMARK(VentanaSingleFullRanking)->Unit(benchmark::kMillisecond);
BENCHMARK(VentanaTourLastScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResultCapture, bolas, std::string("bolas"))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(ResultCapture, patos, std::string("patos"))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
