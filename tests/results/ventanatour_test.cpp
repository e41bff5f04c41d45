/*
 * Checks the result window shown between the screens of a tour. The fixture writes two documents,
 * the ranking of stored tours and the tour in progress, then opens the window with the score of
 * the current screen. The window adds that score to the tour, shows its rank and saves the
 * progress; after the last screen it also ranks the whole tour and prepares a blank one. The tests
 * read both documents back from disk, so they check what a later session would find.
 */
#include "results/pantallapuntuacionsingle.h"

#include "results/ventanas_support.h"
#include "support/clasificaciones.h"

#include <gtest/gtest.h>

namespace {

using results::PantallaTour;
using results::TourEnCurso;
using ventanas_support::VentanasTest;

// Fixture that puts a tour at a chosen point. Its helpers write through the current harness, so
// after a call to nuevo both documents have to be prepared again before the window is opened.
class Tour : public VentanasTest {
protected:
    std::size_t pantallas() const { return h->state().infopantallas.child.size(); }

    // The tour in progress with `puntos` scored on the first screens, the next one being the one after them.
    void encurso(const std::vector<long long>& puntos, const std::string& id = "7")
    {
        TourEnCurso t = results::tournuevo(id, h->state().infopantallas);
        long long suma = 0;
        for (std::size_t i = 0; i < puntos.size(); ++i) {
            // scoreacump is the running total up to and including that screen: scores 50 and 60
            // give 50 and 110.
            suma += puntos[i];
            t.pantallas[i].score = std::to_string(puntos[i]);
            t.pantallas[i].scoreacump = std::to_string(suma);
        }
        // The entry after the scored ones is the screen being played, so puntos must be shorter
        // than the catalogue; a full list would index past the end.
        t.siguiente_nombre = t.pantallas[puntos.size()].nombre;
        t.siguiente_fic_lua = t.pantallas[puntos.size()].fic_lua;
        results::guardartour(h->app().folders(), t);
        const auto& p = t.pantallas[puntos.size()];
        // The state has to name the same screen as the document, as if the player had just
        // continued the tour into it.
        h->state().actualizar_modalidad("Tour-Continuar");
        h->state().actualizar_ficheropuntuacion("puntuaciontour.xml", p.nombre, p.fic_lua, std::string_view("1"));
    }

    // Stored tours, each scoring `cada` on every screen.
    void guardados(const std::vector<long long>& cada)
    {
        // Starts from the ranking as read and replaces just its tours, so an empty list stores a
        // ranking without tours.
        results::RankingTour ranking = results::leerrankingtour(h->app().folders());
        ranking.tours.clear();
        for (std::size_t n = 0; n < cada.size(); ++n) {
            // Ids count from 1 in the order given; the rank comes from contour, not from this
            // order.
            TourEnCurso t = results::tournuevo(std::to_string(n + 1), h->state().infopantallas);
            long long suma = 0;
            for (auto& p : t.pantallas) {
                suma += cada[n];
                p.score = std::to_string(cada[n]);
                p.scoreacump = std::to_string(suma);
            }
            ranking = results::contour(ranking, results::tourcompletado(t, {1, 1, 2020}));
        }
        h->write_document("puntuaciontour.xml", results::textorankingtour(ranking));
    }

