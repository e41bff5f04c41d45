// The ball screens played whole on hard (a 30 s round) by the built-in player, in this process as
// `tarvexa --headless --seed 1 --play NAME --autoplay --quit-after-result` plays them: simulated seconds
// per wall second over the whole run (start-up, level, result window and its capture), and over the frames
// of play (the level on screen until its result sequence starts) the mean and 99th-percentile time of one
// frame's update, the time inside Box2D's step and the player's own time apart; then the software
// renderer's time for one level frame at 960 x 640. Frames are timed with the steady clock, a few tens of
// nanoseconds a reading (this thread's CPU clock is a system call of about half a microsecond here, a
// fortieth of a frame's update): run it on a quiet machine. The run's CPU time is read once at each end.
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "levels/nivel.h"
#include "platform/app/app.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "platform/physics/physics.h"
#include "platform/drawing/renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One game process: a fresh documents folder whose settings ask for hard, start-up, the screen entered at
// once and the built-in player on it.
struct Partida {
    fs::path carpeta;
    std::unique_ptr<platform::App> app;
    core::GameState estado;
    std::optional<tarvexa::Escenas> escenas;
    // Called by hand before each frame, so that its time can be told apart from the game's.
    std::unique_ptr<levels::Autojugador> jugador;
    bool capturado = false;
    std::optional<core::AlCapturar> alcapturar;

