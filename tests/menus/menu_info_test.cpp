// The info and more-games screens: the instruction pages chosen by platform and language, the contact
// and credit buttons over their lines, every button's link, the panel layout at two sizes and the way back.

#include "support/harness.h"
#include "support/sonido_carga.h"

#include "core/startup.h"
#include "menus/menu_info.h"
#include "menus/menu_moregames.h"
#include "platform/audio/audio.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Button;
using platform::DisplayObject;
using platform::DeviceKind;
using testing_support::Harness;

// Fan-page (a) and e-mail (b) lines of the second page, units below 1674, by language.
struct Lineas {
    std::string idioma;
    // Added to 1674, the height of the first page, and multiplied by the screen ratio r, each
    // value gives the height in the content at which a button is centred. For english the fan-page
    // button is centred at (1674 + 220) * r = 1894 * r and the e-mail button at (1674 + 560) * r =
    // 2234 * r.
    double a, b;
};
// Two tests read this table: one compares it with what menus::lineascontacto returns, the other
// with where the buttons really stand. It is a second copy of the numbers, so moving a line in one
// language means changing its row here too. The english row is also what an unknown language is
// expected to get.
const Lineas kLineas[] = {
    {"spanish", 220, 580}, {"english", 220, 560}, {"chino", 225, 585},     {"indonesio", 220, 582},
    {"frances", 210, 545}, {"portugues", 250, 575}, {"italiano", 250, 580}, {"catala", 220, 560},
    {"ruso", 220, 575},    {"turco", 210, 565},   {"aleman", 240, 540},
};

// The two scenes name their accessor differently, so each is tried by its own cast. Null means
// that the current scene is neither of them; entrar asserts against that, which lets tocar
// dereference the result.
widgets::ScrollView* scrollde(Harness& h)
{
    auto* scene = h.app().scenes().current();
    if (auto* s = dynamic_cast<menus::MenuInfo*>(scene))
        return s->scrollmask();
    if (auto* s = dynamic_cast<menus::MenuMoregames*>(scene))
        return s->scroll();
    return nullptr;
}

// The build's links, as start-up reads them.
core::EnlacesJuego enlacesdelbuild(Harness& h)
{
    return core::leerenlaces(core::leerconfiguracion(h.app().folders()));
}

// The function returns void because the ASSERT macros need it. A failed assertion leaves only this
// helper, not the test that called it, though the test is still reported as failed.
void entrar(Harness& h, const std::string& scene)
{
    // The links are stored before the scene is entered, so they are in place when it is built.
    // Storing them on each entry also undoes what an earlier case of the same harness wrote, such
    // as the addresses of the mail test.
    h.state().enlaces = enlacesdelbuild(h);
    h.go_to(scene);
    h.frames(2);
    ASSERT_EQ(h.current_scene(), scene);
    ASSERT_NE(scrollde(h), nullptr);
}

// Returns a value, so it can only use EXPECT: a missing button is reported here with its id and
// the caller still receives null.
const Button* boton(Harness& h, const std::string& id)
{
    const auto* b = h.find_button(id);
    EXPECT_NE(b, nullptr) << id;
    return b;
}

// Gives null both when nothing shows the file and when the object found is not an Image, since a
// dynamic_cast of null is null again.
const platform::Image* imagen(Harness& h, const std::string& file)
{
    return dynamic_cast<const platform::Image*>(h.find_image(file));
}

// Scrolls an object of the content to the middle of the view and taps it.
void tocar(Harness& h, const DisplayObject& o)
{
    // In the content y is the object's top, so half its scaled height is added to reach the
    // centre.
    scrollde(h)->posicionarcontenido(o.y + o.local_bounds().height() * o.yscale / 2, 0);
    h.run_ms(100);
    // The bounds are read only after the scroll, because moving the content moves the object on
    // the screen and earlier bounds would send the tap to the wrong place.
    const auto b = o.content_bounds();
    h.tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
}

