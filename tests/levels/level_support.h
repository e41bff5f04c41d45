#pragma once

// A ball level booted through the harness with a stand-in result window, and the moves of a player:
// grab the gun, put its shot point somewhere, tap the firing layer, press the pause button.

#include "support/harness.h"

#include "levels/bolas.h"
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace levels_testing {

struct Entrega {
    long long puntos = 0;
    std::string fichero;
    double ms = 0; // frame clock when the window was asked for
};

class NivelBolas : public ::testing::Test {
protected:
    explicit NivelBolas(testing_support::HarnessOptions o = {}) : h(o) {}

    void entrar(const std::string& escena, int dificultad = 1, const std::string& pospausa = "Derecha")
    {
        auto& e = h.state();
        e.dificultad = dificultad;
        e.pospausa = pospausa;
        e.modalidad = "Single-Seleccionar";
        e.ficheropuntos = "puntuacion_prueba.xml";
        h.go_to(escena);
        h.frames(1);
        nivel = dynamic_cast<levels::Bolas*>(h.app().scenes().current());
        ASSERT_NE(nivel, nullptr) << escena;
        inicio = h.now_ms();
        nivel->usarventana([this](core::Escena&, const std::string&, long long puntos, const std::string& fichero) {
            entrega = Entrega{puntos, fichero, h.now_ms()};
            return platform::Group::create();
        });
    }

    // Runs until `ms` after the level was built.
    void hasta(double ms)
    {
        if (inicio + ms > h.now_ms())
            h.run_ms(inicio + ms - h.now_ms());
    }

    double u(double n) { return n * h.state().ratiopantalla; }
    double W() { return h.state().anchopantalla; }
    double H() { return h.state().altopantalla; }

    // The gun has risen by 6 s; the finger takes it at its bottom edge.
    void agarrar()
    {
        h.down(W() / 2, H() - 4, dedoarma);
        h.frames(20); // the 300 ms glide to the finger
    }

    // Moves the held gun so that its shot point lands on (x, y), on screen.
    void apuntar(double x, double y)
    {
        const levels::Arma& a = levels::armaperdigones;
        const double fx = x - u(a.disparox) - u(a.desplazamientox);
        const double fy = y - u(a.disparoy) - u(a.alto) / a.divisoragarre;
        h.move(fx, fy, dedoarma);
    }

    // A second finger's tap on the firing layer, above the gun (the gun's picture spans the screen's width).
    void tocarcapa(int frames = 1)
    {
        const platform::Point p = puntocapa();
        h.down(p.x, p.y, dedodisparo);
        h.frames(frames);
        h.up(p.x, p.y, dedodisparo);
    }
    platform::Point puntocapa()
    {
        const double arriba = h.find_image(levels::armaperdigones.imagen)->content_bounds().y_min;
        return {u(40), std::max(1.0, arriba / 2)};
    }

    void disparar(double x, double y)
    {
        apuntar(x, y);
        tocarcapa();
    }

    platform::Point centrobotonpausa() const
    {
        const auto b = h.find_button("pause")->content_bounds();
        return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
    }

    // A press of the pause button at a point of it the panel's backdrop leaves uncovered.
    void pulsarpausa()
    {
        const auto b = h.find_button("pause")->content_bounds();
        const double x = (b.x_min + b.x_max) / 2, y = b.y_min + 2;
        h.down(x, y, dedopausa);
        h.up(x, y, dedopausa);
    }

    // A tap of a button with a finger of its own (finger 1 may be holding the gun).
    bool pulsarboton(const std::string& id)
    {
        const auto* b = h.find_button(id);
        if (!b || !b->shown_on_screen())
            return false;
        const auto c = b->content_bounds();
        h.down((c.x_min + c.x_max) / 2, (c.y_min + c.y_max) / 2, dedopausa);
        h.frames(1);
        h.up((c.x_min + c.x_max) / 2, (c.y_min + c.y_max) / 2, dedopausa);
        return true;
    }

    const platform::Image& bola(std::size_t i) const
    {
        const auto& hijos = nivel->bolas.at(i)->grupo->children();
        return static_cast<const platform::Image&>(*hijos.at(1));
    }
    // The ball's centre on screen.
    platform::Point centro(std::size_t i) const
    {
        const auto b = bola(i).content_bounds();
        return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
    }

    int canalesocupados()
    {
        int n = 0;
        for (int c = 1; c <= platform::Audio::channel_count; ++c)
            n += h.app().audio().is_playing(c);
        return n;
    }

    double B() const { return nivel->config().puntosbase; }

    static constexpr int dedoarma = 1, dedodisparo = 2, dedopausa = 3;
    testing_support::Harness h;
    levels::Bolas* nivel = nullptr;
    double inicio = 0;
    std::optional<Entrega> entrega;
};

} // namespace levels_testing
