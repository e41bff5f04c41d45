/*
 * Lists the catalogue's entries as picture buttons in a scroll view and starts the chosen one.
 * create fills panel_, which jugar and on_back use later, so it has to run first. Each button
 * hands its position, counted from 1, to jugar, which looks the entry up again in the game state,
 * sets mode and score file, and then changes scene.
 */
#include "menus/menu_play_selectscreen.h"

#include "platform/runtime/log.h"

#include <string>

namespace menus {

namespace {
using core::campo;
} // namespace

void MenuPlaySelectscreen::create()
{
    const double r = estado().ratiopantalla;
    DefinicionPanel def;
    def.titulo = enidioma("selectscreen_play.png");
    def.anchotitulo = 674;
    def.altotitulo = 56;
    def.destinoatras = "menu_play";
    panel_ = construirpanel(*this, def);

    auto& scroll = *panel_.scrollmask;
    const double ancho = panel_.anchopanel;
    const auto& catalogo = estado().infopantallas.child;
    for (std::size_t i = 1; i <= catalogo.size(); ++i) {
        const core::XmlNode& entrada = catalogo[i - 1];
        // 380 x 313 at nine tenths.
        auto descripcion = platform::Image::create(nullptr, enidioma(campo(entrada, 6)), 342 * r, 281.7 * r);
        scroll.insertarcontenido(descripcion, "Esquina", "Centrado", "Abajo", 0.23 * ancho, 40 * r);

        const std::string normal = campo(entrada, 4);
        const auto size = medidaimagen(app(), normal, {640, 420});
        auto boton = platform::Button::create(nullptr, std::to_string(i), normal, campo(entrada, 5), size.width,
                                              size.height);
        // Gives the button the same drawn width whatever its picture's size: on a panel 768 wide,
        // 0.85 * 768 / 2 = 326.4, so a picture 640 wide is scaled by 0.51 on both axes.
        boton->xscale = boton->yscale = 0.85 * ancho / 2 / size.width;
        boton->on_release = [this, i](platform::Button&) { jugar(i); };
        // The negative offset takes back the description's height, so the button sits beside it
        // and not below.
        scroll.insertarcontenido(boton, "Esquina", "Izquierda", "Abajo", 30 * r, -descripcion->height);

        scroll.insertarcontenido(espaciador(30 * r), "Esquina", "Derecha", "Abajo", 0, 20 * r);
    }
    colocarpanel(*this, panel_);

    platform::log_line("Menu Play SelectScreen - " + std::to_string(app().texture_memory()));
    // The play menu played the cocking sound on the press; this completes it.
    if (app().scenes().current_name() == "menu_play")
        reproducir(estado().sonidocargarretroceso);
}

void MenuPlaySelectscreen::jugar(std::size_t i)
{
    const auto& catalogo = estado().infopantallas.child;
    // i is unsigned: without this check 0 would wrap round in i - 1 and index far outside the
    // catalogue.
    if (i < 1 || i > catalogo.size())
        return;
    const core::XmlNode& entrada = catalogo[i - 1];
    reproducir(estado().sonidocargarretroceso);
    panel_.scrollmask->eliminareventos();
    estado().actualizar_modalidad("Single-Seleccionar");
    // Field 2 is passed here and is also the scene entered below, so it has to name a scene.
    estado().actualizar_ficheropuntuacion(campo(entrada, 3), campo(entrada, 1), campo(entrada, 2), campo(entrada, 7));
    app().scenes().go_to(campo(entrada, 2), {platform::Effect::Fade, 1000});
}

void MenuPlaySelectscreen::show()
{
    app().scenes().remove_others();
}

void MenuPlaySelectscreen::hide()
{
    platform::log_line("Saliendo de 'menu_play_selectscreen'");
}

void MenuPlaySelectscreen::destroy()
{
    platform::log_line("Destruyendo 'menu_play_selectscreen'");
}

void MenuPlaySelectscreen::on_back()
{
    pulsaratras(panel_);
}

} // namespace menus
