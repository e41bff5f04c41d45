#pragma once

#include "core/escena.h"
#include "menus/menu_settings_panel.h"

#include <optional>
#include <string>
#include <string_view>

namespace menus {

// The info screen `menu_info`: the game's instructions as two tall pages in a scroll view, with the
// fan-page and support e-mail buttons over their lines of the second page and the development platform's
// credit badge near its end. Back leads to the main menu, also on the first start.
class MenuInfo : public core::Escena {
public:
    using Escena::Escena;

    void create() override;
    void show() override;
    void on_back() override;

    widgets::ScrollView* scrollmask() const { return panel_.scrollmask.get(); }

private:
    PanelLista panel_;
};

// Where the fan-page (a) and e-mail (b) lines of the second page lie, in units below the first page's
// height; the text above them runs longer or shorter from language to language. A language without its
// own values takes english's (logged).
struct LineasContacto {
    double a = 0, b = 0;
};
LineasContacto lineascontacto(std::string_view idioma);

// "mailto:" + the address, only for a plain address (letters, digits, ". _ + -" before one "@", a dotted
// domain after it), so that nothing from the configuration can add headers, a body or further recipients.
std::optional<std::string> enlacecorreo(std::string_view direccion);

} // namespace menus