// The device is a harness option, so each case builds a harness of its own. The language is set
// before entrar because the screen picks its page files when it is built.
TEST(InfoScreen, ShowsTheFirstPageOfItsPlatformAndTheSecondOfItsLanguage)
{
    struct Case {
        DeviceKind device;
        std::string idioma;
        std::string pagina1, otra; // the first page shown, the variant that must not be
    };
    const Case cases[] = {
        {DeviceKind::Ios, "english", "english/infogame1_ios.png", "english/infogame1_android.png"},
        {DeviceKind::Ios, "chino", "chino/infogame1_ios.png", "chino/infogame1_android.png"},
        {DeviceKind::Android, "frances", "frances/infogame1_android.png", "frances/infogame1_ios.png"},
        {DeviceKind::Android, "ruso", "ruso/infogame1_android.png", "ruso/infogame1_ios.png"},
        {DeviceKind::Desktop, "aleman", "aleman/infogame1_desktop.png", "aleman/infogame1_android.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pagina1);
        testing_support::HarnessOptions o;
        o.device = c.device;
        Harness h(o);
        h.state().actualizar_idioma(c.idioma);
        entrar(h, "menu_info");
        const double r = h.state().ratiopantalla;
        // Left edge of a 749-unit page centred in a view that takes 0.8 of the screen width. With
        // a width of 960 and an r of 1 it would be (768 - 749) / 2 = 9.5.
        const double izquierda = (0.8 * h.state().anchopantalla - 749 * r) / 2;

        const auto* p1 = imagen(h, c.pagina1);
        const auto* p2 = imagen(h, c.idioma + "/infogame2.png");
        ASSERT_NE(p1, nullptr);
        ASSERT_NE(p2, nullptr);
        // Without this check a screen that loaded the pages of both platforms, one over the other,
        // would still pass.
        EXPECT_EQ(h.find_image(c.otra), nullptr);
        // A common parent means that the positions of both pages are in the same coordinates,
        // which the comparisons of x and y below depend on.
        ASSERT_EQ(p1->parent(), p2->parent());
        EXPECT_EQ(p1->parent()->tag, "scrollcontent");
        EXPECT_NEAR(p1->width, 749 * r, 1e-9);
        EXPECT_NEAR(p1->height, 1674 * r, 1e-9);
        EXPECT_NEAR(p2->height, 2200 * r, 1e-9);
        // Both centred in the view, the first 20 units down, the second right under it.
        for (const auto* p : {p1, p2})
            EXPECT_NEAR(p->x, izquierda, 1e-9);
        EXPECT_NEAR(p1->y, 20 * r, 1);
        EXPECT_NEAR(p2->y, p1->y + p1->height, 1);
    }
}

// The ratio belongs to the screen size, so there is one harness per size, and the languages are
// switched inside it by entering the scene again.
TEST(InfoScreen, ContactAndCreditButtonsStandOverTheirLinesInEveryLanguage)
{
    for (const auto& [W, H] : {std::pair{960, 640}, std::pair{1920, 1080}}) {
        testing_support::HarnessOptions o;
        o.width = W;
        o.height = H;
        Harness h(o);
        const double r = h.state().ratiopantalla;
        const double panel = 0.8 * W, izquierda = (panel - 749 * r) / 2;
        for (const auto& l : kLineas) {
            SCOPED_TRACE(l.idioma + " at " + std::to_string(W));
            h.state().actualizar_idioma(l.idioma);
            entrar(h, "menu_info");
            struct Esperado {
                std::string id, normal, pulsado;
                double centroy;          // content height of its centre
                std::optional<double> x; // its left edge; centred in the view when absent
            };
            // The first two centres depend on the language; the third is the same for each of
            // them. At 3622 units it lies on the second page, which runs from 1674 to 1674 + 2200
            // = 3874. Its x is counted from the left edge of the page, 228 units in, and not from
            // the edge of the view.
            const Esperado botones[] = {
                {"facebookoficial", "facebookoficial_nosel.png", "facebookoficial_sel.png", (1674 + l.a) * r, {}},
                {"emailoficial", "emailoficial_nosel.png", "emailoficial_sel.png", (1674 + l.b) * r, {}},
                {"plataforma", "plataforma_nosel.png", "plataforma_sel.png", 3622 * r, 228 * r + izquierda},
            };
            for (const auto& e : botones) {
                SCOPED_TRACE(e.id);
                const Button* b = boton(h, e.id);
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->parent()->tag, "scrollcontent");
                EXPECT_EQ(b->normal_file, e.normal);
                EXPECT_EQ(b->pressed_file, e.pulsado);
                EXPECT_DOUBLE_EQ(b->xscale, r);
                EXPECT_DOUBLE_EQ(b->yscale, r);
                // The button's width and height are unscaled, so they are multiplied by r before
                // they are compared with positions in the content.
                const double ancho = b->width * r, alto = b->height * r;
                // The button's y is its top edge while the table gives a centre, hence the half
                // height.
                EXPECT_NEAR(b->y + alto / 2, e.centroy, 1e-9);
                EXPECT_NEAR(b->x, e.x ? *e.x : (panel - ancho) / 2, 1e-9);
            }
        }
    }
}

