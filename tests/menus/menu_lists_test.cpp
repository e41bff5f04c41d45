/*
 * Drives the screen-selection, settings and language scenes as a player would and checks what they
 * show, store and log. A test builds a Harness, enters a scene with entrar, finds its buttons with
 * botones or h.find and presses them with tocar, which first scrolls them into view. The results
 * are then read from the shared game state, the documents written by the scene and the captured
 * log. Expected rows come from the catalogue and settings trees held in that state, so scene and
 * test read the same data. Tests that run several cases in one harness carry its state from case
 * to case.
 */
#include "support/harness.h"
#include "support/sonido_carga.h"

#include "core/escritorio.h"
#include "core/settings.h"
#include "menus/menu_idioma.h"
#include "menus/menu_play_selectscreen.h"
#include "menus/menu_settings.h"
#include "platform/audio/audio.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Button;
using platform::DisplayObject;
using testing_support::Harness;

// Text of one field of catalogue entry k. Both numbers count from 1 and must exist, as no result
// is checked for null. The tests below read position 1 as the value for pantallaenjuego, 2 as the
// scene to start, 3 as the points file, 4 and 5 as the button's two pictures, 6 as the description
// picture and 7 as the value for indicepuntuacionGC.
std::string campo(const core::XmlNode& catalogo, std::size_t k, std::size_t posicion)
{
    return catalogo.child_at(k)->child_at(posicion)->text();
}

// Null for a scene that is none of these three. A new list screen needs its own cast here before
// entrar and tocar can work with it.
widgets::ScrollView* scrollde(Harness& h)
{
    auto* scene = h.app().scenes().current();
    if (auto* s = dynamic_cast<menus::MenuSettings*>(scene))
        return s->scrollmask();
    if (auto* s = dynamic_cast<menus::MenuIdioma*>(scene))
        return s->scrollmask();
    if (auto* s = dynamic_cast<menus::MenuPlaySelectscreen*>(scene))
        return s->scrollmask();
    return nullptr;
}

// An ASSERT that fails here ends only this helper; the calling test runs on and is reported as
// failed.
void entrar(Harness& h, const std::string& scene)
{
    h.go_to(scene);
    h.frames(2);
    ASSERT_EQ(h.current_scene(), scene);
    ASSERT_NE(scrollde(h), nullptr);
}

// The buttons of the scene's scroll content with this id, top to bottom.
std::vector<const Button*> botones(Harness& h, const std::string& id)
{
    std::vector<const Button*> out;
    // Asking for the scroll content as parent keeps out buttons of the panel around it, such as
    // back. As the filter has already proved the type, the static_cast below needs no check of its
    // own.
    for (const auto* o : h.find([&](const DisplayObject& o) {
             auto* b = dynamic_cast<const Button*>(&o);
             return b && b->id == id && b->parent() && b->parent()->tag == "scrollcontent";
         }))
        out.push_back(static_cast<const Button*>(o));
    return out;
}

// Scrolls an object of the content to the middle of the view and taps it.
void tocar(Harness& h, const DisplayObject& o)
{
    // The object's y is its top in the content, so half the scaled height leads to its centre.
    scrollde(h)->posicionarcontenido(o.y + o.local_bounds().height() * o.yscale / 2, 0);
    h.run_ms(100);
    const auto b = o.content_bounds();
    h.tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
}

