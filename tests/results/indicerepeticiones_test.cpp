/*
 * Checks that the index tying replay files to ranking rows stays in step while rows are inserted,
 * moved, pushed out or reset. Each replay file played here holds its own score as text, so reading
 * row and content together shows whether a replay is still beside the right row. Scores go through
 * the ranking writer, which calls back for the replay's file name and updates the index. Writing
 * the ranking file directly leaves the index alone, which is how the two are put out of step on
 * purpose.
 */
#include "results/indicerepeticiones.h"

#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace results;

constexpr std::string_view kPantalla = "puntuacion_bolas.xml";
const Fecha kHoy{7, 3, 2026};

// A documents folder of its own, and a ranking writer whose rows' replays are files holding their score.
class Indice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarvexa-index-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        raiz_ = pattern;
        // Created up front because the callback and the tests write replay files straight into it.
        fs::create_directories(documentos() / "replays");
        folders_ = std::make_unique<platform::Folders>(TARVEXA_RESOURCE_DIR, documentos(), raiz_);
    }
    void TearDown() override { fs::remove_all(raiz_); }

    fs::path documentos() const { return raiz_ / "documents"; }
    const platform::Folders& folders() const { return *folders_; }

    // Touches only the ranking file. Called after scores have been played, it leaves the index
    // describing the former rows.
    void ranking(const std::vector<std::pair<std::string, long long>>& filas) const
    {
        std::string out = "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' "
                          "puntuacionmaxima='0'>\n";
        int orden = 1;
        for (const auto& [fecha, valor] : filas)
            out += "<puntuacion>\n<orden>" + std::to_string(orden++) + "</orden>\n<fecha>" + fecha +
                   "</fecha>\n<valor>" + std::to_string(valor) + "</valor>\n</puntuacion>\n";
        platform::write_file(documentos() / kPantalla, out + "</pantalla>\n</puntuaciones>\n");
    }

    // Stores `puntos` as the result window does, its replay a file named by the writer and holding the score.
    void jugar(long long puntos) const
    {
        const Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
        const int rango = rangopuntuacion(cargadas, puntos);
        // The name returned by the callback is the one the index links. Here the proposed name is
        // accepted, once the replay has been written under it.
        escribirpuntuaciones(folders(), cargadas, rango, Operacion::Insertar, puntos, nullptr, kHoy,
                             [&](int, const std::string& propuesto) {
                                 platform::write_file(rutarepeticion(folders(), propuesto), std::to_string(puntos));
                                 return propuesto;
                             });
    }

    // Row -> what its linked replay holds, for the rows the index links whose file is there.
    std::map<int, std::string> filas() const
    {
        // A link whose file cannot be read still appears, with a marker as its content, so a
        // dangling link makes the comparison fail.
        std::map<int, std::string> out;
        for (const auto& e : leerindicerepeticiones(folders()).enlaces)
            if (e.ranking == kPantalla)
                out[e.fila] = platform::read_file(rutarepeticion(folders(), e.fichero)).value_or("<missing>");
        return out;
    }
    // Counts files whether linked or not, which exposes replays left behind. The extension test
    // skips the index, which lives in the same folder.
    std::size_t replays() const
    {
        std::size_t n = 0;
        for (const auto& f : fs::directory_iterator(documentos() / "replays"))
            n += f.path().extension() == ".replay";
        return n;
    }

private:
    fs::path raiz_;
    std::unique_ptr<platform::Folders> folders_;
};

TEST_F(Indice, ReplaysFollowTheirRowsThroughInsertionsBonusesAndResets)
{
    ranking({{"1/1/2020", 900}, {"1/1/2020", 500}});
    jugar(700);
    jugar(1000);
    jugar(600);
    // The rows are now 1000, 900, 700, 600 and 500. Rows 2 and 5 were there from the start and
    // have no replay.
    EXPECT_EQ(filas(), (std::map<int, std::string>{{1, "1000"}, {3, "700"}, {4, "600"}}));

    // A share bonus: the row is taken out and placed again higher, its replay with it.
    Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
    std::vector<EntradaPuntuacion> sin = cargadas.entradas;
    sin.erase(sin.begin() + 3);
    Puntuaciones antes = cargadas;
    antes.entradas = sin;
    // Taking out row 4 leaves the old 500 still marked as rank 5, so the ranks are numbered again
    // before the list is handed over as the state to restore.
    for (std::size_t i = 0; i < antes.entradas.size(); ++i)
        antes.entradas[i].orden = std::to_string(i + 1);
    ASSERT_TRUE(escribirpuntuaciones(folders(), antes, 4, Operacion::Eliminar, 600, nullptr, kHoy));
    EXPECT_EQ(filas(), (std::map<int, std::string>{{1, "1000"}, {3, "700"}}));
    // The writer chose the file name, so the replay is found by its content. Its link is gone by
    // now but the file must remain.
    const std::string kept = [&] {
        for (const auto& f : fs::directory_iterator(documentos() / "replays"))
            if (platform::read_file(f.path()) == std::string("600"))
                return f.path().filename().string();
        return std::string();
    }();
    ASSERT_FALSE(kept.empty()) << "the removed row's replay must wait for its row";
    const Puntuaciones releidas = leerpuntuaciones(folders(), kPantalla);
    // 600 plus a bonus of 10000 goes straight to rank 1. Returning the kept name links the
    // existing file again instead of making a new one, so its content still reads 600.
    escribirpuntuaciones(folders(), releidas, rangopuntuacion(releidas, 10600), Operacion::Insertar, 10600, nullptr,
                         kHoy, [&](int, const std::string&) { return kept; });
    EXPECT_EQ(filas(), (std::map<int, std::string>{{1, "600"}, {2, "1000"}, {4, "700"}}));

    // Rows pushed past the 25th lose their replays, files included.
    for (int i = 0; i < 24; ++i)
        jugar(20000 + i);
    // Five rows plus 24 higher ones make 29, so four drop out, and the replays of 1000 and 700 go
    // with them. The 10600 row ends as the 25th, which leaves 24 new replays and one old.
    EXPECT_EQ(filas().size(), 25u);
    EXPECT_EQ(filas()[25], "600");
    EXPECT_EQ(replays(), 25u);

    ASSERT_TRUE(reiniciarpuntuaciones(folders(), kPantalla));
    EXPECT_TRUE(filas().empty());
    EXPECT_EQ(replays(), 0u);
}