// Each expected line is built from the links of the build instead of being written out here, so a
// change of link needs no change in the test.
TEST(InfoScreen, ButtonsOpenTheirLinks)
{
    Harness h;
    const core::EnlacesJuego enlaces = enlacesdelbuild(h);
    // An empty link would reduce the expected line to its bare prefix and the test would prove
    // nothing about where the button leads.
    ASSERT_FALSE(enlaces.fanpagejuego.empty());
    ASSERT_FALSE(enlaces.correosoporte.empty());
    ASSERT_FALSE(enlaces.webplataforma.empty());
    struct Case {
        std::string id;
        std::vector<std::string> lineas; // logged, in this order
    };
    const Case cases[] = {
        {"facebookoficial", {"accion: Facebook App Actual", "URL: " + enlaces.fanpagejuego}},
        {"emailoficial", {"URL: mailto:" + enlaces.correosoporte}},
        {"plataforma", {"URL: " + enlaces.webplataforma}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        entrar(h, "menu_info");
        // Started after the screen is entered, so that only what the tap logs is searched and
        // counted.
        platform::LogCapture log;
        const Button* b = boton(h, c.id);
        ASSERT_NE(b, nullptr);
        tocar(h, *b);
        std::size_t desde = 0;
        for (const auto& linea : c.lineas) {
            // The newline ties the match to the end of the logged line: a longer link that merely
            // begins with the expected one is not accepted.
            const auto donde = log.text().find(linea + "\n", desde);
            EXPECT_NE(donde, std::string::npos) << linea << " in\n" << log.text();
            // The next line is searched from this hit onwards, which is what checks the order.
            // After a miss the position stays, so the remaining lines are still looked for and
            // reported.
            desde = donde == std::string::npos ? desde : donde;
        }
        EXPECT_EQ(log.count("URL: "), 1);
        EXPECT_EQ(h.current_scene(), "menu_info");
    }
}

// Each address is tried twice: directly through menus::enlacecorreo, and through the button, where
// the log shows whether a link was opened.
TEST(InfoScreen, SupportMailOpensOnlyForAPlainAddress)
{
    struct Case {
        std::string direccion;
        bool abre;
    };
    // The accepted addresses have one @ and a domain with a dot, and may hold dots, a plus sign
    // and a hyphen. The rejected ones lack a part, have no dot in the domain, leave an empty piece
    // between or beside its dots, hold a second @, or contain a character that would add to the
    // link or the message: ?, &, %, a space or a newline.
    const Case cases[] = {
        {"support@tarvexa.example.com", true},
        {"first.last+games@mail-server.example.org", true},
        {"", false},
        {"support", false},
        {"@example.com", false},
        {"support@", false},
        {"support@localhost", false},
        {"a@b@example.com", false},
        {"support@example.com?bcc=everyone@example.com", false},
        {"support@example.com&body=hello", false},
        {"support@example.com\nBcc: everyone@example.com", false},
        {"sup port@example.com", false},
        {"%0Asupport@example.com", false},
        {"support@example..com", false},
        {"support@.example.com", false},
        {"support@example.com.", false},
    };
    Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direccion);
        const auto enlace = menus::enlacecorreo(c.direccion);
        ASSERT_EQ(enlace.has_value(), c.abre);
        if (enlace) {
            EXPECT_EQ(*enlace, "mailto:" + c.direccion);
        }

        // The screen opens the mail link or, for a bad address, logs it and opens nothing.
        entrar(h, "menu_info");
        // This has to follow entrar, which writes the links of the build. It also means that the
        // screen must read the address when the button is tapped, not keep the one it was built
        // with.
        h.state().enlaces.correosoporte = c.direccion;
        platform::LogCapture log;
        tocar(h, *boton(h, "emailoficial"));
        EXPECT_EQ(log.count("URL: "), c.abre ? 1 : 0);
        // Together with the count above, this makes the two outcomes exclusive: a good address
        // opens one link without the message, a bad one gives the message and no link.
        EXPECT_EQ(log.contains("Direccion de correo de soporte no valida"), !c.abre);
    }
}

