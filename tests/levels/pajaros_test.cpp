// The birds' levels booted through the harness: the wing cycles, the launches on the running clock with
// one bird in the air, the shot's travel time and the hit judged where the bird is when the shot arrives,
// the awards and misses, the fall behind the land, the eagle's growth and cry, the nature loop and the end.

#include "levels/vuelo_support.h"

#include "levels/pajaros.h"
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using levels::Escenario;
using levels::Pajaro;
using levels::Pajaros;

// Fingers of the gun and of the pause button (enumerators: clang warns of constants only read as values).
enum Dedo : int { dedoarma = 1, dedopausa = 3 };

class PajarosTest : public levels_testing::NivelTest<Pajaros> {
protected:
    void entrar(const std::string& escena, int dificultad, int sonido = 1, std::uint64_t semilla = 1, int ancho = 960,
                int alto = 640)
    {
        testing_support::HarnessOptions o;
        o.seed = semilla;
        o.width = ancho;
        o.height = alto;
        arrancar(escena, dificultad, sonido, o, [&](core::GameState& e) {
            e.actualizar_ficheropuntuacion("puntuacion_prueba.xml",
                                           escena == "pajaros_cielo" ? "Flying Birds" : "Eagles in the Forest", escena,
                                           10.0);
        });
    }

    // The bird in the air (the launch is random between the two).
    Pajaro* enelaire() const
    {
        for (const auto& p : nivel->pajaros())
            if (p->activa)
                return p.get();
        return nullptr;
    }

    // Holds the flying bird still at (x, y): its body stops answering to gravity and velocities.
    Pajaro& fijar(double x, double y)
    {
        Pajaro* p = enelaire();
        EXPECT_NE(p, nullptr);
        p->cuerpo->set_type(platform::BodyType::Static);
        p->cuerpo->set_position({x, y});
        h->frames(1);
        return *p;
    }

    void pulsarboton(const std::string& id)
    {
        const auto* boton = h->find_button(id);
        ASSERT_NE(boton, nullptr) << id;
        const auto b = boton->content_bounds();
        const double y = id == "pause" ? b.y_min + 2 : (b.y_min + b.y_max) / 2; // the panel's backdrop spares the top
        h->down((b.x_min + b.x_max) / 2, y, dedopausa);
        h->up((b.x_min + b.x_max) / 2, y, dedopausa);
        h->frames(1);
    }

};

// ---- The tables

