/*
 * These tests drive the play menu and the loading scene through a Harness and compare the outcome
 * with the shared state, the captured log and the files in the documents folder. The usual path is
 * to seed tourencurso.xml, go to the scene, run one frame, tap a button and then read the results.
 * The seed has to be written before go_to, because the buttons on show depend on what the scene
 * finds in it. Seeds and expected tour files come from the same builder, so one function fixes the
 * layout for both.
 */
#include "support/harness.h"
#include "support/sonido_carga.h"

#include "platform/audio/audio.h"
#include "platform/runtime/log.h"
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
    // The result is compared byte for byte with files the game writes, so the quotes, the line
    // breaks and the order of the elements all count.
    std::string out = "<?xml version='1.0'?>\n<tour>\n<id>" + id + "</id>\n<estado>" + estado + "</estado>\n<pantallas>\n";
    for (const auto& p : pantallas)
        out += "<pantalla>\n<nombre>" + p[0] + "</nombre>\n<fic_lua>" + p[1] + "</fic_lua>\n<score>" + p[2] +
               "</score>\n<scoreacump>" + p[3] + "</scoreacump>\n</pantalla>\n";
    return out + "</pantallas>\n<p_siguiente_nombre>" + siguiente + "</p_siguiente_nombre>\n<p_siguiente_fic_lua>" +
           escena + "</p_siguiente_fic_lua>\n</tour>\n";
}

// Both indices count from one. In a catalogue entry the tests use field 1 as the name, 2 as the
// scene, 3 as the score file and 7 as the number expected in indicepuntuacionGC. The results of
// child_at are dereferenced unchecked, so the entry and the field must exist.
std::string campo(const core::XmlNode& catalogo, std::size_t k, std::size_t posicion)
{
    return catalogo.child_at(k)->child_at(posicion)->text();
}

// The tour file a new or restarted tour writes: every catalogue screen, nothing played, the first next.
std::string tournuevoesperado(const core::XmlNode& catalogo, const std::string& id)
{
    std::vector<std::array<std::string, 4>> pantallas;
    // The loop starts at 1 and includes size() because child_at is one-based. The two empty
    // strings leave the score and the running total blank, which is how an unplayed screen is
    // stored.
    for (std::size_t k = 1; k <= catalogo.child.size(); ++k)
        pantallas.push_back({campo(catalogo, k, 1), campo(catalogo, k, 2), "", ""});
    return ficherotour(id, "Iniciado", pantallas, campo(catalogo, 1, 1), campo(catalogo, 1, 2));
}

// Whether a tour can be continued decides between two sets of buttons: newtour alone, or
// continuetour with restarttour. A file that holds a tour but can't be used gives the first set
// and is also kept under another name.
TEST(PlayMenu, TourButtonsFollowTheStoredState)
{
    struct Case {
        std::string nombre;
        std::string fichero; // "" keeps the documents folder without a tour file
        std::vector<std::string> mostrados;
        std::vector<std::string> ausentes;
        bool danado = false; // the stored bytes are kept aside and the seed is read
    };
    const std::vector<std::string> encurso = {"continuetour", "restarttour"};
    // A state element with no text still counts as a running tour. A running state without a next
    // screen doesn't, since continuing would have nowhere to go, so that row is handled like
    // unreadable XML.
    const Case cases[] = {
        {"shipped file", "", {"newtour"}, encurso},
        {"empty file", " ", {"newtour"}, encurso},
        {"running", ficherotour("3", "Iniciado", {{"A", "bolas", "1", "1"}}, "A", "bolas"), encurso, {"newtour"}},
        {"state without text", ficherotour("3", "", {{"A", "bolas", "", ""}}, "A", "bolas"), encurso, {"newtour"}},
        {"unreadable", "<tour><id>3</id><estado>Iniciado", {"newtour"}, encurso, true},
        {"running without a next screen", ficherotour("3", "Iniciado", {{"A", "bolas", "1", "1"}}, "", ""),
         {"newtour"}, encurso, true},
    };
    // One Harness serves all the rows, so the documents folder carries over from row to row and
    // each row has to set or remove the tour file itself.
    Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        // There are three ways to seed: no text removes the file, a single space stands for a file
        // of zero bytes, and other text is written as it is.
        if (c.fichero.empty())
            std::filesystem::remove(h.documents() / "tourencurso.xml");
        else
            h.write_document("tourencurso.xml", c.fichero == " " ? "" : c.fichero);
        h.go_to("menu_play");
        h.frames(1);
        // A button on offer must exist and be visible, while one not on offer must not have been
        // built at all: a hidden button would fail the second loop.
        for (const auto& id : c.mostrados)
            EXPECT_TRUE(h.find_button(id) && testing_support::shown(*h.find_button(id))) << id;
        for (const auto& id : c.ausentes)
            EXPECT_EQ(h.find_button(id), nullptr) << id;
        // These three don't depend on the tour, so they must be there in every row, damaged files
        // included.
        for (const char* id : {"selectscreen", "random", "back"})
            EXPECT_NE(h.find_button(id), nullptr) << id;
        EXPECT_EQ(h.document_exists("tourencurso.xml.damaged"), c.danado);
        if (c.danado) {
            // The copy must hold the original bytes. It is then deleted, because otherwise the
            // next damaged row would find this one and pass without having made its own.
            EXPECT_EQ(h.read_document("tourencurso.xml.damaged"), c.fichero);
            std::filesystem::remove(h.documents() / "tourencurso.xml.damaged");
        }
    }
}