// The rows are looked up by their number as id, so the catalogue's order, the ids and the order
// down the screen are checked together.
TEST(ScreenSelection, HoldsOneRowPerCatalogueEntryInOrder)
{
    Harness h;
    entrar(h, "menu_play_selectscreen");
    const core::XmlNode& catalogo = h.state().infopantallas;
    ASSERT_EQ(catalogo.child.size(), 10u);
    // Below any valid position, so that the first row passes the order check even if it stands at
    // 0.
    double anterior = -1;
    for (std::size_t k = 1; k <= catalogo.child.size(); ++k) {
        SCOPED_TRACE(k);
        const auto b = botones(h, std::to_string(k));
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0]->normal_file, campo(catalogo, k, 4));
        EXPECT_EQ(b[0]->pressed_file, campo(catalogo, k, 5));
        // Half of 0.85 of the panel: the panel is 0.8 * 960 = 768 wide, which gives 326.4 for each
        // button whatever the size of its picture.
        EXPECT_NEAR(b[0]->width * b[0]->xscale, 0.85 * 0.8 * 960 / 2, 1e-9);
        EXPECT_GT(b[0]->y, anterior);
        anterior = b[0]->y;
        // Its description sits beside it, tops aligned.
        const auto* d = dynamic_cast<const platform::Image*>(h.find_image("english/" + campo(catalogo, k, 6)));
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->y, b[0]->y, 1);
        EXPECT_NEAR(d->width, 342, 1e-9);
        EXPECT_NEAR(d->height, 281.7, 1e-9);
        // Centred in the panel and then moved right by 0.23 of it: (768 - 342) / 2 + 176.64 =
        // 389.64. The button ends at 30 + 326.4 = 356.4, so the two do not overlap.
        EXPECT_NEAR(d->x, (0.8 * 960 - 342) / 2 + 0.23 * 0.8 * 960, 1e-9);
        EXPECT_NEAR(b[0]->x, 30, 1e-9);
    }
    // With ten entries there must be no eleventh row, which the loop alone would not notice.
    EXPECT_TRUE(botones(h, "11").empty());
}

TEST(ScreenSelection, TheThirdButtonStartsTheThirdEntry)
{
    Harness h;
    entrar(h, "menu_play_selectscreen");
    const core::XmlNode& catalogo = h.state().infopantallas;
    platform::LogCapture log;
    tocar(h, *botones(h, "3").at(0));
    EXPECT_TRUE(log.contains("Eventos eliminados"));
    // These values are set by the tap itself, before the scene changes, so the scene that starts
    // can already rely on them.
    EXPECT_EQ(h.state().modalidad, "Single-Seleccionar");
    EXPECT_EQ(h.state().ficheropuntos, campo(catalogo, 3, 3));
    EXPECT_EQ(h.state().pantallaenjuego, campo(catalogo, 3, 1));
    EXPECT_DOUBLE_EQ(h.state().indicepuntuacionGC, core::anumero(campo(catalogo, 3, 7)));
    // The new scene is looked for only after this wait; until then the change may still be under
    // way.
    h.run_ms(1100);
    EXPECT_EQ(h.current_scene(), campo(catalogo, 3, 2));
}

// The back button, and the Escape key (the phone's back button) that presses it.
TEST(ListScreens, BackButtonsAndEscapeLeadToTheirScenes)
{
    struct Case {
        std::string scene, target, title;
        bool logs; // the scene logs when it is left and destroyed
    };
    const Case cases[] = {
        {"menu_play_selectscreen", "menu_play", "english/selectscreen_play.png", true},
        {"menu_settings", "menu", "english/settings.png", true},
        {"menu_idioma", "menu_info", "language.png", false},
    };
    Harness h;
    for (const auto& c : cases)
        for (const bool tecla : {false, true}) {
            SCOPED_TRACE(c.scene + (tecla ? " by Escape" : " by the back button"));
            entrar(h, c.scene);
            EXPECT_NE(h.find_image(c.title), nullptr);
            platform::LogCapture log;
            if (tecla) {
                h.app().inject_key(platform::Key::Escape);
                // The injected key needs a frame to be handled before the log is read.
                h.frames(1);
            } else {
                ASSERT_TRUE(h.tap_button("back"));
            }
            EXPECT_TRUE(log.contains("Eventos eliminados"));
            h.run_ms(600);
            EXPECT_EQ(h.current_scene(), c.target);
            // Compared with the flag instead of merely expected, so the language screen is also
            // checked to log neither line.
            EXPECT_EQ(log.contains("Saliendo de '" + c.scene + "'"), c.logs);
            EXPECT_EQ(log.contains("Destruyendo '" + c.scene + "'"), c.logs);
        }
}