TEST(PajarosTablas, WingCyclesTakeEveryFirstSecondOrThirdPictureAndTheSkyAddsTheHitPicture)
{
    struct Case {
        int dificultad;
        Escenario escenario;
        const char* lado;
        std::size_t fotogramas; // including the sky's hit picture
        int paso;
        const char* ultimo;
    };
    const Case cases[] = {
        {1, Escenario::Bosque, "izq", 66, 1, "pajaroizq66.png"},
        {2, Escenario::Bosque, "der", 33, 2, "pajaroder65.png"},
        {3, Escenario::Bosque, "izq", 22, 3, "pajaroizq64.png"},
        {1, Escenario::Cielo, "der", 67, 1, "pajarotocadoder.png"},
        {2, Escenario::Cielo, "izq", 34, 2, "pajarotocadoizq.png"},
        {3, Escenario::Cielo, "der", 23, 3, "pajarotocadoder.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dificultad) + c.lado);
        const auto f = levels::fotogramaspajaro(c.lado, c.dificultad, c.escenario);
        ASSERT_EQ(f.size(), c.fotogramas);
        EXPECT_EQ(f.back(), c.ultimo);
        const std::size_t ciclo = c.escenario == Escenario::Cielo ? f.size() - 1 : f.size();
        for (std::size_t i = 0; i < ciclo; ++i)
            EXPECT_EQ(f[i], std::string("pajaro") + c.lado + std::to_string(1 + c.paso * static_cast<int>(i)) + ".png");
    }
}

TEST(PajarosTablas, ShotTravelTimeGrowsWithTheSkyBirdsFlightAndShrinksWithTheEaglesOne)
{
    struct Case {
        Escenario escenario;
        double V, t;
        double ms;
    };
    const Case cases[] = {
        {Escenario::Cielo, 50, 0, 200},    {Escenario::Cielo, 50, 1.5, 279}, {Escenario::Cielo, 50, 10, 726},
        {Escenario::Bosque, 100, 0.5, 418}, {Escenario::Bosque, 30, 0, 488}, {Escenario::Bosque, 100, 6, -82},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels::retardodisparo(c.escenario, c.V, c.t), c.ms) << c.V << " " << c.t;
    // About 52.6 ms more for every second a sky bird has flown.
    EXPECT_NEAR(levels::retardodisparo(Escenario::Cielo, 50, 100) - levels::retardodisparo(Escenario::Cielo, 50, 0),
                5263, 1);
}

TEST(PajarosTablas, HitZoneIsTheMultipliedRadiusAtFullSizeAndShrinksWithTheBird)
{
    EXPECT_DOUBLE_EQ(levels::radioimpacto(3.5, 25, 1), 87.5);
    EXPECT_DOUBLE_EQ(levels::radioimpacto(2.5, 25, 1), 62.5);
    EXPECT_NEAR(levels::radioimpacto(3, 25, 0.25), 3 * 25 * (0.25 + 0.5) / 2, 1e-12);
    EXPECT_LT(levels::radioimpacto(3.5, 25, 0.02), 8); // a few pixels
}

// ---- Launches

TEST_F(PajarosTest, NoBirdFliesBeforeTheGunIsTakenAndTheClockNeverStartsWithoutIt)
{
    entrar("pajaros_cielo", 1);
    hasta(20000);
    EXPECT_EQ(nivel->enelaire(), 0);
    EXPECT_EQ(enelaire(), nullptr);
    EXPECT_FALSE(nivel->barratiempo().inicio.has_value());
    for (const auto& p : nivel->pajaros()) {
        EXPECT_DOUBLE_EQ(p->sprite->y, H() / 4);
        EXPECT_FALSE(p->sprite->shown_on_screen() && p->sprite->x > 0 && p->sprite->x < W());
    }
}

TEST_F(PajarosTest, SkyBirdsFlyOneAtATimeAcrossAtTheCrossingSpeedAndEscapeForFree)
{
    struct Case {
        int dificultad;
        double T;
    };
    for (const Case c : {Case{1, 5}, Case{2, 3.5}, Case{3, 2}}) {
        SCOPED_TRACE(c.dificultad);
        entrar("pajaros_cielo", c.dificultad);
        agarrar();
        int vuelos = 0;
        double ultimo = -1;
        for (int i = 0; i < 60 * 20; ++i) {
            int activos = 0;
            for (const auto& p : nivel->pajaros()) {
                activos += p->activa;
                if (p->activa && p->lanzamiento != ultimo && h->now_ms() - p->lanzamiento < 17) {
                    // The frame of the launch: the body's velocity is as it was given.
                    ultimo = p->lanzamiento;
                    ++vuelos;
                    const auto v = p->cuerpo->velocity();
                    EXPECT_NEAR(v.x, p->sentido * W() / c.T, 1e-3);
                    EXPECT_LE(std::fabs(v.y), H() / c.T + 1e-3);
                    EXPECT_NEAR(v.y, std::round(v.y), 1e-3);
                    EXPECT_DOUBLE_EQ(p->sprite->x, p->homex);
                    EXPECT_GE(p->sprite->y, H() / 4);
                    EXPECT_LE(p->sprite->y, 3 * H() / 4);
                }
            }
            ASSERT_LE(activos, 1);
            ASSERT_EQ(activos, nivel->enelaire());
            h->frames(1);
        }
        EXPECT_GE(vuelos, 3);
        EXPECT_EQ(nivel->puntosnivel, 0); // nothing is charged for birds that get away
    }
}

TEST_F(PajarosTest, EveryScreenClassKeepsTheGravityRangeAndScalesTheBirdsAndTheirThrow)
{
    struct Case {
        int ancho, alto;
    };
    for (const Case c : {Case{480, 320}, Case{960, 640}, Case{2048, 1536}}) {
        SCOPED_TRACE(c.ancho);
        entrar("pajaros_bosque", 2, 0, 1, c.ancho, c.alto);
        EXPECT_NEAR(nivel->mundo().gravity().y, 50, 1e-4); // G, whatever the screen class
        agarrar();
        Pajaro* p = enelaire();
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->radio, u(25));
        EXPECT_DOUBLE_EQ(p->escala, 2 * u(25) / 45);
        // The same mass on every screen: a throw of 4000 u moves the bird by screen units alike.
        EXPECT_NEAR(p->cuerpo->mass(), 400 / (u(1) * u(1)) * 3.14159265 * std::pow(u(25) / 30, 2), 0.01);
    }
}

