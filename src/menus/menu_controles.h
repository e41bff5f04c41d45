#pragma once

// The Controls screen `menu_controles`, reached from the settings screen's desktop section: each action a
// player can bind (the four aims, fire, pause) with its keys and its controller buttons. Choosing a cell
// waits for the new key or button (Escape cancels, and so do five seconds without one); a key or button
// already on another action moves there in exchange. Below: the controller's sensitivity and dead zone,
// the keyboard's aiming speed, and Defaults. Every change is stored in the desktop preferences at once and
// taken up by the game's controls. Mouse, keyboard and controller reach every cell (the focus ring).

#include "core/escena.h"
#include "platform/input/actions.h"
#include "platform/display/scheduler.h"
#include "widgets/libscrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menus {

class MenuControles : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void destroy() override;
    void on_back() override;

    // What the status line says (a test reads it).
    std::string estado_linea() const;
    bool esperando() const { return esperando_.has_value(); }

private:
    struct Espera {
        platform::Action accion;
        bool mando; // a controller button rather than a key
    };
    std::string texto(const std::string& clave);
    std::string nombreaccion(platform::Action a);
    // A focusable cell that runs `pulsar` on a release inside it.
    std::shared_ptr<platform::Rect> celda(double x, double y, double ancho, double alto, const std::string& tag,
                                          std::function<void()> pulsar);
    std::shared_ptr<platform::Text> etiqueta(const std::string& texto, double x, double y, double tamano,
                                             bool negrita = false);
    void esperar(platform::Action accion, bool mando);
    void cancelar();
    void elegido(std::optional<platform::Key> tecla, std::optional<platform::PadButton> boton);
    void cambiarnumero(double platform::Bindings::*campo, const std::vector<double>& pasos, int sentido);
    void guardar(const platform::Bindings& nuevos);
    void refrescar();

    std::optional<Espera> esperando_;
    platform::TaskHandle plazo_;
    std::vector<std::shared_ptr<platform::Text>> teclas_, botones_; // per bindable action
    std::vector<std::shared_ptr<platform::Rect>> celdasteclas_, celdasbotones_;
    std::vector<std::shared_ptr<platform::Text>> numeros_;           // sensitivity, dead zone, key speed
    std::shared_ptr<platform::Text> linea_;
};

// The entry of the settings screen's desktop section that opens the Controls screen.
void insertarentradacontroles(core::Escena& escena, widgets::ScrollView& scroll);

} // namespace menus