TEST(InfoScreen, ContactLinesFollowTheLanguageAndFallBackToEnglish)
{
    for (const auto& l : kLineas) {
        SCOPED_TRACE(l.idioma);
        const auto got = menus::lineascontacto(l.idioma);
        EXPECT_DOUBLE_EQ(got.a, l.a);
        EXPECT_DOUBLE_EQ(got.b, l.b);
    }
    platform::LogCapture log;
    // A language without a row is expected to get the english values, 220 and 560, and to have its
    // name logged so that the gap can be noticed.
    const auto otro = menus::lineascontacto("klingon");
    EXPECT_DOUBLE_EQ(otro.a, 220);
    EXPECT_DOUBLE_EQ(otro.b, 560);
    EXPECT_TRUE(log.contains("klingon"));
}

TEST(MoreGames, ThreeButtonsShareOneScaleAndStayInThePanel)
{
    struct Esperado {
        std::string id, normal, pulsado;
        bool sangrado; // 0.2 x the panel's width in, else 30 x r
    };
    const Esperado botones[] = {
        {"Facebook Mosaiko", "mosaiko_facebook_nosel.png", "mosaiko_facebook_sel.png", false},
        {"Pago Mosaiko", "mosaiko_nosel.png", "mosaiko_sel.png", true},
        {"Free Mosaiko", "mosaiko_little_nosel.png", "mosaiko_little_sel.png", true},
    };
    for (const auto& [W, H] : {std::pair{960, 640}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(W);
        testing_support::HarnessOptions o;
        o.width = W;
        o.height = H;
        Harness h(o);
        entrar(h, "menu_moregames");
        const double r = h.state().ratiopantalla, panel = 0.8 * W;
        // A scale of 0 means that none has been taken yet; the first button sets it and the others
        // must match. The bottom starts at 0, the top of the content, so the first button is also
        // checked to stand 30 * r down.
        double escala = 0, masancho = 0, abajo = 0; // bottom of the row above
        for (const auto& e : botones) {
            SCOPED_TRACE(e.id);
            const Button* b = boton(h, e.id);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->parent()->tag, "scrollcontent");
            EXPECT_EQ(b->normal_file, e.normal);
            EXPECT_EQ(b->pressed_file, e.pulsado);
            EXPECT_DOUBLE_EQ(b->xscale, b->yscale);
            if (escala == 0)
                escala = b->xscale;
            EXPECT_DOUBLE_EQ(b->xscale, escala);
            masancho = std::max(masancho, b->width * b->xscale);
            EXPECT_NEAR(b->x, e.sangrado ? 0.2 * panel : 30 * r, 1e-9);
            // With a width of 960 the panel is 768 wide. Even the widest button allowed, 0.75 *
            // 768 = 576, set in by 0.2 * 768 = 153.6, ends at 729.6 and so fits.
            EXPECT_LE(b->x + b->width * b->xscale, panel);
            EXPECT_NEAR(b->y - abajo, 30 * r, 1);
            abajo = b->y + b->height * b->yscale;
        }
        // Checked after the loop, when the widest button is known. It may be any of the three, so
        // no row is named.
        EXPECT_NEAR(masancho, 0.75 * panel, 1e-9);
        // The spacer under the last button.
        const auto* espacio = h.find_text("\n");
        ASSERT_NE(espacio, nullptr);
        EXPECT_NEAR(espacio->size, 30 * r, 1e-9);
        EXPECT_NEAR(espacio->y, abajo + 20 * r, 1);
    }
}