TEST_F(PajarosTest, AFlyingSkyBirdStaysInTheMiddleBandAndShrinksAsItFliesAway)
{
    entrar("pajaros_cielo", 3);
    agarrar();
    Pajaro* p = enelaire();
    ASSERT_NE(p, nullptr);
    double escalaanterior = p->sprite->xscale;
    for (int i = 0; i < 50; ++i) {
        h->frames(1);
        ASSERT_TRUE(p->activa);
        EXPECT_GT(p->sprite->y, 0.2 * H());
        EXPECT_LT(p->sprite->y, 0.7 * H());
        EXPECT_LE(p->sprite->xscale, escalaanterior + 1e-9);
        EXPECT_NEAR(p->sprite->xscale, p->escala * (1 - 0.5 * std::fabs(p->sprite->x - p->homex) / W()), 1e-9);
        escalaanterior = p->sprite->xscale;
    }
    EXPECT_LT(escalaanterior, p->escala);
}

TEST_F(PajarosTest, PauseStopsTheLaunchesWhileTheBirdInTheAirFliesOnAndIsParked)
{
    entrar("pajaros_cielo", 3);
    agarrar();
    Pajaro* p = enelaire();
    ASSERT_NE(p, nullptr);
    pulsarboton("pause");
    ASSERT_TRUE(nivel->pausa()->activado());
    const double x = p->sprite->x;
    h->frames(10);
    EXPECT_NE(p->sprite->x, x); // flies on under the panel
    h->run_ms(4000);
    EXPECT_FALSE(p->activa);
    EXPECT_EQ(nivel->enelaire(), 0);
    EXPECT_EQ(enelaire(), nullptr);
    pulsarboton("Resume");
    h->frames(2);
    EXPECT_NE(enelaire(), nullptr);
}

// ---- Shots

TEST_F(PajarosTest, AFullSizeSkyBirdPaysByTheDistanceWhereTheShotArrives)
{
    struct Case {
        double desvio; // u from the centre
        double puntos;
        double tamano; // text size, u
        const char* fuente;
    };
    // Easy: B 5000, hit zone 87.5 u at full size; full points within a fifth of it.
    const Case cases[] = {
        {0, 5000, 40, "System-Bold"},
        {10, 5000, 40, "System-Bold"},
        {50, std::floor(5000 * (1.2 - 50 / 87.5) + 0.5), 36, "System-Bold"},
        {87, std::floor(5000 * (1.2 - 87 / 87.5) + 0.5), 36, "System-Bold"},
        {90, -1250, 36, "Helvetica"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desvio);
        entrar("pajaros_cielo", 1);
        agarrar();
        Pajaro* p = enelaire();
        ASSERT_NE(p, nullptr);
        const double y = 0.45 * H();
        fijar(p->homex, y); // the launch point: full size
        ASSERT_NEAR(p->factor, 1, 1e-9);
        disparar(p->homex + u(c.desvio) * p->sentido * 0.6, y + u(c.desvio) * 0.8);
        h->run_ms(400);
        EXPECT_EQ(nivel->puntosnivel, c.puntos);
        const auto* t = ultimotexto();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), (c.puntos > 0 ? "+" : "") + levels::Nivel::formatopuntos(c.puntos));
        EXPECT_DOUBLE_EQ(t->size, u(c.tamano));
        EXPECT_EQ(t->font, c.fuente);
        EXPECT_EQ(p->tocado, c.puntos > 0);
    }
}

TEST_F(PajarosTest, TheShotIsJudgedWhereTheBirdIsWhenItArrivesNotWhereItWasWhenFired)
{
    struct Case {
        bool encima; // the bird stands on the shot point when the shot arrives
        bool alprincipio; // ... and stood there when it was fired
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.encima);
        entrar("pajaros_cielo", 2);
        agarrar();
        Pajaro* p = enelaire();
        ASSERT_NE(p, nullptr);
        const platform::Point blanco{W() / 2, 0.45 * H()}, lejos{W() / 2, 0.45 * H() + 300};
        const platform::Point antes = c.alprincipio ? blanco : lejos, despues = c.encima ? blanco : lejos;
        fijar(antes.x, antes.y);
        disparar(blanco.x, blanco.y);
        h->frames(1);
        p->cuerpo->set_position(despues);
        h->run_ms(400);
        EXPECT_EQ(p->tocado, c.encima);
        EXPECT_EQ(nivel->puntosnivel > 0, c.encima);
        if (!c.encima) {
            EXPECT_EQ(nivel->puntosnivel, -B() / 4);
        }
    }
}

