/*
 * Builds the info screen as one scroll view: two page images stacked downwards, with buttons laid
 * over them at fixed heights. create() has the shared panel made first, fills its scroll view,
 * then hands the panel back to be placed. Positions are kept in picture units and multiplied by
 * the screen ratio, so buttons stay on their printed lines at other screen sizes. Two free
 * functions supply what depends on data: the contact lines' heights for a language, and the mail
 * link for a configured address.
 */
#include "menus/menu_info.h"

#include "core/links.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace menus {

namespace {

using platform::Button;
using platform::Image;

constexpr double kAnchoPagina = 749;   // units, both pages
constexpr double kAltoPagina1 = 1674;  // units
constexpr double kAltoPagina2 = 2200;  // units
constexpr double kMargenPagina1 = 20;  // units above the first page
// Counted from the top of the content, not of the second page, so a change to either page's height
// means measuring it again.
constexpr double kAlturaCredito = 3622; // credit badge centre, units down the content
constexpr double kCreditoX = 228;       // credit badge's left edge, units in from the pages' left edge

struct Renglones {
    std::string_view idioma;
    LineasContacto lineas;
};

// lineascontacto() falls back on index 1, so english must stay the second entry when languages are
// added or reordered.
constexpr std::array<Renglones, 11> kRenglones{{
    {"spanish", {220, 580}},   {"english", {220, 560}}, {"chino", {225, 585}},    {"indonesio", {220, 582}},
    {"frances", {210, 545}},   {"portugues", {250, 575}}, {"italiano", {250, 580}}, {"catala", {220, 560}},
    {"ruso", {220, 575}},      {"turco", {210, 565}},   {"aleman", {240, 540}},
}};

// Takes unsigned char because std::isalnum is undefined for the negative values a plain char can
// hold.
bool caracterlocal(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '+' || c == '-'; }

bool dominiovalido(std::string_view dominio)
{
    // The search for a dot comes first: an empty domain fails there, before front() and back(),
    // which are undefined on an empty view.
    if (dominio.find('.') == std::string_view::npos || dominio.front() == '.' || dominio.back() == '.' ||
        dominio.find("..") != std::string_view::npos)
        return false;
    return std::all_of(dominio.begin(), dominio.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

} // namespace

LineasContacto lineascontacto(std::string_view idioma)
{
    for (const auto& r : kRenglones)
        if (r.idioma == idioma)
            return r.lineas;
    platform::log_line("Sin posiciones de contacto para el idioma '" + std::string(idioma) + "': se usan las de english");
    return kRenglones[1].lineas;
}

std::optional<std::string> enlacecorreo(std::string_view direccion)
{
    // Rejects an address with no "@", with nothing before it, or with a second one; past this
    // point both substr calls split at a single known place.
    const auto arroba = direccion.find('@');
    if (arroba == std::string_view::npos || arroba == 0 || direccion.find('@', arroba + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view local = direccion.substr(0, arroba), dominio = direccion.substr(arroba + 1);
    if (dominio.empty() || !std::all_of(local.begin(), local.end(), caracterlocal) || !dominiovalido(dominio))
        return std::nullopt;
    // "?", "&", "," and "%" have all failed the checks by now, so the address is appended without
    // escaping.
    return "mailto:" + std::string(direccion);
}

void MenuInfo::create()
{
    const double r = estado().ratiopantalla;
    DefinicionPanel def;
    def.titulo = "info.png";
    def.anchotitulo = 382;
    def.altotitulo = 62;
    def.destinoatras = "menu";
    def.colorfondotexto = {0, 0, 0, 0};
    panel_ = construirpanel(*this, def);
    auto& scroll = *panel_.scrollmask;

    // The first page tells the controls of the device played on and where its scores go.
    const platform::DeviceKind dispositivo = app().services().device();
    // Device kinds other than iOS and Android get the desktop page.
    const char* primera = dispositivo == platform::DeviceKind::Ios       ? "infogame1_ios.png"
                          : dispositivo == platform::DeviceKind::Android ? "infogame1_android.png"
                                                                         : "infogame1_desktop.png";
    // The size comes from the constants rather than from the picture, because the contact buttons
    // below are placed from the same kAltoPagina1.
    auto pagina1 = Image::create(nullptr, enidioma(primera), kAnchoPagina * r, kAltoPagina1 * r);
    scroll.insertarcontenido(pagina1, "Esquina", "Centrado", "Abajo", 0, kMargenPagina1 * r);
    auto pagina2 = Image::create(nullptr, enidioma("infogame2.png"), kAnchoPagina * r, kAltoPagina2 * r);
    scroll.insertarcontenido(pagina2, "Esquina", "Centrado", "Abajo", 0, 0);

    // The button keeps its picture's unscaled size and is brought to the screen through xscale and
    // yscale.
    const auto boton = [&](const std::string& id, const std::string& imagen, platform::ImageSize porfalta) {
        const std::string normal = imagen + "_nosel.png";
        const auto size = medidaimagen(app(), normal, porfalta);
        auto b = Button::create(nullptr, id, normal, imagen + "_sel.png", size.width, size.height);
        b->xscale = b->yscale = r;
        return b;
    };
    // The pages are centred but the credit badge is placed from the left, so it needs this offset.
    // With r = 1 and a panel 789 wide, o is 20 and the badge starts at 248.
    const double o = (panel_.anchopanel - kAnchoPagina * r) / 2; // the pages' left edge

    auto credito = boton("plataforma", "plataforma", {300, 90});
    credito->on_release = [this](Button&) { app().services().open_url(estado().enlaces.webplataforma); };
    scroll.insertarcontenido(credito, "Esquina", "Izquierda", "Fijo", kCreditoX * r + o, kAlturaCredito * r);

    const LineasContacto lineas = lineascontacto(estado().idioma);
    auto fanpage = boton("facebookoficial", "facebookoficial", {110, 110});
    fanpage->on_release = [this](Button&) {
        core::navegacion_enlaces(app().services(), estado().enlaces, "Facebook App Actual");
    };
    // For english with r = 1 this is 1674 + 220 = 1894 down the content.
    scroll.insertarcontenido(fanpage, "Esquina", "Centrado", "Fijo", 0, (kAltoPagina1 + lineas.a) * r);

    auto correo = boton("emailoficial", "emailoficial", {110, 110});
    correo->on_release = [this](Button&) {
        const std::string& direccion = estado().enlaces.correosoporte;
        // The address is checked when the button is released; a rejected one is logged and nothing
        // opens.
        if (const auto enlace = enlacecorreo(direccion))
            app().services().open_url(*enlace);
        else
            platform::log_line("Direccion de correo de soporte no valida: '" + direccion + "'");
    };
    scroll.insertarcontenido(correo, "Esquina", "Centrado", "Fijo", 0, (kAltoPagina1 + lineas.b) * r);

    colocarpanel(*this, panel_);

    // Completes the cocking sound the main menu started; the first start comes from the language screen.
    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void MenuInfo::show()
{
    app().scenes().remove_others();
}

void MenuInfo::on_back()
{
    pulsaratras(panel_);
}

} // namespace menus
