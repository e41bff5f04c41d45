#pragma once

#include "core/escena.h"
#include "menus/menu_settings_escritorio.h"
#include "menus/menu_settings_panel.h"

#include <memory>
#include <vector>

namespace menus {

// The settings screen `menu_settings`: difficulty, sound, vibration, pause-button side and language, each
// a header image and its option buttons with the current option marked; on a desktop, its own choices below. Changes are written at once; a
// new language shows on the next screen built.
class MenuSettings : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    void on_back() override;

    widgets::ScrollView* scrollmask() const { return panel_.scrollmask.get(); }

private:
    PanelLista panel_;
    std::vector<std::shared_ptr<EntradaAjuste>> entradas_;
    std::vector<std::shared_ptr<EntradaEscritorio>> escritorio_;
};

} // namespace menus
