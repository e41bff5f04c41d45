// Every build replays every other's rounds: the desktop build (GCC, glibc) and the browser build (clang to
// WebAssembly, musl) record rounds of every screen that the other verifies, to the score, display and hits.
//
// RecordsEveryScreen records a round of each of the ten screens and a daily round by the built-in player,
// checks that this build verifies them, and writes them into the folder TARVEXA_CROSSBUILD_OUT when it is
// set (scripts/test --web has the browser build's suite, under node, write them for the desktop build to
// verify). VerifiesTheOtherBuildsRounds verifies every replay of the folder TARVEXA_CROSSBUILD_IN, or of
// tests/replays/crossbuild (rounds recorded by the desktop build, kept in the repository) when it is not set.

#include "replays/repeticion.h"
#include "replays/verificador.h"
#include "support/grabar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace replays;

struct Grabacion {
    std::string fichero; // the replay's file name
    std::string pantalla; // "" for the daily round
    std::uint64_t semilla;
};

// Each screen on a seed of its own; the daily round of a fixed day.
const std::vector<Grabacion>& grabaciones()
{
    static const std::vector<Grabacion> todas = {
        {"fixed_balls.replay", "Fixed Balls", 21},
        {"balls_in_motion.replay", "Balls in Motion", 22},
        {"crazy_balls.replay", "Crazy Balls", 23},
        {"classic_ducks.replay", "Classic Ducks", 24},
        {"crazy_ducks.replay", "Crazy Ducks", 25},
        {"clay_shooting.replay", "Clay Shooting", 26},
        {"flying_cans.replay", "Flying Cans", 27},
        {"cans_and_clay.replay", "Cans and Clay", 28},
        {"flying_birds.replay", "Flying Birds", 29},
        {"eagles_in_the_forest.replay", "Eagles in the Forest", 30},
        {"daily.replay", "", 31},
    };
    return todas;
}

OpcionesVerificacion opciones() { return testing_support::opcionesverificacion(); }

std::string leer(const fs::path& ruta)
{
    std::ifstream in(ruta, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The recorded score of the file's only round.
std::string puntos(const std::string& texto)
{
    const auto at = texto.find("\nscore ");
    return at == std::string::npos ? "" : texto.substr(at + 7, texto.find('\n', at + 1) - at - 7);
}

TEST(CrossBuild, RecordsEveryScreen)
{
    const char* salida = std::getenv("TARVEXA_CROSSBUILD_OUT");
    if (salida)
        fs::create_directories(salida);
    for (const auto& g : grabaciones()) {
        SCOPED_TRACE(g.fichero);
        const std::string texto = g.pantalla.empty() ? testing_support::grabarronda("", g.semilla, Dia{2027, 1, 4})
                                                     : testing_support::grabarronda(g.pantalla, g.semilla);
        const auto v = verificarrepeticion(texto, opciones());
        ASSERT_EQ(v.desenlace, Desenlace::Verificada) << v.motivo;
        ASSERT_EQ(v.rondas.size(), 1u);
        EXPECT_EQ(v.rondas[0].pantalla, g.pantalla.empty() ? v.rondas[0].pantalla : g.pantalla);
        EXPECT_EQ(v.rondas[0].dia, g.pantalla.empty() ? "2027-01-04" : "");
        EXPECT_GT(v.rondas[0].grabados, 0);
        if (salida) {
            std::ofstream out(fs::path(salida) / g.fichero, std::ios::binary);
            out << texto;
            ASSERT_TRUE(out.good()) << "cannot write " << (fs::path(salida) / g.fichero);
        }
    }
}

TEST(CrossBuild, VerifiesTheOtherBuildsRounds)
{
    const char* entrada = std::getenv("TARVEXA_CROSSBUILD_IN");
    const fs::path carpeta = entrada ? fs::path(entrada) : fs::path(TARVEXA_SOURCE_DIR) / "tests/replays/crossbuild";
    std::vector<std::string> vistas;
    for (const auto& g : grabaciones()) {
        SCOPED_TRACE((carpeta / g.fichero).string());
        ASSERT_TRUE(fs::exists(carpeta / g.fichero)) << "the other build recorded no " << g.fichero;
        const std::string texto = leer(carpeta / g.fichero);
        const auto v = verificarrepeticion(texto, opciones());
        ASSERT_EQ(v.desenlace, Desenlace::Verificada) << v.motivo;
        ASSERT_EQ(v.rondas.size(), 1u);
        const auto& r = v.rondas[0];
        EXPECT_EQ(std::to_string(r.repetidos), puntos(texto));
        EXPECT_EQ(r.arbolrepetido, r.arbol);
        EXPECT_EQ(r.aciertosrepetidos, r.aciertos);
        if (!g.pantalla.empty()) {
            EXPECT_EQ(r.pantalla, g.pantalla);
        }
        vistas.push_back(r.pantalla);
    }
    // Every screen of the catalogue is among them (the daily round plays one of them again).
    std::sort(vistas.begin(), vistas.end());
    vistas.erase(std::unique(vistas.begin(), vistas.end()), vistas.end());
    EXPECT_EQ(vistas.size(), 10u);
}

} // namespace