    explicit Partida(const std::string& pantalla)
    {
        // TMPDIR points into the run's own folder below: the base is taken once, before the first run.
        static const fs::path base = fs::temp_directory_path();
        std::string pattern = (base / "tarvexa-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        carpeta = pattern;
        // The difficulty is the first <actual> of settings.xml.
        std::string ajustes = platform::read_file(fs::path(TARVEXA_RESOURCE_DIR) / "settings.xml").value_or("");
        const auto p = ajustes.find("<actual>2</actual>");
        if (p == std::string::npos)
            std::abort();
        ajustes.replace(p, 18, "<actual>3</actual>");
        platform::write_file(carpeta / "settings.xml", ajustes);
        setenv("TMPDIR", carpeta.c_str(), 1);

        platform::AppOptions o;
        o.headless = true;
        o.seed = 1;
        o.seed_given = true;
        o.data_dir = carpeta;
        o.resources = TARVEXA_RESOURCE_DIR;
        app = std::make_unique<platform::App>(o);
        if (!app->init())
            std::abort();
        escenas.emplace(*app, estado);
        alcapturar.emplace(estado.eventos, [this](long long) { capturado = true; });
        jugador = std::make_unique<levels::Autojugador>(*app, levels::AjustesAutojugador{0.8, 1});
        core::arrancar(*app, estado, [this, pantalla] {
            if (auto i = levels::buscarpantalla(estado, pantalla))
                levels::jugarpantalla(*app, estado, *i);
            else
                std::abort();
        });
    }

    ~Partida()
    {
        jugador.reset();
        app.reset();
        std::error_code ec;
        fs::remove_all(carpeta, ec);
    }
};

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct Medida {
    double pared = 0, simulado = 0;
    std::vector<double> juego; // seconds of each play frame's update
    double box2d = 0, jugador = 0, fuera = 0;
    double cpu = 0;     // this thread's CPU time over the frames, the player's included
    double captura = 0; // the frame that wrote the result pictures
    int otros = 0;  // frames outside play
};

Medida jugar(const std::string& pantalla)
{
    Partida partida(pantalla);
    auto& app = *partida.app;
    auto& fisica = platform::PhysicsWorld::profile();
    fisica.enabled = true;
    Medida m;
    const double reloj0 = app.clock().now_ms();
    const double cpu0 = cpu_seconds();
    const auto inicio = std::chrono::steady_clock::now();
    while (!partida.capturado && app.clock().now_ms() - reloj0 < 120000) {
        auto* nivel = app.scenes().transitioning() ? nullptr : dynamic_cast<levels::Nivel*>(app.scenes().current());
        const bool enjuego = nivel && !nivel->bolas.empty();
        auto t = std::chrono::steady_clock::now();
        partida.jugador->paso();
        const double j = seconds_since(t);
        const double box2d = fisica.step_seconds;
        t = std::chrono::steady_clock::now();
        app.step();
        const double f = seconds_since(t);
        if (partida.capturado)
            m.captura = f;
        if (enjuego) {
            m.juego.push_back(f);
            m.box2d += fisica.step_seconds - box2d;
            m.jugador += j;
        } else {
            m.fuera += f;
            ++m.otros;
        }
    }
    fisica.enabled = false;
    m.pared = seconds_since(inicio);
    m.cpu = cpu_seconds() - cpu0;
    m.simulado = (app.clock().now_ms() - reloj0) / 1000;
    if (!partida.capturado)
        std::abort();
    return m;
}

void BallScreenHardAutoplay(benchmark::State& state, const std::string& pantalla)
{
    platform::LogCapture quiet;
    double pared = 0, simulado = 0, box2d = 0, jugador = 0, fuera = 0, total = 0, cpu = 0, captura = 0;
    int otros = 0;
    std::vector<double> todos;
    for (auto _ : state) {
        const Medida m = jugar(pantalla);
        pared += m.pared;
        simulado += m.simulado;
        box2d += m.box2d;
        jugador += m.jugador;
        fuera += m.fuera;
        cpu += m.cpu;
        captura += m.captura;
        otros += m.otros;
        for (double f : m.juego)
            total += f;
        todos.insert(todos.end(), m.juego.begin(), m.juego.end());
    }
    std::sort(todos.begin(), todos.end());
    const double n = static_cast<double>(todos.size());
    state.counters["sim_s_per_wall_s"] = simulado / pared;
    // The same against the CPU time the run took, which a busy machine does not inflate.
    state.counters["sim_s_per_cpu_s"] = simulado / cpu;
    // The frame that captures the result picture (and its half-size copy): a one-off of the run's end.
    state.counters["capture_ms"] = 1000 * captura / static_cast<double>(state.iterations());
    state.counters["capture_share_of_wall"] = captura / pared;
    state.counters["sim_s_per_cpu_s_beside_capture"] = simulado / (cpu - captura);
    state.counters["play_frames"] = n / static_cast<double>(state.iterations());
    state.counters["update_mean_ms"] = 1000 * total / n;
    state.counters["update_p99_ms"] = 1000 * todos[static_cast<std::size_t>(0.99 * (n - 1))];
    state.counters["update_max_ms"] = 1000 * todos.back();
    state.counters["box2d_mean_ms"] = 1000 * box2d / n;
    // Our code beside the physics: the update's time outside Box2D's step over the time inside it.
    state.counters["ours_over_box2d"] = (total - box2d) / box2d;
    state.counters["player_mean_ms"] = 1000 * jugador / n;
    state.counters["player_share"] = jugador / (jugador + total);
    // Start-up, the scene fade, the result window and the capture, per frame of them.
    state.counters["other_mean_ms"] = otros > 0 ? 1000 * fuera / otros : 0;
}

// One frame of a ball screen in play (balls struck and falling, floating texts, dust), drawn again and
// again by the software renderer at 960 x 640.
void BallScreenRenderFrame(benchmark::State& state, const std::string& pantalla)
{
    platform::LogCapture quiet;
    Partida partida(pantalla);
    for (int i = 0; i < 60 * 12; ++i)
        partida.app->step();
    platform::Renderer renderer(nullptr, 960, 640,
                                [&](const std::string& n) { return partida.app->resource_path(n); });
    renderer.draw_frame(partida.app->stage().root()); // pictures decoded once, as in play
    for (auto _ : state)
        renderer.draw_frame(partida.app->stage().root());
    // Decoded pictures and the copies fitted to their drawn sizes.
    state.counters["texture_mb"] = static_cast<double>(renderer.texture_memory()) / (1024.0 * 1024.0);
    state.SetLabel("software renderer, 960 x 640, 12 s into the round");
}

} // namespace

BENCHMARK_CAPTURE(BallScreenHardAutoplay, bolas, std::string("bolas"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BallScreenHardAutoplay, bolas_moviles, std::string("bolas_moviles"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BallScreenHardAutoplay, bolas_moviles_aleatorias, std::string("bolas_moviles_aleatorias"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BallScreenRenderFrame, bolas, std::string("bolas"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BallScreenRenderFrame, bolas_moviles_aleatorias, std::string("bolas_moviles_aleatorias"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