// Centre of an object's bounds on screen.
platform::Point centro(const platform::DisplayObject& o)
{
    const auto b = o.content_bounds();
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

// The expected positions are worked out again from the panel's edges, the pictures' sizes and the
// scale r, going from the top down, with each control placed relative to the one above it. A wrong
// position high in the column is therefore reported where it arises, not again for the controls
// below.
TEST(PlayMenu, LaysOutThePanelFromTheTitlesAndButtons)
{
    struct Case {
        int ancho, alto;
        double r;
        bool encurso;
        bool encoge; // the panel would be taller than the screen and shrinks to 0.95 of its height
    };
    // In most rows r is the height divided by 640, such as 1080 / 640 = 1.6875 and 900 / 640 =
    // 1.40625. The 1440 row expects 2, which is less than 1440 / 640 = 2.25.
    const Case cases[] = {
        {960, 640, 1, false, false},         {960, 640, 1, true, false},      {1920, 1080, 1.6875, false, false},
        {1920, 1080, 1.6875, true, false},   {1600, 900, 1.40625, true, false}, {2560, 1440, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ancho) + (c.encurso ? " running" : " not started"));
        testing_support::HarnessOptions o;
        o.width = c.ancho;
        o.height = c.alto;
        // The screen size is handed over when the Harness is built, so each row needs its own.
        Harness h(o);
        if (c.encurso)
            h.write_document("tourencurso.xml", ficherotour("2", "Iniciado", {{"A", "bolas", "", ""}}, "A", "bolas"));
        h.go_to("menu_play");
        h.frames(1);
        // The panel's rectangle; the Daily control's frame beside the panel is its own.
        const auto rects = h.find([](const platform::DisplayObject& d) {
            // Only the direct parent's tag is looked at. A Rect nested deeper inside the Daily
            // control would be counted as a second panel and fail the size check below.
            return dynamic_cast<const platform::Rect*>(&d) && !(d.parent() && d.parent()->tag == "botondiario");
        });
        ASSERT_EQ(rects.size(), 1u);
        const auto panel = rects[0]->content_bounds();
        const auto* single = h.find_image("english/single_en.png");
        const auto* tour = h.find_image("english/tour_en.png");
        ASSERT_TRUE(single && tour);
        const auto* atras = h.find_button("back");
        const auto* seleccion = h.find_button("selectscreen");
        const auto* azar = h.find_button("random");
        const auto* primero = h.find_button(c.encurso ? "continuetour" : "newtour");
        ASSERT_TRUE(atras && seleccion && azar && primero);
        // The Daily control stands right of the panel, on screen, clear of every control of the panel.
        const auto diario = h.find([](const platform::DisplayObject& d) { return d.tag == "botondiario"; });
        ASSERT_EQ(diario.size(), 1u);
        const auto bd = diario[0]->content_bounds();
        EXPECT_GT(bd.x_min, panel.x_max);
        EXPECT_LE(bd.x_max, c.ancho);
        // Without a running tour the column ends at newtour, so ultimo and primero are the same
        // button. The last spacing check is skipped in that case, since it would compare the
        // button with itself.
        const platform::DisplayObject* ultimo = c.encurso ? h.find_button("restarttour") : primero;
        ASSERT_NE(ultimo, nullptr);

        // The panel is centred and whole on screen; `s` is the shrink applied to all of it.
        EXPECT_NEAR((panel.x_min + panel.x_max) / 2, c.ancho / 2.0, 1e-6);
        EXPECT_NEAR((panel.y_min + panel.y_max) / 2, c.alto / 2.0, 1e-6);
        // The unshrunk panel takes 0.8 of the screen's width, 768 units on a 960 screen, so the
        // measured width divided by that gives the shrink.
        const double s = panel.width() / (0.8 * c.ancho);
        if (c.encoge) {
            EXPECT_LT(s, 1);
            EXPECT_NEAR(panel.height(), 0.95 * c.alto, 1e-6);
        } else {
            EXPECT_DOUBLE_EQ(s, 1);
        }
        // With the shrink folded into r, the distances below can be written in the layout's own
        // units. On the 960 x 640 screen r is 1 and the panel runs from 96 to 864, which puts the
        // centre of the single title at 96 + 20 + 83.5 = 199.5.
        const double r = c.r * s;
        EXPECT_NEAR(single->content_bounds().width(), 167 * r, 1e-6);
        EXPECT_NEAR(centro(*single).x, panel.x_min + 20 * r + 167 * r / 2, 1e-6);
        EXPECT_NEAR(centro(*single).y, panel.y_min + 64 * r, 1e-6);
        EXPECT_NEAR(centro(*atras).y, centro(*single).y, 1e-6);
        // A centre 0.7 of the button's width from the panel's edge leaves a gap of 0.2 of that
        // width.
        EXPECT_NEAR(centro(*atras).x, panel.x_max - 0.7 * atras->content_bounds().width(), 1e-6);
        const std::vector<const platform::DisplayObject*> columna = {seleccion, azar, primero, ultimo};
        for (const auto* b : columna)
            EXPECT_NEAR(centro(*b).x, c.ancho / 2.0, 1e-6);
        // A title is followed by a step of 1.5 times its height and a button by 1.2 times its own.
        // With r at 1, the single title lies 64 below the panel's top and selectscreen 96 further
        // down, at 160.
        EXPECT_NEAR(centro(*seleccion).y, centro(*single).y + 1.5 * 64 * r, 1e-6);
        EXPECT_NEAR(centro(*azar).y, centro(*seleccion).y + 1.2 * seleccion->content_bounds().height(), 1e-6);
        EXPECT_NEAR(tour->content_bounds().height(), 52 * r, 1e-6);
        EXPECT_NEAR(centro(*tour).x, panel.x_min + 20 * r + 128 * r / 2, 1e-6);
        EXPECT_NEAR(centro(*tour).y, centro(*azar).y + 1.2 * azar->content_bounds().height(), 1e-6);
        EXPECT_NEAR(centro(*primero).y, centro(*tour).y + 1.5 * 52 * r, 1e-6);
        if (c.encurso) {
            EXPECT_NEAR(centro(*ultimo).y, centro(*primero).y + 1.2 * primero->content_bounds().height(), 1e-6);
        }
        // The panel reaches 40 units below its last button.
        EXPECT_NEAR(panel.y_max, ultimo->content_bounds().y_max + 40 * r, 1e-6);
    }
}

