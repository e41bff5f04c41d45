#pragma once

#include "core/escena.h"
#include "menus/menu_settings_panel.h"

#include <cstddef>

namespace menus {

// The screen selection `menu_play_selectscreen`: every screen of the catalogue as a picture button with
// its description beside it; a button starts its screen in "Single-Seleccionar".
class MenuPlaySelectscreen : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    void on_back() override;

    widgets::ScrollView* scrollmask() const { return panel_.scrollmask.get(); }

private:
    // Starts catalogue entry i (counted from 1).
    void jugar(std::size_t i);

    PanelLista panel_;
};

} // namespace menus