TEST(ListScreens, ShareOnePanelLayoutAtBothSizes)
{
    struct Case {
        std::string scene, title;
        double anchotitulo, altotitulo; // units
        bool lineasescaladas;           // header lines and the view's gap at 1 and 3 x r, else 1 and 3 units
        double fondotexto;              // red, green and blue of the content background
    };
    const Case scenes[] = {
        {"menu_play_selectscreen", "english/selectscreen_play.png", 674, 56, true, 0},
        {"menu_settings", "english/settings.png", 409, 62, true, 0},
        {"menu_idioma", "language.png", 265, 62, false, 1},
    };
    for (const auto& [W, H] : {std::pair{960, 640}, std::pair{1920, 1080}}) {
        testing_support::HarnessOptions o;
        // Only the size differs between the two harnesses, so a length written in plain units
        // where it should follow the ratio r shows up in at least one of them if their ratios
        // differ.
        o.width = W;
        o.height = H;
        Harness h(o);
        const double r = h.state().ratiopantalla;
        for (const auto& c : scenes) {
            SCOPED_TRACE(c.scene + " at " + std::to_string(W));
            entrar(h, c.scene);
            const auto* title = dynamic_cast<const platform::Image*>(h.find_image(c.title));
            ASSERT_NE(title, nullptr);
            const platform::Group& panel = *title->parent();
            EXPECT_NEAR(panel.x, 0.1 * W, 1e-9);
            EXPECT_NEAR(title->width, c.anchotitulo * r, 1e-9);
            EXPECT_NEAR(title->height, c.altotitulo * r, 1e-9);
            EXPECT_NEAR(title->x, 20 * r + title->width / 2, 1e-9);
            // The title's centre is one title height down, which leaves half a title height free
            // above it.
            EXPECT_NEAR(title->y, title->height, 1e-9);

            // Searched by parent as well as id, so that a back button outside this panel is not
            // counted.
            const auto backs = h.find([&](const DisplayObject& o) {
                auto* b = dynamic_cast<const Button*>(&o);
                return b && b->id == "back" && b->parent() == &panel;
            });
            ASSERT_EQ(backs.size(), 1u);
            const auto& back = static_cast<const Button&>(*backs[0]);
            EXPECT_EQ(back.normal_file, "english/back_no_sel.png");
            EXPECT_DOUBLE_EQ(back.xscale, r);
            EXPECT_NEAR(back.x, 0.8 * W - 0.7 * back.width * r, 1e-9);
            EXPECT_NEAR(back.y, title->y, 1e-9);

            // The header is as tall as the title and back button plus 30 x r, two lines just above its end.
            const auto& header = static_cast<const platform::Rect&>(*panel.children().front());
            // The lower edge of whichever reaches further down. For the settings title, 62 units
            // high, the edge is at 62 + 31 = 93 units; if it is the lower one, the header is (93 +
            // 30) * r = 123 * r high.
            const double contenido = std::max(title->y + title->height / 2, back.y + back.height * r / 2);
            EXPECT_NEAR(header.height, contenido + 30 * r, 1e-9);
            EXPECT_NEAR(header.width, 0.8 * W, 1e-9);
            // The language screen keeps its header lines and the gap above the view at plain
            // units, while the other two scenes scale them.
            const double unidad = c.lineasescaladas ? r : 1;
            std::vector<double> lineas;
            for (const auto& o : panel.children())
                if (auto* l = dynamic_cast<const platform::Line*>(o.get()))
                    lineas.push_back(header.height - l->points.front().y);
            // The order matters too: the line nearest the header's lower edge is the first of the
            // two among the panel's children.
            EXPECT_EQ(lineas, (std::vector<double>{1 * unidad, 3 * unidad}));

            widgets::ScrollView& view = *scrollde(h);
            EXPECT_NEAR(view.interior().y, header.height + unidad, 1e-9);
            EXPECT_NEAR(view.altoscroll(), 0.75 * H, 1e-9);
            EXPECT_NEAR(view.anchoscroll(), 0.8 * W, 1e-9);
            // What the header and the view leave of the height is shared equally above and below.
            // With a height of 640 that is (640 - header - 480) / 2.
            EXPECT_NEAR(panel.y, (H - header.height - 0.75 * H) / 2, 1e-9);
            EXPECT_EQ(view.fondobase().fill.a, 0.7);
            EXPECT_EQ(view.fondotexto().fill.r, c.fondotexto);
            EXPECT_EQ(view.fondotexto().fill.a, 0.01);
            ASSERT_TRUE(view.mascara());
            EXPECT_EQ(view.mascara()->fichero, "circlemask2.png");
        }
    }
}