TEST(PlayMenu, ComingFromTheMainMenuCompletesTheCockingSound)
{
    struct Case {
        std::string desde;
        double sonido;
        int canales;
    };
    // Only arriving from the main menu with the sound on should leave a channel busy. The last two
    // rows have the sound on too, so their zero comes from the scene they arrive from.
    const Case cases[] = {{"menu", 1, 1}, {"menu", 0, 0}, {"menu_play_selectscreen", 1, 0}, {"scores", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desde + " sonido " + std::to_string(c.sonido));
        EXPECT_EQ(testing_support::canalesalentrar(c.desde, "menu_play", c.sonido), c.canales);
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
    // The order matters because the Harness is shared: after either row the stored tour is a
    // started one, which would offer no newtour button. A restart keeps the stored id, 7 here,
    // while a new tour gets 1.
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
        // The capture starts after the menu has been entered, so the lines it finds come from the
        // tap.
        platform::LogCapture log;
        ASSERT_TRUE(h.tap_button(c.boton));
        const auto& catalogo = h.state().infopantallas;
        EXPECT_EQ(h.read_document("tourencurso.xml"), tournuevoesperado(catalogo, c.id));
        // The temporary file must be gone once the tour file has its new content.
        EXPECT_FALSE(h.document_exists("tourencursotmp.xml"));
        EXPECT_EQ(h.state().modalidad, c.modalidad);
        EXPECT_EQ(h.state().ficheropuntos, "puntuaciontour.xml");
        EXPECT_EQ(h.state().pantallaenjuego, campo(catalogo, 1, 1));
        EXPECT_EQ(h.state().indicepuntuacionGC, 1);
        EXPECT_TRUE(log.contains("Entrando en escena: " + campo(catalogo, 1, 2)));
        EXPECT_TRUE(log.contains("Pantalla: " + campo(catalogo, 1, 1)));
        // This lets the scene change begun by the tap play out before the next row returns to
        // menu_play.
        h.run_ms(1100);
    }
}

