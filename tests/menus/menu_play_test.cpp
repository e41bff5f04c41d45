#include "support/harness.h"

#include "platform/log.h"
#include "results/ficheropuntuaciones.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::Harness;

// A tour file in the shipped layout: screens (name, scene, score, running total), the next screen.
std::string ficherotour(const std::string& id, const std::string& estado,
                        const std::vector<std::array<std::string, 4>>& pantallas, const std::string& siguiente,
                        const std::string& escena)
{
    std::string out = "<?xml version='1.0'?>\n<tour>\n<id>" + id + "</id>\n<estado>" + estado + "</estado>\n<pantallas>\n";
    for (const auto& p : pantallas)
        out += "<pantalla>\n<nombre>" + p[0] + "</nombre>\n<fic_lua>" + p[1] + "</fic_lua>\n<score>" + p[2] +
               "</score>\n<scoreacump>" + p[3] + "</scoreacump>\n</pantalla>\n";
    return out + "</pantallas>\n<p_siguiente_nombre>" + siguiente + "</p_siguiente_nombre>\n<p_siguiente_fic_lua>" +
           escena + "</p_siguiente_fic_lua>\n</tour>\n";
}

std::string campo(const core::XmlNode& catalogo, std::size_t k, std::size_t posicion)
{
    return catalogo.child_at(k)->child_at(posicion)->text();
}

// The tour file a new or restarted tour writes: every catalogue screen, nothing played, the first next.
std::string tournuevoesperado(const core::XmlNode& catalogo, const std::string& id)
{
    std::vector<std::array<std::string, 4>> pantallas;
    for (std::size_t k = 1; k <= catalogo.child.size(); ++k)
        pantallas.push_back({campo(catalogo, k, 1), campo(catalogo, k, 2), "", ""});
    return ficherotour(id, "Iniciado", pantallas, campo(catalogo, 1, 1), campo(catalogo, 1, 2));
}

TEST(PlayMenu, TourButtonsFollowTheStoredState)
{
    struct Case {
        std::string nombre;
        std::string fichero; // "" keeps the documents folder without a tour file
        std::vector<std::string> mostrados;
        std::vector<std::string> ausentes;
    };
    const std::vector<std::string> encurso = {"continuetour", "restarttour"};
    const Case cases[] = {
        {"shipped file", "", {"newtour"}, encurso},
        {"empty file", " ", {"newtour"}, encurso},
        {"running", ficherotour("3", "Iniciado", {{"A", "bolas", "1", "1"}}, "A", "bolas"), encurso, {"newtour"}},
        {"state without text", ficherotour("3", "", {{"A", "bolas", "", ""}}, "A", "bolas"), encurso, {"newtour"}},
    };
    Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        if (c.fichero.empty())
            std::filesystem::remove(h.documents() / "tourencurso.xml");
        else
            h.write_document("tourencurso.xml", c.fichero == " " ? "" : c.fichero);
        h.go_to("menu_play");
        h.frames(1);
        for (const auto& id : c.mostrados)
            EXPECT_TRUE(h.find_button(id) && testing_support::shown(*h.find_button(id))) << id;
        for (const auto& id : c.ausentes)
            EXPECT_EQ(h.find_button(id), nullptr) << id;
        for (const char* id : {"selectscreen", "random", "back"})
            EXPECT_NE(h.find_button(id), nullptr) << id;
    }
}

TEST(PlayMenu, NewAndRestartedToursRewriteTheFileAndEnterTheFirstScreen)
{
    struct Case {
        std::string boton;
        std::string fichero; // "" is the shipped seed
        std::string modalidad;
        std::string id;
    };
    const Case cases[] = {
        {"newtour", "", "Tour-Nuevo", "1"},
        {"restarttour",
         ficherotour("7", "Iniciado", {{"Fixed Balls", "bolas", "120", "120"}, {"Classic Ducks", "patos", "", ""}},
                     "Classic Ducks", "patos"),
         "Tour-Restart", "7"},
    };
    Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boton);
        if (!c.fichero.empty())
            h.write_document("tourencurso.xml", c.fichero);
        h.go_to("menu_play");
        h.frames(1);
        platform::LogCapture log;
        ASSERT_TRUE(h.tap_button(c.boton));
        const auto& catalogo = h.state().infopantallas;
        EXPECT_EQ(h.read_document("tourencurso.xml"), tournuevoesperado(catalogo, c.id));
        EXPECT_FALSE(h.document_exists("tourencursotmp.xml"));
        EXPECT_EQ(h.state().modalidad, c.modalidad);
        EXPECT_EQ(h.state().ficheropuntos, "puntuaciontour.xml");
        EXPECT_EQ(h.state().pantallaenjuego, campo(catalogo, 1, 1));
        EXPECT_EQ(h.state().indicepuntuacionGC, 1);
        EXPECT_TRUE(log.contains("Entrando en escena: " + campo(catalogo, 1, 2)));
        EXPECT_TRUE(log.contains("Pantalla: " + campo(catalogo, 1, 1)));
        h.run_ms(1100);
    }
}