TEST(MoreGames, ButtonsOpenMosaikosPages)
{
    Harness h;
    const core::EnlacesJuego enlaces = enlacesdelbuild(h);
    ASSERT_FALSE(enlaces.fanpagemosaiko.empty());
    ASSERT_FALSE(enlaces.mosaiko.tienda.ios_app_id.empty());
    ASSERT_FALSE(enlaces.mosaikofree.tienda.ios_app_id.empty());
    struct Case {
        std::string id, abre; // the logged line of what opens
    };
    // A store button is expected to log one line with both the iOS app and the Android package,
    // whatever the device of the harness, while the fan page is opened as an ordinary link.
    const Case cases[] = {
        {"Facebook Mosaiko", "URL: " + enlaces.fanpagemosaiko},
        {"Pago Mosaiko", "Store page: iOS app " + enlaces.mosaiko.tienda.ios_app_id + ", Android package " +
                             enlaces.mosaiko.tienda.android_package + " (google, amazon)"},
        {"Free Mosaiko", "Store page: iOS app " + enlaces.mosaikofree.tienda.ios_app_id + ", Android package " +
                             enlaces.mosaikofree.tienda.android_package + " (google, amazon)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        entrar(h, "menu_moregames");
        platform::LogCapture log;
        tocar(h, *boton(h, c.id));
        EXPECT_TRUE(log.contains("accion: " + c.id + "\n")) << log.text();
        EXPECT_TRUE(log.contains(c.abre + "\n")) << log.text();
        // One tap must run one button's action; a second such line would mean that a neighbouring
        // button answered too.
        EXPECT_EQ(log.count("accion: "), 1);
        EXPECT_EQ(h.current_scene(), "menu_moregames");
    }
}

TEST(InfoAndMoreGames, ShareTheListPanelWithTheirOwnTitleAndMargin)
{
    struct Case {
        std::string scene, title;
        double ancho, alto; // title, units
        double altura;      // title centre below the panel's top, in title heights
        double margen;      // header margin, units
    };
    // The title's centre lies 62 * 1 = 62 units below the panel's top on the info screen and 91 *
    // 0.7 = 63.7 units on the other. Its bottom edge is then at 62 + 31 = 93 units and at 63.7 +
    // 45.5 = 109.2 units.
    const Case cases[] = {
        {"menu_info", "info.png", 382, 62, 1, 30},
        {"menu_moregames", "english/moregames.png", 445, 91, 0.7, 25},
    };
    for (const auto& [W, H] : {std::pair{960, 640}, std::pair{1920, 1080}}) {
        testing_support::HarnessOptions o;
        o.width = W;
        o.height = H;
        Harness h(o);
        const double r = h.state().ratiopantalla;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.scene + " at " + std::to_string(W));
            entrar(h, c.scene);
            EXPECT_NE(h.find_image("presentacion.png"), nullptr);
            const auto* title = imagen(h, c.title);
            ASSERT_NE(title, nullptr);
            const platform::Group& panel = *title->parent();
            EXPECT_NEAR(title->width, c.ancho * r, 1e-9);
            EXPECT_NEAR(title->height, c.alto * r, 1e-9);
            // The title is placed by its centre, so this puts its left edge 20 * r inside the
            // panel.
            EXPECT_NEAR(title->x, 20 * r + title->width / 2, 1e-9);
            EXPECT_NEAR(title->y, c.altura * title->height, 1e-9);

            const Button* back = boton(h, "back");
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(back->parent(), &panel);
            EXPECT_EQ(back->normal_file, "english/back_no_sel.png");
            EXPECT_EQ(back->pressed_file, "english/back_sel.png");
            EXPECT_NEAR(back->x, 0.8 * W - 0.7 * back->width * r, 1e-9);
            EXPECT_NEAR(back->y, title->y, 1e-9);

            // The cast is unchecked and relies on the header rectangle being the panel's first
            // child. A child added before it would break the checks that follow.
            const auto& header = static_cast<const platform::Rect&>(*panel.children().front());
            // Top of whichever reaches higher, title or back button. It is negative if one of them
            // sticks out above the panel.
            const double arriba = std::min(title->y - title->height / 2, back->y - back->height * r / 2);
            const double abajo = std::max(title->y + title->height / 2, back->y + back->height * r / 2);
            // The minimum with 0 lets the header grow only for something above the panel's top. On
            // the info screen, if the title reaches lowest, the height is 93 * r - 0 + 30 * r =
            // 123 * r.
            EXPECT_NEAR(header.height, abajo - std::min(0.0, arriba) + c.margen * r, 1e-9);
            EXPECT_NEAR(header.width, 0.8 * W, 1e-9);
            EXPECT_DOUBLE_EQ(header.alpha, 0.7);
            std::vector<double> lineas;
            for (const auto& hijo : panel.children())
                if (auto* l = dynamic_cast<const platform::Line*>(hijo.get()))
                    lineas.push_back(header.height - l->points.front().y);
            EXPECT_EQ(lineas, (std::vector<double>{1 * r, 3 * r}));

            widgets::ScrollView& view = *scrollde(h);
            EXPECT_NEAR(view.interior().y, header.height + r, 1e-9);
            EXPECT_NEAR(view.altoscroll(), 0.75 * H, 1e-9);
            EXPECT_NEAR(view.anchoscroll(), 0.8 * W, 1e-9);
            EXPECT_NEAR(panel.x, 0.1 * W, 1e-9);
            // Header and view are centred on the screen as one block. With a height of 640 the
            // view takes 480, and half of what 160 leaves after the header goes above it.
            EXPECT_NEAR(panel.y, (H - header.height - 0.75 * H) / 2, 1e-9);
            EXPECT_EQ(view.fondobase().fill.a, 0.7);
            EXPECT_EQ(view.fondotexto().fill.r, 0);
            EXPECT_EQ(view.fondotexto().fill.a, 0.01);
            EXPECT_FALSE(view.definicion().fondobasedegradado);
            // Asserted because the next line dereferences it.
            ASSERT_TRUE(view.mascara());
            EXPECT_EQ(view.mascara()->fichero, "circlemask2.png");
        }
    }
}

