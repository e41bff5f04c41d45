/*
 * Checks the score formatter and the result window shown after a single screen. The fixture
 * selects a catalogue entry, then each window test opens the window with a score and looks at the
 * drawn rows, the stored ranking, the game state and the scene a button leads to. The entry has to
 * be selected and older scores stored before the window opens, because opening it ranks and saves
 * the score. Tests that leave the level call entrar before opening another window.
 */
#include "results/pantallapuntuacionsingle.h"

#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"
#include "results/ventanas_support.h"
#include "support/clasificaciones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace {

using results::VentanaSingle;
using ventanas_support::VentanasTest;

TEST(Formatearpuntos, DotsBeforeEveryCompleteGroupOfThreeAndAMinusWhenNegative)
{
    struct Case {
        double n;
        const char* texto;
    };
    // Rounding comes before grouping: -999999.6 becomes -1000000 and so gains a second dot, and
    // 12.5 goes up to 13.
    for (const Case& c : {Case{1234567, "1.234.567"}, Case{999, "999"}, Case{-1500, "-1.500"}, Case{0, "0"},
                          Case{1000, "1.000"}, Case{100000, "100.000"}, Case{-999999.6, "-1.000.000"},
                          Case{12.5, "13"}, Case{-7, "-7"}})
        EXPECT_EQ(results::formatearpuntos(c.n), c.texto) << c.n;
}

TEST(Formatearpuntos, TheEndsOfTheSixtyFourBitRangeShowWithOneSign)
{
    // The lowest value has no positive counterpart in 64 bits, so its sign cannot be split off by
    // plain negation. The highest one would not survive a trip through double, which has too few
    // digits for it.
    constexpr long long kMax = std::numeric_limits<long long>::max(), kMin = std::numeric_limits<long long>::min();
    EXPECT_EQ(results::formatearpuntos(kMax), "9.223.372.036.854.775.807");
    EXPECT_EQ(results::formatearpuntos(kMin), "-9.223.372.036.854.775.808");
    EXPECT_EQ(results::formatearpuntos(-1234567LL), "-1.234.567");
    // Doubles outside the 64-bit range stop at its nearest end, infinity included, and a NaN shows
    // as 0.
    EXPECT_EQ(results::formatearpuntos(9.3e18), "9.223.372.036.854.775.807");
    EXPECT_EQ(results::formatearpuntos(-9.3e18), "-9.223.372.036.854.775.808");
    EXPECT_EQ(results::formatearpuntos(std::numeric_limits<double>::infinity()), "9.223.372.036.854.775.807");
    EXPECT_EQ(results::formatearpuntos(std::numeric_limits<double>::quiet_NaN()), "0");
}

class Single : public VentanasTest {
protected:
    void SetUp() override
    {
        // The base class creates the harness here, and jugando writes into that harness's state,
        // so this call has to come first.
        VentanasTest::SetUp();
        jugando(1, "Single-Aleatorio");
    }
    // Read from the game state on each call, so it follows the screen selected last.
    std::string fichero() const { return h->state().ficheropuntos; }
    results::Puntuaciones guardadas() const { return results::leerpuntuaciones(h->app().folders(), fichero()); }
    // Joins rank and value as "1:5000", so one comparison covers the order, the numbering and the
    // scores.
    std::vector<std::string> valores() const
    {
        std::vector<std::string> out;
        for (const auto& e : guardadas().entradas)
            out.push_back(e.orden + ":" + e.valor);
        return out;
    }
};

TEST_F(Single, FirstPlayOfAScreenShowsOneYellowRowAndStoresIt)
{
    auto v = single(1234);
    ASSERT_TRUE(v);
    // A row is three texts: rank, dotted score and date. The new row has its own tag, so it can be
    // told apart from the stored ones.
    EXPECT_EQ(contenidos("filanueva"),
              (std::vector<std::string>{"1", "1.234", results::textofecha(results::fechalocal())}));
    EXPECT_TRUE(contenidos("fila").empty());
    EXPECT_EQ(v->p, 1);
    EXPECT_EQ(valores(), (std::vector<std::string>{"1:1234"}));
    EXPECT_EQ(h->find_image("english/text_outoftop_single.png"), nullptr);
    EXPECT_TRUE(h->find_image("english/ranking.png"));
    for (const char* id : {"repeat", "other", "menu", "twitter", "facebook"})
        EXPECT_TRUE(h->find_button(id)) << id;
}

