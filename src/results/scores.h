#pragma once

// The scores browser `scores`: two tabs over one frame. Single lists the catalogue's screens and opens a
// screen's stored ranking; Tour lists the stored tours and opens one screen by screen. The tour ranking
// (here) and a screen's ranking (in its detail window) can be emptied after a confirmation, and a signed-in
// player can open the leaderboard service's own view.

#include "core/escena.h"
#include "widgets/liblistView.h"

#include <memory>

namespace results {

class Scores : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    // The back button: "No" of an open confirmation, otherwise "Menu".
    void on_back() override;

    struct Panel {
        platform::GroupPtr grupo;
        widgets::ListaPtr lista;
        std::shared_ptr<platform::Button> menu, reset;
    };
    const Panel& panelsingle() const { return single_; }
    const Panel& paneltour() const { return tour_; }
    bool singleseleccionado() const { return enSingle_; }
    bool haytours() const { return haytours_; }

private:
    void construirsolapas();
    void seleccionar(bool single);
    void bordes();
    void construirpanelsingle();
    void construirpaneltour();
    // Heading bar and picture of a panel, centred over the list.
    void cabecera(Panel& panel, const std::string& titulo, double anchotitulo);
    widgets::DefinicionLista definicionlista(core::XmlNode fuente, const std::string& tipo);
    // The tour list from the stored ranking as the file now is, at drawing position `indice` of the panel.
    void listatours(std::size_t indice);
    void pietour();
    // A text of a row: Arial from 40 u down, one unit at a time, until it is less than 0.65 of the row tall.
    std::shared_ptr<platform::Text> textoajustado(const std::string& contenido) const;
    void volveralmenu();
    void resettour();
    void reiniciado();
    // Puts a panel that slid out to a detail window back in place and removes the window.
    void recolocar(Panel& panel);

    Panel single_, tour_;
    platform::SoundPtr sonidogatillo_;
    std::shared_ptr<platform::Image> solapasingle_, solapatour_;
    std::vector<std::shared_ptr<platform::Line>> bordes_;
    bool enSingle_ = true;
    bool haytours_ = false;
    bool saliendo_ = false;
    double anchofila_ = 0; // the list's width
    double xmarco_ = 0, ymarco_ = 0, anchomarco_ = 0, altomarco_ = 0;
};

} // namespace results
