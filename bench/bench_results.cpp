// Opening a result window, the work done in the one frame where a finished screen shows its result:
// a single window over a full ranking of 25 (read the file, rank, draw 26 rows, rewrite the file through
// its temporary sibling) and a tour window at the last of ten screens over 25 stored tours (read both
// tour files, draw the table and the rank line, store the tour, rewrite the tour in progress).
#include "core/escena.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "core/xml.h"
#include "platform/app.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionsingle.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
        b.abrir([&] { return results::ventanasingle(b.escena(), 987654, fichero); }); // rank 13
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
        b.abrir([&] { return results::ventanatour(b.escena(), 50000, "puntuaciontour.xml"); });
    }
}

} // namespace

BENCHMARK(VentanaSingleFullRanking)->Unit(benchmark::kMillisecond);
BENCHMARK(VentanaTourLastScreen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