TEST_F(PajarosTest, ATestFallsDueAfterTheShotsTravelTime)
{
    struct Case {
        const char* escena;
        int dificultad;
        double vuelo; // s the bird has flown when the shot is fired
        double ms;    // the travel time, 0 for at once
    };
    const Case cases[] = {
        {"pajaros_cielo", 1, 1.5, 279},
        {"pajaros_cielo", 3, 0, 200},
        {"pajaros_bosque", 3, 0.5, 418},
        {"pajaros_bosque", 1, 2, 100 + std::floor(1000 * (400 - 60.0) / 1030 + 0.5)},
        {"pajaros_bosque", 3, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.escena) + " " + std::to_string(c.vuelo));
        entrar(c.escena, c.dificultad);
        agarrar();
        Pajaro* p = enelaire();
        ASSERT_NE(p, nullptr);
        fijar(W() / 2, 0.45 * H());
        p->lanzamiento = h->now_ms() + 1000.0 / 60 - c.vuelo * 1000;
        h->frames(1); // the flight refreshes its time on the next frame
        ASSERT_NEAR(p->tiempotranscurrido, c.vuelo, 1e-6);
        const double disparo = h->now_ms();
        disparar(p->sprite->x, p->sprite->y);
        if (c.ms == 0) {
            EXPECT_TRUE(p->tocado); // judged on the tap itself
            continue;
        }
        h->run_ms(c.ms - 20);
        EXPECT_FALSE(p->tocado);
        EXPECT_EQ(nivel->puntosnivel, 0);
        while (!p->tocado && h->now_ms() < disparo + c.ms + 40)
            h->frames(1);
        EXPECT_TRUE(p->tocado);
        EXPECT_GE(h->now_ms(), disparo + c.ms);
        EXPECT_LT(h->now_ms(), disparo + c.ms + 17);
        EXPECT_GT(nivel->puntosnivel, 0);
    }
}

TEST_F(PajarosTest, AShotAtABirdAlreadyFallingCostsTheMissWhenItsTestFallsDue)
{
    entrar("pajaros_cielo", 2);
    agarrar();
    Pajaro& p = fijar(W() / 2, 0.45 * H());
    disparar(p.sprite->x, p.sprite->y);
    h->run_ms(300);
    ASSERT_TRUE(p.tocado);
    const double pago = nivel->puntosnivel;
    ASSERT_GT(pago, 0);
    disparar(p.sprite->x, p.sprite->y);
    h->run_ms(150);
    EXPECT_EQ(nivel->puntosnivel, pago); // not yet arrived
    h->run_ms(150);
    EXPECT_EQ(nivel->puntosnivel, pago - B() / 4);
}

TEST_F(PajarosTest, AShotWhoseTestComesAfterAnotherShotsHitIsNotAMiss)
{
    // Shot A hits the bird dead centre; shot B, aimed at nothing, follows. Every shot clears the firing
    // layer's hit flag when fired and any hit sets it: 220 ms later B is fired before A arrives, so A's hit
    // spares B; 700 ms later B clears the flag after A's hit and pays for its miss.
    struct Case {
        const char* escena;
        double despues; // ms between A and B
        double puntos;  // in B
    };
    const Case cases[] = {{"pajaros_cielo", 220, 1}, {"pajaros_cielo", 700, 0.75},
                          {"pajaros_bosque", 220, 1}, {"pajaros_bosque", 700, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.escena) + " " + std::to_string(c.despues));
        entrar(c.escena, 1);
        agarrar();
        Pajaro& p = fijar(W() / 2, 0.45 * H());
        h->run_ms(1000); // a second of flight: A takes longer than 220 ms to arrive
        const double a = h->now_ms();
        ASSERT_GT(levels::retardodisparo(nivel->escenario(), nivel->V(), p.tiempotranscurrido), 220);
        disparar(p.sprite->x, p.sprite->y);
        h->run_ms(c.despues - (h->now_ms() - a));
        disparar(W() / 5, 0.8 * H());
        h->run_ms(1500);
        EXPECT_TRUE(p.tocado);
        EXPECT_EQ(nivel->puntosnivel, c.puntos * B());
    }
}