TEST(ListScreens, ComingFromTheirMenuCompletesTheCockingSound)
{
    struct Case {
        std::string desde, escena;
        double sonido;
        int canales;
    };
    // The menu that counts differs by screen: the main menu for settings and language, menu_play
    // for the screen selection. Coming from the other one, or with the sound at 0, must leave no
    // channel in use.
    const Case cases[] = {
        {"menu", "menu_settings", 1, 1},
        {"menu", "menu_settings", 0, 0},
        {"menu_play", "menu_settings", 1, 0},
        {"menu", "menu_idioma", 1, 1},
        {"menu_play", "menu_play_selectscreen", 1, 1},
        {"menu_play", "menu_play_selectscreen", 0, 0},
        {"menu", "menu_play_selectscreen", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desde + " to " + c.escena + " sonido " + std::to_string(c.sonido));
        EXPECT_EQ(testing_support::canalesalentrar(c.desde, c.escena, c.sonido), c.canales);
    }
}

// The difficulty marks that are shown, by option value.
std::vector<std::string> marcasvisibles(Harness& h, const std::vector<std::string>& valores)
{
    std::vector<std::string> out;
    // The 1 in the tag is the difficulty entry. The result follows the order of the values asked
    // for, not that of the screen. A hidden mark is still an object of the scene, so visibility
    // has to be checked and finding it is not enough.
    for (const auto& v : valores)
        for (const auto* o : h.find([&](const DisplayObject& o) { return o.tag == "marca:1:" + v; }))
            if (o->visible)
                out.push_back(v);
    return out;
}

TEST(Settings, ChoosingAnOptionSetsTheValueAndWritesItsEntry)
{
    struct Case {
        const char* name;
        // Place of the entry in the settings tree, used to read the value back both from the state
        // and from the file.
        std::size_t entrada;
        std::string valor;
        std::size_t cual; // which button of that id, top to bottom (sound and vibration share ids)
        std::function<bool(const core::GameState&)> fijado;
    };
    // Both sound and vibration have an option with the value 0, so that id finds two buttons.
    // Sound stands higher and is number 0; vibration is number 1.
    const Case cases[] = {
        {"difficulty 3", core::entrada_dificultad, "3", 0, [](const core::GameState& s) { return s.dificultad == 3; }},
        {"sound off", core::entrada_sonido, "0", 0, [](const core::GameState& s) { return s.sonido == 0; }},
        {"vibration off", core::entrada_vibracion, "0", 1, [](const core::GameState& s) { return s.vibracion == 0; }},
        {"pause left", core::entrada_pospausa, "Izquierda", 0,
         [](const core::GameState& s) { return s.pospausa == "Izquierda"; }},
    };
    // One harness serves the four cases, so earlier choices stay in force. Comparing the whole
    // tree read from the file therefore also shows that a later choice did not lose an earlier
    // one.
    Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entrar(h, "menu_settings");
        platform::LogCapture log;
        tocar(h, *botones(h, c.valor).at(c.cual));
        EXPECT_TRUE(c.fijado(h.state()));
        EXPECT_EQ(core::valorsetting(h.state().settings, c.entrada), c.valor);
        // The file holds the text as chosen, and reads back to the same tree.
        core::XmlParser parser;
        auto leido = parser.loadFile("settings.xml", h.app().folders(), platform::Folder::Documents);
        ASSERT_TRUE(leido);
        EXPECT_EQ(core::valorsetting(*leido, c.entrada), c.valor);
        EXPECT_EQ(*leido, h.state().settings);
        // This line is expected for the difficulty case alone; the other entries must not log it.
        EXPECT_EQ(log.contains("Dentro del boton: 3"), c.entrada == core::entrada_dificultad);
    }
}

