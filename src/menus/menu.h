#pragma once

#include "core/escena.h"
#include "platform/display/display.h"
#include "platform/display/scheduler.h"

#include <memory>

namespace menus {

// The main menu `menu`: Play, Scores, Settings, Info and More games, the fan-page and Rate links, the
// blinking rate badge and, after a cold start or a suspension, the opening sequence of two shots. On a
// desktop a Quit sign below the badges, and a question before the game closes.
class Menu : public core::Escena {
public:
    using Escena::Escena;

    // Buttons that lead to another scene, as the scene remembers the last one pressed.
    enum Boton { ninguno = 0, jugar = 1, puntuaciones = 2, ajustes = 3, informacion = 4, masjuegos = 5 };

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    // A press during the fade-in that opens the game counts like one during the opening sequence.
    bool input_while_entering() const override { return true; }
    // On a desktop, Escape (a controller's B) asks whether to quit, and closes that question again.
    void on_back() override;

private:
    void construirpanel();
    void construircolumnaderecha();
    void construiragujeros();
    void fasedeparpadeo();
    void pulsar(Boton boton);
    void entrar(Boton boton);
    void finsecuencia();
    void construirsalir();
    void preguntarsalir();

    platform::GroupPtr panel_;
    double anchopanel_ = 0, altopanel_ = 0;
    double yjugar_ = 0, yajustes_ = 0, anchoajustes_ = 0, altoajustes_ = 0;
    double xrate_ = 0, yrate_ = 0, altorate_ = 0;
    double anchofacebook_ = 0, altofacebook_ = 0;
    std::shared_ptr<platform::Image> insignia_, megusta_, post_, agujero1_, agujero2_;
    platform::TaskHandle tweeninsignia_, temporizadorparpadeo_;
    int fase_ = 0;
    Boton pendiente_ = ninguno; // pressed during the opening sequence, acted on at its end
    platform::SoundPtr disparo_;
};

} // namespace menus