TEST_F(Single, AScoreEqualToAStoredOneStandsDirectlyAboveIt)
{
    guardarpuntuaciones(fichero(), {5000, 3000, 1000});
    auto v = single(3000);
    // Only 5000 is above 3000, so the new score takes rank 2 and the stored 3000 moves to rank 3.
    EXPECT_EQ(v->p, 2);
    EXPECT_EQ(contenidos("fila"),
              (std::vector<std::string>{"1", "5.000", "1/1/2020", "3", "3.000", "1/1/2020", "4", "1.000", "1/1/2020"}));
    const auto nueva = textos("filanueva");
    // With three texts to a row, index 1 is the score of the first stored row and index 4 that of
    // the second; y grows downwards.
    const auto viejas = textos("fila");
    ASSERT_EQ(nueva.size(), 3u);
    // Rows in order on screen: 5000, the new 3000, the stored 3000.
    EXPECT_LT(viejas[1]->content_bounds().y_max, nueva[1]->content_bounds().y_min);
    EXPECT_LT(nueva[1]->content_bounds().y_max, viejas[4]->content_bounds().y_min);
    EXPECT_EQ(valores(), (std::vector<std::string>{"1:5000", "2:3000", "3:3000", "4:1000"}));
}

TEST_F(Single, AFullRankingAndALowerScoreShowAll25RowsAndTheOutOfTopImageAndLeaveTheFile)
{
    // The scores run from 100000 down to 76000, so 5 is below them all and gets rank 26, one past
    // the last place. All 25 stored rows are still drawn, three texts each, hence 75.
    std::vector<long long> llenas;
    for (int i = 0; i < 25; ++i)
        llenas.push_back(100000 - 1000 * i);
    guardarpuntuaciones(fichero(), llenas);
    const std::string antes = h->read_document(fichero());
    auto v = single(5);
    EXPECT_EQ(v->p, 26);
    EXPECT_TRUE(contenidos("filanueva").empty());
    EXPECT_EQ(contenidos("fila").size(), 75u);
    const auto* fuera = h->find_image("english/text_outoftop_single.png");
    ASSERT_TRUE(fuera);
    // Scrolled towards the image, which ends the content: it rests whole at the bottom of the list.
    const auto b = fuera->content_bounds();
    EXPECT_NEAR(b.y_max, 150 + 0.5 * 640, 1);
    EXPECT_EQ(h->read_document(fichero()), antes);
}

TEST_F(Single, ANegativeScoreIsFormattedWithAMinus)
{
    guardarpuntuaciones(fichero(), {200});
    auto v = single(-1500);
    // Index 1 is the score column. The dots belong to the display only: the file keeps the plain
    // number -1500.
    EXPECT_EQ(contenidos("filanueva")[1], "-1.500");
    EXPECT_EQ(valores(), (std::vector<std::string>{"1:200", "2:-1500"}));
}

TEST_F(Single, OtherInRandomModeNeverReplaysTheScreenJustPlayed)
{
    // At least three screens are needed here; with two, the draw may return to the screen just
    // played, as the next test shows.
    const std::size_t n = h->state().infopantallas.child.size();
    ASSERT_GE(n, 3u);
    std::set<std::string> elegidas;
    for (int vez = 0; vez < 30; ++vez) {
        // Walks through the catalogue from position 1 and wraps round after n, so the draw is
        // tried from different starting screens.
        const std::size_t k = static_cast<std::size_t>(vez) % n + 1;
        jugando(k, "Single-Aleatorio");
        single(100, 50);
        ASSERT_TRUE(h->tap_button("other"));
        const auto& estado = h->state();
        EXPECT_NE(estado.pantallaenjuego, pantalla(k).nombre);
        // The game state names the whole catalogue entry that was drawn.
        bool encontrada = false;
        for (std::size_t i = 1; i <= n; ++i)
            if (pantalla(i).nombre == estado.pantallaenjuego) {
                encontrada = true;
                EXPECT_EQ(estado.ficheropuntos, pantalla(i).fichero);
                EXPECT_EQ(estado.ficpantallaenjuego, pantalla(i).escena);
                EXPECT_EQ(estado.indicepuntuacionGC, core::anumero(pantalla(i).tablero));
            }
        EXPECT_TRUE(encontrada);
        elegidas.insert(estado.pantallaenjuego);
        // 400 ms is more than the 300 ms this transition takes.
        h->run_ms(400);
        EXPECT_EQ(h->current_scene(), "pantalla_transicion");
        entrar();
    }
    EXPECT_GE(elegidas.size(), 3u);
}