TEST(Settings, EveryEntryShowsItsHeaderThenItsOptionsWithTheCurrentOneMarked)
{
    Harness h;
    entrar(h, "menu_settings");
    const double r = h.state().ratiopantalla;
    const auto& contenido = scrollde(h)->contenido().grupo();
    double finanterior = 0; // content y where the previous entry ends
    // In an entry, child 1 names the header picture and child 2 holds the options. In an option,
    // child 1 is the value, child 2 the button's picture and child 3 the mark's.
    for (std::size_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const core::XmlNode& entrada = *h.state().settings.child_at(k);
        const auto* header = h.find_image("english/" + entrada.child_at(1)->text());
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->parent(), &contenido);
        EXPECT_NEAR(header->local_bounds().width(), 727 * r, 1e-9);
        // The gap is counted from the end of the last row before it: 40 * r from the content's top
        // for the first entry, 60 * r between entries.
        EXPECT_NEAR(header->y - finanterior, (k == 1 ? 40 : 60) * r, 1);
        // The pictures of the language entry lie outside the language folders, as they look the
        // same in each language; only its header is taken from one.
        const std::string carpeta = k == core::entrada_idioma ? "" : "english/";
        const std::string actual = core::valorsetting(h.state().settings, k);
        std::size_t marcadas = 0;
        // Moves down with each row found, so the search for the next button starts below the one
        // before and cannot go back to an earlier entry.
        double arriba = header->y;
        for (const core::XmlNode& opcion : entrada.child_at(2)->child) {
            const std::string valor = opcion.child_at(1)->text();
            SCOPED_TRACE(valor);
            const auto botones = h.find([&](const DisplayObject& o) {
                auto* b = dynamic_cast<const Button*>(&o);
                return b && b->id == valor && b->normal_file == carpeta + opcion.child_at(2)->text();
            });
            // Sound and vibration share their options: take the first such button below the previous row.
            const Button* encontrado = nullptr;
            // Picks the highest button that is still below the last row. For vibration this skips
            // the sound buttons with the same id and picture, since they lie above vibration's
            // header.
            for (const auto* o : botones)
                if (o->y > arriba && (!encontrado || o->y < encontrado->y))
                    encontrado = static_cast<const Button*>(o);
            ASSERT_NE(encontrado, nullptr);
            const auto& boton = *encontrado;
            // A press does not change the picture; the choice is shown by the mark laid exactly
            // over the button, as the bounds below require.
            EXPECT_EQ(boton.pressed_file, boton.normal_file);
            EXPECT_DOUBLE_EQ(boton.xscale, r);
            arriba = boton.y;
            const auto marcas = h.find([&](const DisplayObject& o) { return o.tag == "marca:" + std::to_string(k) + ":" + valor; });
            ASSERT_EQ(marcas.size(), 1u);
            const auto* marca = dynamic_cast<const platform::Image*>(marcas[0]);
            ASSERT_NE(marca, nullptr);
            EXPECT_EQ(marca->file(), carpeta + opcion.child_at(3)->text());
            const auto b = boton.content_bounds(), m = marca->content_bounds();
            for (const auto& [got, want] : {std::pair{m.x_min, b.x_min}, std::pair{m.y_min, b.y_min},
                                            std::pair{m.x_max, b.x_max}, std::pair{m.y_max, b.y_max}})
                EXPECT_NEAR(got, want, 1e-9);
            EXPECT_NEAR(b.x_min - contenido.content_bounds().x_min, 50 * r, 1e-9);
            EXPECT_EQ(marca->visible, valor == actual);
            marcadas += marca->visible;
            // Overwritten by each option, so after the loop it holds the end of the entry's last
            // row, from which the next header is measured.
            finanterior = boton.y + boton.height * r;
        }
        // Exactly one, so neither a missing mark nor an old one left visible can pass.
        EXPECT_EQ(marcadas, 1u);
    }
}

TEST(Settings, DifficultyMarksFollowTheChoice)
{
    Harness h;
    entrar(h, "menu_settings");
    EXPECT_EQ(marcasvisibles(h, {"2", "3"}), std::vector<std::string>{"2"});
    tocar(h, *botones(h, "3").at(0));
    EXPECT_EQ(marcasvisibles(h, {"2", "3"}), std::vector<std::string>{"3"});
}

