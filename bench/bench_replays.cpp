// Verifying replays in this process, as the world boards' verifier does: the seed corpus of the replay
// fuzz target (a real round of every screen, the daily round and a mouse round) verified one after the
// other through replays::verificarrepeticion, each verdict checked. Reports verifications per second of
// this thread's CPU and of wall time. ThousandRounds verifies 1,000 rounds in a row (the corpus over and
// over): scripts/bench runs it alone to read the process's peak memory.
#include "replays/verificador.h"

#include "platform/storage/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <time.h>
#include <vector>

namespace {

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::vector<std::string>& corpus()
{
    static const std::vector<std::string> textos = [] {
        std::vector<std::filesystem::path> ficheros;
        for (const auto& e : std::filesystem::directory_iterator(TARVEXA_SOURCE_DIR "/tests/fuzz/corpus/fuzz_replay"))
            if (e.path().extension() == ".replay")
                ficheros.push_back(e.path());
        std::sort(ficheros.begin(), ficheros.end());
        std::vector<std::string> t;
        for (const auto& f : ficheros)
            t.push_back(platform::read_file(f).value_or(""));
        return t;
    }();
    return textos;
}

void verificar(benchmark::State& state)
{
    replays::OpcionesVerificacion o;
    o.recursos = TARVEXA_RESOURCE_DIR;
    o.permitirautojugador = true;
    const auto& textos = corpus();
    if (textos.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::size_t i = 0;
    long long hechas = 0;
    const double cpu0 = cpu_seconds();
    for (auto _ : state) {
        const auto v = replays::verificarrepeticion(textos[i++ % textos.size()], o);
        if (!v.verificada()) {
            std::cerr << "not verified: " << v.motivo << '\n';
            std::abort();
        }
        ++hechas;
    }
    const double cpu = cpu_seconds() - cpu0;
    state.counters["per_cpu_s"] = cpu > 0 ? static_cast<double>(hechas) / cpu : 0;
    state.counters["per_wall_s"] = benchmark::Counter(static_cast<double>(hechas), benchmark::Counter::kIsRate);
}

void VerifyCorpus(benchmark::State& state)
{
    verificar(state);
}
BENCHMARK(VerifyCorpus)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void ThousandRounds(benchmark::State& state)
{
    verificar(state);
}
BENCHMARK(ThousandRounds)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
