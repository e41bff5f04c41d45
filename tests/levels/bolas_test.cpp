#include "levels/level_support.h"

#include "levels/nivel.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using levels::Nivel;
using levels_testing::NivelBolas;

using Bolas = NivelBolas;

const platform::Text* textoflotante(const testing_support::Harness& h)
{
    auto t = h.find([](const platform::DisplayObject& o) { return o.tag == "textoflotante"; });
    return t.empty() ? nullptr : static_cast<const platform::Text*>(t.back());
}

TEST(BolasGravedad, EachScreenClassFallsByItsGravityAndCrazyBallsScalesTheMediumOne)
{
    struct Case {
        int ancho, alto; // 480×320 small, 800×480 and 960×640 medium, 1920×1280 large
        double fijas;    // Fixed Balls and Balls in Motion, m/s²
        double locas;    // Crazy Balls
    };
    const double r800 = 480 / 640.0; // the height's factor: the wider mean would cut the layout
    const Case cases[] = {
        {480, 320, 50, 50}, {800, 480, 100, 100 * r800}, {960, 640, 100, 100}, {1920, 1280, 200, 200}};
    for (const auto& c : cases) {
        for (const char* escena : {"bolas", "bolas_moviles", "bolas_moviles_aleatorias"}) {
            SCOPED_TRACE(testing::Message() << escena << " at " << c.ancho << "x" << c.alto);
            testing_support::HarnessOptions o;
            o.width = c.ancho;
            o.height = c.alto;
            testing_support::Harness h(o);
            h.go_to(escena);
            h.frames(1);
            auto* nivel = dynamic_cast<levels::Bolas*>(h.app().scenes().current());
            ASSERT_NE(nivel, nullptr);
            const bool locas = nivel->variante() == levels::Variante::Deriva;
            EXPECT_NEAR(nivel->mundo().gravity().x, 0, 1e-9);
            EXPECT_NEAR(nivel->mundo().gravity().y, locas ? c.locas : c.fijas, 1e-3);
        }
    }
}

TEST_F(Bolas, TwentyBallsOnTheGridInTheirOrder)
{
    const char* nombres[] = {"I1.1", "I1.2", "I2.1", "I2.2", "I2.3", "I2.4", "I3.1", "I3.2", "I3.3", "I3.4",
                             "D1.1", "D1.2", "D2.1", "D2.2", "D2.3", "D2.4", "D3.1", "D3.2", "D3.3", "D3.4"};
    const double rejilla[20][2] = {{140, 248}, {260, 248}, {85, 336},  {140, 336}, {260, 336}, {315, 336}, {60, 424},
                                   {130, 424}, {270, 424}, {340, 424}, {560, 248}, {680, 248}, {505, 336}, {560, 336},
                                   {680, 336}, {735, 336}, {480, 424}, {550, 424}, {690, 424}, {760, 424}};
    entrar("bolas");
    ASSERT_EQ(nivel->bolas.size(), 20u);
    const double R = u(25), s = R / 6, e = 2 * std::sqrt(R * s);
    // Box2D keeps positions in single precision and lets a resting ball settle into its pegs by a little
    // more than its slop (0.005 m): a fiftieth of the radius.
    const double slop = R / 50;
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(nombres[i]);
        EXPECT_EQ(nivel->bolas[i]->nombre, nombres[i]);
        const auto& hijos = nivel->bolas[i]->grupo->children();
        ASSERT_EQ(hijos.size(), 5u);
        const auto& bola = static_cast<const platform::Image&>(*hijos[1]);
        EXPECT_EQ(bola.file(), "bolafutbolin.png");
        const double px = rejilla[i][0] * W() / 822, py = rejilla[i][1] * H() / 606;
        // Pegs at the ball's sides, their bottoms on the shelf line; the base band over both.
        EXPECT_NEAR(hijos[2]->x, px - e, 1e-3);
        EXPECT_NEAR(hijos[3]->x, px + e, 1e-3);
        EXPECT_NEAR(hijos[2]->y + s, py + 2 * s, 1e-3);
        const auto base = hijos[4]->content_bounds();
        EXPECT_NEAR(base.y_max, py + 2 * s, 1e-9);
        EXPECT_NEAR(base.height(), 2.2 * s, 1e-9);
        EXPECT_NEAR(base.width(), 1.05 * (2 * e + 2 * s), 1e-9);
        // The ball rests on both pegs, its bottom on the shelf line.
        EXPECT_NEAR(bola.x, px, slop);
        EXPECT_NEAR(bola.y, py - R + 2 * s, slop);
    }
    // Seconds of physics leave every ball on its pegs.
    h.run_ms(5000);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_NEAR(bola(i).x, rejilla[i][0] * W() / 822, slop) << nombres[i];
        EXPECT_NEAR(bola(i).y, rejilla[i][1] * H() / 606 - R + 2 * s, slop) << nombres[i];
    }
}