TEST(Settings, APressThatBecomesAScrollKeepsTheChoiceMadeBefore)
{
    Harness h;
    entrar(h, "menu_settings");
    // Pressed where it stands, without tocar: the test needs the press, the moves and the release
    // as separate steps.
    const auto* dificil = botones(h, "3").at(0);
    const auto b = dificil->content_bounds();
    const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
    const double antes = scrollde(h)->contenido().grupo().y;
    h.down(x, y);
    h.frames(1);
    EXPECT_DOUBLE_EQ(h.state().dificultad, 3); // a press chooses at once
    // Four steps of 25 with a frame after each, 100 upwards in total, so the scroll view sees a
    // drag and not one jump.
    for (int i = 1; i <= 4; ++i) {
        h.move(x, y - 25 * i);
        h.frames(1);
    }
    h.up(x, y - 100);
    h.frames(1);
    // Shows that the content really scrolled up. Without it the checks below could pass although
    // the gesture had not become a scroll.
    EXPECT_LT(scrollde(h)->contenido().grupo().y, antes);
    EXPECT_DOUBLE_EQ(h.state().dificultad, 2);
    EXPECT_EQ(core::valorsetting(h.state().settings, core::entrada_dificultad), "2");
    // The closing tag is part of the text searched for, so the value 2 of another entry cannot
    // satisfy it. State, tree, file and mark must all return to the earlier choice.
    EXPECT_NE(h.read_document("settings.xml").find("<actual>2</actual>\n</dificultad>"), std::string::npos);
    EXPECT_EQ(marcasvisibles(h, {"1", "2", "3"}), std::vector<std::string>{"2"});
}

TEST(Settings, PressingTheSelectedOptionRewritesTheSameContentOnPressAndRelease)
{
    Harness h;
    entrar(h, "menu_settings");
    const auto* boton = botones(h, "2").at(0); // difficulty 2, the shipped value
    scrollde(h)->posicionarcontenido(boton->y, 0);
    h.run_ms(100);
    const auto b = boton->content_bounds();
    const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
    const auto file = h.documents() / "settings.xml";
    const core::XmlNode antes = h.state().settings;
    // With the file gone, its presence after the press can only come from a write made by that
    // press.
    std::filesystem::remove(file);

    h.down(x, y);
    h.frames(1);
    ASSERT_TRUE(h.document_exists("settings.xml"));
    const std::string alpulsar = h.read_document("settings.xml");
    EXPECT_EQ(alpulsar, core::textosettings(h.state().settings));
    EXPECT_EQ(h.state().settings, antes);
    EXPECT_DOUBLE_EQ(h.state().dificultad, 2);
    // Removed again for the same reason: the release has to write the file itself, and the text
    // must equal what the press wrote.
    std::filesystem::remove(file);
    h.up(x, y);
    h.frames(1);
    EXPECT_EQ(h.read_document("settings.xml"), alpulsar);
    EXPECT_EQ(marcasvisibles(h, {"1", "2", "3"}), std::vector<std::string>{"2"});
}

TEST(Settings, ANewLanguageShowsOnTheNextScreenBuilt)
{
    Harness h;
    // The setting and the language in use are changed together, so that the settings tree and the
    // pictures agree when the screen is built.
    core::fijarsetting(h.state().settings, core::entrada_idioma, "spanish");
    h.state().actualizar_idioma("spanish");
    entrar(h, "menu_settings");
    ASSERT_NE(h.find_image("spanish/settings.png"), nullptr);

    // Looked up by picture, whose name has no language folder and is thus the same whichever
    // language is active.
    const auto english = h.find([](const DisplayObject& o) {
        auto* b = dynamic_cast<const Button*>(&o);
        return b && b->normal_file == "idioma_english.png";
    });
    ASSERT_EQ(english.size(), 1u);
    tocar(h, *english[0]);
    EXPECT_EQ(h.state().idioma, "english");
    EXPECT_EQ(core::valorsetting(h.state().settings, core::entrada_idioma), "english");
    EXPECT_NE(h.read_document("settings.xml").find("<actual>english</actual>\n</idioma>"), std::string::npos);
    // This screen keeps its pictures; the next one is built in english.
    EXPECT_NE(h.find_image("spanish/settings.png"), nullptr);
    h.go_to("menu_play_selectscreen");
    h.frames(2);
    EXPECT_NE(h.find_image("english/selectscreen_play.png"), nullptr);
}