TEST_F(PajarosTest, AShotWithNoBirdInTheAirCostsNothing)
{
    entrar("pajaros_bosque", 2);
    hasta(6100);
    // The gun is taken and the shot fired before the clock's first tick has launched anything.
    h->down(W() / 2, H() - 4, dedoarma);
    ASSERT_EQ(nivel->enelaire(), 0);
    disparar(W() / 2, H() / 2);
    h->run_ms(2000);
    EXPECT_EQ(nivel->puntosnivel, 0);
    EXPECT_EQ(ultimotexto(), nullptr);
}

TEST_F(PajarosTest, AHitSkyBirdIsThrownUpFallsBehindTheHorizonAndTheNextOneStarts)
{
    entrar("pajaros_cielo", 1);
    agarrar();
    Pajaro& p = fijar(W() / 2, 0.45 * H());
    disparar(p.sprite->x, p.sprite->y);
    h->frames(2);
    p.cuerpo->set_type(platform::BodyType::Dynamic); // free to fly again before the shot arrives
    h->run_ms(250);
    ASSERT_TRUE(p.tocado);
    EXPECT_EQ(p.sprite->current_file(), "pajarotocado" + std::string(p.sentido > 0 ? "izq" : "der") + ".png");
    const double yhit = p.sprite->y;
    h->run_ms(100);
    EXPECT_LT(p.sprite->y, yhit); // knocked upward first
    EXPECT_NEAR(nivel->mundo().gravity().y, u(30), 1e-4);
    bool desvanecido = false;
    for (int i = 0; i < 600 && p.activa; ++i) {
        h->frames(1);
        if (p.activa && p.sprite->alpha == 0) {
            desvanecido = true;
            EXPECT_GE(p.sprite->y, nivel->horizonte());
        }
        if (p.activa && p.sprite->y < nivel->horizonte() - 1) {
            EXPECT_EQ(p.sprite->alpha, 1);
        }
    }
    EXPECT_TRUE(desvanecido);
    EXPECT_FALSE(p.activa);
    EXPECT_FALSE(p.tocado);
    EXPECT_DOUBLE_EQ(p.sprite->y, H() / 4 - 20);
    EXPECT_DOUBLE_EQ(p.sprite->x, p.homex);
    EXPECT_DOUBLE_EQ(p.sprite->xscale, p.escala);
    EXPECT_EQ(p.sprite->alpha, 1);
    EXPECT_EQ(p.sprite->frame(), 0u);
    h->frames(2);
    EXPECT_NE(enelaire(), nullptr);
}

TEST_F(PajarosTest, AHitEagleFallsByItsOwnSizeThenVanishesAndIsParked)
{
    entrar("pajaros_bosque", 3);
    agarrar();
    Pajaro* p = enelaire();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 600 && p->porcentajevuelo < 0.3; ++i)
        h->frames(1); // it comes closer and grows
    ASSERT_TRUE(p->activa);
    ASSERT_GT(p->porcentajevuelo, 0.2);
    // Aimed ahead of it by the shot's travel time, as a player must.
    const double viaje = levels::retardodisparo(Escenario::Bosque, nivel->V(), p->tiempotranscurrido) / 1000;
    const auto v = p->cuerpo->velocity();
    disparar(p->sprite->x + v.x * viaje * 1.1, p->sprite->y + v.y * viaje);
    const double disparo = h->now_ms();
    while (!p->tocado && h->now_ms() < disparo + 1000)
        h->frames(1);
    ASSERT_TRUE(p->tocado) << "the eagle's shot came due without a hit";
    EXPECT_NEAR(nivel->mundo().gravity().y, u(30) * p->porcentajevuelo, 1e-4); // the world keeps floats
    h->frames(1);
    ASSERT_EQ(p->fasehorizonte, 1);
    EXPECT_NEAR(p->lineacaida - p->sprite->y, H() * p->factor, H() * 0.05);
    const double linea = p->lineacaida;
    for (int i = 0; i < 600 && p->activa; ++i) {
        h->frames(1);
        if (p->activa && p->fasehorizonte == 2) {
            EXPECT_GE(p->sprite->y, linea);
        }
    }
    EXPECT_FALSE(p->activa);
    EXPECT_DOUBLE_EQ(p->sprite->y, H() / 4 - 20);
}

// ---- Eagles