TEST_F(Bolas, TheBaseBandCostsAQuarterAndLeavesTheBall)
{
    for (int dificultad : {1, 2, 3}) {
        SCOPED_TRACE(dificultad);
        entrar("bolas", dificultad);
        hasta(6000);
        agarrar();
        const auto c = centro(5);
        const double R = u(25);
        disparar(c.x, c.y + R - 0.4 * 2.2 * R / 6); // inside the band, 0.4 of its height up
        EXPECT_EQ(nivel->puntosnivel, -B() / 4);
        ASSERT_NE(textoflotante(h), nullptr);
        EXPECT_EQ(textoflotante(h)->text(), "-" + Nivel::formatopuntos(B() / 4));
        EXPECT_EQ(canalesocupados(), 1); // "disparochapa.mp3", no miss
        EXPECT_EQ(h.find_image("polvo.png"), nullptr);
        h.run_ms(1500);
        EXPECT_NEAR(centro(5).x, c.x, 0.05);
        EXPECT_NEAR(centro(5).y, c.y, 0.05);
        EXPECT_TRUE(nivel->bolas[5]->activa);
    }
}

TEST_F(Bolas, AKnockedBallEarnsByHowCloseToItsCentreItWasStruck)
{
    struct Case {
        double dx, dy; // the strike from the ball's centre, in radii
    };
    const Case cases[] = {{0, 0}, {0.15, 0}, {-0.1, -0.15}, {-0.5, 0}, {0.3, -0.45}, {0.6, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        entrar("bolas", 2);
        hasta(6000);
        agarrar();
        const auto p = centro(3);
        const double R = u(25);
        platform::LogCapture log;
        disparar(p.x + c.dx * R, p.y + c.dy * R);
        h.run_ms(500);
        EXPECT_FALSE(nivel->bolas[3]->activa);
        EXPECT_FALSE(log.contains("Tiro FALLADO"));
        const double esperado = Nivel::puntospositivos(B(), std::hypot(c.dx, c.dy) * R, R);
        EXPECT_NEAR(nivel->puntosnivel, esperado, 1e-9);
        const auto* t = textoflotante(h);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), "+" + Nivel::formatopuntos(esperado));
        EXPECT_EQ(t->size, esperado == B() ? u(40) : u(36));
        EXPECT_LT(bola(3).xscale, 1) << "the falling ball shrinks behind the shelf";
        h.run_ms(2000);
        EXPECT_NEAR(bola(3).y, 2 * H(), 1e-9) << "taken out of the world";
    }
}

TEST_F(Bolas, ABallStruckTwiceBeforeItSettlesPaysForTheFirstStrike)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    const auto p = centro(0);
    const double R = u(25);
    // Grazing the top barely lifts the ball: the strike stays unresolved.
    disparar(p.x, p.y - 0.97 * R);
    h.run_ms(450);
    EXPECT_EQ(nivel->puntosnivel, 0);
    EXPECT_TRUE(nivel->bolas[0]->activa);
    disparar(p.x, p.y);
    h.run_ms(500);
    EXPECT_FALSE(nivel->bolas[0]->activa);
    EXPECT_EQ(nivel->puntosnivel, B() - B() / 4);
}

