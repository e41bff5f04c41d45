/*
 * Drives the score browser, the scene "scores", with its two tabs: one lists the screens and the
 * other the stored tours. The fixture builds a new game, lets the test write ranking files or set
 * the state, and enters the scene after that, because the lists are built on entry. Tests then tap
 * tabs and buttons or hold a row, let simulated time run, and read the drawn texts, the panels and
 * the files. A panel's x tells what is in view: 0 is the list, and minus the screen width is the
 * detail opened from it.
 */
#include "support/harness.h"

#include "core/game_state.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionscore.h"
#include "results/pantallapuntuacionsingle.h"
#include "results/scores.h"
#include "widgets/liblistView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using results::Scores;
using testing_support::Harness;
using widgets::ItemLista;

// The first `n` lines of a file, each with its line feed.
std::string lineas(const std::string& texto, int n)
{
    // A text with fewer lines comes back whole, and a last line without a line feed gains one. The
    // reset tests use this to build the file they expect: its kept first lines followed by the
    // closing tags.
    std::istringstream in(texto);
    std::string out, linea;
    for (int i = 0; i < n && std::getline(in, linea); ++i)
        out += linea + "\n";
    return out;
}

class ScoresTest : public ::testing::Test {
protected:
    void SetUp() override { nuevo(); }

    // A fresh game entering the browser, once `preparar` has written its files or set its state.
    void nuevo(const std::function<void()>& preparar = {})
    {
        // The old game is destroyed before the new one is built, so the two never exist together.
        // References to the scene, its rows or its panels taken before this call are no longer
        // valid after it.
        h.reset();
        h = std::make_unique<Harness>();
        // Runs when the harness exists but the browser does not, so that the lists find the files
        // and the leaderboard button finds the player's state.
        if (preparar)
            preparar();
        entrar();
    }
    void entrar()
    {
        h->go_to("scores");
        // Waits until the scene is in place and its transition is over. The limit of 600 frames
        // keeps a failed entry from looping for ever; scene() then throws on the wrong type.
        for (int i = 0; i < 600 && (h->app().scenes().transitioning() || h->current_scene() != "scores"); ++i)
            h->frames(1);
        h->frames(1);
    }
    Scores& scene() { return dynamic_cast<Scores&>(*h->app().scenes().current()); }
    double W() const { return h->state().anchopantalla; }

    // Both positions count from 1. The tests use field 1 for the name shown, 3 for the ranking
    // file and 8 for the picture.
    std::string campo(std::size_t pantalla, std::size_t posicion) const
    {
        return h->state().infopantallas.child_at(pantalla)->child_at(posicion)->text();
    }

    // A per-screen file holding `valores` (best first), dated "1/1/2020", its best ever `maxima`.
    void guardarpuntuaciones(const std::string& fichero, const std::vector<long long>& valores, long long maxima)
    {
        // Starts from the stored document and replaces its entries and best score, so the rest of
        // what was read is kept.
        results::Puntuaciones p = results::leerpuntuaciones(h->app().folders(), fichero);
        p.entradas.clear();
        // Independent of the list, so a test can store a best ever of 7777 above entries of 900
        // and 800 and check that it outlives them.
        p.puntuacionmaxima = std::to_string(maxima);
        // Each value is ranked against those already added, and the result replaces p: 3000, 1500
        // and -1200 take ranks 1, 2 and 3.
        for (long long v : valores)
            p = results::conpuntuacion(p, results::rangopuntuacion(p, v), v, "1/1/2020");
        h->write_document(fichero, results::textopuntuaciones(p));
    }
    // Stored tours, the n-th scoring `cada[n]` on every screen, dated "5/6/2021".
    void guardartours(const std::vector<long long>& cada)
    {
        results::RankingTour ranking = results::leerrankingtour(h->app().folders());
        ranking.tours.clear();
        for (std::size_t n = 0; n < cada.size(); ++n) {
            results::TourEnCurso t = results::tournuevo(std::to_string(n + 1), h->state().infopantallas);
            // Running total over the screens of one tour: with 100 per screen the accumulated
            // scores are 100, 200, 300 and so on.
            long long suma = 0;
            for (auto& p : t.pantallas) {
                suma += cada[n];
                p.score = std::to_string(cada[n]);
                p.scoreacump = std::to_string(suma);
            }
            // The place in the ranking comes from the total, so the values may be given in any
            // order: of 150, 12345 and -20, the second tour is listed first.
            ranking = results::contour(ranking, results::tourcompletado(t, {5, 6, 2021}));
        }
        h->write_document("puntuaciontour.xml", results::textorankingtour(ranking));
    }