TEST_F(Single, WithTwoScreensTheStepOfTwoLandsOnTheSameScreen)
{
    // A reference into the live state: shrinking it shortens the catalogue the button draws from.
    // SetUp builds a new harness for each test, so the cut does not spread.
    auto& catalogo = h->state().infopantallas.child;
    catalogo.resize(2);
    std::set<std::string> elegidas;
    for (int vez = 0; vez < 20; ++vez) {
        jugando(1, "Single-Aleatorio");
        single(100, 50);
        ASSERT_TRUE(h->tap_button("other"));
        elegidas.insert(h->state().pantallaenjuego);
        h->run_ms(400);
        entrar();
    }
    // Starting at screen 1 of 2, a step of one reaches screen 2 and a step of two wraps back to
    // screen 1, so both names must turn up.
    EXPECT_EQ(elegidas, (std::set<std::string>{pantalla(1).nombre, pantalla(2).nombre}));
}

TEST_F(Single, FooterButtonsLeaveThroughTheirScenes)
{
    struct Case {
        std::string boton;
        std::string modalidad;
        std::string escena;
        double ms; // the transition's length
    };
    // What "other" does depends on the mode: with Single-Seleccionar it opens the selection menu
    // and leaves the screen in play unchanged, while in random mode it draws a new one.
    const Case cases[] = {
        {"repeat", "Single-Aleatorio", "pantalla_transicion", 300},
        {"other", "Single-Seleccionar", "menu_play_selectscreen", 1000},
        {"menu", "Single-Aleatorio", "menu_play", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boton);
        jugando(2, c.modalidad);
        const std::string antes = h->state().pantallaenjuego;
        auto v = single(100, 1200);
        platform::LogCapture log;
        ASSERT_TRUE(h->tap_button(c.boton));
        EXPECT_TRUE(log.contains("Eventos eliminados"));
        EXPECT_TRUE(h->app().scenes().transitioning());
        // Brackets the transition's length: with 300 ms it must still be running at 200 and be
        // over at 400.
        h->run_ms(c.ms - 100);
        EXPECT_TRUE(h->app().scenes().transitioning());
        h->run_ms(200);
        EXPECT_EQ(h->current_scene(), c.escena);
        EXPECT_EQ(h->state().pantallaenjuego, antes); // Repeat plays the same screen again
        // The blink timer and tween are held in the shared result state, not in the window, so
        // they do not end just because the window goes; leaving has to stop them.
        EXPECT_FALSE(h->results().estado().timerparpadeo.active());
        EXPECT_FALSE(h->results().estado().tweenparpadeo.active());
        entrar();
    }
}

TEST_F(Single, FooterButtonsWaitWhileAShareIsInProgress)
{
    struct Case {
        std::string red;
    };
    for (const Case& c : {Case{"twitter"}, Case{"facebook"}}) {
        SCOPED_TRACE(c.red);
        auto v = single(100);
        // Twitter's status belongs to the window and Facebook's to the shared result state. The
        // reference lets the same steps change either one in place.
        auto& estado = c.red == "twitter" ? v->estadotwitter : h->results().estado().estadofacebook;
        estado = std::string(results::kEnCurso);
        // The tap reaches the button, but the scene must not change; 500 ms would be enough for
        // the 300 ms transition to finish.
        ASSERT_TRUE(h->tap_button("repeat"));
        h->run_ms(500);
        EXPECT_EQ(h->current_scene(), "nivel_prueba");
        estado = std::string(results::kFallido); // the share ended
        ASSERT_TRUE(h->tap_button("repeat"));
        h->run_ms(500);
        EXPECT_EQ(h->current_scene(), "pantalla_transicion");
        entrar();
    }
}

