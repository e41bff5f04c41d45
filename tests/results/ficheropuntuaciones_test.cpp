/*
 * Checks the score rankings and tours kept as XML in the documents folder, with exact bytes as the
 * main yardstick. A test writes a file as text, calls the reader, passes what it returned to the
 * ranking or writing functions, and compares the file left on disk with text built separately by
 * the helpers here. Those helpers fix the format line by line, so a change of layout in the writer
 * must be matched in them. Screen scores go through load, rank and write, and the same loaded
 * value has to serve all three steps. Tours take a shorter path, where one call reads the ranking
 * and stores the result.
 */
#include "results/ficheropuntuaciones.h"

#include "platform/runtime/log.h"
#include "platform/storage/files.h"
#include "support/clasificaciones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace results;

// Serves as file name, as the name attribute inside the file and as the name of the seed in the
// resource folder. The layout helper below spells it out again, so both have to change together.
constexpr std::string_view kPantalla = "puntuacion_bolas.xml";
// A fixed day keeps the expected bytes independent of the clock. It also differs from the 1/1/2020
// given to stored rows, so a new row can be told from an old one with the same score.
const Fecha kHoy{7, 3, 2026};

// A documents folder of its own over the generated resources.
class Documentos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, which is why it gets a writable string
        // and why the same string is then used as the real path.
        std::string pattern = (fs::temp_directory_path() / "tarvexa-scores-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        raiz_ = pattern;
        fs::create_directories(raiz_ / "documents");
        fs::create_directories(raiz_ / "tmp");
        // Built only here because the folder paths are not known until the temporary directory
        // exists, hence the pointer rather than a plain member.
        folders_ = std::make_unique<platform::Folders>(TARVEXA_RESOURCE_DIR, raiz_ / "documents", raiz_ / "tmp");
    }
    void TearDown() override { fs::remove_all(raiz_); }

    const platform::Folders& folders() const { return *folders_; }
    // A failed read becomes a marker text instead of an empty string, so a missing file cannot
    // pass for an empty one in a comparison.
    std::string leer(std::string_view name) const
    {
        return platform::read_file(raiz_ / "documents" / name).value_or("<missing>");
    }
    void escribir(std::string_view name, const std::string& bytes) const
    {
        platform::write_file(raiz_ / "documents" / name, bytes);
    }
    bool existe(const std::string& name) const { return fs::exists(raiz_ / "documents" / name); }
    void borrar(const std::string& name) const { fs::remove(raiz_ / "documents" / name); }

private:
    fs::path raiz_;
    std::unique_ptr<platform::Folders> folders_;
};

// One expected row. It carries no rank, since the position in the vector supplies it.
struct Fila {
    std::string fecha;
    long long valor;
};

// The per-screen layout spelled out line by line, ranks 1, 2, 3 ...
std::string ficheropantalla(const std::string& maxima, const std::vector<Fila>& filas)
{
    // The best ever is passed in as text and not computed from the rows, because it may be higher
    // than all of them, as after a reset.
    std::string out = "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' "
                      "puntuacionmaxima='" + maxima + "'>\n";
    int orden = 1;
    for (const auto& f : filas)
        out += "<puntuacion>\n<orden>" + std::to_string(orden++) + "</orden>\n<fecha>" + f.fecha +
               "</fecha>\n<valor>" + std::to_string(f.valor) + "</valor>\n</puntuacion>\n";
    return out + "</pantalla>\n</puntuaciones>\n";
}

// Keeps the values in the order given and does not sort them, so callers list them from highest to
// lowest, as a ranking is stored.
std::vector<Fila> viejas(const std::vector<long long>& valores)
{
    std::vector<Fila> filas;
    for (long long v : valores)
        filas.push_back({"1/1/2020", v});
    return filas;
}

// 25 stored scores 2500, 2400, ... 100.
std::vector<long long> llenas()
{
    std::vector<long long> v;
    for (int i = 25; i >= 1; --i)
        v.push_back(i * 100);
    return v;
}