TEST(InfoAndMoreGames, BackAndEscapeLeadToTheMainMenu)
{
    struct Case {
        std::string scene;
        bool tecla; // the Escape key rather than the back button
    };
    const Case cases[] = {
        {"menu_info", false}, {"menu_info", true}, {"menu_moregames", false}, {"menu_moregames", true}};
    Harness h;
    h.state().iniciojuego = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene + (c.tecla ? " by Escape" : " by the back button"));
        entrar(h, c.scene);
        platform::LogCapture log;
        if (c.tecla)
            h.app().inject_key(platform::Key::Escape);
        else
            ASSERT_TRUE(h.tap_button("back"));
        h.frames(1);
        EXPECT_TRUE(log.contains("Eventos eliminados"));
        // The change of scene takes time, so the request is checked in the log after one frame and
        // the result only after this wait.
        h.run_ms(600);
        EXPECT_EQ(h.current_scene(), "menu");
        // The scene left behind must be gone, not merely hidden under the menu.
        EXPECT_EQ(h.app().scenes().find(c.scene), nullptr);
    }
}

TEST(InfoAndMoreGames, ComingFromTheMainMenuCompletesTheCockingSound)
{
    struct Case {
        std::string desde, escena;
        double sonido;
        int canales;
    };
    // One channel is expected only when the screen is reached from the main menu with the sound at
    // 1. With the sound at 0, or from another scene, none is.
    const Case cases[] = {
        {"menu", "menu_info", 1, 1},        {"menu", "menu_info", 0, 0},
        {"menu_idioma", "menu_info", 1, 0}, {"menu", "menu_moregames", 1, 1},
        {"menu", "menu_moregames", 0, 0},   {"menu_play", "menu_moregames", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desde + " to " + c.escena + " sonido " + std::to_string(c.sonido));
        EXPECT_EQ(testing_support::canalesalentrar(c.desde, c.escena, c.sonido), c.canales);
    }
}

TEST(InfoScreen, FirstStartGoesFromTheLanguageScreenThroughInfoToTheMainMenu)
{
    testing_support::HarnessOptions o;
    o.run_startup = true;
    // Makes start-up treat this as a new installation, which opens the language screen first.
    o.installed_before = false;
    Harness h(o);
    h.run_ms(1200);
    ASSERT_EQ(h.current_scene(), "menu_idioma");
    ASSERT_TRUE(h.tap_button("back"));
    h.run_ms(600);
    ASSERT_EQ(h.current_scene(), "menu_info");
    EXPECT_NE(dynamic_cast<menus::MenuInfo*>(h.app().scenes().current()), nullptr);
    EXPECT_NE(h.find_image("info.png"), nullptr);
    EXPECT_TRUE(h.find([](const DisplayObject& d) { return d.tag == "standin"; }).empty());
    // The mark of a new installation must outlive the language screen and is cleared only by going
    // on from info to the main menu, as the last check shows.
    EXPECT_TRUE(h.state().recieninstalado);
    ASSERT_TRUE(h.tap_button("back"));
    h.run_ms(600);
    EXPECT_EQ(h.current_scene(), "menu");
    EXPECT_FALSE(h.state().recieninstalado);
}

} // namespace