TEST_F(Single, ShareButtonsLogTheStateAndHandThePressOver)
{
    // Stands in for the share flows and notes which network was called and for which type of
    // window.
    struct Registro : results::FlujosCompartir {
        std::vector<std::string>* visto;
        void facebook(results::VentanaResultado& v) override { visto->push_back("facebook " + std::string(v.tipo())); }
        void twitter(results::VentanaResultado& v) override { visto->push_back("twitter " + std::string(v.tipo())); }
    };
    auto v = single(100);
    const std::string antes = h->read_document(fichero());
    platform::LogCapture log;
    // With no recorder installed yet, a press logs the status and must leave the status, the score
    // and the stored file as they were.
    ASSERT_TRUE(h->tap_button("twitter"));
    ASSERT_TRUE(h->tap_button("facebook"));
    EXPECT_TRUE(log.contains("statustweet: Not sent"));
    EXPECT_TRUE(log.contains("statusfacebook: Not sent"));
    EXPECT_EQ(v->estadotwitter, "Not sent");
    EXPECT_EQ(v->S, 100);
    EXPECT_EQ(h->read_document(fichero()), antes);

    std::vector<std::string> visto;
    auto flujos = std::make_unique<Registro>();
    flujos->visto = &visto;
    h->results().instalarcompartir(std::move(flujos));
    ASSERT_TRUE(h->tap_button("twitter"));
    // A Twitter share in progress also blocks the Facebook button, so the list ends with the
    // single Twitter entry.
    v->estadotwitter = std::string(results::kEnCurso);
    ASSERT_TRUE(h->tap_button("facebook")); // the other network is busy
    // The recorder holds a plain pointer to the local list, so it is taken out before that list
    // goes out of scope.
    h->results().instalarcompartir(nullptr);
    EXPECT_EQ(visto, (std::vector<std::string>{"twitter Pantalla"}));
}

TEST_F(Single, TheShareGroupFadesInAndTheBadgesBlinkAgainstTheButtons)
{
    auto v = single(100, 100);
    EXPECT_EQ(v->grupocompartir->alpha, 0);
    h->run_ms(700); // 800 ms open
    EXPECT_DOUBLE_EQ(v->grupocompartir->alpha, 1);
    // This check falls at 2100 ms, 50 ms after the 2050 ms at which the first step ends. Moving on
    // by 1300 ms, the 300 + 1000 of one step, keeps the later checks just past the end of theirs.
    h->run_ms(1300); // first step: 750 + 300 + 1000 ms
    EXPECT_NEAR(v->badgetwitter->alpha, 1, 0.02);
    EXPECT_NEAR(v->botontwitter->alpha, 0.2, 0.02);
    EXPECT_NEAR(v->badgefacebook->alpha, 1, 0.02);
    // Once its share is sent, Facebook drops out of the blinking and settles with the button
    // opaque and the badge hidden, while Twitter goes on alternating.
    h->results().estado().estadofacebook = std::string(results::kEnviado);
    h->run_ms(1300); // second step
    EXPECT_NEAR(v->badgetwitter->alpha, 0, 0.02);
    EXPECT_NEAR(v->botontwitter->alpha, 1, 0.02);
    h->run_ms(1300); // third step: Twitter blinks on, Facebook stays steady
    EXPECT_NEAR(v->badgetwitter->alpha, 1, 0.02);
    EXPECT_NEAR(v->botonfacebook->alpha, 1, 0.02);
    EXPECT_NEAR(v->badgefacebook->alpha, 0, 0.02);
    // A blink is either waiting on the timer or moving in the tween, so one of the two being
    // active shows that it continues.
    EXPECT_TRUE(h->results().estado().timerparpadeo.active() || h->results().estado().tweenparpadeo.active());
}