    void solapa(const std::string& tag)
    {
        // A failed assertion in a helper ends the helper and not the test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(h->tap_object([&](const platform::DisplayObject& o) { return o.tag == tag; }));
        h->frames(2);
    }
    // Holds a row long enough to open it, lets go, and waits for the slide to end.
    void abrir(const ItemLista& fila)
    {
        // Aims at the middle of the row where it is now.
        const auto b = fila.content_bounds();
        const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
        h->down(x, y);
        h->run_ms(150);
        h->up(x, y);
        h->run_ms(600);
    }
    bool pulsar(const std::string& boton)
    {
        // Tells whether the button could be tapped, and waits in either case, so that slides and
        // window changes are over when the caller looks.
        const bool hecho = h->tap_button(boton);
        h->run_ms(600);
        return hecho;
    }

    // The texts drawn in a group, in drawing order.
    std::vector<std::string> textos(const platform::DisplayObject& en) const
    {
        std::vector<std::string> out;
        // Goes depth first through nested groups. It is a std::function because the lambda has to
        // call itself by name.
        std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
            if (auto* t = dynamic_cast<const platform::Text*>(&o))
                out.push_back(t->text());
            if (auto* g = dynamic_cast<const platform::Group*>(&o))
                for (const auto& c : g->children())
                    walk(*c);
        };
        walk(en);
        return out;
    }
    std::vector<std::string> botones(const platform::DisplayObject& en) const
    {
        std::vector<std::string> out;
        // The same walk as in textos, collecting the ids of the buttons.
        std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
            if (auto* b = dynamic_cast<const platform::Button*>(&o))
                out.push_back(b->id);
            if (auto* g = dynamic_cast<const platform::Group*>(&o))
                for (const auto& c : g->children())
                    walk(*c);
        };
        walk(en);
        return out;
    }
    const results::pantallapuntuacionscore::VentanaDetalle* detalle(const Scores::Panel& panel) const
    {
        // A closed window can still be among the children after it is marked as removed, so such
        // ones are passed over. The result is null when no detail is open.
        for (const auto& hijo : panel.grupo->children())
            if (auto* v = dynamic_cast<const results::pantallapuntuacionscore::VentanaDetalle*>(hijo.get()))
                if (!v->removed())
                    return v;
        return nullptr;
    }
    bool enpanel(const Scores::Panel& panel, const std::string& imagen) const
    {
        // Climbs from each matching image through its parents up to the panel's group. The
        // no-scores picture can be in either panel, so finding it somewhere on the stage would not
        // tell which one shows it.
        return !h->find([&](const platform::DisplayObject& o) {
                   auto* i = dynamic_cast<const platform::Image*>(&o);
                   if (!i || i->file() != imagen)
                       return false;
                   for (const platform::Group* p = o.parent(); p; p = p->parent())
                       if (p == panel.grupo.get())
                           return true;
                   return false;
               }).empty();
    }

    std::unique_ptr<Harness> h;
};

TEST_F(ScoresTest, SingleTabListsEveryScreenWithItsNameAndPicture)
{
    Scores& s = scene();
    EXPECT_TRUE(testing_support::shown(*s.panelsingle().grupo));
    EXPECT_FALSE(testing_support::shown(*s.paneltour().grupo));
    EXPECT_EQ(h->find_image("solapa_single_sel.png")->tag, "solapasingle");
    EXPECT_EQ(h->find_image("solapa_tour_nosel.png")->tag, "solapatour");

    // The rows follow the order of the catalogue; row i - 1 belongs to screen i.
    const auto filas = s.panelsingle().lista->items();
    const std::size_t pantallas = h->state().infopantallas.child.size();
    ASSERT_EQ(filas.size(), pantallas);
    for (std::size_t i = 1; i <= pantallas; ++i) {
        SCOPED_TRACE(i);
        const ItemLista& fila = *filas[i - 1];
        EXPECT_EQ(std::get<std::string>(fila.parametro1pantalladetalle), campo(i, 3));
        EXPECT_EQ(textos(fila), (std::vector<std::string>{campo(i, 1)}));
        ASSERT_EQ(fila.num_children(), 3u);
        const auto* icono = dynamic_cast<const platform::Image*>(fila.child(2));
        ASSERT_TRUE(icono);
        EXPECT_EQ(icono->file(), campo(i, 8));
        // The list is 0.6 of the screen wide, and the icon stands at a tenth of that.
        EXPECT_DOUBLE_EQ(icono->x, 0.6 * W() / 10);
        // The name starts at a third of the list and fits within 0.65 of the row.
        const auto* nombre = dynamic_cast<const platform::Text*>(fila.child(1));
        EXPECT_DOUBLE_EQ(nombre->x, 0.6 * W() / 3);
        // 0.65 of a row height of 70 allows 45.5.
        EXPECT_LT(nombre->height(), 0.65 * 70);
        EXPECT_GT(nombre->height(), 0);
    }
    ASSERT_TRUE(s.panelsingle().lista->scrollBar);
    EXPECT_EQ(s.panelsingle().lista->scrollBar->fill.r, 1);
    EXPECT_DOUBLE_EQ(s.panelsingle().menu->x, W() / 2);
    // This tab has no Reset of its own: a screen is reset from its detail.
    EXPECT_FALSE(s.panelsingle().reset);
}

