#pragma once

// A leaderboard client for tests that watch what the screens ask of it: each call goes to the function the
// test gave (none given: nothing happens, and the service counts as not connected).

#include "core/game_state.h"

#include <functional>
#include <memory>

namespace testing_support {

struct Clasificaciones final : core::ClienteClasificaciones {
    std::function<void()> alentrar;
    std::function<bool()> alpreguntar;
    std::function<void(int fila, double puntuacion)> alenviar;

    void login() override
    {
        if (alentrar)
            alentrar();
    }
    bool conectado() const override { return alpreguntar && alpreguntar(); }
    void enviarpuntuacionmaxima(int fila, double puntuacion) override
    {
        if (alenviar)
            alenviar(fila, puntuacion);
    }
};

// Connects a fresh one to `estado` in place of its client, for the test to fill.
inline Clasificaciones& clasificaciones(core::GameState& estado)
{
    auto cliente = std::make_shared<Clasificaciones>();
    estado.eventos.clasificaciones = cliente;
    return *cliente;
}

} // namespace testing_support