TEST_F(PajarosTest, AnEagleStartsTinyAndSlowAndComesOnFasterAndLarger)
{
    entrar("pajaros_bosque", 2);
    agarrar();
    Pajaro* p = enelaire();
    ASSERT_NE(p, nullptr);
    h->frames(1);
    EXPECT_GT(p->factor, 0.01);
    EXPECT_LT(p->factor, 0.03); // about 2 per cent of full size
    if (p->sprite->y > 0.3 * H() && p->sprite->y < 0.6 * H()) {
        // In the middle band a far eagle's gravity wanders within 2 p G, cut to whole numbers.
        const double gy = nivel->mundo().gravity().y;
        EXPECT_EQ(gy, std::round(gy));
        EXPECT_LE(std::fabs(gy), std::floor(2 * p->porcentajevuelo * nivel->G()));
    }
    EXPECT_LT(levels::radioimpacto(nivel->K(), p->radio, p->factor), 8);
    const double lado = p->sentido > 0 ? 0.1 : 0.6;
    EXPECT_GE(p->puntolanzamiento, lado * W());
    EXPECT_LE(p->puntolanzamiento, (lado + 0.3) * W());
    double factor = p->factor, vx = std::fabs(p->cuerpo->velocity().x);
    for (int i = 0; i < 60 * 4 && p->activa && !p->tocado; ++i) {
        h->frames(1);
        EXPECT_GE(p->factor, factor);
        EXPECT_GE(std::fabs(p->cuerpo->velocity().x), vx - 1e-6);
        EXPECT_NEAR(p->factor, 0.9 * p->porcentajevuelo, 1e-9);
        factor = p->factor;
        vx = std::fabs(p->cuerpo->velocity().x);
    }
    EXPECT_GT(factor, 0.2);
    EXPECT_EQ(p->sprite->alpha, 1); // faded in within its first half second
}

TEST_F(PajarosTest, TheEagleCriesOncePerFlightLouderTheFartherItHasCome)
{
    for (int sonido : {1, 0}) {
        SCOPED_TRACE(sonido);
        entrar("pajaros_bosque", 3, sonido);
        agarrar();
        int vuelos = 0, gritos = 0, gritosvuelo = 0;
        bool sonaba = false;
        Pajaro* anterior = nullptr;
        for (int i = 0; i < 60 * 30; ++i) {
            h->frames(1);
            Pajaro* p = enelaire();
            if (anterior && !anterior->activa) { // a flight has ended
                ++vuelos;
                EXPECT_EQ(gritosvuelo, sonido == 1 ? 1 : 0);
                gritosvuelo = 0;
            }
            anterior = p;
            const bool suena = h->app().audio().is_playing(Pajaros::canalaguila);
            if (suena && !sonaba) {
                ++gritos;
                ++gritosvuelo;
                ASSERT_NE(p, nullptr);
                // From the far edge's gain (heard above the music) up to 1, by the share of the way covered.
                const double v = h->app().audio().volume(Pajaros::canalaguila);
                const double lejano = Pajaros::gritolejano, acercarse = 1 - Pajaros::gritolejano;
                EXPECT_GT(v, lejano + acercarse * p->puntogrito / 100.0);
                EXPECT_LT(v, lejano + acercarse * (p->puntogrito / 100.0 + 0.05));
                EXPECT_GE(v, 0.7);
                EXPECT_LE(v, 0.9);
            }
            sonaba = suena;
        }
        EXPECT_GE(vuelos, 2);
        EXPECT_EQ(gritos > 0, sonido == 1);
    }
}

TEST_F(PajarosTest, LeavingTheForestHandsTheCrysChannelBackFreeAndAtFullVolume)
{
    entrar("pajaros_bosque", 3, 1);
    nivel->usarsalida([](core::Escena&, const std::string&, const std::string&, double) {});
    agarrar();
    auto& audio = h->app().audio();
    EXPECT_GT(audio.find_free_channel(), Pajaros::canalaguila);
    for (int i = 0; i < 60 * 10 && !audio.is_playing(Pajaros::canalaguila); ++i)
        h->frames(1);
    ASSERT_TRUE(audio.is_playing(Pajaros::canalaguila));
    ASSERT_LT(audio.volume(Pajaros::canalaguila), 1);
    pulsarboton("pause");
    pulsarboton("Exit");
    h->run_ms(300);
    EXPECT_EQ(audio.volume(Pajaros::canalaguila), 1);
    EXPECT_EQ(audio.find_free_channel(), Pajaros::canalaguila);
}