// Each case loads the file, asks for the rank and inserts with that rank. A score equal to a
// stored one goes above it: 2500 against a best of 2500 gets rank 1, and 100 against a 25th of 100
// gets rank 25. A score of 50 gets rank 26, which is past the end, so nothing may be written.
TEST_F(Documentos, InsertionPlacesTheScoreAtItsRank)
{
    struct Case {
        std::string nombre;
        std::vector<long long> guardadas;
        std::string maxima;
        long long puntos;
        int rango;
        std::vector<Fila> despues; // empty: the file must stay byte-identical
        std::string maximadespues;
    };
    // Builds the expected rows from a position counted from zero, so rank 25 is passed as 24. With
    // a full list the insertion makes 26 rows and the cut drops the last: for a new 100 at
    // position 24, the old 100 moves to position 25 and goes.
    auto con = [](std::vector<long long> v, std::size_t en, long long nuevo) {
        auto filas = viejas(v);
        filas.insert(filas.begin() + static_cast<long>(en), Fila{"7/3/2026", nuevo});
        if (filas.size() > 25)
            filas.resize(25);
        return filas;
    };
    // The last column follows the best ever, which only rises: 301 over 300 gives 301, while 480
    // leaves a stored 9000 alone. Negative scores rank by value like the others, and -80 does not
    // touch a best of 0.
    const Case cases[] = {
        {"empty file", {}, "0", 480, 1, {{"7/3/2026", 480}}, "480"},
        {"below the stored best ever", {}, "9000", 480, 1, {{"7/3/2026", 480}}, "9000"},
        {"full and lower", llenas(), "2500", 50, 26, {}, "2500"},
        {"equal to the 25th", llenas(), "2500", 100, 25, con(llenas(), 24, 100), "2500"},
        {"equal to the best", llenas(), "2500", 2500, 1, con(llenas(), 0, 2500), "2500"},
        {"new best", {300, 200}, "300", 301, 1, con({300, 200}, 0, 301), "301"},
        {"between", {300, 200}, "300", 250, 2, con({300, 200}, 1, 250), "300"},
        {"after the last", {300, 200}, "300", 10, 3, con({300, 200}, 2, 10), "300"},
        {"negative among negatives", {40, -75}, "40", -20, 2, con({40, -75}, 1, -20), "40"},
        {"negative below negatives", {-5, -75}, "0", -80, 3, con({-5, -75}, 2, -80), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        const std::string antes = ficheropantalla(c.maxima, viejas(c.guardadas));
        // Rewriting the whole file at the start of each turn keeps one case from feeding the next.
        escribir(kPantalla, antes);
        const Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
        const int rango = rangopuntuacion(cargadas, c.puntos);
        EXPECT_EQ(rango, c.rango);
        // The null pointer stands where the game state would go, so these cases exercise the file
        // alone and no leaderboard.
        const bool escrito =
            escribirpuntuaciones(folders(), cargadas, rango, Operacion::Insertar, c.puntos, nullptr, kHoy);
        // The return value tells whether the score was stored: false for rank 26, true for the
        // rest.
        EXPECT_EQ(escrito, !c.despues.empty());
        EXPECT_EQ(leer(kPantalla), c.despues.empty() ? antes : ficheropantalla(c.maximadespues, c.despues));
        // No file of this name may remain in the documents folder, neither after a stored score
        // nor after a refused one.
        EXPECT_FALSE(existe("ficheropuntuaciontmp.xml"));
    }
}

// Removal is given the ranking as it was loaded before the insertion, not the one now on disk.
// That matters when the list is full: inserting 2500 pushes the old 100 out of the file, and only
// the earlier copy still has it.
TEST_F(Documentos, RestoreAfterInsertionGivesBackTheSameBytes)
{
    struct Case {
        std::vector<long long> guardadas;
        std::string maxima;
        long long puntos;
    };
    // The full lists lose a row on insertion, and 3100 over 3000 also raises the best ever, so
    // both have to be put back. The last case lands at the end with a best of 7 that does not
    // move.
    const Case cases[] = {{{}, "0", 10000}, {llenas(), "2500", 2500}, {llenas(), "3000", 3100}, {{5, -1}, "7", -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.puntos);
        const std::string antes = ficheropantalla(c.maxima, viejas(c.guardadas));
        escribir(kPantalla, antes);
        const Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
        const int rango = rangopuntuacion(cargadas, c.puntos);
        ASSERT_TRUE(escribirpuntuaciones(folders(), cargadas, rango, Operacion::Insertar, c.puntos, nullptr, kHoy));
        // Without this check an insertion that did nothing would let the restore below pass for no
        // reason.
        ASSERT_NE(leer(kPantalla), antes);
        ASSERT_TRUE(escribirpuntuaciones(folders(), cargadas, rango, Operacion::Eliminar, c.puntos, nullptr, kHoy));
        EXPECT_EQ(leer(kPantalla), antes);
    }
}

TEST_F(Documentos, MissingOrEmptyFileIsSeeded)
{
    // The missing case must come first: the folder starts without the file, and the first read
    // leaves a seeded one there for the second turn to empty.
    for (bool vacio : {false, true}) {
        if (vacio)
            escribir(kPantalla, "");
        const Puntuaciones leidas = leerpuntuaciones(folders(), kPantalla);
        EXPECT_EQ(leidas.fichero, kPantalla);
        EXPECT_TRUE(leidas.entradas.empty());
        // Reading has a lasting effect here: afterwards the documents folder holds a byte for byte
        // copy of the resource.
        EXPECT_EQ(leer(kPantalla), *platform::read_file(fs::path(TARVEXA_RESOURCE_DIR) / kPantalla));
    }
}

// A file that is absent or has no bytes counts as a first start and not as damage, so the seed is
// put in place with no log line and no copy set aside.
TEST_F(Documentos, MissingOrEmptyTourFilesAreSeeded)
{
    for (const std::string_view fichero : {kRankingTour, kTourEnCurso}) {
        for (bool vacio : {false, true}) {
            SCOPED_TRACE(std::string(fichero) + (vacio ? " empty" : " missing"));
            if (vacio)
                escribir(fichero, "");
            else
                fs::remove(folders().root(platform::Folder::Documents) / fichero);
            // Created after the file is prepared, just before the read whose messages are to be
            // counted.
            platform::LogCapture log;
            if (fichero == kRankingTour) {
                EXPECT_TRUE(leerrankingtour(folders()).tours.empty());
            } else {
                const TourEnCurso tour = leertourencurso(folders());
                EXPECT_FALSE(tour.iniciado());
                // Fatal, because the next line takes the first screen and would be undefined on an
                // empty list.
                ASSERT_FALSE(tour.pantallas.empty());
                EXPECT_EQ(tour.siguiente_nombre, tour.pantallas.front().nombre);
            }
            EXPECT_EQ(log.count(" is damaged ("), 0);
            EXPECT_FALSE(existe(std::string(fichero) + ".damaged"));
            EXPECT_EQ(leer(fichero), *platform::read_file(fs::path(TARVEXA_RESOURCE_DIR) / fichero));
        }
    }
}

// Damage covers broken nesting and also well formed files that lack something the reader needs. In
// either case the bytes are kept under the same name plus .damaged, one line is logged, and the
// seed takes the file's place and is what the caller receives.
TEST_F(Documentos, DamagedFilesAreKeptAsideAndTheSeedIsRead)
{
    struct Case {
        std::string nombre;
        std::string fichero;
        std::string bytes;
    };
    const std::string seed_tour = *platform::read_file(fs::path(TARVEXA_RESOURCE_DIR) / kTourEnCurso);
    // The last entry uses the length and character constructor, so it really holds 64 zero bytes.
    // That makes it a damaged file and not an empty one, which would be seeded silently.
    const Case cases[] = {
        {"bad nesting", std::string(kPantalla), "<puntuaciones><pantalla nombre='puntuacion_bolas.xml'>"},
        {"no screen element of its name", std::string(kPantalla),
         "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='otro.xml' puntuacionmaxima='10'>\n"
         "</pantalla>\n</puntuaciones>\n"},
        {"an entry without its value", std::string(kPantalla),
         "<puntuaciones><pantalla nombre='puntuacion_bolas.xml' puntuacionmaxima='3'><puntuacion><orden>1</orden>"
         "</puntuacion></pantalla></puntuaciones>"},
        {"tour ranking without its best", std::string(kRankingTour), "<puntuaciones></puntuaciones>"},
        {"tour in progress cut short", std::string(kTourEnCurso), "<tour><id>4</id><estado>Iniciado</estado></tour>"},
        {"tour in progress without its next screen", std::string(kTourEnCurso),
         "<tour><id>4</id><estado>Iniciado</estado><pantallas><pantalla><nombre>A</nombre><fic_lua>bolas</fic_lua>"
         "<score>5</score><scoreacump>5</scoreacump></pantalla></pantallas><p_siguiente_nombre></p_siguiente_nombre>"
         "<p_siguiente_fic_lua></p_siguiente_fic_lua></tour>"},
        {"tour screen without its scene", std::string(kTourEnCurso),
         "<tour><id>4</id><estado>Iniciado</estado><pantallas><pantalla><nombre>A</nombre><fic_lua></fic_lua>"
         "<score></score><scoreacump></scoreacump></pantalla></pantallas><p_siguiente_nombre>A</p_siguiente_nombre>"
         "<p_siguiente_fic_lua>bolas</p_siguiente_fic_lua></tour>"},
        {"zeros left by a power cut", std::string(kRankingTour), std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        borrar(c.fichero + ".damaged"); // each case sets its own copy aside
        escribir(c.fichero, c.bytes);
        platform::LogCapture log;
        if (c.fichero == kPantalla) {
            const Puntuaciones leidas = leerpuntuaciones(folders(), kPantalla);
            EXPECT_TRUE(leidas.entradas.empty());
            // The damaged screen files name a best of 10 or 3, or none, so a 0 shows that nothing
            // of them was carried over and the seed was read.
            EXPECT_EQ(leidas.puntuacionmaxima, "0");
        } else if (c.fichero == kRankingTour) {
            EXPECT_TRUE(leerrankingtour(folders()).tours.empty());
        } else {
            const TourEnCurso tour = leertourencurso(folders());
            EXPECT_FALSE(tour.iniciado());
            // The damaged tours list one screen at most, so ten screens can only come from the
            // seed.
            EXPECT_EQ(tour.pantallas.size(), 10u);
        }
        EXPECT_EQ(log.count(" is damaged ("), 1);
        EXPECT_EQ(leer(c.fichero + ".damaged"), c.bytes);
        EXPECT_EQ(leer(c.fichero), *platform::read_file(fs::path(TARVEXA_RESOURCE_DIR) / c.fichero));
    }
}

// Files from another version or a hand edit may hold thousands of rows: a ranking is their first 25.
TEST_F(Documentos, RankingsReadAtMostTheirFirstTwentyFiveRows)
{
    // Values run down from 8000 in steps of one, so the 25th row is 8000 - 24 = 7976.
    std::vector<long long> valores;
    for (long long v = 8000; v >= 1; --v)
        valores.push_back(v);
    escribir(kPantalla, ficheropantalla("8000", viejas(valores)));
    const Puntuaciones leidas = leerpuntuaciones(folders(), kPantalla);
    ASSERT_EQ(leidas.entradas.size(), 25u);
    EXPECT_EQ(leidas.entradas.front().valor, "8000");
    EXPECT_EQ(leidas.entradas.back().valor, "7976");
    // Too many rows is not damage: the extra ones are left unread and no copy is set aside.
    EXPECT_FALSE(existe(std::string(kPantalla) + ".damaged"));

    std::string tours = "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='9'>\n";
    // Each tour stores its own rank, so the 25th one read must say 25.
    for (int i = 1; i <= 3000; ++i)
        tours += "<tour>\n<id>1</id>\n<pantallas>\n</pantallas>\n<scoretotal>" + std::to_string(5000 - i) +
                 "</scoretotal>\n<ranking>" + std::to_string(i) + "</ranking>\n<fecha>1/1/2020</fecha>\n</tour>\n";
    escribir(kRankingTour, tours + "</puntuaciones>\n");
    const RankingTour ranking = leerrankingtour(folders());
    ASSERT_EQ(ranking.tours.size(), 25u);
    EXPECT_EQ(ranking.tours.back().ranking, "25");
}

TEST_F(Documentos, ResetKeepsTheFirstLinesAndTheBestEver)
{
    // An extra attribute shows that the head is kept as written, not rebuilt.
    std::string guardado = ficheropantalla("2500", viejas(llenas()));
    // The search cannot stop at the XML declaration, where a question mark follows the quote. Its
    // first match is the end of the screen element, so the attribute lands there.
    guardado.replace(guardado.find("'>\n"), 3, "' color='rojo'>\n");
    escribir(kPantalla, guardado);
    ASSERT_TRUE(reiniciarpuntuaciones(folders(), kPantalla));
    EXPECT_EQ(leer(kPantalla), "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' "
                               "puntuacionmaxima='2500' color='rojo'>\n</pantalla>\n</puntuaciones>\n");

    // The next score ranks first but does not lower the best ever.
    const Puntuaciones vacias = leerpuntuaciones(folders(), kPantalla);
    EXPECT_EQ(rangopuntuacion(vacias, 40), 1);
    // Works out the ranking after a score in memory, without writing. The rank is 1 since the list
    // is empty, yet 40 stays below the kept best of 2500.
    EXPECT_EQ(conpuntuacion(vacias, 1, 40, "7/3/2026").puntuacionmaxima, "2500");

    // A valid file written on one line gets its head rebuilt from what it holds.
    escribir(kPantalla, "<puntuaciones><pantalla nombre='puntuacion_bolas.xml' puntuacionmaxima='77'>"
                        "<puntuacion><orden>1</orden><fecha>1/1/2020</fecha><valor>77</valor></puntuacion>"
                        "</pantalla></puntuaciones>");
    ASSERT_TRUE(reiniciarpuntuaciones(folders(), kPantalla));
    // With everything on one line there are no separate head lines to keep, so the result is the
    // standard layout with the best of 77 and no rows.
    EXPECT_EQ(leer(kPantalla), ficheropantalla("77", {}));
}

// ---- Tours

struct Total {
    std::string id;
    long long total;
};

// The stored form of the tour that completado builds: one screen whose score and running score
// both equal the total. The two helpers must agree on the screen name and scores. The scene name
// set there does not appear here, as the ranking does not store it.
std::string tourguardado(const Total& t, int ranking)
{
    return "<tour>\n<id>" + t.id + "</id>\n<pantallas>\n<pantalla>\n<nombre>Fixed Balls</nombre>\n<score>" +
           std::to_string(t.total) + "</score>\n<scoreacump>" + std::to_string(t.total) +
           "</scoreacump>\n</pantalla>\n</pantallas>\n<scoretotal>" + std::to_string(t.total) +
           "</scoretotal>\n<ranking>" + std::to_string(ranking) + "</ranking>\n<fecha>1/1/2020</fecha>\n</tour>\n";
}

// The position of the new tour counts from zero, and that block gets today's date in place of the
// old one. The default of -1 matches no block, so all keep the old date.
std::string ficheroranking(const std::string& maxima, const std::vector<Total>& tours, int nuevo_en = -1)
{
    std::string out = "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='" + maxima + "'>\n";
    int ranking = 1;
    for (const auto& t : tours) {
        std::string bloque = tourguardado(t, ranking);
        // The block above has already used the rank, so it can be advanced here. Less one, its old
        // value is the position: rank 1 is compared as 0.
        if (ranking++ - 1 == nuevo_en)
            bloque.replace(bloque.find("1/1/2020"), 8, "7/3/2026");
        out += bloque;
    }
    return out + "</puntuaciones>\n";
}

TourEnCurso completado(const std::string& id, long long total)
{
    TourEnCurso tour;
    tour.id = id;
    tour.estado = std::string(kIniciado);
    tour.pantallas = {{"Fixed Balls", "bolas", std::to_string(total), std::to_string(total)}};
    tour.siguiente_nombre = "Fixed Balls";
    tour.siguiente_fic_lua = "bolas";
    return tour;
}

// Totals of 25000 down to 1000 under ids 25 to 1, which fill the ranking exactly.
std::vector<Total> toursllenos()
{
    std::vector<Total> t;
    for (int i = 25; i >= 1; --i)
        t.push_back({std::to_string(i), i * 1000LL});
    return t;
}

// Ties go the other way from screen scores: a new total goes below an equal one. So 25000 against
// a best of 25000 lands at position 1, and 1000 against a 25th of 1000 would be 26th and is left
// out, while 1001 takes the 25th place.
TEST_F(Documentos, TourInsertionRanksBelowEqualTotals)
{
    struct Case {
        std::string nombre;
        std::vector<Total> guardados;
        std::string maxima;
        long long total;
        std::vector<Total> despues;
        int nuevo_en; // position of the new tour in `despues`, -1 when it is not stored
        std::string maximadespues;
    };
    auto con = [](std::vector<Total> t, std::size_t en, long long total) {
        t.insert(t.begin() + static_cast<long>(en), Total{"99", total});
        if (t.size() > 25)
            t.resize(25);
        return t;
    };
    const Case cases[] = {
        {"first tour", {}, "0", 5000, {{"99", 5000}}, 0, "5000"},
        {"equal to the 25th", toursllenos(), "25000", 1000, toursllenos(), -1, "25000"},
        {"above the 25th", toursllenos(), "25000", 1001, con(toursllenos(), 24, 1001), 24, "25000"},
        {"equal to the best", toursllenos(), "25000", 25000, con(toursllenos(), 1, 25000), 1, "25000"},
        {"new best", {{"3", 700}}, "700", 800, {{"99", 800}, {"3", 700}}, 0, "800"},
        {"negative after", {{"3", 700}}, "700", -40, {{"3", 700}, {"99", -40}}, 1, "700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        escribir(kRankingTour, ficheroranking(c.maxima, c.guardados));
        // Must be true even in the case where the tour does not enter, so unlike the screen
        // writer's result it does not tell whether the tour was stored.
        ASSERT_TRUE(insertartour(folders(), completado("99", c.total), nullptr, kHoy));
        EXPECT_EQ(leer(kRankingTour), ficheroranking(c.maximadespues, c.despues, c.nuevo_en));
    }
}

// A file far longer than its ranking is read only as far as its 25 rows (the rest is checked for nesting but
// not kept, with one log line); the next result rewrites it with its best 25, the new one placed among them.
TEST_F(Documentos, LongFilesAreReadToTheirTwentyFiveRowsAndRewrittenWithThem)
{
    std::vector<long long> valores;
    for (long long v = 3000; v >= 1; --v)
        valores.push_back(v);
    std::string pantalla = ficheropantalla("3000", viejas(valores));
    // Another screen's element first: the reader still finds its own.
    pantalla.insert(pantalla.find("<pantalla "), "<pantalla nombre='otro.xml' puntuacionmaxima='9'>\n</pantalla>\n");
    escribir(kPantalla, pantalla);
    {
        platform::LogCapture log;
        const Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
        EXPECT_EQ(log.count("puntuacion_bolas.xml holds more than 25 scores: only the first 25 are read"), 1);
        ASSERT_EQ(cargadas.entradas.size(), 25u);
        EXPECT_EQ(cargadas.puntuacionmaxima, "3000");
        // Ten scores, 3000 to 2991, are higher, and the new one goes above the stored 2990, hence
        // rank 11.
        const int rango = rangopuntuacion(cargadas, 2990);
        EXPECT_EQ(rango, 11);
        ASSERT_TRUE(escribirpuntuaciones(folders(), cargadas, rango, Operacion::Insertar, 2990, nullptr, kHoy));
    }
    // The new row takes one of the 25 places, so 24 old ones remain, 3000 to 2977.
    std::vector<Fila> mejores = viejas(std::vector<long long>(valores.begin(), valores.begin() + 24));
    mejores.insert(mejores.begin() + 10, Fila{"7/3/2026", 2990});
    // The other screen's element is gone as well: the rewritten file holds only the ranking of its
    // own screen.
    EXPECT_EQ(leer(kPantalla), ficheropantalla("3000", mejores));

    std::vector<Total> tours;
    for (int i = 3000; i >= 1; --i)
        tours.push_back({std::to_string(i), i * 10LL});
    const std::string ranking = ficheroranking("30000", tours);
    escribir(kRankingTour, ranking);
    {
        platform::LogCapture log;
        ASSERT_TRUE(insertartour(folders(), completado("99", 29955), nullptr, kHoy));
        EXPECT_EQ(log.count("puntuaciontour.xml holds more than 25 tours: only the first 25 are read"), 1);
    }
    // Totals fall by ten from 30000, so five of them, down to 29960, stand above 29955 and the new
    // tour goes to position 5.
    std::vector<Total> despues(tours.begin(), tours.begin() + 24);
    despues.insert(despues.begin() + 5, Total{"99", 29955});
    EXPECT_EQ(leer(kRankingTour), ficheroranking("30000", despues, 5));

    // Bad nesting past the 25th tour still makes the file damaged, as it did when the file was read whole.
    std::string danado = ranking;
    danado.insert(danado.rfind("</puntuaciones>"), "</tour>\n");
    escribir(kRankingTour, danado);
    EXPECT_TRUE(leerrankingtour(folders()).tours.empty());
    // The copy set aside holds the whole long file, not just the rows that were read.
    EXPECT_EQ(leer(std::string(kRankingTour) + ".damaged"), danado);
}

TEST_F(Documentos, TourRankingResetKeepsItsFirstTwoLines)
{
    escribir(kRankingTour, ficheroranking("25000", toursllenos()));
    ASSERT_TRUE(reiniciarrankingtour(folders()));
    EXPECT_EQ(leer(kRankingTour), "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='25000'>\n</puntuaciones>\n");
    // A total of 10 ranks first in the emptied list but leaves the best at 25000.
    ASSERT_TRUE(insertartour(folders(), completado("2", 10), nullptr, kHoy));
    EXPECT_EQ(leerrankingtour(folders()).puntuacionmaxima, "25000");
    EXPECT_EQ(leerrankingtour(folders()).tours.at(0).ranking, "1");
}

// The tour in memory keeps its scores, but the file gets empty ones from the next screen on. With
// B next, A is written with 10 and 10 while B and C are left blank. The match is on the screen
// name, not on the scene, which B and C share. A name that matches no screen blanks nothing.
TEST_F(Documentos, TourRewriteEmptiesTheNextScreenAndTheOnesAfter)
{
    TourEnCurso tour;
    tour.id = "8";
    tour.estado = std::string(kIniciado);
    tour.pantallas = {{"A", "bolas", "10", "10"}, {"B", "patos", "20", "30"}, {"C", "patos", "5", "35"}};
    struct Case {
        std::string siguiente;
        std::vector<std::string> scores; // score/scoreacump pairs as written
    };
    const Case cases[] = {
        {"B", {"10", "10", "", "", "", ""}},
        {"A", {"", "", "", "", "", ""}},
        {"C", {"10", "10", "20", "30", "", ""}},
        {"nowhere", {"10", "10", "20", "30", "5", "35"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.siguiente);
        tour.siguiente_nombre = c.siguiente;
        tour.siguiente_fic_lua = "patos";
        ASSERT_TRUE(guardartour(folders(), tour));
        std::string esperado = "<?xml version='1.0'?>\n<tour>\n<id>8</id>\n<estado>Iniciado</estado>\n<pantallas>\n";
        // Screen i takes its score from entry 2 * i of the flat list and its running score from
        // the entry after it.
        for (std::size_t i = 0; i < tour.pantallas.size(); ++i)
            esperado += "<pantalla>\n<nombre>" + tour.pantallas[i].nombre + "</nombre>\n<fic_lua>" +
                        tour.pantallas[i].fic_lua + "</fic_lua>\n<score>" + c.scores[2 * i] + "</score>\n<scoreacump>" +
                        c.scores[2 * i + 1] + "</scoreacump>\n</pantalla>\n";
        esperado += "</pantallas>\n<p_siguiente_nombre>" + c.siguiente +
                    "</p_siguiente_nombre>\n<p_siguiente_fic_lua>patos</p_siguiente_fic_lua>\n</tour>\n";
        EXPECT_EQ(leer(kTourEnCurso), esperado);
        const TourEnCurso leido = leertourencurso(folders());
        EXPECT_EQ(leido.id, "8");
        // Reading back also shows that blank scores are accepted in a started tour and not taken
        // for damage.
        EXPECT_EQ(leido.siguiente_nombre, c.siguiente);
        EXPECT_EQ(leido.pantallas.at(2).fic_lua, "patos");
    }
}

// The catalogue calls the scene escena while the tour stores it as fic_lua. Scores start blank,
// and the first screen becomes the next one to play.
TEST_F(Documentos, NewTourListsTheCatalogueFromItsFirstScreen)
{
    const auto catalogo = core::XmlParser::ParseXmlText(
        "<pantallas><pantalla><nombre>Uno</nombre><escena>bolas</escena></pantalla>"
        "<pantalla><nombre>Dos</nombre><escena>patos</escena></pantalla></pantallas>");
    ASSERT_TRUE(catalogo);
    ASSERT_TRUE(guardartour(folders(), tournuevo("12", *catalogo)));
    EXPECT_EQ(leer(kTourEnCurso),
              "<?xml version='1.0'?>\n<tour>\n<id>12</id>\n<estado>Iniciado</estado>\n<pantallas>\n"
              "<pantalla>\n<nombre>Uno</nombre>\n<fic_lua>bolas</fic_lua>\n<score></score>\n<scoreacump></scoreacump>\n"
              "</pantalla>\n"
              "<pantalla>\n<nombre>Dos</nombre>\n<fic_lua>patos</fic_lua>\n<score></score>\n<scoreacump></scoreacump>\n"
              "</pantalla>\n"
              "</pantallas>\n<p_siguiente_nombre>Uno</p_siguiente_nombre>\n"
              "<p_siguiente_fic_lua>bolas</p_siguiente_fic_lua>\n</tour>\n");
}

TEST(Fechas, DayMonthYearWithoutLeadingZeros)
{
    struct Case {
        Fecha fecha;
        std::string texto;
    };
    const Case cases[] = {{{7, 3, 2026}, "7/3/2026"}, {{31, 12, 1999}, "31/12/1999"}, {{1, 10, 2030}, "1/10/2030"}};
    for (const auto& c : cases)
        EXPECT_EQ(textofecha(c.fecha), c.texto);
    // The real clock can only be checked for range. The year bound would catch a value left as
    // years since 1900, the way the C library counts them.
    const Fecha hoy = fechalocal();
    EXPECT_TRUE(hoy.dia >= 1 && hoy.dia <= 31 && hoy.mes >= 1 && hoy.mes <= 12 && hoy.anio >= 2024);
}

// A screen score is sent only if the player is signed in, it beats the known best and it enters
// the local ranking. An equal score, 150 against 150, is not sent. In the last case 50 does beat
// -10, so the full ranking alone holds it back.
TEST_F(Documentos, RecordsAreSubmittedOnlyWhenSignedInAndBetter)
{
    struct Case {
        std::string nombre;
        bool conectado;
        double mejor;
        long long puntos;
        bool lleno;     // a full ranking the score does not enter
        int enviados;
    };
    const Case cases[] = {
        {"better", true, 100, 150, false, 1},
        {"equal to the best", true, 150, 150, false, 0},
        {"signed out", false, 100, 150, false, 0},
        {"not in the ranking", true, -10, 50, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        core::GameState estado;
        estado.puntuacionesGC = core::tablapuntuacionesGC({});
        // Board rows count from one and the table from zero, so row 4 has its best at index 3. The
        // two must move together.
        estado.indicepuntuacionGC = 4;
        estado.loggedIntoGC = c.conectado;
        estado.puntuacionesGC[3].puntuacion = c.mejor;
        std::vector<std::pair<int, double>> enviados;
        // Replaces the sending with a hook that records the calls. It holds a reference to this
        // turn's vector, so both the vector and the state are made anew for each case.
        testing_support::clasificaciones(estado).alenviar = [&](int fila, double p) { enviados.emplace_back(fila, p); };
        escribir(kPantalla, ficheropantalla("0", viejas(c.lleno ? llenas() : std::vector<long long>{})));
        const Puntuaciones cargadas = leerpuntuaciones(folders(), kPantalla);
        escribirpuntuaciones(folders(), cargadas, rangopuntuacion(cargadas, c.puntos), Operacion::Insertar, c.puntos,
                             &estado, kHoy);
        // Fatal, so that the first element is never read from an empty vector.
        ASSERT_EQ(static_cast<int>(enviados.size()), c.enviados);
        if (c.enviados) {
            EXPECT_EQ(enviados[0], std::make_pair(4, 150.0));
        }
    }

    // A tour total goes to the tour board whether or not it enters the ranking.
    core::GameState estado;
    estado.puntuacionesGC = core::tablapuntuacionesGC({});
    estado.indicepuntuacionGC = 1;
    estado.loggedIntoGC = true;
    int enviados = 0;
    // Adds one only for row 1, the tour board, so a total sent to another row would leave the
    // count at zero.
    testing_support::clasificaciones(estado).alenviar = [&](int fila, double) { enviados += fila == 1; };
    escribir(kRankingTour, ficheroranking("25000", toursllenos()));
    // 500 is below the stored 25th of 1000, so the tour stays out of the file and yet has to be
    // sent.
    insertartour(folders(), completado("99", 500), &estado, kHoy);
    EXPECT_EQ(enviados, 1);
    EXPECT_EQ(leerrankingtour(folders()).tours.size(), 25u);
}

} // namespace