TEST_F(Bolas, AStrikeThatFallsBackOnItsPegsIsAFailedShot)
{
    struct Case {
        int dificultad;
        double dy; // above the centre, in radii: too high to knock the ball off, enough to lift it
    };
    for (const Case c : {Case{1, -0.85}, Case{2, -0.75}, Case{3, -0.6}}) {
        SCOPED_TRACE(c.dificultad);
        entrar("bolas", c.dificultad);
        hasta(6000);
        agarrar();
        const auto p = centro(10);
        platform::LogCapture log;
        disparar(p.x, p.y + c.dy * u(25));
        h.run_ms(1500);
        EXPECT_EQ(log.count("Tiro FALLADO"), 1);
        EXPECT_EQ(nivel->puntosnivel, -B() / 4);
        EXPECT_TRUE(nivel->bolas[10]->activa);
        EXPECT_NEAR(centro(10).x, p.x, 2.5) << "nudged back between its pegs";
        EXPECT_NEAR(centro(10).y, p.y, 0.5);
        // It can be shot again.
        disparar(p.x, p.y);
        h.run_ms(500);
        EXPECT_FALSE(nivel->bolas[10]->activa);
        EXPECT_EQ(nivel->puntosnivel, B() - B() / 4);
    }
}

TEST_F(Bolas, AllDownWithHalfTheTimeLeftAddsTenBases)
{
    entrar("bolas"); // 60 s
    hasta(6000);
    agarrar();
    const double reloj = h.now_ms();
    // Twenty strikes, 25 frames apart, the last one at 30 s on the clock.
    h.run_ms(30000 - 19 * 25 * 1000.0 / 60 - (h.now_ms() - reloj));
    for (std::size_t i = 0; i < 20; ++i) {
        const auto c = centro(i);
        disparar(c.x, c.y);
        h.frames(24);
    }
    h.frames(10);
    for (const auto& b : nivel->bolas)
        ASSERT_FALSE(b->activa);
    const double antes = nivel->puntosnivel;
    const auto& r = nivel->barratiempo();
    const double queda = r.verde->width / r.anchoinicial;
    EXPECT_NEAR(queda, 0.5, 0.02);
    EXPECT_EQ(antes, 20 * B());
    h.run_ms(1000 + 1000 + 5000 * queda + 1000 + 200);
    ASSERT_TRUE(entrega.has_value());
    const double anadido = nivel->puntosnivel - antes;
    // One frame's share is 20 B / 300; the conversion runs 5000 ms × the bar left.
    EXPECT_NEAR(anadido, 20 * B() * queda, 2 * 20 * B() / 300);
    EXPECT_NEAR(anadido, 10 * B(), 0.05 * 10 * B());
    EXPECT_EQ(entrega->puntos, static_cast<long long>(Nivel::redondear(nivel->puntosnivel)));
}

TEST_F(Bolas, TheTimeLeftCountsUpFrameByFrameToTheCountersTicking)
{
    // All down early: after the gun's descent and the pause, every frame of the conversion adds its share to
    // the HUD's score and takes a little off the bar, while the counter ticks (when sound is on); the ticking
    // stops with the last points, before the gun goes down again.
    for (const double sonido : {1.0, 0.0}) {
        SCOPED_TRACE(sonido);
        h.state().sonido = sonido;
        entrega.reset();
        entrar("bolas", 3); // 30 s
        hasta(6000);
        agarrar();
        for (std::size_t i = 0; i < nivel->bolas.size(); ++i) {
            const auto c = centro(i);
            disparar(c.x, c.y);
            h.frames(25);
        }
        h.frames(10);
        for (const auto& b : nivel->bolas)
            ASSERT_FALSE(b->activa);
        const auto& r = nivel->barratiempo();
        const auto* texto = dynamic_cast<const platform::Text*>(nivel->marcador()->children().at(7).get());
        ASSERT_NE(texto, nullptr);
        const double antes = nivel->puntosnivel;
        while (nivel->puntosnivel == antes && !entrega)
            h.frames(1);
        ASSERT_FALSE(entrega.has_value());
        EXPECT_EQ(canalesocupados(), sonido == 1 ? 1 : 0) << "the counter on its first frame";
        int frames = 0;
        std::string mostrado = texto->text();
        double ancho = r.verde->width;
        while (r.verde->visible) {
            h.frames(1);
            if (!r.verde->visible)
                break;
            ++frames;
            EXPECT_NE(texto->text(), mostrado) << "frame " << frames;
            EXPECT_LT(r.verde->width, ancho) << "frame " << frames;
            EXPECT_LT(ancho - r.verde->width, 0.01 * r.anchoinicial) << "the bar jumped at frame " << frames;
            EXPECT_EQ(canalesocupados(), sonido == 1 ? 1 : 0) << "frame " << frames;
            mostrado = texto->text();
            ancho = r.verde->width;
        }
        EXPECT_GT(frames, 60);
        EXPECT_EQ(canalesocupados(), 0) << "the counter outlives its points";
        EXPECT_EQ(texto->text(), Nivel::formatopuntos(nivel->puntosnivel));
    }
}