TEST(PlayMenu, ContinueEntersTheStoredNextScreen)
{
    Harness h;
    // The next screen differs from the first one in both name and scene, so a menu that started
    // again from the top would fail.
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
    // The draw can't be known beforehand, so each round reads the index from the log and checks
    // the state against that catalogue entry. Four rounds give different entries a chance to come
    // up.
    for (int vez = 1; vez <= 4; ++vez) {
        SCOPED_TRACE(vez);
        h.go_to("menu_play");
        h.frames(1);
        platform::LogCapture log;
        ASSERT_TRUE(h.tap_button("random"));
        const auto& catalogo = h.state().infopantallas;
        const auto inicio = log.text().find("Pantalla Aleatoria: ");
        ASSERT_NE(inicio, std::string::npos);
        // The label searched for is 20 characters long, so the number starts at inicio + 20, and
        // stoul stops at the first character that isn't a digit.
        const std::size_t k = std::stoul(log.text().substr(inicio + 20));
        // The index is one-based, and it has to be proved within range before campo uses it, since
        // campo dereferences what it finds.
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
    // With the opening marked as done, the main menu reached through Back doesn't start its shots.
    h.state().iniciojuego = false;
    // "Escape" is the key (the phone's back button), which presses Back.
    for (const Case& c : {Case{"selectscreen", "menu_play_selectscreen", "Single-Seleccionar"}, Case{"back", "menu", ""},
                          Case{"Escape", "menu", ""}}) {
        SCOPED_TRACE(c.boton);
        // Back must leave the mode untouched, so a value left by the selectscreen row would make
        // the next rows fail.
        h.state().modalidad.clear();
        h.go_to("menu_play");
        h.frames(1);
        if (c.boton == "Escape")
            h.app().inject_key(platform::Key::Escape);
        else
            ASSERT_TRUE(h.tap_button(c.boton));
        EXPECT_EQ(h.state().modalidad, c.modalidad);
        // The mode is set by the tap itself, but the current scene is only compared after 600 ms,
        // when the transition has had time to end.
        h.run_ms(600);
        EXPECT_EQ(h.current_scene(), c.escena);
    }
}

TEST(LoadingScene, EntersTheSceneNamedWhenTheDelayEnds)
{
    struct Case {
        std::string alconstruir; // ficpantallaenjuego when the scene is built
        std::string alfinal;     // and when its delay ends
        std::string entrada;     // the scene entered
        bool aviso;              // the missing-screen line is logged
    };
    // The last row loses its screen during the wait: the scene then falls back to menu_play and
    // logs that there was nothing to play.
    const Case cases[] = {
        {"bolas", "bolas", "bolas", false},
        {"bolas", "patos", "patos", false}, // read when the delay ends, not when the scene was built
        {"bolas", "", "menu_play", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alconstruir + " -> " + c.alfinal);
        Harness h;
        h.state().iniciojuego = false;
        // The main menu is entered first so that there is an earlier scene to be released.
        h.go_to("menu");
        h.frames(1);
        h.state().ficpantallaenjuego = c.alconstruir;
        h.go_to("pantalla_transicion");
        platform::LogCapture log;
        const double inicio = h.now_ms();
        EXPECT_EQ(h.app().scenes().find("menu"), nullptr); // every other scene is released
        h.run_ms(250);
        h.state().ficpantallaenjuego = c.alfinal;
        // The wait is measured from inicio rather than added to the 250 ms, so overshoot from
        // whole frames doesn't build up. Nothing may have happened by 480 ms and the hand-off must
        // have come 40 ms later, which pins the delay to about half a second.
        h.run_ms(inicio + 480 - h.now_ms());
        EXPECT_FALSE(log.contains("Lanzando siguiente pantalla"));
        EXPECT_EQ(h.current_scene(), "pantalla_transicion");
        h.run_ms(40);
        EXPECT_TRUE(log.contains("Lanzando siguiente pantalla"));
        // The capture began after the loading scene was entered, so the single entry counted here
        // is the hand-off.
        EXPECT_EQ(log.count("Entrando en escena: "), 1);
        EXPECT_TRUE(log.contains("Entrando en escena: " + c.entrada));
        EXPECT_EQ(log.contains("Sin pantalla en juego"), c.aviso);
        h.run_ms(400);
        EXPECT_EQ(h.current_scene(), c.entrada);
        EXPECT_EQ(h.app().scenes().find("pantalla_transicion"), nullptr);
    }
}

// The band starts at the centre, moves right by half of 558 * r in a second and starts again. With
// r at 1 that is from 480 to 759, and with r at 2 from 960 to 1518.
TEST(LoadingScene, TheBandSweepsHalfItsWidthEverySecondAndJumpsBack)
{
    for (const double r : {1.0, 2.0}) {
        SCOPED_TRACE(r);
        testing_support::HarnessOptions o;
        o.width = r == 1 ? 960 : 1920;
        o.height = r == 1 ? 640 : 1280;
        Harness h(o);
        h.state().ficpantallaenjuego = "bolas";
        // A long fade keeps the scene built but not yet shown, so its hand-off waits.
        h.go_to("pantalla_transicion", {platform::Effect::Fade, 5000});
        const double inicio = h.now_ms();
        // These pointers are kept across the frames below, which works because the scene stays
        // alive for the whole measurement.
        const auto* banda = h.find_image("english/loadingfondo.png");
        const auto* fondo = h.find_image("english/loading.png");
        ASSERT_TRUE(banda && fondo);
        const double centro = o.width / 2.0;
        EXPECT_NEAR(fondo->content_bounds().width(), 558 * r, 1e-6);
        EXPECT_NEAR(banda->content_bounds().height(), 79 * r, 1e-6);
        EXPECT_DOUBLE_EQ(banda->x, centro);
        double anterior = banda->x;
        int saltos = 0;
        while (h.now_ms() < inicio + 2500) {
            h.frames(1);
            EXPECT_GE(banda->x, centro);
            EXPECT_LE(banda->x, centro + 279 * r + 1e-6);
            // The comparison adds 1 when the band is further left than a frame ago. It moves right
            // otherwise, so a step left can only be a jump back; in 2500 ms these fall at about
            // 1000 and 2000.
            saltos += banda->x < anterior;
            anterior = banda->x;
        }
        EXPECT_EQ(saltos, 2); // back to the centre after the first and the second second
    }
}

} // namespace
