#include "menus/menu_moregames.h"

#include "core/links.h"
#include "menus/menu_info.h"

#include <algorithm>
#include <array>
#include <memory>

namespace menus {

namespace {

using platform::Button;

struct BotonMosaiko {
    const char* imagen; // "mosaiko" gives mosaiko_nosel.png and mosaiko_sel.png
    const char* accion; // for navegacion_enlaces
    bool sangrado;      // dx 0.2 x the panel's width, else 30 x r
};

constexpr std::array<BotonMosaiko, 3> kBotones{{
    {"mosaiko_facebook", "Facebook Mosaiko", false},
    {"mosaiko", "Pago Mosaiko", true},
    {"mosaiko_little", "Free Mosaiko", true},
}};

} // namespace

void MenuMoregames::create()
{
    const double r = estado().ratiopantalla;
    DefinicionPanel def;
    def.titulo = enidioma("moregames.png");
    def.anchotitulo = 445;
    def.altotitulo = 91;
    def.alturatitulo = 0.7;
    def.margencabecera = 25;
    def.destinoatras = "menu";
    def.colorfondotexto = {0, 0, 0, 0};
    panel_ = construirpanel(*this, def);
    auto& scroll = *panel_.scrollmask;

    std::array<platform::ImageSize, kBotones.size()> medidas;
    for (std::size_t i = 0; i < kBotones.size(); ++i)
        medidas[i] = medidaimagen(app(), std::string(kBotones[i].imagen) + "_nosel.png", {360, 110});
    // One scale for the three, the widest filling three quarters of the panel: a narrow first picture
    // (a square badge) must not blow the store buttons up past the panel's edge.
    const double ancho = std::max_element(medidas.begin(), medidas.end(), [](const auto& x, const auto& y) {
                             return x.width < y.width;
                         })->width;
    const double s = ancho > 0 ? 0.75 * panel_.anchopanel / ancho : r;

    for (std::size_t i = 0; i < kBotones.size(); ++i) {
        const BotonMosaiko& d = kBotones[i];
        const std::string imagen = d.imagen;
        auto boton = Button::create(nullptr, d.accion, imagen + "_nosel.png", imagen + "_sel.png", medidas[i].width,
                                    medidas[i].height);
        boton->xscale = boton->yscale = s;
        boton->on_release = [this, accion = d.accion](Button&) {
            core::navegacion_enlaces(app().services(), estado().enlaces, accion);
        };
        scroll.insertarcontenido(boton, "Esquina", "Izquierda", "Abajo", d.sangrado ? 0.2 * panel_.anchopanel : 30 * r,
                                 30 * r);
    }
    scroll.insertarcontenido(espaciador(30 * r), "Esquina", "Derecha", "Abajo", 0, 20 * r);

    colocarpanel(*this, panel_);

    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void MenuMoregames::show()
{
    app().scenes().remove_others();
}

void MenuMoregames::on_back()
{
    pulsaratras(panel_);
}

} // namespace menus