TEST_F(Bolas, ABallInFlightIsJudgedWhileThePanelIsUp)
{
    struct Case {
        double dy;      // strike above the centre, in radii
        bool cae;       // knocked off
        double puntos;  // in base points
    };
    // A centre strike, one that falls back, one too weak to resolve.
    for (const Case c : {Case{0, true, 1}, Case{-0.85, false, -0.25}, Case{-0.97, false, 0}}) {
        SCOPED_TRACE(c.dy);
        entrar("bolas");
        hasta(6000);
        agarrar();
        const auto p = centro(12);
        apuntar(p.x, p.y + c.dy * u(25));
        // The pause is pressed before the shot and released right after it, in the same frame.
        const auto b = centrobotonpausa();
        h.down(b.x, b.y, dedopausa);
        const auto t = puntocapa();
        h.down(t.x, t.y, dedodisparo);
        h.up(b.x, b.y, dedopausa);
        ASSERT_TRUE(nivel->pausa()->activado());
        ASSERT_TRUE(nivel->bolas[12]->activa);
        h.run_ms(1000);
        EXPECT_TRUE(nivel->pausa()->activado());
        EXPECT_EQ(nivel->bolas[12]->activa, !c.cae);
        EXPECT_EQ(nivel->puntosnivel, c.puntos * B());
    }
}

class Campo : public NivelBolas {
protected:
    // The field's offset over `ms`, frame by frame, checking that both layers move as one.
    std::vector<platform::Point> recorrido(double ms)
    {
        std::vector<platform::Point> v;
        const double fin = h.now_ms() + ms;
        while (h.now_ms() < fin) {
            h.frames(1);
            const auto d = nivel->desplazamiento();
            EXPECT_EQ(nivel->soporte()->x, d.x);
            EXPECT_EQ(nivel->soporte()->y, d.y);
            v.push_back(d);
        }
        return v;
    }
    // The points where the field turned back in x.
    static std::vector<platform::Point> giros(const std::vector<platform::Point>& v)
    {
        std::vector<platform::Point> out;
        double sentido = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            const double d = v[i].x - v[i - 1].x;
            if (d == 0)
                continue;
            if (sentido != 0 && (d > 0) != (sentido > 0))
                out.push_back(v[i - 1]);
            sentido = d;
        }
        return out;
    }
};

TEST_F(Campo, TheSweepRunsBetweenItsEnds)
{
    struct Case {
        int dificultad;
        double T; // ms per 108 u
    };
    for (const Case c : {Case{1, 2000}, Case{3, 750}}) {
        SCOPED_TRACE(c.dificultad);
        entrar("bolas_moviles", c.dificultad);
        const auto v = recorrido(3.5 * c.T);
        double menor = 1e9, mayor = -1e9;
        for (const auto& p : v) {
            menor = std::min(menor, p.x);
            mayor = std::max(mayor, p.x);
            EXPECT_EQ(p.y, 0);
        }
        EXPECT_NEAR(menor, u(-50), 1e-9);
        EXPECT_NEAR(mayor, u(58), 1e-9);
        const auto vueltas = giros(v);
        ASSERT_EQ(vueltas.size(), 3u); // right, left, right and half way back
        for (std::size_t i = 0; i < vueltas.size(); ++i)
            EXPECT_NEAR(vueltas[i].x, i % 2 ? u(-50) : u(58), 1e-9);
        EXPECT_GT(v[1].x, v[0].x) << "the first move is to the right";
    }
}