TEST_F(ScoresTest, TourTabListsTheStoredToursOrTheNoScoresRow)
{
    struct Case {
        std::vector<long long> cada; // each tour's score on every screen
        std::vector<std::vector<std::string>> filas;
    };
    // Ten screens: totals of ten times the per-screen score, best first.
    const Case cases[] = {
        {{}, {}},
        {{150, 12345, -20}, {{"1", "123.450", "5/6/2021"}, {"2", "1.500", "5/6/2021"}, {"3", "-200", "5/6/2021"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.cada.size());
        // The tours have to be on disk before the browser is entered, hence a new game for each
        // case.
        nuevo([&] { guardartours(k.cada); });
        Scores& s = scene();
        solapa("solapatour");
        ASSERT_FALSE(s.singleseleccionado());
        EXPECT_TRUE(testing_support::shown(*s.paneltour().grupo));
        EXPECT_FALSE(testing_support::shown(*s.panelsingle().grupo));
        EXPECT_TRUE(h->find_image("solapa_tour_sel.png"));

        const auto filas = s.paneltour().lista->items();
        const bool hay = !k.cada.empty();
        EXPECT_EQ(s.haytours(), hay);
        if (hay) {
            ASSERT_EQ(filas.size(), k.filas.size());
            for (std::size_t i = 0; i < filas.size(); ++i)
                EXPECT_EQ(textos(*filas[i]), k.filas[i]);
            // When there is something to reset, Menu and Reset stand side by side, each 0.15 of
            // the screen width from the centre.
            EXPECT_DOUBLE_EQ(s.paneltour().menu->x, W() / 2 - 0.6 * W() / 4);
            ASSERT_TRUE(s.paneltour().reset);
            EXPECT_DOUBLE_EQ(s.paneltour().reset->x, W() / 2 + 0.6 * W() / 4);
            continue;
        }
        // No tours: one row with the no-scores picture, Menu centred, no Reset, and the row opens nothing.
        ASSERT_EQ(filas.size(), 1u);
        EXPECT_TRUE(enpanel(s.paneltour(), "english/text_noscores.png"));
        EXPECT_DOUBLE_EQ(s.paneltour().menu->x, W() / 2);
        EXPECT_FALSE(s.paneltour().reset);
        abrir(*filas[0]);
        EXPECT_DOUBLE_EQ(s.paneltour().grupo->x, 0);
        EXPECT_FALSE(detalle(s.paneltour()));
    }
}

// A ranking file far longer than its 25 tours (hand-made, or another version's) lists the first 25 as the
// file ranks them, read once; the list is as long as those 25 rows.
TEST_F(ScoresTest, ALongTourRankingListsItsFirstTwentyFiveTours)
{
    nuevo([&] {
        results::RankingTour ranking;
        ranking.puntuacionmaxima = "900";
        // The totals fall from 999 to 600, so row 25 must show 1000 - 25 = 975.
        for (int i = 1; i <= 400; ++i)
            ranking.tours.push_back({std::to_string(i), {{"Fixed Balls", "", "1", "1"}}, std::to_string(1000 - i),
                                     std::to_string(i), "1/1/2020"});
        h->write_document("puntuaciontour.xml", results::textorankingtour(ranking));
    });
    Scores& s = scene();
    solapa("solapatour");
    const auto filas = s.paneltour().lista->items();
    ASSERT_EQ(filas.size(), 25u);
    EXPECT_EQ(textos(*filas.front()), (std::vector<std::string>{"1", "999", "1/1/2020"}));
    EXPECT_EQ(textos(*filas.back()), (std::vector<std::string>{"25", "975", "1/1/2020"}));
    // A row takes its scaled height, rounded down, and 2 more: at a ratio of 1 that is 72, and
    // 1800 for the 25 rows.
    EXPECT_DOUBLE_EQ(s.paneltour().lista->altocapa(), 25 * (std::floor(70 * h->state().ratiopantalla) + 2));
}

TEST_F(ScoresTest, ADetailShowsTheScreensRankingAndBackSlidesItAway)
{
    struct Case {
        std::size_t pantalla;
        std::vector<long long> valores;
        std::vector<std::string> textos; // rank, score and date of each row
        bool reset;
    };
    const Case cases[] = {
        {2, {3000, 1500, -1200}, {"1", "3.000", "1/1/2020", "2", "1.500", "1/1/2020", "3", "-1.200", "1/1/2020"}, true},
        {1, {}, {}, false}, // never played: the seed's empty ranking
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pantalla);
        nuevo([&] {
            if (!k.valores.empty())
                guardarpuntuaciones(campo(k.pantalla, 3), k.valores, 5000);
        });
        Scores& s = scene();
        abrir(*s.panelsingle().lista->items()[k.pantalla - 1]);
        // The detail is a child of the panel's group and stands at x = W in it. Moving the group
        // to -W takes the list off to the left and puts the detail at 0 on the screen.
        EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, -W());
        const auto* v = detalle(s.panelsingle());
        ASSERT_TRUE(v);
        EXPECT_DOUBLE_EQ(v->x, W());
        EXPECT_EQ(textos(*v), k.textos);
        EXPECT_EQ(enpanel(s.panelsingle(), "english/text_noscores.png"), k.textos.empty());
        const auto* atras = h->find_button("back");
        ASSERT_TRUE(atras);
        // Back moves 0.175 of the width to the left to make room for Reset, and stays centred when
        // an empty ranking leaves nothing to reset.
        EXPECT_DOUBLE_EQ(atras->x, k.reset ? W() / 2 - 0.7 * W() / 4 : W() / 2);
        EXPECT_EQ(h->find_button("reset") != nullptr, k.reset);

        ASSERT_TRUE(pulsar("back"));
        EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, 0);
        EXPECT_FALSE(detalle(s.panelsingle()));
        // And the list opens again.
        abrir(*s.panelsingle().lista->items()[k.pantalla - 1]);
        EXPECT_TRUE(detalle(s.panelsingle()));
    }
}