TEST_F(Indice, AnIndexOfTheEarlierFormIsMatchedOnceAndRewritten)
{
    ranking({{"2/2/2026", 30000}, {"1/1/2026", 800}, {"3/3/2026", 700}});
    for (const char* f : {"a.replay", "b.replay", "c.replay"})
        platform::write_file(documentos() / "replays" / f, f);
    // Links by score and date only: "a" took a 10,000 share bonus since, "c" names a row that is gone.
    platform::write_file(documentos() / "replays/indice.xml",
                         "<?xml version='1.0'?>\n<repeticiones>\n<siguiente>4</siguiente>\n<enlaces>\n"
                         "<enlace>\n<ranking>puntuacion_bolas.xml</ranking>\n<entrada>20000</entrada>\n"
                         "<fecha>2/2/2026</fecha>\n<fichero>a.replay</fichero>\n</enlace>\n"
                         "<enlace>\n<ranking>puntuacion_bolas.xml</ranking>\n<entrada>800</entrada>\n"
                         "<fecha>1/1/2026</fecha>\n<fichero>b.replay</fichero>\n</enlace>\n"
                         "<enlace>\n<ranking>puntuacion_bolas.xml</ranking>\n<entrada>55</entrada>\n"
                         "<fecha>1/1/2026</fecha>\n<fichero>c.replay</fichero>\n</enlace>\n"
                         "</enlaces>\n</repeticiones>\n");
    platform::LogCapture log;
    // This read does the conversion, so it must come before the checks on the files. Link a,
    // stored with 20000, is matched to the 30000 row of the same date, and b matches row 2
    // exactly. Link c shares that date but not the score, so its file is deleted.
    EXPECT_EQ(filas(), (std::map<int, std::string>{{1, "a.replay"}, {2, "b.replay"}}));
    EXPECT_FALSE(fs::exists(documentos() / "replays/c.replay"));
    const std::string rewritten = platform::read_file(documentos() / "replays/indice.xml").value_or("");
    EXPECT_NE(rewritten.find("<repeticiones forma='2'>"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("<fila>1</fila>"), std::string::npos) << rewritten;
    EXPECT_EQ(leerindicerepeticiones(folders()).siguiente, 4);
    // The index has been read twice by now, so a single message shows that the second read found
    // the new form.
    EXPECT_EQ(log.count("written by an earlier version"), 1) << log.text();
    // Once rewritten, the rows are what the writer keeps: the next score moves them.
    jugar(25000);
    // 25000 enters at rank 2 and pushes b from row 2 to row 3.
    EXPECT_EQ(filas(), (std::map<int, std::string>{{1, "a.replay"}, {2, "25000"}, {3, "b.replay"}}));
}

TEST_F(Indice, ALinkWhoseRowChangedUnderItIsDroppedNotShownBesideAnotherRound)
{
    ranking({{"1/1/2020", 900}});
    jugar(500);
    ASSERT_EQ(filas(), (std::map<int, std::string>{{2, "500"}}));
    // A kill after the ranking's write and before the index's: a row came in above without the index.
    ranking({{"1/1/2020", 900}, {"7/3/2026", 800}, {"7/3/2026", 500}});
    // Row 2 now holds 800 while the link was made for 500. Both rows have the same date, so only
    // the score gives the mismatch away. Reading the index still returns the link, and checking it
    // against the ranking is a separate step.
    const auto enlaces = leerindicerepeticiones(folders()).enlaces;
    ASSERT_EQ(enlaces.size(), 1u);
    EXPECT_FALSE(enlacevalido(enlaces.front(), leerpuntuaciones(folders(), kPantalla)));
    jugar(100);
    // The next write drops the stale link and does not look for its score, now in row 3. Only the
    // new 100 in row 4 is linked.
    EXPECT_EQ(filas(), (std::map<int, std::string>{{4, "100"}}));
}

} // namespace