TEST_F(Campo, APausedSweepStopsAndThenFinishesItsWay)
{
    entrar("bolas_moviles", 1);
    hasta(6000);
    agarrar();
    h.run_ms(700);
    const double x = nivel->desplazamiento().x;
    const double paso = x - (recorrido(1 / 60.0 * 1000).back().x);
    pulsarpausa();
    const auto quieto = recorrido(2000);
    EXPECT_EQ(quieto.front().x, quieto.back().x);
    pulsarpausa(); // a second press keeps the panel and the field as they are
    h.app().inject_key(platform::Key::Escape); // Resume
    ASSERT_FALSE(nivel->pausa()->activado());
    const auto v = recorrido(3000);
    const double destino = paso < 0 ? u(58) : u(-50);
    const auto llega = std::find_if(v.begin(), v.end(), [&](platform::Point p) { return std::fabs(p.x - destino) < 1e-9; });
    ASSERT_NE(llega, v.end()) << "the field reaches the end it was heading for";
    // The rest of the way at the sweep's speed: 2000 ms per 108 u.
    const double ms = (llega - v.begin() + 1) * 1000.0 / 60;
    EXPECT_NEAR(ms, 2000 * std::fabs(destino - quieto.back().x) / u(108), 40);
}

TEST_F(Campo, TheDriftWandersWithinItsBox)
{
    entrar("bolas_moviles_aleatorias", 2);
    const auto v = recorrido(40000);
    for (const auto& p : v) {
        EXPECT_GE(p.x, u(-50) - 1e-9);
        EXPECT_LE(p.x, u(60) + 1e-9);
        EXPECT_GE(p.y, -u(43.2) - 1e-9);
        EXPECT_LE(p.y, 1e-9);
    }
    // Every move goes at least 15 u sideways, so turning points lie at least that far apart.
    const auto paradas = giros(v);
    ASSERT_GE(paradas.size(), 5u);
    for (std::size_t i = 1; i < paradas.size(); ++i)
        EXPECT_GE(std::fabs(paradas[i].x - paradas[i - 1].x), u(15) - 1e-6);
    // The field rises and sinks: a quarter of each sideways move, up or down.
    const auto [bajo, alto] = std::minmax_element(v.begin(), v.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_LT(bajo->y, -u(5));
    EXPECT_GT(alto->y - bajo->y, u(5));
}

TEST_F(Campo, ShotsAreJudgedWhereTheFieldStands)
{
    for (const char* escena : {"bolas_moviles", "bolas_moviles_aleatorias"}) {
        SCOPED_TRACE(escena);
        entrar(escena, 1);
        hasta(6000);
        agarrar();
        h.run_ms(900);
        const auto c = centro(7);
        const auto d = nivel->desplazamiento();
        EXPECT_NEAR(c.x, bola(7).x + d.x, 1e-9);
        EXPECT_NEAR(c.y, bola(7).y + d.y, 1e-9);
        disparar(c.x, c.y);
        h.run_ms(400);
        EXPECT_FALSE(nivel->bolas[7]->activa);
        EXPECT_EQ(nivel->puntosnivel, B());
        // The text stands over the ball on screen.
        const auto* t = textoflotante(h);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->x, c.x, u(30));
    }
}

TEST_F(Campo, ALevelThatEndsUnderThePanelKeepsItsFieldStillAfterResume)
{
    entrar("bolas_moviles", 3);
    hasta(6000);
    agarrar();
    for (std::size_t i = 0; i + 1 < 20; ++i) {
        const auto c = centro(i);
        disparar(c.x, c.y);
        h.frames(24);
    }
    // The last ball is struck with the pause pressed around the shot: it falls under the panel.
    const auto c = centro(19);
    apuntar(c.x, c.y);
    const auto b = centrobotonpausa();
    h.down(b.x, b.y, dedopausa);
    const auto t = puntocapa();
    h.down(t.x, t.y, dedodisparo);
    h.up(b.x, b.y, dedopausa);
    ASSERT_TRUE(nivel->pausa()->activado());
    h.run_ms(500);
    ASSERT_FALSE(nivel->bolas[19]->activa);
    const double antes = nivel->puntosnivel;
    const auto& r = nivel->barratiempo();
    const double queda = r.verde->width / r.anchoinicial;
    h.run_ms(12000); // gun down, the conversion, gun down again, the result
    ASSERT_TRUE(entrega.has_value());
    // The pause taken before the end does not cut the conversion short.
    EXPECT_NEAR(nivel->puntosnivel - antes, 20 * B() * queda, 2 * 20 * B() / 300);
    EXPECT_EQ(entrega->puntos, static_cast<long long>(levels::Nivel::redondear(nivel->puntosnivel)));
    ASSERT_TRUE(pulsarboton("Resume"));
    EXPECT_FALSE(nivel->pausa()->activado());
    const auto v = recorrido(2000);
    EXPECT_EQ(v.front().x, v.back().x) << "the ended level's field stays where the end left it";
}

