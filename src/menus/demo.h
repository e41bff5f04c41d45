#pragma once

#include "core/game_state.h"
#include "levels/autoplay.h"
#include "platform/app/app.h"
#include "replays/repeticiones.h"

#include <memory>

namespace menus {

// The main menu's demo: after 40 s on the main menu without input (once its opening is over) it plays
// the best stored replay of a random screen or, when that screen has none, the built-in player on it,
// with a "Demo" mark. Any touch, click, key or button ends it at once and brings the main menu back,
// that input reaching nothing. A demo records no score and writes no file.
class DemoMenu {
public:
    static constexpr double esperams = 40000;

    DemoMenu(platform::App& app, core::GameState& estado, replays::Grabadora& grabadora,
             replays::Repeticiones& repeticiones);
    ~DemoMenu();
    DemoMenu(const DemoMenu&) = delete;
    DemoMenu& operator=(const DemoMenu&) = delete;

    bool enmarcha() const { return enmarcha_; }

private:
    void paso(double dt);
    void empezar();
    void conjugador(std::size_t indice);
    void terminar();

    platform::App& app_;
    core::GameState& estado_;
    replays::Grabadora& grabadora_;
    replays::Repeticiones& repeticiones_;
    platform::TaskHandle tarea_, vuelta_;
    int observador_ = 0;
    double quieto_ms_ = 0;
    bool enmarcha_ = false;
    bool conautojugador_ = false;
    std::unique_ptr<levels::Autojugador> jugador_;
    std::shared_ptr<platform::Text> marca_;
    core::GameState::Partida guardado_;
};

} // namespace menus
