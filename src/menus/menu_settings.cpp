/*
 * Builds the settings screen from the settings tree: a heading picture for each entry, followed by
 * the option rows that insertaropciones makes, and the desktop's section where it applies. The
 * scene keeps the returned entries for as long as it exists, because the buttons reach them
 * through weak pointers.
 */
#include "menus/menu_settings.h"

#include "core/settings.h"
#include "menus/menu_settings_escritorio.h"
#include "platform/runtime/log.h"

namespace menus {

void MenuSettings::create()
{
    const double r = estado().ratiopantalla;
    DefinicionPanel def;
    def.titulo = enidioma("settings.png");
    def.anchotitulo = 409;
    def.altotitulo = 62;
    def.destinoatras = "menu";
    def.colorfondotexto = {0, 0, 0, 0};
    panel_ = construirpanel(*this, def);

    auto& scroll = *panel_.scrollmask;
    for (std::size_t k = core::entrada_dificultad; k <= core::entrada_idioma; ++k) {
        const core::XmlNode* entrada = estado().settings.child_at(k);
        // An entry without a heading gives an empty name instead of stopping the loop, so the
        // later entries are still built with their own k.
        const std::string cabecera = entrada && entrada->child_at(1) ? entrada->child_at(1)->text() : "";
        auto imagen = platform::Image::create(nullptr, enidioma(cabecera), 727 * r, 102 * r);
        scroll.insertarcontenido(imagen, "Esquina", "Izquierda", "Abajo", 0, k == 1 ? 40 * r : 60 * r);
        scroll.insertarcontenido(espaciador(20 * r), "Esquina", "Izquierda", "Abajo", 0, 0);
        // This is the owning reference: if it were dropped, the row's callbacks would find nothing
        // to lock and presses would do nothing.
        entradas_.push_back(insertaropciones(*this, scroll, k));
    }
    // The desktop's own choices come after the five settings, which keep their places.
    if (app().options().device == platform::DeviceKind::Desktop)
        escritorio_ = insertarescritorio(*this, scroll);
    colocarpanel(*this, panel_);

    // Completes the cocking sound the main menu started.
    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void MenuSettings::show()
{
    app().scenes().remove_others();
}

void MenuSettings::hide()
{
    platform::log_line("Saliendo de 'menu_settings'");
}

void MenuSettings::destroy()
{
    platform::log_line("Destruyendo 'menu_settings'");
}

void MenuSettings::on_back()
{
    pulsaratras(panel_);
}

} // namespace menus
