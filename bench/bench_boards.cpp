// The world boards' verifier: one submitted round played again in process, as a verifier does for every
// submission (through the game's verifier: a fresh headless game each time, the round's replay, the score
// and display compared).

#include "verificacion.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A round of the built-in player on `screen` (a whole tour when empty), recorded by the built game.
std::string grabar(const std::string& screen, const fs::path& carpeta)
{
    const fs::path fichero = carpeta / "round.replay";
    const std::string orden = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(TARVEXA_GAME) +
                              "' --headless --resources '" + TARVEXA_RESOURCE_DIR + "' --data-dir '" +
                              (carpeta / "data").string() + "' " + (screen.empty() ? std::string("--tour") : "--play '" + screen + "'") +
                              " --autoplay --quit-after-result --seed 11 --record '" + fichero.string() + "' >/dev/null 2>&1";
    if (std::system(orden.c_str()) != 0)
        return "";
    std::ifstream in(fichero);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_VerifyOneRound(benchmark::State& state, const std::string& screen)
{
    const fs::path carpeta = fs::temp_directory_path() / ("tarvexa-bench-boards-" + std::to_string(getpid()));
    fs::create_directories(carpeta / "verifier");
    const std::string texto = grabar(screen, carpeta);
    boards::Verificacion verificacion(TARVEXA_RESOURCE_DIR, carpeta / "verifier");
    auto leido = verificacion.leer(texto);
    if (!std::holds_alternative<replays::Repeticion>(leido)) {
        state.SkipWithError("the round could not be recorded");
        return;
    }
    const auto& repeticion = std::get<replays::Repeticion>(leido);
    const boards::Esperado esperado{"", "", std::nullopt, true};
    for (auto _ : state) {
        const auto v = verificacion.reproducir(texto, esperado);
        if (!v.motivo.empty() || v.interrumpido)
            state.SkipWithError(("not verified: " + v.motivo + " " + v.detalle).c_str());
        benchmark::DoNotOptimize(v.puntos);
    }
    long long frames = 0;
    for (const auto& r : repeticion.rondas)
        frames += r.frames;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["verifications/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(carpeta);
}
BENCHMARK_CAPTURE(BM_VerifyOneRound, FixedBalls, std::string("Fixed Balls"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_VerifyOneRound, ClassicDucks, std::string("Classic Ducks"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_VerifyOneRound, Eagles, std::string("Eagles in the Forest"))->Unit(benchmark::kMillisecond)->UseRealTime();
// The tour's board: its ten rounds in one replay, one verification.
BENCHMARK_CAPTURE(BM_VerifyOneRound, Tour, std::string())->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