TEST_F(ScoresTest, ResettingAScreenKeepsItsFirstLinesAfterAConfirmation)
{
    struct Case {
        const char* respuesta;
        bool vaciado;
    };
    for (const Case k : {Case{"yes", true}, Case{"no", false}}) {
        SCOPED_TRACE(k.respuesta);
        // Copied as a string from the first game, because the nuevo call below destroys that game.
        const std::string fichero = campo(3, 3);
        nuevo([&] { guardarpuntuaciones(fichero, {900, 800}, 7777); });
        const std::string antes = h->read_document(fichero);
        Scores& s = scene();
        abrir(*s.panelsingle().lista->items()[2]);
        ASSERT_TRUE(pulsar("reset"));
        // The overlay takes every touch: Back below it does nothing.
        ASSERT_TRUE(h->find_image("english/text_resetscores.png"));
        // Presses the spot where Back is drawn with Reset beside it: y is 96 + 70 + 320 + 35 =
        // 521. If the press got through, the detail would slide away and the next assertion would
        // fail.
        h->tap(W() / 2 - 0.7 * W() / 4, 0.15 * 640 + 70 + 0.5 * 640 + 35);
        h->run_ms(600);
        ASSERT_TRUE(detalle(s.panelsingle()));
        ASSERT_TRUE(pulsar(k.respuesta));
        EXPECT_FALSE(h->find_image("english/text_resetscores.png"));
        if (!k.vaciado) {
            // Answering no leaves both the file and the open detail untouched.
            EXPECT_EQ(h->read_document(fichero), antes);
            EXPECT_TRUE(detalle(s.panelsingle()));
            continue;
        }
        // The first three lines are kept as they were and the entries are dropped, leaving just
        // the two closing tags after them.
        EXPECT_EQ(h->read_document(fichero), lineas(antes, 3) + "</pantalla>\n</puntuaciones>\n");
        // The best ever is in the kept lines, so it survives the reset although no entry is left.
        EXPECT_NE(lineas(antes, 3).find("puntuacionmaxima='7777'"), std::string::npos);
        EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, 0);
        EXPECT_FALSE(detalle(s.panelsingle()));
        // The temporary file of the rewriting must be gone once the reset is done.
        EXPECT_FALSE(h->document_exists("ficheropuntuaciontmp.xml"));
        // Opening the row again proves that the detail now shows the emptied file, without a
        // Reset.
        abrir(*s.panelsingle().lista->items()[2]);
        EXPECT_TRUE(enpanel(s.panelsingle(), "english/text_noscores.png"));
        EXPECT_FALSE(h->find_button("reset"));
    }
}

