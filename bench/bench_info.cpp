// The info screen at 960 x 640 and 1920 x 1080: opening it from the main menu (the scene built and its
// first frame drawn by a fresh software renderer, which decodes the two tall instruction pages), with the
// picture memory that frame holds; then one frame drawn again and again with the pictures already decoded,
// the view scrolled to the contact buttons.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "menus/menu_info.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "platform/drawing/renderer.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// One game process at the given size, started on the main menu with its opening sequence over.
struct Juego {
    fs::path carpeta;
    std::unique_ptr<platform::App> app;
    core::GameState estado;

    Juego(int ancho, int alto)
    {
        carpeta = bench_support::carpetanueva();
        fs::copy_file(fs::path(TARVEXA_RESOURCE_DIR) / "settings.xml", carpeta / "settings.xml");
        platform::AppOptions o = bench_support::opciones(carpeta);
        o.width = ancho;
        o.height = alto;
        app = bench_support::iniciar(o);
        tarvexa::Escenas escenas(*app, estado);
        core::arrancar(*app, estado);
        for (int i = 0; i < 60 * 3; ++i)
            app->step();
    }

    ~Juego()
    {
        bench_support::cerrar(app, carpeta);
    }

    void entrar(const std::string& escena)
    {
        app->scenes().go_to(escena, {platform::Effect::None, 0});
        app->step();
        if (app->scenes().current_name() != escena)
            std::abort();
    }
};

void InfoScreenOpen(benchmark::State& state)
{
    platform::LogCapture quiet;
    Juego juego(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double memoria = 0;
    for (auto _ : state) {
        state.PauseTiming();
        juego.entrar("menu");
        state.ResumeTiming();
        juego.entrar("menu_info");
        platform::Renderer renderer(nullptr, juego.app->content_width(), juego.app->content_height(),
                                    [&](const std::string& n) { return juego.app->resource_path(n); });
        renderer.draw_frame(juego.app->stage().root());
        memoria = static_cast<double>(renderer.texture_memory());
    }
    state.counters["picture_MB"] = memoria / (1024 * 1024);
    state.SetLabel("built from the main menu, first frame with a fresh software renderer");
}

void InfoScreenFrame(benchmark::State& state)
{
    platform::LogCapture quiet;
    Juego juego(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    juego.entrar("menu_info");
    auto* info = dynamic_cast<menus::MenuInfo*>(juego.app->scenes().current());
    if (!info)
        std::abort();
    info->scrollmask()->posicionarcontenido(1674 * juego.estado.ratiopantalla, 0);
    juego.app->step();
    platform::Renderer renderer(nullptr, juego.app->content_width(), juego.app->content_height(),
                                [&](const std::string& n) { return juego.app->resource_path(n); });
    renderer.draw_frame(juego.app->stage().root()); // pictures decoded once, as on screen
    for (auto _ : state)
        renderer.draw_frame(juego.app->stage().root());
    state.SetLabel("software renderer, scrolled to the contact buttons");
}

} // namespace

BENCHMARK(InfoScreenOpen)->Args({960, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(InfoScreenFrame)->Args({960, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
