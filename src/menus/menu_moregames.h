#pragma once

#include "core/escena.h"
#include "menus/menu_settings_panel.h"

namespace menus {

// The more-games screen `menu_moregames`: the maker's other game, Mosaiko, with three buttons: its fan
// page, its store page and the store page of its free edition. Back leads to the main menu.
class MenuMoregames : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void on_back() override;

    widgets::ScrollView* scroll() const { return panel_.scrollmask.get(); }

private:
    PanelLista panel_;
};

} // namespace menus