TEST_F(ScoresTest, ResettingTheTourRankingLeavesTheNoScoresRowAndTheBestTotal)
{
    nuevo([&] { guardartours({400, 300}); });
    const std::string antes = h->read_document("puntuaciontour.xml");
    Scores& s = scene();
    solapa("solapatour");
    // Kept as an address to compare with and not to be followed, since the reset puts another list
    // in its place.
    const auto* vieja = s.paneltour().lista.get();
    ASSERT_TRUE(pulsar("reset"));
    ASSERT_TRUE(pulsar("yes"));
    // Together with the wait inside pulsar this gives 1200 ms, by when the panel must be back at
    // full alpha.
    h->run_ms(600);
    // Here two lines are kept, against three in a screen's file, and one closing tag follows.
    EXPECT_EQ(h->read_document("puntuaciontour.xml"), lineas(antes, 2) + "</puntuaciones>\n");
    // 400 on each of ten screens gives the best total of 4000.
    EXPECT_NE(lineas(antes, 2).find("puntuacionmaxima='4000'"), std::string::npos);
    EXPECT_NE(s.paneltour().lista.get(), vieja);
    EXPECT_FALSE(s.haytours());
    EXPECT_EQ(s.paneltour().lista->items().size(), 1u);
    EXPECT_TRUE(enpanel(s.paneltour(), "english/text_noscores.png"));
    EXPECT_FALSE(s.paneltour().reset);
    EXPECT_FALSE(h->find_button("reset"));
    EXPECT_DOUBLE_EQ(s.paneltour().menu->x, W() / 2);
    EXPECT_DOUBLE_EQ(s.paneltour().grupo->alpha, 1);
}

TEST_F(ScoresTest, ATourDetailShowsEveryScreenItsTotalAndItsRank)
{
    nuevo([&] { guardartours({250, 100}); });
    Scores& s = scene();
    solapa("solapatour");
    // The second row is the tour with 100 per screen, as the one with 250 ranks first.
    abrir(*s.paneltour().lista->items()[1]);
    const auto* v = detalle(s.paneltour());
    ASSERT_TRUE(v);
    std::vector<std::string> esperados;
    const std::size_t pantallas = h->state().infopantallas.child.size();
    for (std::size_t i = 1; i <= pantallas; ++i) {
        esperados.push_back(campo(i, 1));
        esperados.push_back("100");
        // The third text is the total so far: 100 on the first screen, 200 on the second, and
        // "1.000" on the tenth.
        esperados.push_back(results::formatearpuntos(100.0 * static_cast<double>(i)));
    }
    esperados.push_back("2"); // the rank, after the table
    EXPECT_EQ(textos(*v), esperados);
    EXPECT_TRUE(enpanel(s.paneltour(), "english/text_tour_ranking.png"));
    EXPECT_TRUE(enpanel(s.paneltour(), "english/scoredetail.png"));
    EXPECT_EQ(botones(*v), (std::vector<std::string>{"back"})); // a stored tour is reset with the ranking only
    ASSERT_TRUE(pulsar("back"));
    EXPECT_DOUBLE_EQ(s.paneltour().grupo->x, 0);
    EXPECT_FALSE(detalle(s.paneltour()));
}

TEST_F(ScoresTest, SwitchingTabsAndBackPutsAnOpenDetailAway)
{
    Scores& s = scene();
    abrir(*s.panelsingle().lista->items()[0]);
    ASSERT_TRUE(detalle(s.panelsingle()));
    // This helper waits two frames, far less than a slide takes. Finding x at 0 after it shows
    // that the panel was put back at once and did not slide.
    solapa("solapatour");
    EXPECT_DOUBLE_EQ(s.paneltour().grupo->x, 0);
    solapa("solapasingle");
    EXPECT_TRUE(s.singleseleccionado());
    EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, 0);
    EXPECT_FALSE(detalle(s.panelsingle()));
    // Gives any slide left over from the opening time to show itself: the panel must still be at
    // 0.
    h->run_ms(600);
    EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, 0);
    abrir(*s.panelsingle().lista->items()[1]);
    EXPECT_TRUE(detalle(s.panelsingle()));
}

