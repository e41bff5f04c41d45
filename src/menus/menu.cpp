/*
 * Builds the main menu and runs its opening sequence, its blinking badge and its ways out to other
 * scenes. create() lays out the central panel first, because the right column and the bullet holes
 * are placed from the sizes it stores. Buttons that lead to a scene go through pulsar(), which
 * either enters at once or, while iniciojuego is set, leaves the choice in pendiente_ for
 * finsecuencia(). The badge keeps itself blinking by having each fade start the next, until
 * entrar() cancels it.
 */
#include "menus/menu.h"

#include "core/bullet_holes.h"
#include "core/links.h"
#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionscore.h"

#include <array>
#include <string>

namespace menus {

namespace {

using platform::Button;
using platform::Image;

constexpr double kRotacionMegusta = 10; // degrees either side of level

// The id names the button on screen; escena is the scene that entrar() goes to.
struct DestinoBoton {
    const char* id;
    const char* escena;
};

// Indexed by Menu::Boton.
constexpr std::array<DestinoBoton, 6> kDestinos = {{
    {"", ""},
    {"play", "menu_play"},
    {"scores", "scores"},
    {"settings", "menu_settings"},
    {"info", "menu_info"},
    {"moregames", "menu_moregames"},
}};

// A picture that can't be measured gives the empty size instead of an error, so code that divides
// by a result must check it first.
platform::ImageSize medida(const platform::App& app, const std::string& file)
{
    if (auto size = platform::image_size(app, file))
        return *size;
    platform::log_line("Sin medida para " + file);
    return {};
}

} // namespace

void Menu::create()
{
    auto fondo = Image::create(&view(), "presentacion.png", W(), H());
    fondo->set_position(W() / 2, H() / 2);

    disparo_ = cargarsonido("gunshot.mp3");
    construirpanel();
    construircolumnaderecha();
    construirsalir();
    construiragujeros();
    fasedeparpadeo();

    platform::log_line("Menu - " + std::to_string(app().texture_memory()));
    // The first main menu after installation ends the first-start state.
    if (estado().recieninstalado)
        estado().recieninstalado = false;
}

void Menu::construirpanel()
{
    const double r = estado().ratiopantalla;
    const auto jugar_img = medida(app(), enidioma("menu_play_nosel.png"));
    // The panel is 1.65 times as wide as the Play sign: a sign 200 wide at a ratio of 1 gives 330.
    anchopanel_ = jugar_img.width * r * 1.65;
    altopanel_ = 0.77 * H();

    panel_ = platform::Group::create(&view());
    // The group's origin is the panel's top left corner, so its children are placed from there and
    // not from the screen's.
    panel_->set_position((W() - anchopanel_) / 2, (H() - altopanel_) / 2);
    auto fondo = platform::Rect::create(panel_.get(), anchopanel_, altopanel_);
    fondo->set_anchor(0, 0);
    fondo->fill = {0, 0, 0, 1};
    fondo->alpha = 0.7;

    struct Central {
        Boton boton;
        const char* imagen; // "menu_play" gives menu_play_nosel.png and menu_play_sel.png
        double desplazamiento; // centre offset from the panel's centre, in displayed heights
    };
    // Offsets are in displayed heights: signs 100 high sit at -150, 0 and 150 from the centre,
    // which leaves gaps of 50.
    const Central centrales[] = {{jugar, "menu_play", -1.5}, {puntuaciones, "menu_scores", 0}, {ajustes, "menu_settings", 1.5}};
    for (const auto& c : centrales) {
        const std::string normal = enidioma(std::string(c.imagen) + "_nosel.png");
        const auto size = medida(app(), normal);
        auto boton = Button::create(panel_.get(), kDestinos[c.boton].id, normal,
                                    enidioma(std::string(c.imagen) + "_sel.png"), size.width, size.height);
        boton->xscale = r;
        boton->yscale = r * 1.2;
        const double alto = size.height * boton->yscale;
        boton->set_position(anchopanel_ / 2, altopanel_ / 2 + c.desplazamiento * alto);
        boton->on_release = [this, b = c.boton](Button&) { pulsar(b); };
        if (c.boton == jugar)
            yjugar_ = boton->y;
        // construiragujeros() needs the size of this sign and its distance from Play.
        if (c.boton == ajustes) {
            yajustes_ = boton->y;
            anchoajustes_ = size.width * boton->xscale;
            altoajustes_ = alto;
        }
    }
}

void Menu::construircolumnaderecha()
{
    const double r = estado().ratiopantalla;
    const double x = anchopanel_ - 75 * r;
    struct Derecha {
        const char* id;
        const char* imagen; // "rate" gives rate_nosel.png and rate_sel.png
        double fraccion;    // displayed height over the panel's height
        double y;           // centre, in eighths of the panel's height
    };
    const Derecha botones[] = {
        {"facebook", "facebookmenu", 0.18, 1.2},
        {"rate", "rate", 0.2, 3.3},
        {kDestinos[masjuegos].id, "menu_games", 0.22, 5.2},
        {kDestinos[informacion].id, "menu_info", 0.22, 7},
    };
    for (const auto& d : botones) {
        const std::string normal = std::string(d.imagen) + "_nosel.png";
        const auto size = medida(app(), normal);
        auto boton = Button::create(panel_.get(), d.id, normal, std::string(d.imagen) + "_sel.png", size.width,
                                    size.height);
        // The scale makes the displayed height a fixed share of the panel: a share of 0.2 in a
        // panel 500 high is 100, so a picture 200 high gets 0.5. An unmeasured picture gets 0,
        // which avoids a division by zero.
        const double escala = size.height > 0 ? d.fraccion * altopanel_ / size.height : 0;
        boton->xscale = boton->yscale = escala;
        boton->set_position(x, altopanel_ * d.y / 8);
        // Held as a string so that the comparisons below compare the text and not the pointers.
        const std::string id = d.id;
        if (id == "facebook") {
            anchofacebook_ = size.width * escala;
            altofacebook_ = size.height * escala;
            // The outward links act at once, even during the opening sequence, and make no sound.
            boton->on_release = [this](Button&) {
                core::navegacion_enlaces(app().services(), estado().enlaces, "Facebook App Actual");
            };
        } else if (id == "rate") {
            xrate_ = x;
            yrate_ = boton->y;
            altorate_ = size.height * escala;
            boton->on_release = [this](Button&) {
                core::navegacion_enlaces(app().services(), estado().enlaces, "Rate App Actual");
            };
        } else {
            const Boton b = id == kDestinos[masjuegos].id ? masjuegos : informacion;
            boton->on_release = [this, b](Button&) { pulsar(b); };
        }
    }

    // The badge is 158 high and ends up 1.2 times as high as the Rate button: for a button 79 high
    // the scale is 0.6 and the badge 94.8.
    const double k = altorate_ / 158 * 1.2;
    insignia_ = Image::create(panel_.get(), "rate_it.png", 124, 158);
    insignia_->xscale = insignia_->yscale = k;
    insignia_->set_position(anchopanel_ - 72 * r, yrate_);
    // Starts hidden because the first blink phase fades it in.
    insignia_->alpha = 0;

    // Both stickers share this scale, which makes the 42-high one 0.45 of the Facebook button's
    // height.
    const double k2 = altofacebook_ / 42 * 0.45;
    megusta_ = Image::create(panel_.get(), "ilike.png", 49, 42);
    megusta_->xscale = megusta_->yscale = k2;
    megusta_->set_position(x + anchofacebook_ / 2, 0.3 * altofacebook_);
    // The starting tilt is the opposite end of the first swing, so that swing covers the full 20
    // degrees.
    megusta_->rotation = -kRotacionMegusta;

    post_ = Image::create(panel_.get(), "post.png", 63, 29);
    post_->xscale = post_->yscale = k2;
    post_->set_position(anchopanel_ - 87.5 * r + anchofacebook_ / 2, 1.3 * altofacebook_);
    post_->rotation = -kRotacionMegusta;
}

void Menu::construiragujeros()
{
    const double r = estado().ratiopantalla;
    const double margenancho = (anchopanel_ - anchoajustes_) / 2;
    // From Play's centre to Settings' centre plus one sign's height is the whole block of signs.
    // With centres 300 apart, signs 100 high and a panel of 500, the margin is (500 - 400) / 2 =
    // 50.
    const double margenalto = (altopanel_ - (yajustes_ - yjugar_ + altoajustes_)) / 2;
    const auto agujeros =
        core::obtenercoordenadas(estado(), app().random(), anchopanel_, altopanel_, margenancho, margenalto, 36 * r);

    // Just above the panel's rectangle, below its buttons.
    agujero1_ = Image::create(nullptr, "impacto1.png", 41.4 * r, 45.6 * r);
    agujero1_->set_position(agujeros.x1, agujeros.y1);
    agujero2_ = Image::create(nullptr, "impacto2.png", 58.8 * r, 60 * r);
    agujero2_->set_position(agujeros.x2, agujeros.y2);
    // Index 0 is the panel's rectangle. The first hole takes 1 and the second 2, which moves the
    // buttons up without covering them.
    panel_->insert_at(1, agujero1_);
    panel_->insert_at(2, agujero2_);

    // Without an opening sequence both holes are there from the start and no shot sounds.
    if (!estado().iniciojuego)
        return;
    agujero1_->visible = false;
    agujero2_->visible = false;
    scheduler().timer(600, [this](const platform::TimerEvent&) {
        agujero1_->visible = true;
        reproducir(disparo_);
    });
    // The second shot comes 500 ms after the first, and the sequence ends 800 ms after that, at
    // 1900 ms.
    scheduler().timer(1100, [this](const platform::TimerEvent&) {
        agujero2_->visible = true;
        // A resume while the menu is on screen has ended the sequence already: no shot, no hand-off.
        if (!estado().iniciojuego)
            return;
        reproducir(disparo_);
        scheduler().timer(800, [this](const platform::TimerEvent&) { finsecuencia(); });
    });
}

void Menu::construirsalir()
{
    // A phone's system closes its apps; a desktop window gets a way out of its own.
    if (app().services().on_device())
        return;
    const double r = estado().ratiopantalla;
    const std::string normal = enidioma("menu_quit_nosel.png");
    const auto size = medida(app(), normal);
    auto salir = Button::create(&view(), "quit", normal, enidioma("menu_quit_sel.png"), size.width, size.height);
    salir->xscale = salir->yscale = 0.8 * r;
    // In the band below the panel (0.115 of the height, never less than 73 u), at the right.
    const double ancho = size.width * salir->xscale;
    // The panel takes 0.77 of the height and is centred, so 0.115 is left below it. On a screen
    // 800 high that band is 92, and the sign's centre lies 46 above the bottom edge.
    salir->set_position(W() - ancho / 2 - 12 * r, H() - 0.115 * H() / 2);
    salir->on_release = [this](Button&) { preguntarsalir(); };
}

void Menu::preguntarsalir()
{
    // One question at a time: a second request while it is open adds no other layer on top.
    for (const auto& hijo : view().children())
        if (hijo->tag == "confirmacion")
            return;
    reproducir(estado().sonidocargar);
    auto capa = results::pantallapuntuacionscore::confirmacion(
        *this, [this] {
            platform::log_line("Saliendo del juego");
            app().request_quit(0);
        },
        "text_quit.png");
    // Enter (a controller's A) confirms at once; Escape (B) closes the question.
    for (const auto& hijo : capa->children())
        if (auto* b = dynamic_cast<Button*>(hijo.get()); b && b->id == "yes")
            b->focus_first = true;
}

void Menu::on_back()
{
    if (app().services().on_device())
        return;
    // An open question is closed before a new one is considered. The return right after the
    // removal also keeps the loop from going on over a list that has just changed.
    for (const auto& hijo : view().children())
        if (hijo->tag == "confirmacion") {
            reproducir(estado().sonidocargarretroceso);
            hijo->remove_self();
            return;
        }
    preguntarsalir();
}

void Menu::finsecuencia()
{
    // The flag is cleared before the waiting press is acted on, so a press from now on enters at
    // once.
    estado().actualizar_iniciojuego(false);
    const Boton boton = pendiente_;
    pendiente_ = ninguno;
    if (boton != ninguno)
        entrar(boton);
}

void Menu::fasedeparpadeo()
{
    // The phase flips between 1 and 0, so the badge fades in on the first call and out on the
    // next. With a pause of 100 ms and a fade of 1000 ms, a full blink takes 2200 ms.
    fase_ = 1 - fase_;
    const double opacidad = fase_ == 1 ? 1 : 0;
    const double giro = fase_ == 1 ? kRotacionMegusta : -kRotacionMegusta;
    temporizadorparpadeo_ = scheduler().timer(100, [this, opacidad, giro](const platform::TimerEvent&) {
        platform::TweenDef insignia;
        insignia.time_ms = 1000;
        insignia.alpha = opacidad;
        // This fade alone restarts the cycle; the two swings last as long and simply end.
        insignia.on_complete = [this] { fasedeparpadeo(); };
        tweeninsignia_ = scheduler().tween(insignia_, insignia);
        platform::TweenDef giro_def;
        giro_def.time_ms = 1000;
        giro_def.rotation = giro;
        scheduler().tween(megusta_, giro_def);
        scheduler().tween(post_, giro_def);
    });
}

void Menu::pulsar(Boton boton)
{
    // During the opening sequence a press waits for its end; only the last one counts.
    if (estado().iniciojuego) {
        pendiente_ = boton;
        return;
    }
    pendiente_ = ninguno;
    entrar(boton);
}

// The button must not be ninguno, whose row has no scene name. pulsar() gets real buttons and
// finsecuencia() checks before calling.
void Menu::entrar(Boton boton)
{
    reproducir(estado().sonidocargar);
    // The cycle is either in its fade or in its pause, so both handles are cancelled to stop it
    // whichever it is in.
    tweeninsignia_.cancel();
    temporizadorparpadeo_.cancel();
    app().scenes().go_to(kDestinos[boton].escena, {platform::Effect::SlideLeft, 500});
}

void Menu::show()
{
    platform::log_line("Entrando en 'Menu'");
    app().scenes().remove_others();
}

void Menu::hide()
{
    platform::log_line("Saliendo de 'menu'");
    liberarsonidos();
    // The shot is loaded in create() alone, so its handle is dropped together with the scene's
    // sounds.
    disparo_.reset();
}

void Menu::destroy()
{
    platform::log_line("Destruyendo 'menu'");
}

} // namespace menus
