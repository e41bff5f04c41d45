/*
 * Builds the language list inside the shared panel: the frame first, then a spacer and the options
 * from core::entrada_idioma in its scroll view, and the placing of the panel last.
 */
#include "menus/menu_idioma.h"

#include "core/settings.h"

namespace menus {

void MenuIdioma::create()
{
    DefinicionPanel def;
    def.titulo = "language.png";
    def.anchotitulo = 265;
    def.altotitulo = 62;
    def.destinoatras = "menu_info";
    def.escalarlineas = false;
    def.colorfondotexto = {1, 1, 1, 0};
    panel_ = construirpanel(*this, def);

    auto& scroll = *panel_.scrollmask;
    scroll.insertarcontenido(espaciador(30), "Esquina", "Izquierda", "Abajo", 0, 0);
    idiomas_ = insertaropciones(*this, scroll, core::entrada_idioma);
    colocarpanel(*this, panel_);

    // Sounds only when the main menu is the scene being left.
    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void MenuIdioma::show()
{
    app().scenes().remove_others();
}

void MenuIdioma::on_back()
{
    pulsaratras(panel_);
}

} // namespace menus
