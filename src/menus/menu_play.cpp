/*
 * Builds the play menu and starts what the player picks: a chosen screen, a random one, or a tour.
 * create() reads the stored tour into tour_, which decides the tour buttons shown and later feeds
 * their handlers. A handler that starts a game first records the mode and the score file with its
 * screen in the shared game state, then changes scene, since the next scene is named by that data.
 * Starting a tour is a free function, so it can run without this menu.
 */
#include "menus/menu_play.h"

#include "menus/botondiario.h"
#include "menus/menu_settings_panel.h"
#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <functional>

namespace menus {

namespace {

using platform::Button;
using platform::Image;

// Both ways into a tour pass this as the score file, in place of the one a catalogue entry names.
constexpr const char* kFicheroTour = "puntuaciontour.xml";
constexpr double kAltoMaximo = 0.95; // of the screen's height, for the panel

// A picture that can't be measured is logged and yields a default size, so the rest of the menu is
// still built.
platform::ImageSize medida(const platform::App& app, const std::string& file)
{
    if (auto size = platform::image_size(app, file))
        return *size;
    platform::log_line("Sin medida para " + file);
    return {};
}

using core::campo;

// Logs what the state holds now, so it belongs after the two actualizar calls.
void registrartour(const core::GameState& estado, const std::string& nombre)
{
    platform::log_line("modalidad: " + estado.modalidad);
    platform::log_line("ficheropuntos: " + estado.ficheropuntos);
    platform::log_line("ficherolua: " + estado.ficpantallaenjuego);
    platform::log_line("Pantalla: " + nombre);
}
} // namespace

void MenuPlay::create()
{
    const double r = estado().ratiopantalla;
    tour_ = results::leertourencurso(app().folders());

    auto fondo = Image::create(&view(), "presentacion.png", W(), H());
    fondo->set_position(W() / 2, H() / 2);

    const double anchopanel = 0.8 * W();
    auto panel = platform::Group::create(&view());
    panel_ = panel;
    // The height stays 0 until the contents are in place. With the anchor at the top left corner,
    // children are positioned from (0, 0) to (anchopanel, height).
    auto rect = platform::Rect::create(panel.get(), anchopanel, 0);
    rect->set_anchor(0, 0);
    rect->fill = {0, 0, 0, 1};
    rect->alpha = 0.7;

    // A button at scale r, centred on (x, y); returns its displayed height.
    const auto boton = [&](const std::string& id, const std::string& imagen, double x, double y,
                           std::function<void()> accion) {
        const std::string normal = enidioma(imagen + "_nosel.png");
        const auto size = medida(app(), normal);
        auto b = Button::create(panel.get(), id, normal, enidioma(imagen + "_sel.png"), size.width, size.height);
        b->xscale = b->yscale = r;
        b->set_position(x, y);
        b->on_release = [accion = std::move(accion)](Button&) { accion(); };
        return b;
    };

    const double altosingle = 64 * r;
    auto single = Image::create(panel.get(), enidioma("single_en.png"), 167 * r, altosingle);
    single->set_position(20 * r + single->width / 2, altosingle);

    {
        const std::string normal = enidioma("back_no_sel.png");
        const auto size = medida(app(), normal);
        auto atras = Button::create(panel.get(), "back", normal, enidioma("back_sel.png"), size.width, size.height);
        atras->xscale = atras->yscale = r;
        // The centre lies 0.7 of the button's width in from the panel's right edge, which leaves a
        // gap of 0.2 widths beside it.
        atras->set_position(anchopanel - 0.7 * size.width * r, single->y);
        atras->on_release = [this](Button&) {
            reproducir(estado().sonidocargarretroceso);
            app().scenes().go_to("menu", {platform::Effect::SlideRight, 500});
        };
    }

    auto seleccion = boton("selectscreen", "menu_play_selectscreen", anchopanel / 2, single->y + 1.5 * altosingle,
                           [this] { seleccionar(); });
    // height is the unscaled picture's, so the displayed height needs yscale. A picture 100 high
    // at r = 0.5 shows as 50, and the next button's centre goes 60 lower.
    const double altoseleccion = seleccion->height * seleccion->yscale;
    auto azar = boton("random", "menu_play_aleatorymode", anchopanel / 2, seleccion->y + 1.2 * altoseleccion,
                      [this] { aleatoria(); });
    const double altoazar = azar->height * azar->yscale;

    const double altotour = 52 * r;
    auto titulotour = Image::create(panel.get(), enidioma("tour_en.png"), 128 * r, altotour);
    titulotour->set_position(20 * r + titulotour->width / 2, azar->y + 1.2 * altoazar);

    // Both variants of the tour section start here; a started tour adds a second button below, and
    // the panel's height is measured afterwards.
    const double yprimero = titulotour->y + 1.5 * altotour;
    platform::log_line("Estado tour: " + tour_.estado);
    // Restart and new tour run the same code and differ in the mode name they record.
    if (tour_.iniciado()) {
        auto continuar = boton("continuetour", "menu_play_continuetour", anchopanel / 2, yprimero,
                               [this] { continuartour(); });
        boton("restarttour", "menu_play_restarttour", anchopanel / 2,
              yprimero + 1.2 * continuar->height * continuar->yscale, [this] { empezartour("Tour-Restart"); });
    } else {
        boton("newtour", "menu_play_newtour", anchopanel / 2, yprimero, [this] { empezartour("Tour-Nuevo"); });
    }

    // Must follow the last child and precede the scale, which divides by this height.
    rect->height = panel->local_bounds().height() + 40 * r;
    // Should the panel ever be taller than the screen, the whole panel shrinks to fit instead of losing its
    // title and Back (the scale factor itself never exceeds the screen's height over 640).
    const double escala = std::min(1.0, kAltoMaximo * H() / rect->height);
    // With H() = 640 and a panel 760 high, the limit is 608 and the scale 0.8. Scaling the group
    // shrinks its children with it, so their positions need no change.
    panel->xscale = panel->yscale = escala;
    // The panel's origin is its top left corner, so centring uses the scaled width and height.
    panel->set_position((W() - anchopanel * escala) / 2, (H() - rect->height * escala) / 2);

    // The daily round sits in the margin right of the panel, where no other control is.
    const double margen = (W() - anchopanel * escala) / 2;
    // A shrunken panel leaves a wider margin, so this follows the scale. With W() = 1000, H() =
    // 640 and scale 1, the margin is 100 and both sizes passed are 85.
    auto diario = botondiario(*this, view(), 0.85 * margen, std::min(0.85 * margen, 0.2 * H()));
    diario->set_position(W() - margen / 2, H() / 2);

    platform::log_line("Menu Play - " + std::to_string(app().texture_memory()));
    // Completes the cocking sound the main menu started.
    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void MenuPlay::seleccionar()
{
    reproducir(estado().sonidocargar);
    // Records the mode alone; no screen is chosen yet, so the score file is not set here.
    estado().actualizar_modalidad("Single-Seleccionar");
    app().scenes().go_to("menu_play_selectscreen", {platform::Effect::Fade, 500});
}

void MenuPlay::aleatoria()
{
    const auto& catalogo = estado().infopantallas.child;
    // Leaves before the sound and the mode change, so an empty catalogue alters nothing and the
    // menu stays.
    if (catalogo.empty()) {
        platform::log_line("Catalogo vacio: no hay pantalla aleatoria");
        return;
    }
    reproducir(estado().sonidocargarretroceso);
    estado().actualizar_modalidad("Single-Aleatorio");
    const auto k = app().random().between(1, static_cast<double>(catalogo.size()));
    // k counts from 1 and the vector from 0: with 12 entries, k = 12 reads index 11.
    const core::XmlNode& entrada = catalogo[static_cast<std::size_t>(k - 1)];
    // The arguments are score file, name, scene and a last value, the order the tour calls use
    // too, which is why field 3 comes before 1 and 2.
    estado().actualizar_ficheropuntuacion(campo(entrada, 3), campo(entrada, 1), campo(entrada, 2), campo(entrada, 7));
    platform::log_line("modalidad: " + estado().modalidad);
    platform::log_line("Pantalla Aleatoria: " + std::to_string(k));
    platform::log_line("ficheropuntos: " + estado().ficheropuntos);
    platform::log_line("ficherolua: " + estado().ficpantallaenjuego);
    // The scene's name is read back from the state, so the score file update above has to come
    // first.
    app().scenes().go_to(estado().ficpantallaenjuego, {platform::Effect::Fade, 1000});
}

void MenuPlay::continuartour()
{
    reproducir(estado().sonidocargarretroceso);
    estado().actualizar_modalidad("Tour-Continuar");
    // Relies on tour_ as create() read it; the button leading here is made when that tour has been
    // started.
    estado().actualizar_ficheropuntuacion(kFicheroTour, tour_.siguiente_nombre, tour_.siguiente_fic_lua, "1");
    registrartour(estado(), tour_.siguiente_nombre);
    app().scenes().go_to(tour_.siguiente_fic_lua, {platform::Effect::Fade, 1000});
}

void MenuPlay::empezartour(const std::string& modalidad)
{
    // The sound goes in as a callback, so it is heard when a tour really starts and not when there
    // is no screen to play.
    menus::empezartour(app(), estado(), tour_, modalidad, [this] { reproducir(estado().sonidocargarretroceso); });
}

bool empezartour(platform::App& app, core::GameState& estado, const results::TourEnCurso& actual,
                 const std::string& modalidad, const std::function<void()>& antes)
{
    // Built from the current tour's id and the catalogue, but not saved until a first screen has
    // been found.
    const results::TourEnCurso nuevo = results::tournuevo(actual.id, estado.infopantallas);
    // The first screen listed in the file as loaded; a file without screens starts from the catalogue's.
    const results::PantallaTour primera = !actual.pantallas.empty() ? actual.pantallas.front()
                                          : !nuevo.pantallas.empty() ? nuevo.pantallas.front()
                                                                     : results::PantallaTour{};
    // Catches both lists being empty as well as a first entry without a scene. Nothing has been
    // played, recorded or saved at this point.
    if (primera.fic_lua.empty()) {
        platform::log_line("Tour sin pantallas: no se empieza");
        return false;
    }
    // Calling an empty std::function throws, so callers may pass one when they want nothing done
    // beforehand.
    if (antes)
        antes();
    estado.actualizar_modalidad(modalidad);
    estado.actualizar_ficheropuntuacion(kFicheroTour, primera.nombre, primera.fic_lua, "1");
    // The fresh tour is what gets saved, even when the first screen was taken from the loaded one,
    // and it is saved before the scene change is requested.
    results::guardartour(app.folders(), nuevo);
    registrartour(estado, primera.nombre);
    app.scenes().go_to(primera.fic_lua, {platform::Effect::Fade, 1000});
    return true;
}

void MenuPlay::show()
{
    app().scenes().remove_others();
}

void MenuPlay::hide()
{
    platform::log_line("Saliendo de 'menu_play'");
}

void MenuPlay::destroy()
{
    platform::log_line("Destruyendo 'menu_play'");
}

void MenuPlay::on_back()
{
    // This scene builds its own group instead of a PanelLista, so the group itself is passed;
    // create() must have run.
    pulsaratras(panel_.get());
}

} // namespace menus