    // Reads the document again on each call, so it shows what the window saved and not what
    // encurso prepared.
    TourEnCurso leido() const { return results::leertourencurso(h->app().folders()); }
};

TEST_F(Tour, FirstScreenOfANewTourWithNoStoredToursRanksFirstAndMovesToTheSecond)
{
    guardados({});
    encurso({});
    auto v = tour(500);
    ASSERT_TRUE(v);
    // A tour row holds the screen's name, its score and the running total; on the first screen the
    // last two are equal.
    EXPECT_EQ(contenidos("filanueva"), (std::vector<std::string>{pantalla(1).nombre, "500", "500"}));
    EXPECT_TRUE(contenidos("fila").empty());
    EXPECT_TRUE(h->find_image("english/text_tour_provisional.png"));
    EXPECT_EQ(contenidos("rango"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(h->find_image("english/text_tour_individual.png"));
    EXPECT_TRUE(h->find_image("english/text_tour_total.png"));

    const TourEnCurso t = leido();
    EXPECT_EQ(t.estado, "Iniciado");
    EXPECT_EQ(t.id, "7");
    // The window has already moved the tour on to screen 2 by itself, before any button is
    // pressed.
    EXPECT_EQ(t.siguiente_nombre, pantalla(2).nombre);
    EXPECT_EQ(t.siguiente_fic_lua, pantalla(2).escena);
    EXPECT_EQ(t.pantallas[0].score, "500");
    EXPECT_EQ(t.pantallas[0].scoreacump, "500");
    EXPECT_EQ(t.pantallas[1].score, "");
    // The share buttons appear only once the tour is complete.
    EXPECT_FALSE(h->find_button("twitter"));
    EXPECT_EQ(h->find_button("next")->normal_file, "english/next_nosel.png");
}

TEST_F(Tour, TheProvisionalRankComparesTheRunningTotalAtTheSameScreen)
{
    struct Case {
        std::vector<long long> jugadas; // this tour's earlier screens
        long long puntos;
        int rango;
    };
    // Stored tours scoring 1000 and 300 a screen: after two screens they stand at 2000 and 600.
    const Case cases[] = {
        {{1000}, 1000, 1}, // equal ranks above
        {{1000}, 999, 2},
        {{100}, 500, 2},
        {{100}, 499, 3},
    };
    // With the stored tours at 2000 and 600, 1000 + 1000 ties the first and ranks 1, while 1999
    // ranks 2. In the same way 100 + 500 ties the second and ranks 2, while 599 ranks 3. Comparing
    // with finished totals instead would put these short tours too low.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puntos);
        nuevo();
        guardados({1000, 300});
        encurso(c.jugadas);
        auto v = tour(c.puntos);
        EXPECT_EQ(v->rango, c.rango);
        EXPECT_EQ(contenidos("rango"), (std::vector<std::string>{std::to_string(c.rango)}));
        // Each earlier screen of this tour is one row of three texts.
        EXPECT_EQ(contenidos("fila").size(), 3u * c.jugadas.size());
    }
}

TEST_F(Tour, TheLastScreenCompletesTheTourStoredBelowAnEqualTotal)
{
    const std::size_t n = pantallas();
    guardados({100});
    // All screens but the last score 100, and the window adds the last 100, so the total equals
    // that of the stored tour.
    encurso(std::vector<long long>(n - 1, 100), "7");
    auto v = tour(100);
    EXPECT_TRUE(v->completo);
    EXPECT_TRUE(h->find_image("english/text_tour_final.png"));
    // The two rules for a tie differ: the window shows rank 1, since an equal total ranks above,
    // while the ranking document stores the new tour second, below the older one.
    EXPECT_EQ(contenidos("rango"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(contenidos("filanueva"),
              (std::vector<std::string>{pantalla(n).nombre, "100", results::formatearpuntos(100.0 * n)}));

    const results::RankingTour ranking = results::leerrankingtour(h->app().folders());
    ASSERT_EQ(ranking.tours.size(), 2u);
    EXPECT_EQ(ranking.tours[1].id, "7");
    EXPECT_EQ(ranking.tours[1].ranking, "2");
    EXPECT_EQ(ranking.tours[1].scoretotal, std::to_string(100 * n));

    // The finished tour is replaced at once by a blank one with the next id, 7 + 1 = 8. It stays
    // "No Iniciado" until the button below starts it.
    const TourEnCurso t = leido();
    EXPECT_EQ(t.id, "8");
    EXPECT_EQ(t.estado, "No Iniciado");
    EXPECT_EQ(t.siguiente_nombre, pantalla(1).nombre);
    for (const auto& p : t.pantallas)
        EXPECT_EQ(p.score, "") << p.nombre;
    ASSERT_TRUE(h->find_button("twitter"));
    ASSERT_TRUE(h->find_button("facebook"));
    EXPECT_NEAR(h->find_button("facebook")->x - 480, 18.0 / 55.0 * 960, 1e-6);
    EXPECT_DOUBLE_EQ(v->grupocompartir->alpha, 1);
    EXPECT_EQ(h->find_button("next")->normal_file, "english/newtour_nosel.png");

    // The new tour starts at the first screen with id 8 and nothing scored.
    ASSERT_TRUE(h->tap_button("next"));
    EXPECT_EQ(h->state().pantallaenjuego, pantalla(1).nombre);
    EXPECT_EQ(h->state().ficpantallaenjuego, pantalla(1).escena);
    EXPECT_EQ(h->state().indicepuntuacionGC, 1);
    const TourEnCurso siguiente = leido();
    EXPECT_EQ(siguiente.estado, "Iniciado");
    EXPECT_EQ(siguiente.id, "8");
    for (const auto& p : siguiente.pantallas)
        EXPECT_EQ(p.score, "") << p.nombre;
    h->run_ms(400);
    EXPECT_EQ(h->current_scene(), "pantalla_transicion");
}

TEST_F(Tour, ACompleteTourBelow25StoredToursIsOutOfTheTopAndNotStored)
{
    const std::size_t n = pantallas();
    // 25 tours of 1000 a screen fill the ranking, so a tour of 10 a screen finds no place and the
    // document must keep its exact text. The tour in progress is reset all the same.
    guardados(std::vector<long long>(25, 1000));
    const std::string antes = h->read_document("puntuaciontour.xml");
    encurso(std::vector<long long>(n - 1, 10));
    tour(10);
    EXPECT_TRUE(h->find_image("english/text_outoftop_tour_final.png"));
    EXPECT_FALSE(h->find_image("english/text_tour_final.png"));
    EXPECT_TRUE(contenidos("rango").empty());
    EXPECT_EQ(h->read_document("puntuaciontour.xml"), antes);
    EXPECT_EQ(leido().estado, "No Iniciado");
}

TEST_F(Tour, TheTourTotalGoesToTheTourBoardWhenItBeatsTheBestThere)
{
    struct Case {
        const char* name;
        bool completo;   // this screen is the tour's last
        long long cada;  // this tour's score on every screen
        int llenas;      // stored tours of 1000 a screen above it
        double mejor;    // the tour board's best
        bool enviado;
    };
    const Case cases[] = {
        {"complete, beats the best", true, 10, 0, 5, true},
        {"complete, out of the top, beats the best", true, 10, 25, 5, true},
        {"complete, equals the best", true, 10, 0, -1, false},
        {"not complete", false, 10, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nuevo();
        const std::size_t n = pantallas();
        guardados(std::vector<long long>(static_cast<std::size_t>(c.llenas), 1000));
        // A complete case leaves just the last screen to play; the other one leaves the whole
        // tour, so its total after the window is a single score.
        encurso(std::vector<long long>(c.completo ? n - 1 : 0, c.cada));
        auto& estado = h->state();
        const long long total = c.cada * static_cast<long long>(c.completo ? n : 1);
        estado.loggedIntoGC = true;
        estado.puntuacionesGC = core::tablapuntuacionesGC({});
        // A negative best stands for "equal to this tour's total", which depends on the
        // catalogue's size and is not known when the table of cases is written. A tie is not sent.
        estado.puntuacionesGC[0].puntuacion = c.mejor < 0 ? static_cast<double>(total) : c.mejor;
        std::vector<std::pair<int, double>> enviados;
        testing_support::clasificaciones(estado).alenviar = [&](int fila, double p) { enviados.emplace_back(fila, p); };
        tour(c.cada);
        // A finished tour is sent even when it misses the ranking, unlike a single screen's score.
        // An unfinished one is not sent, although its 10 already beats the best of 5.
        ASSERT_EQ(enviados.size(), c.enviado ? 1u : 0u);
        if (c.enviado) {
            EXPECT_EQ(enviados.front(), std::make_pair(1, static_cast<double>(total)));
        }
    }
}

TEST_F(Tour, TheRankNumberFollowsTheLabelTextOfEachLanguage)
{
    struct Case {
        std::string idioma;
        bool completo;
        int mejores; // stored tours above this one
        double desde_el_centro; // the number's left edge, right of the table's middle
    };
    // The part subtracted is 11 for ranks of one digit and 22 for ranks of two: 10 and 12 better
    // tours give ranks 11 and 13.
    const Case cases[] = {
        {"english", false, 0, 196 - 11},
        {"ruso", true, 0, 281 - 11},
        {"aleman", false, 10, 267 - 22},
        {"chino", true, 12, 100 - 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idioma);
        nuevo();
        // The language is set before the window opens, because the label image and the number's
        // position depend on it.
        h->state().actualizar_idioma(c.idioma);
        guardados(std::vector<long long>(static_cast<std::size_t>(c.mejores), 1000));
        // One point a screen keeps this tour below each stored tour of 1000 a screen, so the rank
        // is mejores + 1.
        encurso(std::vector<long long>(c.completo ? pantallas() - 1 : 0, 1));
        tour(1, 1000);
        const auto numero = textos("rango");
        ASSERT_EQ(numero.size(), 1u);
        EXPECT_EQ(numero[0]->text(), std::to_string(c.mejores + 1));
        // The table is 0.9 W wide from 0.05 W: its middle is the screen's.
        EXPECT_NEAR(numero[0]->content_bounds().x_min, 480 + c.desde_el_centro, 1);
        EXPECT_TRUE(h->find_image(c.idioma + (c.completo ? "/text_tour_final.png" : "/text_tour_provisional.png")));
    }
}

TEST_F(Tour, MenuInTheMiddleThenContinueResumesAtTheNextScreenWithTheEarlierScores)
{
    guardados({});
    encurso({});
    tour(700);
    ASSERT_TRUE(h->tap_button("menu"));
    // Longer than the 1000 ms transition to the menu, so the scene has changed before it is
    // checked.
    h->run_ms(1200);
    ASSERT_EQ(h->current_scene(), "menu_play");
    EXPECT_EQ(leido().estado, "Iniciado");
    ASSERT_TRUE(h->tap_button("continuetour"));
    EXPECT_EQ(h->state().pantallaenjuego, pantalla(2).nombre);
    EXPECT_EQ(h->state().ficheropuntos, "puntuaciontour.xml");

    // Waits for the scene change started by the continue button, then returns to the bare level.
    // The tour's position is in the state and the saved document, so it survives this detour.
    entrar();
    tour(300);
    EXPECT_EQ(contenidos("fila"), (std::vector<std::string>{pantalla(1).nombre, "700", "700"}));
    // 700 from before the break plus 300 gives 1000, drawn as "1.000" and stored as "1000".
    EXPECT_EQ(contenidos("filanueva"), (std::vector<std::string>{pantalla(2).nombre, "300", "1.000"}));
    const TourEnCurso t = leido();
    EXPECT_EQ(t.pantallas[0].score, "700");
    EXPECT_EQ(t.pantallas[1].score, "300");
    EXPECT_EQ(t.pantallas[1].scoreacump, "1000");
    EXPECT_EQ(t.siguiente_nombre, pantalla(3).nombre);
}

TEST_F(Tour, TheNextButtonEntersTheNextScreenOfTheTour)
{
    guardados({});
    // Two screens are scored, so the window adds the third: 50 + 60 + 70 = 180. The button must
    // then lead to screen 4.
    encurso({50, 60});
    tour(70);
    ASSERT_TRUE(h->tap_button("next"));
    EXPECT_EQ(h->state().pantallaenjuego, pantalla(4).nombre);
    EXPECT_EQ(h->state().ficpantallaenjuego, pantalla(4).escena);
    EXPECT_EQ(h->state().ficheropuntos, "puntuaciontour.xml");
    const TourEnCurso t = leido();
    EXPECT_EQ(t.estado, "Iniciado");
    EXPECT_EQ(t.pantallas[2].score, "70");
    EXPECT_EQ(t.pantallas[2].scoreacump, "180");
    h->run_ms(400);
    EXPECT_EQ(h->current_scene(), "pantalla_transicion");
}

} // namespace