TEST_F(ScoresTest, TheLeaderboardButtonOnlyForASignedInPlayer)
{
    struct Case {
        const char* name;
        bool dentro;
        const char* plataforma;
        const char* imagen;
        double xscale;
    };
    const Case cases[] = {
        {"not signed in", false, "Apple", nullptr, 0},
        {"Game Center", true, "Apple", "gamecenter_nosel.png", 0.55},
        {"Google Play Games", true, "Android", "googleplay_nosel.png", 0.65},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The state is set before the browser is entered, since the button is made on entry or
        // left out.
        nuevo([&] {
            core::GameState& e = h->state();
            e.loggedIntoGC = k.dentro;
            e.plataforma = k.plataforma;
            e.puntuacionesGC = core::tablapuntuacionesGC({});
        });
        const auto* boton = h->find_button("leaderboard");
        // For a player who is not signed in there must be no button, and the case ends there.
        ASSERT_EQ(boton != nullptr, k.imagen != nullptr);
        if (!boton)
            continue;
        EXPECT_EQ(boton->normal_file, k.imagen);
        EXPECT_DOUBLE_EQ(boton->xscale, k.xscale);
        EXPECT_DOUBLE_EQ(boton->yscale, 0.55);
        EXPECT_DOUBLE_EQ(boton->x, W() / 2);
        EXPECT_DOUBLE_EQ(boton->y, 70 - boton->height / 4);
        ASSERT_TRUE(h->tap_button("leaderboard"));
        h->frames(2);
        EXPECT_TRUE(h->app().leaderboard().view_open());
        // The view opens in both cases. On Apple the group board is checked, and on the other
        // platform the flag in the game state.
        if (std::string(k.plataforma) == "Apple")
            EXPECT_EQ(h->app().leaderboard().view_board(), "grp.Tour");
        else
            EXPECT_TRUE(h->state().vistaleaderboard);
    }
}

TEST_F(ScoresTest, TheBackKeyClosesTheConfirmationThenTheDetailThenTheBrowser)
{
    nuevo([&] { guardarpuntuaciones(campo(2, 3), {500}, 500); });
    Scores& s = scene();
    const auto& fila = *s.panelsingle().lista->items()[1];
    const auto b = fila.content_bounds();
    // Pressed step by step and not through abrir, which would wait until the slide is over.
    h->down((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->run_ms(150);
    h->up((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    // Back while the window is still sliding in takes the panel home from where it is.
    h->run_ms(200);
    // Both bounds are strict: they prove that Back arrives in the middle of the slide.
    ASSERT_LT(s.panelsingle().grupo->x, 0);
    ASSERT_GT(s.panelsingle().grupo->x, -W());
    s.on_back();
    h->run_ms(600);
    EXPECT_DOUBLE_EQ(s.panelsingle().grupo->x, 0);
    EXPECT_FALSE(detalle(s.panelsingle()));

    abrir(fila);
    ASSERT_TRUE(pulsar("reset"));
    ASSERT_TRUE(h->find_image("english/text_resetscores.png"));
    // Each Back takes away one layer, the topmost: first the confirmation, then the detail, then
    // the scene.
    s.on_back();
    h->frames(2);
    EXPECT_FALSE(h->find_image("english/text_resetscores.png"));
    EXPECT_TRUE(detalle(s.panelsingle()));
    // Back on the confirmation counts as a no, so the stored 500 is still in the file.
    EXPECT_NE(h->read_document(campo(2, 3)).find("<valor>500</valor>"), std::string::npos);
    s.on_back();
    h->run_ms(600);
    EXPECT_FALSE(detalle(s.panelsingle()));
    EXPECT_EQ(h->current_scene(), "scores");
    s.on_back();
    h->run_ms(600);
    EXPECT_EQ(h->current_scene(), "menu");
}

TEST_F(ScoresTest, MenuLeavesForTheMainMenuWithTheListsStopped)
{
    Scores& s = scene();
    // A copy of the shared pointer keeps the list alive after the scene is gone, so that it can
    // still be asked whether it is gliding.
    auto lista = s.panelsingle().lista;
    ASSERT_TRUE(pulsar("menu"));
    h->run_ms(600);
    EXPECT_EQ(h->current_scene(), "menu");
    EXPECT_FALSE(lista->planeando());
}

} // namespace
