#pragma once

// A level booted on a fresh harness with a stand-in result window, and the moves of a player: grab the
// gun, put its shot point somewhere, tap. VueloTest adds what the flying-target levels (plates, cans) share.

#include "support/harness.h"

#include "levels/nivel.h"
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace levels_testing {

template <class Escena>
class NivelTest : public ::testing::Test {
protected:
    // Enters `escena` on a fresh harness, with the game state as `preparar` leaves it.
    void arrancar(const std::string& escena, int dificultad, int sonido, testing_support::HarnessOptions o,
                  const std::function<void(core::GameState&)>& preparar)
    {
        nivel = nullptr;
        entrega.reset();
        h = std::make_unique<testing_support::Harness>(o);
        auto& e = h->state();
        e.dificultad = dificultad;
        e.sonido = sonido;
        e.modalidad = "Single-Seleccionar";
        preparar(e);
        h->go_to(escena);
        inicio = h->now_ms();
        h->frames(1);
        nivel = dynamic_cast<Escena*>(h->app().scenes().current());
        ASSERT_NE(nivel, nullptr) << escena;
        nivel->usarventana([this](core::Escena&, const std::string&, long long puntos, const std::string&) {
            entrega = puntos;
            entregams = h->now_ms();
            return platform::Group::create();
        });
    }

    void hasta(double ms)
    {
        if (inicio + ms > h->now_ms())
            h->run_ms(inicio + ms - h->now_ms());
    }

    double u(double n) const { return n * h->state().ratiopantalla; }
    double W() const { return h->state().anchopantalla; }
    double H() const { return h->state().altopantalla; }
    double B() const { return nivel->config().puntosbase; }

    // Takes the risen gun at its bottom edge, which starts the clock, and lets it glide to the finger.
    void agarrar()
    {
        hasta(6100);
        agarre = h->now_ms();
        h->down(W() / 2, H() - 4, dedoarma);
        h->frames(20);
    }

    // Puts the level's gun's shot point on (x, y) and taps the firing layer above the HUD, without running a
    // frame.
    void disparar(double x, double y)
    {
        const levels::Arma& a = *nivel->config().arma;
        h->move(x - u(a.disparox) - u(a.desplazamientox), y - u(a.disparoy) - u(a.alto) / a.divisoragarre, dedoarma);
        ASSERT_NEAR(nivel->puntodisparo().x, x, 1e-9);
        ASSERT_NEAR(nivel->puntodisparo().y, y, 1e-9);
        h->down(W() - 5, 2, dedodisparo);
        h->up(W() - 5, 2, dedodisparo);
    }

    const platform::Text* ultimotexto() const
    {
        auto t = h->find([](const platform::DisplayObject& o) { return o.tag == "textoflotante"; });
        return t.empty() ? nullptr : static_cast<const platform::Text*>(t.back());
    }

    static constexpr int dedoarma = 1, dedodisparo = 2, dedopausa = 3;
    std::unique_ptr<testing_support::Harness> h;
    Escena* nivel = nullptr;
    double inicio = 0;
    double agarre = 0; // when the gun was taken, which starts the clock
    std::optional<long long> entrega;
    double entregams = 0;
};

// A flying-target level (plates or cans), shot with the over-under shotgun.
template <class Escena>
class VueloTest : public NivelTest<Escena> {
protected:
    using NivelTest<Escena>::h;
    using NivelTest<Escena>::nivel;
    using NivelTest<Escena>::dedopausa;

    void entrar(const std::string& escena, int dificultad, int ancho = 960, int alto = 640, int sonido = 1)
    {
        testing_support::HarnessOptions o;
        o.width = ancho;
        o.height = alto;
        this->arrancar(escena, dificultad, sonido, o,
                       [](core::GameState& e) { e.ficheropuntos = "puntuacion_prueba.xml"; });
    }

    // Waits out the gun's 200 ms cooldown.
    void recargar() { h->run_ms(220); }

    void pulsarpausa()
    {
        const auto b = h->find_button("pause")->content_bounds();
        h->down((b.x_min + b.x_max) / 2, b.y_min + 2, dedopausa);
        h->up((b.x_min + b.x_max) / 2, b.y_min + 2, dedopausa);
    }

    bool pulsarboton(const std::string& id)
    {
        const auto* b = h->find_button(id);
        if (!b || !b->shown_on_screen())
            return false;
        const auto c = b->content_bounds();
        h->down((c.x_min + c.x_max) / 2, (c.y_min + c.y_max) / 2, dedopausa);
        h->frames(1);
        h->up((c.x_min + c.x_max) / 2, (c.y_min + c.y_max) / 2, dedopausa);
        return true;
    }

    int activos() const
    {
        int n = 0;
        for (const auto& o : nivel->bolas)
            n += o->activa;
        return n;
    }

    // Keeps the first target of `lista` in flight, resets the others to their launch points and turns
    // gravity off, so the one left can be held still.
    template <class Objetivo>
    Objetivo* unoenvuelo(const std::vector<std::shared_ptr<Objetivo>>& lista)
    {
        Objetivo* elegido = nullptr;
        for (const auto& o : lista) {
            if (!o->activa)
                continue;
            if (!elegido)
                elegido = o.get();
            else
                o->restablecerbola();
        }
        EXPECT_NE(elegido, nullptr);
        nivel->mundo().set_gravity({0, 0});
        return elegido;
    }
};

} // namespace levels_testing