TEST(LanguageScreen, ItsPicturesAreTheSameInEveryLanguage)
{
    Harness h;
    for (const std::string idioma : {"english", "chino", "ruso"}) {
        SCOPED_TRACE(idioma);
        h.state().actualizar_idioma(idioma);
        entrar(h, "menu_idioma");
        EXPECT_NE(h.find_image("language.png"), nullptr);
        EXPECT_NE(h.find_image("idioma_chino.png"), nullptr);
        // A mark's tag is made of the entry's number and the value, so this prefix selects the
        // marks of entry 5, one for each of the eleven languages. An rfind from position 0 that
        // returns 0 is a test for a prefix.
        EXPECT_EQ(h.find([](const DisplayObject& o) { return o.tag.rfind("marca:5:", 0) == 0; }).size(), 11u);
        // No picture may come from the folder of the active language, so a new language can be
        // chosen here without anything on the screen going out of date.
        EXPECT_TRUE(h.find([&](const DisplayObject& o) {
                         auto* i = dynamic_cast<const platform::Image*>(&o);
                         return i && i->file().rfind(idioma + "/", 0) == 0;
                     }).empty());
    }
}

TEST(LanguageScreen, FirstStartChoosesALanguageThenGoesOnToInfo)
{
    testing_support::HarnessOptions o;
    o.run_startup = true;
    o.installed_before = false;
    Harness h(o);
    // Time for start-up to run by itself as far as the language screen; the test does not enter
    // the scene.
    h.run_ms(1200);
    ASSERT_EQ(h.current_scene(), "menu_idioma");
    const auto spanish = h.find([](const DisplayObject& o) {
        auto* b = dynamic_cast<const Button*>(&o);
        return b && b->normal_file == "idioma_spanish.png";
    });
    ASSERT_EQ(spanish.size(), 1u);
    tocar(h, *spanish[0]);
    EXPECT_EQ(h.state().idioma, "spanish");
    ASSERT_TRUE(h.tap_button("back"));
    h.run_ms(600);
    EXPECT_EQ(h.current_scene(), "menu_info");
}

} // namespace

namespace {

// The mark of one of the desktop section's choices (not of the five entries).
bool marcadeescritorio(const std::string& tag)
{
    // The colon after the key keeps one key from matching another that merely begins with it. The
    // marks of the five entries carry a number there, as in marca:1:2, and so do not match.
    for (const core::OpcionEscritorio& opcion : core::opcionesescritorio())
        if (tag.rfind("marca:" + opcion.clave + ":", 0) == 0)
            return true;
    return false;
}

TEST(Settings, ADesktopAddsItsAimChoiceBelowTheFiveEntriesInAFileOfItsOwn)
{
    // Where everything of the five entries sits, on a phone and on a desktop.
    const auto posiciones = [](Harness& h) {
        // Tag and kind together name an object, so a difference between the two lists can be told
        // apart from a mere shift. The section's own rows and marks are left out, and so are
        // texts.
        std::vector<std::pair<std::string, platform::Bounds>> out;
        for (const auto* o : h.find([](const DisplayObject& o) { return o.parent() && o.parent()->tag == "scrollcontent"; }))
            if (o->tag.rfind("escritorio:", 0) != 0 && !marcadeescritorio(o->tag) && o->kind() != std::string("text"))
                out.emplace_back(o->tag + o->kind(), o->content_bounds());
        return out;
    };
    testing_support::HarnessOptions telefono;
    telefono.device = platform::DeviceKind::Ios;
    Harness ios(telefono);
    entrar(ios, "menu_settings");
    EXPECT_TRUE(ios.find([](const DisplayObject& o) { return o.tag.rfind("escritorio:", 0) == 0; }).empty());

    Harness h;
    entrar(h, "menu_settings");
    const auto enios = posiciones(ios), enescritorio = posiciones(h);
    // The lists are compared index by index, so they must be equally long first. This also
    // requires both devices to create the objects in the same order.
    ASSERT_EQ(enios.size(), enescritorio.size());
    for (std::size_t i = 0; i < enios.size(); ++i) {
        EXPECT_EQ(enios[i].first, enescritorio[i].first);
        EXPECT_DOUBLE_EQ(enios[i].second.y_min, enescritorio[i].second.y_min) << enios[i].first;
        EXPECT_DOUBLE_EQ(enios[i].second.x_min, enescritorio[i].second.x_min) << enios[i].first;
    }

    // True only if there is exactly one such mark and it is visible. A missing mark gives false,
    // just like a hidden one.
    const auto marca = [&](const std::string& valor) {
        const auto m = h.find([&](const DisplayObject& o) { return o.tag == "marca:aim:" + valor; });
        return m.size() == 1 && m[0]->visible;
    };
    EXPECT_TRUE(marca("pointer")); // nothing stored yet: the pointer scheme
    EXPECT_FALSE(marca("drag"));
    // Kept from before the tap, to show afterwards that the desktop choice left this file as it
    // was.
    const std::string settings = h.read_document("settings.xml");
    const auto filas = h.find([](const DisplayObject& o) { return o.tag == "escritorio:aim:drag"; });
    ASSERT_EQ(filas.size(), 1u);
    // Below the five entries' last row: the section comes after them.
    EXPECT_GT(filas[0]->content_bounds().y_min, enescritorio.back().second.y_max);
    tocar(h, *filas[0]);
    EXPECT_TRUE(marca("drag"));
    EXPECT_FALSE(marca("pointer"));
    // The whole text is compared, so only the option that was chosen may be written; the contrast
    // option, still at its default, has no line.
    EXPECT_EQ(h.read_document("preferencias_escritorio.txt"), "# Tarvexa desktop preferences\naim=drag\n");
    EXPECT_EQ(h.read_document("settings.xml"), settings);
    EXPECT_FALSE(core::apuntadopuntero(h.state()));
}

} // namespace