// ---- Sound and end

TEST_F(PajarosTest, TheNatureLoopStartsThreeSecondsInWithSoundAndPausesWithTheGame)
{
    entrar("pajaros_cielo", 1, 1);
    hasta(2950);
    EXPECT_EQ(nivel->canalnaturaleza(), 0);
    hasta(3050);
    const int canal = nivel->canalnaturaleza();
    ASSERT_GT(canal, 0);
    EXPECT_TRUE(h->app().audio().is_playing(canal));
    EXPECT_EQ(h->app().audio().volume(canal), Pajaros::ganancianaturaleza) << "lowered under the shots";
    hasta(20000);
    EXPECT_TRUE(h->app().audio().is_playing(canal)); // loops past the sound's own length
    agarrar();
    pulsarboton("pause");
    EXPECT_FALSE(h->app().audio().is_playing(canal));
    pulsarboton("Resume");
    EXPECT_TRUE(h->app().audio().is_playing(canal));

    entrar("pajaros_cielo", 1, 0);
    EXPECT_EQ(h->app().audio().volume(canal), 1) << "the loop's channel handed back at full volume";
    hasta(5000);
    EXPECT_EQ(nivel->canalnaturaleza(), 0);
}

TEST_F(PajarosTest, BothSkiesAreDrawnWithTheirOwnHorizon)
{
    bool vistos[2] = {false, false};
    for (std::uint64_t semilla = 1; semilla <= 12; ++semilla) {
        entrar("pajaros_cielo", 1, 0, semilla);
        const bool primero = nivel->fondo() == "fondobolas_cielo1.jpg";
        if (!primero) {
            ASSERT_EQ(nivel->fondo(), "fondobolas_cielo2.jpg");
        }
        vistos[primero ? 0 : 1] = true;
        EXPECT_DOUBLE_EQ(nivel->horizonte(), (primero ? 850.0 / 913 : 770.0 / 852) * H());
        EXPECT_NE(h->find_image(nivel->fondo()), nullptr);
    }
    EXPECT_TRUE(vistos[0] && vistos[1]);
}

TEST_F(PajarosTest, WhenTheClockRunsOutTheBirdFadesAndLateShotsScoreHitsButChargeNoMiss)
{
    struct Case {
        bool acierto;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.acierto);
        entrar("pajaros_cielo", 1);
        agarrar();
        const double arranque = *nivel->barratiempo().inicio;
        while (h->now_ms() < arranque + 60000 - 150)
            h->frames(1);
        Pajaro& p = fijar(W() / 2, 0.45 * H());
        p.lanzamiento = h->now_ms() - 10000; // a 726 ms travel: the shot arrives after the end
        h->frames(1);
        disparar(W() / 2, 0.45 * H() + (c.acierto ? 0 : 300));
        const double antes = nivel->puntosnivel;
        while (!nivel->finnivel())
            h->frames(1);
        h->run_ms(150 + 34);
        EXPECT_EQ(p.sprite->alpha, 0);
        EXPECT_TRUE(p.activa);
        h->run_ms(700);
        EXPECT_EQ(nivel->puntosnivel > antes, c.acierto);
        EXPECT_GE(nivel->puntosnivel, antes);
        h->run_ms(1000);
        ASSERT_TRUE(entrega.has_value());
        EXPECT_EQ(*entrega, static_cast<long long>(levels::Nivel::redondear(nivel->puntosnivel)));
    }
}

TEST_F(PajarosTest, AShotStillTravellingWhenThePlayerLeavesDoesNothing)
{
    entrar("pajaros_cielo", 1);
    std::string destino;
    nivel->usarsalida([&destino](core::Escena&, const std::string& a, const std::string&, double) { destino = a; });
    agarrar();
    Pajaro& p = fijar(W() / 2, 0.45 * H());
    p.lanzamiento = h->now_ms() - 10000; // 726 ms to arrive
    h->frames(1);
    disparar(p.sprite->x, p.sprite->y);
    h->frames(1);
    pulsarboton("pause");
    pulsarboton("Exit");
    h->run_ms(1500);
    EXPECT_EQ(nivel->puntosnivel, 0);
    EXPECT_EQ(ultimotexto(), nullptr);
    EXPECT_TRUE(nivel->bolas.empty());
    EXPECT_EQ(destino, "menu_play");
}

} // namespace