TEST_F(Single, TheBonusReRankingKeepsOneEntryAtTheCurrentValue)
{
    guardarpuntuaciones(fichero(), {20000, 5000});
    auto v = single(500);
    const std::string antes = h->read_document(fichero());
    EXPECT_EQ(valores(), (std::vector<std::string>{"1:20000", "2:5000", "3:500"}));

    // The amount is added to the window's own score: 500 + 10000 = 10500, which moves the entry
    // from rank 3 to rank 2. The old 500 must leave the file, or the round would count twice.
    v->reclasificar(fichero(), results::kBonificacion);
    h->run_ms(800);
    EXPECT_EQ(v->S, 10500);
    EXPECT_EQ(contenidos("filanueva")[0], "2");
    EXPECT_EQ(contenidos("filanueva")[1], "10.500");
    EXPECT_EQ(valores(), (std::vector<std::string>{"1:20000", "2:10500", "3:5000"}));
    EXPECT_EQ(v->fototweet, (h->temporary() / "pantallapuntos.jpg").string());
    // The renewed pictures: the scene at its own size, and the shared copy at half of it.
    const auto entera = platform::image_size(h->temporary() / "pantallapuntos_original.jpg");
    const auto mitad = platform::image_size(h->temporary() / "pantallapuntos.jpg");
    ASSERT_TRUE(entera && mitad);
    EXPECT_EQ(mitad->width, entera->width / 2);
    EXPECT_EQ(mitad->height, entera->height / 2);
    EXPECT_EQ(entera->width, escena().W());

    // Taking the bonus back must restore the file character for character, including ranks and
    // dates.
    v->reclasificar(fichero(), -results::kBonificacion);
    h->run_ms(800);
    EXPECT_EQ(v->S, 500);
    EXPECT_EQ(contenidos("filanueva")[1], "500");
    EXPECT_EQ(h->read_document(fichero()), antes);
}

TEST_F(Single, ARecordGoesToTheLeaderboardOnlyWhenItBeatsTheBoardsBest)
{
    struct Case {
        const char* name;
        double mejor;
        long long puntos;
        bool logged;
        bool llena; // 25 stored scores above puntos: it stays out of the ranking
        bool enviado;
    };
    for (const Case& c : {Case{"beats the best", 1000, 1500, true, false, true},
                          Case{"equals the best", 1500, 1500, true, false, false},
                          Case{"not logged in", 1000, 1500, false, false, false},
                          Case{"out of the top", 1000, 1500, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so that scores stored by one case cannot change the rank in
        // the next. References into the state have to be taken after this call, because it
        // destroys the previous harness.
        nuevo();
        jugando(1, "Single-Aleatorio");
        auto& estado = h->state();
        if (c.llena) {
            std::vector<long long> llenas;
            // 900000 down to 876000: each of them beats 1500, which therefore falls outside the 25
            // places and is not sent, although it beats the board's best.
            for (int i = 0; i < 25; ++i)
                llenas.push_back(900000 - 1000 * i);
            guardarpuntuaciones(fichero(), llenas);
        }
        std::vector<std::pair<int, double>> enviados;
        estado.loggedIntoGC = c.logged;
        estado.puntuacionesGC = core::tablapuntuacionesGC({});
        // The board index counts from 1 and the table from 0.
        estado.puntuacionesGC[static_cast<std::size_t>(estado.indicepuntuacionGC) - 1].puntuacion = c.mejor;
        // Has to be set before the window opens, since opening it is what sends the score.
        testing_support::clasificaciones(estado).alenviar = [&](int fila, double p) { enviados.emplace_back(fila, p); };
        single(c.puntos);
        EXPECT_EQ(enviados.size(), c.enviado ? 1u : 0u);
        if (c.enviado) {
            EXPECT_EQ(enviados.front(), std::make_pair(static_cast<int>(estado.indicepuntuacionGC), 1500.0));
        }
    }
}

TEST_F(Single, LimpiarPantallaRemovesTheCurrentWindow)
{
    auto v = single(100);
    platform::LogCapture log;
    h->results().limpiar_pantalla();
    // The shared pointer keeps the window alive, so its removed flag can still be read. The button
    // is looked up after two more frames.
    EXPECT_TRUE(v->removed());
    EXPECT_TRUE(log.contains("ELIMINANDO PUNTUACIONES"));
    h->frames(2);
    EXPECT_FALSE(h->find_button("repeat"));
}

} // namespace