TEST(PlayMenu, ContinueEntersTheStoredNextScreen)
{
    Harness h;
    const std::string guardado = ficherotour(
        "4", "Iniciado", {{"Fixed Balls", "bolas", "50", "50"}, {"Crazy Ducks", "patos", "", ""}}, "Crazy Ducks", "patos");
    h.write_document("tourencurso.xml", guardado);
    h.go_to("menu_play");
    h.frames(1);
    platform::LogCapture log;
    ASSERT_TRUE(h.tap_button("continuetour"));
    EXPECT_EQ(h.state().modalidad, "Tour-Continuar");
    EXPECT_EQ(h.state().pantallaenjuego, "Crazy Ducks");
    EXPECT_EQ(h.state().ficpantallaenjuego, "patos");
    EXPECT_EQ(h.state().ficheropuntos, "puntuaciontour.xml");
    EXPECT_TRUE(log.contains("Entrando en escena: patos"));
    EXPECT_EQ(h.read_document("tourencurso.xml"), guardado); // continuing writes nothing
}

TEST(PlayMenu, RandomPlaysACatalogueEntry)
{
    Harness h;
    for (int vez = 1; vez <= 4; ++vez) {
        SCOPED_TRACE(vez);
        h.go_to("menu_play");
        h.frames(1);
        platform::LogCapture log;
        ASSERT_TRUE(h.tap_button("random"));
        const auto& catalogo = h.state().infopantallas;
        const auto inicio = log.text().find("Pantalla Aleatoria: ");
        ASSERT_NE(inicio, std::string::npos);
        const std::size_t k = std::stoul(log.text().substr(inicio + 20));
        ASSERT_GE(k, 1u);
        ASSERT_LE(k, catalogo.child.size());
        EXPECT_EQ(h.state().modalidad, "Single-Aleatorio");
        EXPECT_EQ(h.state().ficheropuntos, campo(catalogo, k, 3));
        EXPECT_EQ(h.state().pantallaenjuego, campo(catalogo, k, 1));
        EXPECT_EQ(h.state().ficpantallaenjuego, campo(catalogo, k, 2));
        EXPECT_EQ(h.state().indicepuntuacionGC, std::stod(campo(catalogo, k, 7)));
        EXPECT_TRUE(log.contains("Entrando en escena: " + campo(catalogo, k, 2)));
        h.run_ms(1100);
    }
}

TEST(PlayMenu, SelectAndBackLeadToTheirMenus)
{
    struct Case {
        std::string boton;
        std::string escena;
        std::string modalidad;
    };
    Harness h;
    h.state().iniciojuego = false;
    for (const Case& c : {Case{"selectscreen", "menu_play_selectscreen", "Single-Seleccionar"}, Case{"back", "menu", ""}}) {
        SCOPED_TRACE(c.boton);
        h.state().modalidad.clear();
        h.go_to("menu_play");
        h.frames(1);
        ASSERT_TRUE(h.tap_button(c.boton));
        EXPECT_EQ(h.state().modalidad, c.modalidad);
        h.run_ms(600);
        EXPECT_EQ(h.current_scene(), c.escena);
    }
}

TEST(LoadingScene, EntersTheSceneNamedWhenTheDelayEnds)
{
    Harness h;
    h.state().iniciojuego = false;
    h.go_to("menu");
    h.frames(1);
    h.state().ficpantallaenjuego = "bolas";
    platform::LogCapture log;
    h.go_to("pantalla_transicion");
    const double inicio = h.now_ms();
    EXPECT_EQ(h.app().scenes().find("menu"), nullptr); // every other scene is released

    const auto* banda = h.find_image("english/loadingfondo.png");
    ASSERT_NE(banda, nullptr);
    EXPECT_DOUBLE_EQ(banda->x, 480);
    h.run_ms(250);
    EXPECT_GT(banda->x, 480);
    EXPECT_LE(banda->x, 480 + 279);

    // The level is read from the game state at the end of the delay, not when the scene was built.
    h.state().ficpantallaenjuego = "patos";
    h.run_ms(inicio + 480 - h.now_ms());
    EXPECT_FALSE(log.contains("Lanzando siguiente pantalla"));
    h.run_ms(40);
    EXPECT_TRUE(log.contains("Lanzando siguiente pantalla"));
    EXPECT_TRUE(log.contains("Entrando en escena: patos"));
    EXPECT_FALSE(log.contains("Entrando en escena: bolas"));
}

} // namespace
