// Parse and write costs of the game's XML documents: every shipped file, full 25-row rankings, and the
// opening of stored files of up to 10 MB in hostile shapes.
#include "core/xml.h"

#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Documento {
    std::string name;
    std::string text;
};

// A per-screen score file holding the full 25 entries.
std::string score_file_25()
{
    std::string out = "<?xml version='1.0'?>\n<puntuaciones>\n"
                      "<pantalla nombre='puntuacion_patos_clasicos.xml' puntuacionmaxima='250000'>\n";
    for (int rank = 1; rank <= 25; ++rank)
        out += "<puntuacion>\n<orden>" + std::to_string(rank) + "</orden>\n<fecha>7/3/2026</fecha>\n<valor>" +
               std::to_string(260000 - rank * 10000) + "</valor>\n</puntuacion>\n";
    return out + "</pantalla>\n</puntuaciones>\n";
}

// The tour ranking holding 25 tours of ten screens: the largest document the game writes.
std::string tour_ranking_25()
{
    std::string out = "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='900000'>\n";
    for (int rank = 1; rank <= 25; ++rank) {
        out += "<tour>\n<id>" + std::to_string(rank) + "</id>\n<pantallas>\n";
        for (int screen = 1; screen <= 10; ++screen)
            out += "<pantalla>\n<nombre>Screen " + std::to_string(screen) + "</nombre>\n<score>" +
                   std::to_string(30000) + "</score>\n<scoreacump>" + std::to_string(30000 * screen) +
                   "</scoreacump>\n</pantalla>\n";
        out += "</pantallas>\n<scoretotal>300000</scoretotal>\n<ranking>" + std::to_string(rank) +
               "</ranking>\n<fecha>7/3/2026</fecha>\n</tour>\n";
    }
    return out + "</puntuaciones>\n";
}

std::vector<Documento> shipped_documents()
{
    std::vector<Documento> docs;
    std::error_code ec;
    for (auto it = fs::directory_iterator(TARVEXA_RESOURCE_DIR, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() != ".xml")
            continue;
        if (auto text = platform::read_file(it->path()))
            docs.push_back({it->path().filename().string(), std::move(*text)});
    }
    std::sort(docs.begin(), docs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return docs;
}

void parse_document(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core::XmlParser::ParseXmlText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void write_document(benchmark::State& state, const std::string& text)
{
    const auto root = core::XmlParser::ParseXmlText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::escribirdocumento(*root));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parse_all(benchmark::State& state, const std::vector<Documento>& docs)
{
    std::size_t bytes = 0;
    for (const auto& d : docs)
        bytes += d.text.size();
    for (auto _ : state)
        for (const auto& d : docs)
            benchmark::DoNotOptimize(core::XmlParser::ParseXmlText(d.text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The safe rewrite of a score file end to end: text, temporary file, fsync, rename, folder fsync.
void replace_score_file(benchmark::State& state, const std::string& text)
{
    const fs::path dir = fs::temp_directory_path() / ("tarvexa-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const platform::Folders folders(dir, dir, dir);
    const auto root = core::XmlParser::ParseXmlText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::reemplazarfichero(folders, "puntuacion_patos_clasicos.xml",
                                                         core::escribirdocumento(*root)));
    fs::remove_all(dir);
}

// Stored files of about `megabytes` MB in the shapes a hand edit or an attacker gives them: thousands of
// score rows, one tag full of unclosed quotes, text full of references, elements nested to the limit.
std::string stored_file(const std::string& shape, std::size_t megabytes)
{
    const std::size_t size = megabytes << 20;
    std::string out = "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' "
                      "puntuacionmaxima='9300000000000000000'";
    if (shape == "unclosed quotes") {
        while (out.size() < size)
            out += " a='1 b=\"2";
        return out + ">\n</pantalla>\n</puntuaciones>\n";
    }
    out += ">\n";
    for (long long rank = 1; out.size() < size; ++rank) {
        if (shape == "references") {
            out += "<puntuacion>\n<orden>1</orden>\n<fecha>&#x31;&amp;&#49;&lt;&#xE9;</fecha>\n<valor>&#x35;&#x35;</valor>\n"
                   "</puntuacion>\n";
        } else if (shape == "nesting") {
            out += "<puntuacion>\n<orden>1</orden>\n<fecha>1/1/2020</fecha>\n<valor>5</valor>\n";
            for (int i = 0; i < 240; ++i)
                out += "<a>";
            for (int i = 0; i < 240; ++i)
                out += "</a>";
            out += "\n</puntuacion>\n";
        } else {
            out += "<puntuacion>\n<orden>" + std::to_string(rank) + "</orden>\n<fecha>1/1/2020</fecha>\n<valor>" +
                   std::to_string(9000000000000000000LL - rank) + "</valor>\n</puntuacion>\n";
        }
    }
    return out + "</pantalla>\n</puntuaciones>\n";
}

// Opening a stored score file as the result window and the scores browser do: read, parse, check its layout
// and keep its best 25 rows. Arg: the file's size in MB; the time per MB stays flat when the cost is linear.
void open_stored_file(benchmark::State& state, const std::string& shape)
{
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("tarvexa-bench-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const platform::Folders folders(TARVEXA_RESOURCE_DIR, dir, dir);
    const std::string text = stored_file(shape, megabytes);
    platform::write_file(dir / "puntuacion_bolas.xml", text);
    platform::LogCapture quiet; // each read logs that the file holds more than its ranking
    for (auto _ : state)
        benchmark::DoNotOptimize(results::leerpuntuaciones(folders, "puntuacion_bolas.xml"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    fs::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    static const std::vector<Documento> shipped = shipped_documents();
    static const std::string score25 = score_file_25();
    static const std::string tour25 = tour_ranking_25();

    if (shipped.empty())
        platform::log_line("No shipped XML files in " TARVEXA_RESOURCE_DIR "; measuring the generated documents only");
    for (const auto& d : shipped) {
        benchmark::RegisterBenchmark(("parse/" + d.name).c_str(), parse_document, d.text);
        benchmark::RegisterBenchmark(("write/" + d.name).c_str(), write_document, d.text);
    }
    if (!shipped.empty())
        benchmark::RegisterBenchmark("parse/all shipped files", parse_all, shipped);
    benchmark::RegisterBenchmark("parse/score file, 25 rows", parse_document, score25);
    benchmark::RegisterBenchmark("write/score file, 25 rows", write_document, score25);
    benchmark::RegisterBenchmark("parse/tour ranking, 25 tours", parse_document, tour25);
    benchmark::RegisterBenchmark("write/tour ranking, 25 tours", write_document, tour25);
    benchmark::RegisterBenchmark("reemplazarfichero/score file, 25 rows", replace_score_file, score25)->UseRealTime();

    for (const char* shape : {"score rows", "unclosed quotes", "references", "nesting"})
        benchmark::RegisterBenchmark((std::string("open stored file/") + shape).c_str(), open_stored_file,
                                     std::string(shape))
            ->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