TEST_F(Bolas, TheBarTurnsFromGreenToYellowToRed)
{
    struct Case {
        double f; // elapsed fraction of the clock
        double verde, amarillo, rojo;
    };
    const Case cases[] = {{0.3, 1, 0, 0},     {0.55, 0.5, 0.5, 0}, {0.7, 0, 1, 0},
                          {0.85, 0, 0.5, 0.5}, {0.95, 0, 0, 1}};
    entrar("bolas", 3); // 30 s
    hasta(6000);
    agarrar();
    const auto& r = nivel->barratiempo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        while (!r.inicio || r.tiempotranscurrido < c.f * r.tiempolimite)
            h.frames(1);
        const double f = r.tiempotranscurrido / r.tiempolimite; // within a frame of c.f
        const double tol = 1000.0 / 60 / r.tiempolimite / 0.1 + 1e-9;
        EXPECT_NEAR(r.verde->alpha, c.verde, tol);
        EXPECT_NEAR(r.amarillo->alpha, c.amarillo, tol);
        EXPECT_NEAR(r.rojo->alpha, c.rojo, tol);
        EXPECT_NEAR(r.verde->width, r.anchoinicial * (1 - f), 1e-9);
        // The three bars keep the left end and shrink from the right.
        for (const auto* b : {r.verde.get(), r.amarillo.get(), r.rojo.get()}) {
            EXPECT_NEAR(b->x - b->width / 2, r.xinicial - r.anchoinicial / 2, 1e-9);
            EXPECT_EQ(b->width, r.verde->width);
        }
    }
}

TEST_F(Bolas, DustOfAMissAndOfAStrikeGoesAfterThreeSecondsButTheMarkStays)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    auto polvo = [&](const platform::GroupPtr& capa, double lado) {
        int n = 0;
        for (const auto& o : capa->children())
            if (auto* i = dynamic_cast<const platform::Image*>(o.get()))
                n += i->file() == "polvo.png" && std::fabs(i->width - lado) < 1e-9;
        return n;
    };
    const auto& fondo = nivel->capafondo();
    disparar(W() / 2, u(120)); // a miss
    EXPECT_EQ(polvo(fondo, u(8)), 2);
    EXPECT_EQ(canalesocupados(), 1);
    h.frames(30);
    const auto c = centro(4);
    disparar(c.x, c.y); // a strike
    EXPECT_EQ(polvo(nivel->soporte(), u(10)), 1);
    h.run_ms(3100 - 31 * 1000.0 / 60);
    EXPECT_EQ(polvo(fondo, u(8)), 1) << "the mark stays";
    EXPECT_EQ(polvo(nivel->soporte(), u(10)), 1) << "the strike's dust is younger";
    h.run_ms(600);
    EXPECT_EQ(polvo(nivel->soporte(), u(10)), 0);
    EXPECT_EQ(polvo(fondo, u(8)), 1);
}

TEST_F(Bolas, AShadowFollowsItsBallUntilTheBallDropsBelowTheScreen)
{
    entrar("bolas");
    hasta(6000);
    agarrar();
    const auto& sombra = *nivel->bolas[2]->grupo->children().front();
    const auto c = centro(2);
    disparar(c.x, c.y);
    double ultima = 0;
    for (int i = 0; i < 150; ++i) {
        h.frames(1);
        if (bola(2).y <= 1.5 * H()) {
            EXPECT_EQ(sombra.x, bola(2).x);
            EXPECT_EQ(sombra.y, bola(2).y);
            ultima = bola(2).y;
        }
    }
    EXPECT_GT(bola(2).y, 1.5 * H()) << "the knocked ball has fallen out of sight";
    EXPECT_EQ(sombra.y, ultima);
    EXPECT_LT(sombra.xscale, 1) << "it shrank with its ball";
    EXPECT_EQ(sombra.xscale, bola(2).xscale);
}

} // namespace
