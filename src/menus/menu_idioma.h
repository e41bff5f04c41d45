#pragma once

#include "core/escena.h"
#include "menus/menu_settings_panel.h"

#include <memory>

namespace menus {

// The language screen `menu_idioma`, the first scene after installation: the eleven languages, the same
// in every language, and a back button on to the info screen.
class MenuIdioma : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void on_back() override;

    widgets::ScrollView* scrollmask() const { return panel_.scrollmask.get(); }

private:
    PanelLista panel_;
    std::shared_ptr<EntradaAjuste> idiomas_;
};

} // namespace menus