namespace {

// The first half goes from tap to file, the second from file to state and back to the marks on the
// screen.
TEST(Settings, TheContrastChoiceIsStoredReadBackAndAnUnknownValueFallsBackToNormal)
{
    Harness h;
    entrar(h, "menu_settings");
    const auto marca = [&](const std::string& valor) {
        const auto m = h.find([&](const DisplayObject& o) { return o.tag == "marca:contrast:" + valor; });
        return m.size() == 1 && m[0]->visible;
    };
    EXPECT_TRUE(marca("normal")); // nothing stored: the normal look
    EXPECT_FALSE(core::altocontraste(h.state()));
    const auto filas = h.find([](const DisplayObject& o) { return o.tag == "escritorio:contrast:high"; });
    ASSERT_EQ(filas.size(), 1u);
    tocar(h, *filas[0]);
    EXPECT_TRUE(marca("high"));
    EXPECT_EQ(h.read_document("preferencias_escritorio.txt"), "# Tarvexa desktop preferences\ncontrast=high\n");
    EXPECT_TRUE(core::altocontraste(h.state()));

    // Read back from the file as a restart reads it, and as a hand-written file may have it.
    struct Case { const char* fichero; bool alto; bool aviso; };
    // Only the unknown value gives a warning, and it counts as normal. A file that does not
    // mention contrast also means normal, but silently.
    const Case cases[] = {
        {"contrast=high\n", true, false},
        {"contrast=normal\n", false, false},
        {"contrast=shiny\n", false, true},
        {"aim=drag\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fichero);
        h.write_document("preferencias_escritorio.txt", c.fichero);
        platform::LogCapture log;
        // The state still holds the last case's result, and high when the loop begins. Loading
        // must therefore replace the old value: the second case fails if the high of the first one
        // stays.
        core::cargarpreferencias(h.state(), h.app().folders());
        EXPECT_EQ(core::altocontraste(h.state()), c.alto);
        EXPECT_EQ(log.contains("Preferencia no valida: contrast=shiny (se usa normal)"), c.aviso) << log.text();
        // The settings screen built again marks what was read.
        h.go_to("menu");
        // Leaving for the menu first makes entrar build the settings screen anew, with marks taken
        // from the value just loaded.
        h.frames(2);
        entrar(h, "menu_settings");
        EXPECT_EQ(marca("high"), c.alto);
        EXPECT_EQ(marca("normal"), !c.alto);
    }
}

} // namespace
