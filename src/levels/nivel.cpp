#include "levels/nivel.h"

#include "core/escritorio.h"
#include "core/musica.h"
#include "platform/drawing/outline.h"
#include "platform/text/fonts.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionsingle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace levels {

namespace {

using platform::Easing;
using platform::TouchPhase;

// The time label's width (u) and the time bar's width factor, by language.
struct EtiquetaTiempo {
    double ancho;
    double factor;
};

// Languages missing from the table get the English row. The two values work as a pair: a wider
// label comes with a shorter bar, so that both fit on the score bar. Spanish, for example, has a
// 96 u label and a bar of 496 × 0.9 = 446.4 u.
EtiquetaTiempo etiquetatiempo(const std::string& idioma)
{
    static const std::map<std::string, EtiquetaTiempo> tabla = {
        {"spanish", {96, 0.9}},   {"english", {65, 1}},      {"chino", {65, 1}},      {"indonesio", {84, 0.97}},
        {"frances", {83, 0.93}},  {"portugues", {88, 0.9}},  {"italiano", {89, 0.92}}, {"catala", {84, 0.94}},
        {"ruso", {88, 0.94}},     {"turco", {62, 0.93}},     {"aleman", {53, 0.97}},
    };
    auto it = tabla.find(idioma);
    return it == tabla.end() ? tabla.at("english") : it->second;
}

// The HUD and panel buttons' pictures are drawn at two pixels per unit: these are their own sizes. The pause
// button is 44 units across, a comfortable touch target, and still fits the 46 u bar's height.
constexpr double anchopausa = 44, altopausa = 44;
// The high-contrast look: the targets' outline at its thinnest (design units; the light ring is half of it)
// and the radius of the sight's ring, a little wider than the weapon's bead.
constexpr double grosorcontorno = 3;
constexpr double radioanillo = 18;
constexpr double anchobotonpanel = 180, altobotonpanel = 42;

const platform::Color verde{0, 1, 0, 1};
const platform::Color rojo{1, 0, 0, 1};

// A level's score opens the result window of the module connected to the game state, and leaving goes
// through it too (it stops the window's blink cycle); without one there is no window and leaving just goes.
platform::GroupPtr ventanadelmodulo(core::Escena& escena, const std::string& modalidad, long long puntos,
                                    const std::string& fichero)
{
    if (core::Resultados* resultados = escena.estado().eventos.resultados)
        return resultados->ventana(escena, modalidad, puntos, fichero);
    platform::log_line("No result module: the score opens no window");
    return platform::Group::create();
}

void salirpormodulo(core::Escena& escena, const std::string& destino, const std::string& efecto, double ms)
{
    if (core::Resultados* resultados = escena.estado().eventos.resultados)
        resultados->salir(escena, destino, efecto, ms);
    else
        escena.app().scenes().go_to(destino, {platform::Effect::Fade, ms});
}

} // namespace

Nivel::Nivel(platform::App& app, core::GameState& estado)
    : core::Escena(app, estado), ventana_(ventanadelmodulo), salida_(salirpormodulo)
{
    // Before the level's own members read the difficulty: the daily round plays on the day's while its
    // ranking is the current score file; once another screen is played the player's own comes back.
    if (auto& diaria = estado.diaria) {
        if (estado.ficheropuntos == diaria->fichero) {
            estado.dificultad = diaria->dificultad;
        } else {
            estado.dificultad = diaria->dificultadjugador;
            diaria.reset();
        }
    }
}

Nivel::~Nivel() = default;

// Halves go up towards positive infinity, also below zero: 2.5 gives 3 and -2.5 gives -2.
double Nivel::redondear(double x)
{
    return std::floor(x + 0.5);
}

double Nivel::puntospositivos(double B, double d, double R)
{
    return std::min(B, redondear(B * (1 - d / R + 0.2)));
}

std::string Nivel::formatopuntos(double puntos)
{
    const double r = redondear(puntos);
    const std::string digitos = std::to_string(static_cast<long long>(std::fabs(r)));
    // A dot between groups of three digits, counted from the right.
    std::string texto = r < 0 ? "-" : "";
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            texto += '.';
        texto += digitos[i];
    }
    return texto;
}

int Nivel::clasepantalla() const
{
    const double r = u(1);
    return r < 0.65 ? 0 : r <= 1.5 ? 1 : 2;
}

// The shot leaves from a fixed offset to the weapon's current position, so it follows the picture
// through glides and recoil, whatever point was last aimed at.
platform::Point Nivel::puntodisparo() const
{
    const Arma& a = *config_.arma;
    return {arma_->x + u(a.disparox), arma_->y + u(a.disparoy)};
}

void Nivel::create()
{
    platform::log_line("PANTALLA EN JUEGO: " + estado().pantallaenjuego);
    if (const auto& diaria = estado().diaria)
        app().random().reseed(diaria->semilla);
    if (estado().mundial)
        app().random().reseed(estado().semillamundial());
    estado().eventos.rondaempezada(scheduler().now_ms());
    view().x = 0;
    marcador_ = platform::Group::create();
    menu_ = menupausa(W(), H());
    config_ = configuracion();
    sonidogatillo_ = cargarsonido("sonidogatillo.mp3");
    if (*config_.arma->sonido)
        sonidoarma_ = cargarsonido(config_.arma->sonido);
    if (!config_.sonidoconteo.empty())
        sonidoconteo_ = cargarsonido(config_.sonidoconteo);
    app().audio().set_volume(1);

    mundo_ = std::make_unique<platform::PhysicsWorld>(platform::Point{0, config_.gravedad});
    pasomundo_ = scheduler().on_frame([this](double) { mundo_->step(); });

    capafondo_ = platform::Group::create(&view());
    capafondo_->tag = "capafondo";
    auto fondo = platform::Image::create(capafondo_.get(), config_.fondo, W(), H());
    fondo->set_anchor(0, 0);
    contorno_ = core::altocontraste(estado()) ? u(grosorcontorno) : 0;
    conjuntobolas_ = platform::Group::create(&view());
    conjuntobolas_->tag = "conjuntobolas";
    soporte_ = platform::Group::create(&view());
    soporte_->tag = "soporte";
    construircampo();

    capa_.rect = platform::Rect::create(&view(), W(), H());
    capa_.rect->set_position(W() / 2, H() / 2);
    capa_.rect->alpha = 0;
    capa_.rect->hit_when_hidden = true;
    capa_.rect->tag = "capadisparo";
    capa_.rect->on_touch([this](const platform::TouchEvent& e) { return tocarcapa(e); });

    const Arma& a = *config_.arma;
    arma_ = platform::Image::create(&view(), a.imagen, u(a.ancho), u(a.alto));
    arma_->set_position(W() / 2 + u(a.desplazamientox), H() + u(a.alto) / 2);
    arma_->tag = "arma";
    arma_->on_touch([this](const platform::TouchEvent& e) { return tocararma(e); });
    if (contorno_ > 0)
        construiranillomira();

    construirmarcador();
    view().insert(marcador_);
    pasomando_ = scheduler().on_frame([this](double dt) { pasomando(dt); });
    app().controls().release_trigger(); // the level starts from a trigger at rest
    iniciarintro();
    iniciarseguidores();

    auto& panel = *menu_->grupo();
    const double ancho = panel.local_bounds().width(), alto = panel.local_bounds().height();
    auto reanudarb = platform::Button::create(&panel, "Resume", enidioma("resume_nosel.png"), enidioma("resume_sel.png"),
                                              u(anchobotonpanel), u(altobotonpanel));
    reanudarb->set_position(ancho / 2, alto / 2 - 0.75 * reanudarb->height);
    reanudarb->on_release = [this](platform::Button&) { reanudar(); };
    reanudarb->focus_first = true; // the panel's keys start on Resume, not on the pause button above it
    auto salirb = platform::Button::create(&panel, "Exit", enidioma("menu_nosel.png"), enidioma("menu_sel.png"),
                                           u(anchobotonpanel), u(altobotonpanel));
    salirb->set_position(ancho / 2, alto / 2 + 0.75 * salirb->height);
    salirb->on_release = [this](platform::Button&) { salir(); };
    view().insert(menu_->grupo());
    // The miss label is measured once now, so that its font is opened and shaped while the level is
    // built: the first missed shot is then an ordinary frame.
    platform::fonts::measure(fuentefallo, u(36), textofallo(), 0);
    // Headless frames are not drawn: the pictures the result capture will draw are decoded in the
    // background while the round is played (a window has them decoded as the scene is built), and not
    // on the level's first frame.
    if (app().headless() && !estado().sincaptura)
        scheduler().timer(1000, [this](const platform::TimerEvent&) { app().preload_pictures(view()); });
}

void Nivel::show()
{
    app().scenes().remove_others();
}

void Nivel::hide()
{
    platform::log_line("Saliendo del nivel: " + name());
}

void Nivel::destroy()
{
    platform::log_line("Nivel destruido: " + name());
    if (!puntuado_)
        estado().eventos.rondaabandonada();

    // The banner lives outside the view: it must not outlast the scene.
    if (cartel_)
        cartel_->remove_self();
}

void Nivel::construirmarcador()
{
    const double y0 = u(23); // every child is centred on the 46 u bar
    fondomarcador_ = platform::Image::create(marcador_.get(), "fondoscore.png", u(817), u(46));
    fondomarcador_->set_anchor(0, 0);

    const EtiquetaTiempo et = etiquetatiempo(estado().idioma);
    auto tiempo = platform::Image::create(marcador_.get(), enidioma("time.png"), u(et.ancho), u(62));
    tiempo->set_position(u(20) + u(et.ancho) / 2, y0);

    const double anchobarra = u(496) * et.factor;
    const double xbarra = u(20) + u(et.ancho) + 10 + anchobarra / 2;
    auto barra = [&](const char* imagen, double alpha) {
        auto b = platform::Image::create(marcador_.get(), imagen, anchobarra, u(17));
        b->set_position(xbarra, y0);
        b->alpha = alpha;
        return b;
    };
    barra("tiempofondo.png", 1);
    reloj_.verde = barra("tiempoverde.png", 1);
    reloj_.verde->tag = "barratiempo";
    reloj_.amarillo = barra("tiempoamarillo.png", 0);
    reloj_.rojo = barra("tiemporojo.png", 0);
    reloj_.tiempolimite = config_.tiempolimite * 1000;
    if (contorno_ > 0)
        construirmarcastiempo(xbarra, anchobarra, y0);

    auto puntos = platform::Image::create(marcador_.get(), enidioma("score.png"), u(103), u(62));
    puntos->set_position(xbarra + anchobarra / 2 + u(20) + u(103) / 2, y0);

    textopuntos_ = platform::Text::create(marcador_.get(), "0", config_.fuentepuntos, u(28));
    textopuntos_->color = {1, 1, 1, 1};
    textopuntos_->set_anchor(1, 0.5);
    textopuntos_->tag = "textopuntos";
    actualizarmarcador();

    botonpausa_ = platform::Button::create(marcador_.get(), "pause", "pause.png", "pause_sel.png", u(anchopausa),
                                           u(altopausa));
    const bool izquierda = estado().pospausa == "Izquierda";
    const double ancho = botonpausa_->width;
    botonpausa_->set_position(izquierda ? -0.75 * ancho : u(817) + 0.75 * ancho, y0);
    botonpausa_->on_release = [this](platform::Button&) {
        if (pausapermitida)
            pausar();
    };

    const double anchogrupo = marcador_->local_bounds().width();
    marcador_->x = (W() - anchogrupo) / 2 + (izquierda ? 1.25 * ancho : 0);
    marcador_->y = config_.topemarcador;
}

void Nivel::construiranillomira()
{
    anillomira_ = platform::Group::create(&view());
    anillomira_->tag = "anillomira";
    anillomira_->look_only = true;
    // A light ring on a dark one, wider: it reads over a bright sky as over dark trees.
    std::vector<platform::Point> circulo;
    const double radio = u(radioanillo);
    // Short segments: each is drawn as a band of its own, and the notches between them stay under a pixel.
    for (int i = 0; i <= 96; ++i) {
        const double a = 2 * M_PI * i / 96;
        circulo.push_back({radio * std::cos(a), radio * std::sin(a)});
    }
    auto oscuro = platform::Line::create(anillomira_.get(), circulo, u(6));
    oscuro->color = platform::outline::color(platform::outline::Band::Dark);
    auto claro = platform::Line::create(anillomira_.get(), circulo, u(2.5));
    claro->color = platform::outline::color(platform::outline::Band::Light);
    auto seguir = [this] {
        const platform::Point p = puntodisparo();
        anillomira_->set_position(p.x, p.y);
    };
    seguir();
    seguiranillo_ = scheduler().on_frame([seguir](double) { seguir(); });
}

void Nivel::construirmarcastiempo(double xbarra, double anchobarra, double y)
{
    // Where the bar's end turns yellow (half the time gone) and red (four fifths): one tick, then two.
    struct Marca { double gastado; int rayas; };
    for (const Marca marca : {Marca{0.5, 1}, Marca{0.8, 2}}) {
        const double x = xbarra - anchobarra / 2 + anchobarra * (1 - marca.gastado);
        for (int i = 0; i < marca.rayas; ++i) {
            const double xi = x + (i - (marca.rayas - 1) / 2.0) * u(9);
            auto oscura = platform::Rect::create(marcador_.get(), u(6), u(30));
            oscura->fill = platform::outline::color(platform::outline::Band::Dark);
            oscura->set_position(xi, y);
            oscura->tag = "marcatiempo";
            oscura->look_only = true;
            auto clara = platform::Rect::create(marcador_.get(), u(2), u(24));
            clara->fill = platform::outline::color(platform::outline::Band::Light);
            clara->set_position(xi, y);
            clara->tag = "marcatiempo";
            clara->look_only = true;
        }
    }
}

// The text is anchored at its right edge, 10 u inside the bar, so a longer score grows to the
// left.
void Nivel::actualizarmarcador()
{
    textopuntos_->set_text(formatopuntos(puntosnivel));
    textopuntos_->set_position(u(817) - u(10), u(23));
}

// The intro runs on fixed times: the banner comes down in 3 s, then leaves while the weapon rises,
// pausing is allowed from 4.7 s and the banner is removed at 6 s. A grab during the rise cuts it
// short and allows pausing at once. Any difficulty other than 1 or 2 shows the hard banner.
void Nivel::iniciarintro()
{
    const double d = estado().dificultad;
    const char* imagen = d == 1 ? "Difficulty_easy.png" : d == 2 ? "Difficulty_medium.png" : "Difficulty_hard.png";
    cartel_ = platform::Image::create(app().stage().scenes().get(), enidioma(imagen), u(713.4), u(109.8));
    cartel_->set_position(W() / 2, -H() / 4);
    cartel_->tag = "cartel";
    scheduler().tween(cartel_, Animacion(3000, Easing::InOutExpo).y(H() / 2));
    // The scene manager raises the new view once it is built: lift the banner above it on the first frame.
    scheduler().timer(0, [this](const platform::TimerEvent&) {
        if (cartel_)
            cartel_->to_front();
    });
    scheduler().timer(3000, [this](const platform::TimerEvent&) {
        armalevantada_ = true;
        scheduler().tween(cartel_, Animacion(3000, Easing::InOutExpo).y(-H() / 4));
        const Arma& a = *config_.arma;
        // The resting height is the one posicionarma() gives for a finger on the bottom edge. The
        // handle is kept so that agarrar() can stop the rise; otherwise the animation would go on
        // moving a weapon the player already holds.
        subidaarma_ = scheduler().tween(arma_, Animacion(3000, Easing::InOutExpo).y(H() + u(a.alto) / a.divisoragarre));
        // The banner leaves: the level's own loop comes in as it goes.
        core::musicanivel(app(), name());
    });
    scheduler().timer(4700, [this](const platform::TimerEvent&) { pausapermitida = true; });
    scheduler().timer(6000, [this](const platform::TimerEvent&) {
        cartel_->remove_self();
        cartel_.reset();
    });
}

// The check makes repeated calls harmless: the first grab, a resume and the points conversion all
// start the clock here, and two callbacks would pay the conversion points twice per frame.
void Nivel::iniciarreloj()
{
    if (!reloj_.tick.active())
        reloj_.tick = scheduler().on_frame([this](double) { tickreloj(); });
}

void Nivel::detenerreloj()
{
    reloj_.tick.cancel();
}

// One tick serves both the countdown and the final conversion. agotartiempo is 0 in play, 1 when a
// conversion has been asked for and 2 while it runs. The tick either redraws the bar and calls the
// level's hook, or finds the bar empty and ends the level.
void Nivel::tickreloj()
{
    auto& r = reloj_;
    const double ahora = scheduler().now_ms();
    if (r.agotartiempo > 0) {
        // 300 = 60 frames × 5000 ms / 1000: the whole bar pays every target's points in five seconds.
        sumarpuntos(static_cast<double>(bolas.size()) * config_.puntosbase / 300);
        // The conversion restarts the clock with the bar as it stands and keeps the draining speed
        // of five seconds for a full bar. A bar of 400 with 100 left gets 5000 × 100 / 400 = 1250
        // ms, so the time left decides how many frames pay points.
        if (r.agotartiempo == 1) {
            r.inicio = ahora;
            r.tiempolimite = 5000 * r.verde->width / r.anchoinicial;
            r.anchoinicial = r.verde->width;
            r.xinicial = r.verde->x;
            r.agotartiempo = 2;
            // The counter ticks for as long as points are added, from this frame to the bar's end.
            platform::PlayOptions siempre;
            siempre.loops = -1;
            canalconteo_ = reproducir(sonidoconteo_, siempre);
        }
    }
    const bool primero = !r.inicio;
    if (primero) {
        r.inicio = ahora;
        r.anchoinicial = r.verde->width;
        r.xinicial = r.verde->x;
    }
    // After a pause the start is moved so that the elapsed time carries on from where it stopped:
    // paused at 20000 ms, the start becomes now minus 20000. The time spent in the panel is not
    // counted.
    if (r.pausa > 0) {
        r.inicio = ahora - r.pausa;
        r.pausa = 0;
    }
    r.tiempotranscurrido = ahora - *r.inicio;
    const double f = r.tiempotranscurrido / r.tiempolimite;
    const double w = r.anchoinicial * (1 - f);
    // The pictures are placed by their centre, so the centre moves by half of the lost width to
    // keep the left end still: from 400 down to 300 wide, x goes 50 to the left.
    if (w > 0) {
        for (auto* b : {r.verde.get(), r.amarillo.get(), r.rojo.get()}) {
            b->width = w;
            b->x = r.xinicial - (r.anchoinicial - w) / 2;
        }
    } else {
        for (auto* b : {r.verde.get(), r.amarillo.get(), r.rojo.get()})
            b->visible = false;
        // The conversion ends here too, and its "tiempo" call is let through because only
        // finbolas_ is set by then. The return keeps the level's hook from running on an ended
        // level.
        detenerreloj();
        callarconteo();
        finalizarnivel("tiempo");
        return;
    }
    // The colours cross-fade over a tenth of the time. With a 60 s limit green turns to yellow
    // between 30 s and 36 s, each at half strength at 33 s, and yellow turns to red between 48 s
    // and 54 s.
    if (f >= 0.5 && f <= 0.6) {
        r.verde->alpha = 1 - (f - 0.5) / 0.1;
        r.amarillo->alpha = (f - 0.5) / 0.1;
    }
    if (f >= 0.8 && f <= 0.9) {
        r.amarillo->alpha = 1 - (f - 0.8) / 0.1;
        r.rojo->alpha = (f - 0.8) / 0.1;
    }
    if (!limpio_)
        alfinaltick(primero);
}

// Zero means that no counter is playing, and the check keeps it from being passed to stop() as if
// it were a channel.
void Nivel::callarconteo()
{
    if (canalconteo_ > 0)
        app().audio().stop(canalconteo_);
    canalconteo_ = 0;
}

// Places the weapon for a finger, with y growing downwards. The first limit keeps its lower end
// from rising above the bottom edge: with H = 600, h = 200 and a computed y of 450, y becomes 500.
// The second keeps its top below the upper margin and wins if both apply. The x is not limited.
platform::Point Nivel::posicionarma(const Arma& a, double r, double H, platform::Point dedo)
{
    const double h = a.alto * r;
    double x = dedo.x + a.desplazamientox * r;
    double y = dedo.y + h / a.divisoragarre;
    if (y + h / 2 < H)
        y = H - h / 2;
    if (y - h / 2 < a.margensuperior * r)
        y = h / 2 + a.margensuperior * r;
    return {x, y};
}

// The inverse of posicionarma() without its limits: it gives the finger position that would bring
// the firing point onto the wanted sight. Both must change together if an offset is added to
// either.
platform::Point Nivel::dedoparamira(const Arma& a, double r, platform::Point mira)
{
    const double h = a.alto * r;
    return {mira.x - a.disparox * r - a.desplazamientox * r, mira.y - a.disparoy * r - h / a.divisoragarre};
}

double Nivel::curvapad(double desviacion)
{
    return platform::Controls::curve(desviacion, platform::Bindings{}.pad_deadzone); // sticks rest a little off the middle
}

// Every way of taking the weapon comes through here. The first one stops the intro's rise and
// starts the clock; later ones leave the clock alone, since a paused clock is restarted by
// reanudar(). Until this has run, apuntando_ blocks firing.
void Nivel::agarrar()
{
    pausapermitida = true;
    if (!reloj_.iniciado) {
        subidaarma_.cancel();
        reloj_.iniciado = true;
        iniciarreloj();
    }
    apuntando_ = true;
}

void Nivel::apuntara(platform::Point mira)
{
    const Arma& a = *config_.arma;
    agarrearma_.cancel(); // the pointer leads: no glide
    const platform::Point c = posicionarma(a, u(1), H(), dedoparamira(a, u(1), mira));
    arma_->set_position(c.x, c.y);
    // The point stored is the one really reached after the limits, not the one asked for, so that
    // the pad's next step continues from where the weapon is.
    mira_ = platform::Point{c.x + u(a.disparox), c.y + u(a.disparoy)};
}

bool Nivel::tocararma(const platform::TouchEvent& e)
{
    const platform::Point c = posicionarma(*config_.arma, u(1), H(), {e.x, e.y});
    auto& stage = app().stage();
    switch (e.phase) {
    case TouchPhase::Began:
        agarrar();
        // A finger takes over from the pointer or pad, so the stored sight is dropped and the next
        // pad step starts from the weapon's real firing point.
        mira_.reset();
        agarrearma_ = scheduler().tween(arma_, Animacion(300, Easing::InOutExpo).x(c.x).y(c.y));
        // With the focus set, the drag goes on when the finger leaves the weapon's picture. Moves
        // of touches without that focus are ignored.
        stage.set_focus(arma_, e.id);
        break;
    case TouchPhase::Moved:
        if (stage.focus(e.id) == arma_.get()) {
            agarrearma_.cancel(); // the finger leads now: the grab's glide would pull the weapon back
            arma_->set_position(c.x, c.y);
            mira_.reset();
        }
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (stage.focus(e.id) == arma_.get())
            stage.clear_focus(e.id);
        break;
    }
    return true;
}

// Gate for pointer, pad and key input: true from the start of the weapon's rise until the level is
// paused, left, cleaned or ended. Both endings also take the firing layer's listener away.
bool Nivel::enjuego() const
{
    return armalevantada_ && capa_.rect && capa_.rect->has_touch_listener() && !menu_->activado() && !limpio_ &&
           !saliendo_ && !fintiempo_ && !finbolas_;
}

void Nivel::pasomando(double dt_ms)
{
    if (!enjuego())
        return;
    // With pointer aim the sight starts where the mouse already is over the window, as if it had just
    // moved there, instead of waiting at the bottom for the first move. The move comes with the next
    // frame's input, as the window's own would, and is recorded like one: delivered now, in the middle of
    // the frame's work, a replay (which hands over a frame's input before the level's work) would take it
    // a step early, and the round would be taken for the built-in player's.
    if (!miraalpuntero_) {
        miraalpuntero_ = true;
        if (!mira_ && core::apuntadopuntero(estado()) && !app().input_filtered())
            if (const auto p = app().pointer_in_window())
                app().deliver_with_next_input(platform::PointerInput{p->x, p->y});
    }
    const platform::Controls& controles = app().controls();
    platform::Point palanca = controles.pad_lean();
    const double d = platform::PadState::dpad_deflection;
    // The keys' speed follows the keyboard's choice only while the controllers are at rest.
    const bool teclas = flechas_ != 0 && palanca.x == 0 && palanca.y == 0;
    palanca.x = std::clamp(palanca.x + ((flechas_ & 2) ? d : 0) - ((flechas_ & 1) ? d : 0), -1.0, 1.0);
    palanca.y = std::clamp(palanca.y + ((flechas_ & 8) ? d : 0) - ((flechas_ & 4) ? d : 0), -1.0, 1.0);
    const double vx = controles.aim_speed(palanca.x, teclas), vy = controles.aim_speed(palanca.y, teclas);
    if (vx == 0 && vy == 0)
        return;
    agarrar();
    const double paso = W() * dt_ms / 1000; // one screen width per second at full speed
    const platform::Point desde = mira_.value_or(puntodisparo());
    apuntara({std::clamp(desde.x + vx * paso, 0.0, W()), std::clamp(desde.y + vy * paso, 0.0, H())});
}

bool Nivel::entrada(const std::vector<platform::ActionInput>& acciones, bool puntero)
{
    // An event's actions come bound ones first: the first the level takes keeps the rest from the menus.
    for (const auto& a : acciones)
        if (accion(a, puntero))
            return true;
    return false;
}

bool Nivel::accion(const platform::ActionInput& a, bool puntero)
{
    using platform::Action;
    const bool jugando = enjuego();
    const bool mando = a.device == platform::Device::Pad;
    switch (a.action) {
    case Action::AimAt:
        if (!puntero || !jugando)
            return false;
        agarrar();
        apuntara(a.at);
        return true;
    case Action::FireAt:
        if (!a.down) {
            const bool mio = clicraton_;
            clicraton_ = false;
            return mio;
        }
        // The strip above the pause panel lets fingers fire, but a click on a paused game never shoots: it is
        // kept (with its release) unless it presses the pause button.
        if (menu_->activado() && a.at.y < menu_->grupo()->content_bounds().y_min &&
            !(botonpausa_ && botonpausa_->visible && botonpausa_->hit_test(a.at))) {
            clicraton_ = true;
            return true;
        }
        // With the pointer the main button fires wherever it is, over the gun too; only the pause button
        // keeps its click.
        if (!puntero || !jugando || (botonpausavisible() && botonpausa_->hit_test(a.at)))
            return false;
        agarrar();
        apuntara(a.at);
        disparoescritorio();
        clicraton_ = true;
        return true;
    case Action::Fire:
        // A controller fires only while the level is played; a key or the mouse as a tap of the layer would.
        if (a.down && (!mando || jugando))
            disparoescritorio();
        return a.device == platform::Device::Mouse || jugando;
    case Action::AimLeft:
    case Action::AimRight:
    case Action::AimUp:
    case Action::AimDown: {
        // A controller's aim buttons lean the sight as the stick does (pasomando); keys are held here,
        // from a press while playing until they come up.
        if (mando)
            return jugando;
        const int flecha = 1 << static_cast<int>(a.action);
        if (!a.down)
            flechas_ &= ~flecha;
        else if (jugando)
            flechas_ |= flecha;
        return jugando;
    }
    case Action::Pause:
        if (!a.down)
            return false;
        app().back();
        return true;
    case Action::Back:
        if (menu_->activado()) {
            reanudar();
            return true;
        }
        return mando && jugando; // a controller's B does nothing in play; Escape pauses
    case Action::FocusLost:
        perderfoco();
        return true;
    case Action::FocusNext:
    case Action::FocusPrevious:
    case Action::FocusLeft:
    case Action::FocusRight:
    case Action::FocusUp:
    case Action::FocusDown:
    case Action::Press:
        return jugando; // the focus ring has nothing to move or press over a level in play
    default:
        return false;
    }
}

// A tap counts only at its start, once the weapon has been taken and its cooldown is over.
// Returning true for every phase keeps the layer's touches from going on to what lies behind.
bool Nivel::tocarcapa(const platform::TouchEvent& e)
{
    if (e.phase == TouchPhase::Began && !capa_.disparo && apuntando_)
        disparar();
    return true;
}

void Nivel::disparoescritorio()
{
    // As a tap of the firing layer would: only while it listens and the pause backdrop does not cover it.
    if (capa_.rect && capa_.rect->has_touch_listener() && !menu_->activado() && !capa_.disparo && apuntando_)
        disparar();
}

void Nivel::perderfoco()
{
    if (pausapermitida && botonpausavisible() && !menu_->activado())
        pausar();
}

void Nivel::on_back()
{
    if (menu_->activado())
        reanudar();
    else if (pausapermitida && botonpausavisible())
        pausar();
    else if (fintiempo_ || finbolas_)
        pulsarmenuresultado();
}

void Nivel::pulsarmenuresultado()
{
    // Over the result window Escape (a controller's B) is its Menu, the way back.
    std::function<void(platform::Group&)> buscar;
    platform::Button* menu = nullptr;
    buscar = [&](platform::Group& g) {
        for (const auto& hijo : g.children()) {
            if (menu)
                return;
            if (auto* b = dynamic_cast<platform::Button*>(hijo.get());
                b && b->id == "menu" && b->enabled && b->on_release && b->shown_on_screen())
                menu = b;
            else if (auto* sub = dynamic_cast<platform::Group*>(hijo.get()))
                buscar(*sub);
        }
    };
    buscar(view());
    if (menu)
        menu->on_release(*menu);
}

// Says whether a pause can still be offered, for the back action, the loss of focus and the click
// test. It turns false as soon as either ending or the exit begins, whatever the picture shows.
bool Nivel::botonpausavisible() const
{
    return botonpausa_ && botonpausa_->visible && !fintiempo_ && !finbolas_ && !saliendo_;
}

void Nivel::disparar()
{
    const platform::Point p = puntodisparo();
    char punto[64];
    std::snprintf(punto, sizeof punto, "Disparo: %.1f %.1f", p.x, p.y);
    platform::log_line(punto);
    // From here until the cooldown timer below, further shots are refused. The timer does not
    // depend on the recoil animation.
    capa_.disparo = true;
    if (sonidoarma_)
        reproducir(sonidoarma_);
    if (estado().vibracion == 1)
        app().services().vibrate();
    // Both flags are cleared before the shot is offered, or an earlier hit would hide a miss now.
    // Targets that judge at once set the hit during the call; a level whose targets judge later
    // postpones the miss, as the plates do, and takes over deciding it.
    capa_.impacto = false;
    falloaplazado_ = false;
    ofrecerdisparo(p.x, p.y);
    if (!capa_.impacto && !falloaplazado_) {
        puntuacionfallo(p.x, p.y);
        disparofallado(p.x, p.y);
    }
    scheduler().tween(arma_, Animacion(100, Easing::InOutExpo).relativa().y(-u(30)).alterminar([this] {
        scheduler().tween(arma_, Animacion(100, Easing::InOutExpo).relativa().y(u(30)));
    }));
    scheduler().timer(config_.arma->enfriamiento, [this](const platform::TimerEvent&) { capa_.disparo = false; });
}

// The default offer gives the same shot to the targets active at their turn, so one shot can hit
// several, and a target switched off by an earlier one is passed over.
void Nivel::ofrecerdisparo(double x, double y)
{
    const auto objetivos = bolas; // a target may end the level while the shot is offered
    for (const auto& o : objetivos)
        if (o->activa)
            o->impacto(x, y);
}

// Leaves two pictures at the same point: one stays as a mark, the other is thrown upwards as dust.
// The dust's body is a sensor, so it does not push the targets. Screens of class 0 get a much
// weaker impulse.
void Nivel::marcafallo(double x, double y)
{
    const double r = u(8);
    auto marca = platform::Image::create(capafondo_.get(), "polvo.png", r, r);
    marca->set_position(x, y);
    marca->tag = "marca";
    auto polvo = platform::Image::create(capafondo_.get(), "polvo.png", r, r);
    polvo->set_position(x, y);
    polvo->tag = "polvo";
    platform::BodyDef def;
    def.radius = r;
    def.density = 500;
    def.sensor = true;
    auto& azar = app().random();
    const double a = static_cast<double>(azar.between(-100, 100));
    const double b = clasepantalla() == 0 ? static_cast<double>(azar.between(-300, -125))
                                          : static_cast<double>(azar.between(-2500, -500));
    mundo().add_body(polvo, def)->apply_impulse({a, b}, {x, y});
    // The timer is kept in the list so that limpiarnivel() can cancel it with the rest.
    temporizadores.push_back(scheduler().timer(3000, [polvo](const platform::TimerEvent&) { polvo->remove_self(); }));
}

void Nivel::sumarpuntos(double p)
{
    puntosnivel += p;
    estado().eventos.puntossumados(p);
    actualizarmarcador();
}

void Nivel::puntuacionfallo(double x, double y)
{
    sumarpuntos(-config_.puntosbase / 4);
    textoflotante(textofallo(), rojo, fuentefallo, u(36), x, y);
}

std::string Nivel::textofallo() const
{
    return "-" + formatopuntos(config_.puntosbase / 4);
}

// valor replaces the level's base points for this one hit. Points are held at zero or more, so a
// hit far from the centre adds nothing instead of taking points away. Full points get the larger
// text.
void Nivel::puntuacionpositiva(double d, double R, double x, double y, std::optional<double> valor)
{
    const double B = valor.value_or(config_.puntosbase);
    const double p = std::max(0.0, puntospositivos(B, d, R));
    sumarpuntos(p);
    textoflotante("+" + formatopuntos(p), verde, "System-Bold", p >= B ? u(40) : u(36), x, y);
}

void Nivel::puntuacionnegativa(double x, double y)
{
    const double castigo = config_.puntosbase / 4;
    sumarpuntos(-castigo);
    textoflotante("-" + formatopuntos(castigo), rojo, "System-Bold", u(36), x, y);
}

std::shared_ptr<platform::Text> Nivel::textoflotante(const std::string& texto, platform::Color color,
                                                     const std::string& fuente, double tamano, double x, double y,
                                                     std::optional<bool> desvanece)
{
    auto t = platform::Text::create(&view(), texto, fuente, tamano);
    t->color = color;
    // A dark edge and shadow, so that green and red read over white stripes, bright skies and green trees alike.
    t->outline = {u(2.5), u(1.5), {0.08, 0.04, 0.02, 0.9}};
    t->set_position(x, y);
    t->tag = "textoflotante";
    arma_->to_front();
    if (anillomira_)
        anillomira_->to_front(); // the sight's ring stays on the weapon
    menu_->grupo()->to_front();
    t->y -= t->height();
    // A hit at an edge moves its text in rather than cutting it: the whole text and its rise stay on screen.
    const platform::Bounds caja = t->content_bounds();
    const double alza = u(50);
    if (caja.x_min < 0)
        t->x -= caja.x_min;
    else if (caja.x_max > W())
        t->x -= caja.x_max - W();
    if (caja.y_min - alza < 0)
        t->y -= caja.y_min - alza;
    else if (caja.y_max > H())
        t->y -= caja.y_max - H();
    Animacion subida = Animacion(700).relativa().y(-alza);
    if (desvanece.value_or(config_.textosdesvanecen))
        subida.alpha(-1);
    subida.alterminar([this, t] {
        scheduler().tween(t, Animacion(300).alpha(0).alterminar([t] { t->remove_self(); }));
    });
    scheduler().tween(t, subida);
    return t;
}

// Hides the pause button and slides the bar into the middle by half the room the button took: a
// block of 872 u and a bar of 817 u give 27.5 u. A level that ends by its targets calls this again
// at the time ending, and the check on the button stops a second slide.
void Nivel::desplazarmarcador()
{
    if (!botonpausa_->visible)
        return;
    const double dx = (marcador_->local_bounds().width() - fondomarcador_->width) / 2;
    botonpausa_->visible = false;
    const bool izquierda = estado().pospausa == "Izquierda";
    scheduler().tween(marcador_, Animacion(1000).relativa().x(izquierda ? -dx : dx));
}

void Nivel::bajararma(std::function<void()> alterminar)
{
    const Arma& a = *config_.arma;
    scheduler().tween(arma_, Animacion(1000, Easing::InOutExpo).x(W() / 2).y(H() + u(a.alto) / 2).alterminar(
                                 std::move(alterminar)));
}

// "tiempo" stops play and leads to the result. "bolas" only prepares the conversion; the clock
// then calls back with "tiempo", which is why finbolas_ does not block the first branch. The flags
// let each branch run once.
void Nivel::finalizarnivel(const std::string& razon)
{
    if (saliendo_ || limpio_)
        return;
    if (razon == "tiempo") {
        if (fintiempo_)
            return;
        fintiempo_ = true;
        desplazarmarcador();
        arma_->on_touch(nullptr);
        capa_.rect->on_touch(nullptr);
        apuntando_ = false;
        detenermovimiento(Detencion::FinTiempo);
        // The result is shown when the closing hook runs the function it is given, so a level with
        // its own closing sequence must call it at the end.
        bajararma([this] { cierre([this] { mostrarresultado(); }); });
        return;
    }
    // "bolas": once no target is active, the time left becomes points.
    if (fintiempo_ || finbolas_)
        return;
    // A single active target is enough to keep the level going, so this may be called after each
    // target that falls.
    for (const auto& o : bolas)
        if (o->activa)
            return;
    finbolas_ = true;
    desplazarmarcador();
    arma_->on_touch(nullptr);
    capa_.rect->on_touch(nullptr);
    apuntando_ = false;
    detenerreloj();
    // The conversion is requested when the weapon is down, and the clock starts one second later,
    // about two seconds after the last target.
    bajararma([this] {
        reloj_.agotartiempo = 1;
        reloj_.pausa = 0; // a pause taken before this end must not re-base the conversion's clock
        scheduler().timer(1000, [this](const platform::TimerEvent&) {
            if (!limpio_)
                iniciarreloj();
        });
    });
}

void Nivel::mostrarresultado()
{
    for (const auto& o : bolas)
        o->detenercomprobacion();
    bolas.clear();
    if (conjuntobolas_)
        conjuntobolas_->remove_self();
    limpiarnivel();
    core::bajarmusica(app()); // the ranking is read over a quiet loop
    const long long puntos = static_cast<long long>(redondear(puntosnivel));
    scheduler().timer(50, [this, puntos](const platform::TimerEvent&) {
        puntuado_ = true;
        if (estado().eventos.rondaterminada(puntos)) {
            if (app().headless())
                platform::log_line("score: " + std::to_string(puntos));
            return;
        }
        // The window stores the score and then hands the round to the replays; a round no window took
        // (no ranking for its mode) is handed over here, to no ranking. Only a stored score is reported.
        auto ventana = ventana_(*this, estado().modalidad, puntos, estado().ficheropuntos);
        estado().eventos.puntuacionguardada({});
        if (app().headless())
            platform::log_line("score: " + std::to_string(puntos));
        if (!ventana)
            ventana = platform::Group::create();
        view().insert(ventana);
        // The capture 750 ms later finds the scene's and the window's pictures decoded, and its target made.
        app().prepare_capture(view());
        scheduler().timer(750, [this, puntos](const platform::TimerEvent&) { capturarresultado(puntos); });
    });
}

void Nivel::capturarresultado(long long puntos)
{
    const auto carpeta = app().folders().root(platform::Folder::Temporary);
    platform::JpegCapture captura;
    captura.file = carpeta / "pantallapuntos_original.jpg";
    // The shared picture is the same capture at half the content size.
    captura.copy_file = carpeta / "pantallapuntos.jpg";
    captura.copy_width = static_cast<int>(W() / 2);
    captura.copy_height = static_cast<int>(H() / 2);
    // The game state outlives the scene, which may be gone by the time a window's worker is done.
    app().capture_jpeg(view(), std::move(captura),
                       [&estado = estado(), puntos](bool) { estado.eventos.resultadocapturado(puntos); });
}

// Reached from the result and from the exit, and runs once. The flag goes up before the hooks, so
// a clock tick or an ending arriving later finds the level already cleaned.
void Nivel::limpiarnivel()
{
    if (limpio_)
        return;
    limpio_ = true;
    if (mundo_)
        mundo_->stop();
    detenermovimiento(Detencion::Limpieza);
    arma_->on_touch(nullptr);
    capa_.rect->on_touch(nullptr);
    app().audio().stop(0);
    canalconteo_ = 0;
    liberarsonidos();
    sonidogatillo_.reset();
    sonidoarma_.reset();
    sonidoconteo_.reset();
    for (auto& t : temporizadores)
        t.cancel();
    temporizadores.clear();
    // On the way from the result the list is already empty; this loop serves the exit, which comes
    // here with targets still in play.
    for (const auto& o : bolas)
        o->detenercomprobacion();
    bolas.clear();
    if (conjuntobolas_)
        conjuntobolas_->remove_self();
    // The level's own cleanup comes last, when the world has stopped and the shared list has let
    // go of its targets.
    limpiezanivel();
}

void Nivel::pausar()
{
    // Once Exit was pressed the level is on its way out: the panel must not come back over the fade.
    if (!pausapermitida || saliendo_ || limpio_)
        return;
    if (!menu_->activado())
        reproducir(sonidogatillo_);
    menu_->realzarpausa();
    core::bajarmusica(app());
    // The clock stops before its elapsed time is saved; the first tick after the resume uses that
    // value to move the start.
    detenerreloj();
    reloj_.pausa = reloj_.tiempotranscurrido;
    detenermovimiento(Detencion::Pausa);
}

// Reverses pausar() step by step, but restarts the clock, the movement and the music only as far
// as the level's state still allows.
void Nivel::reanudar()
{
    reproducir(sonidogatillo_);
    menu_->ocultarpausa();
    if (!limpio_)
        core::subirmusica(app());
    // Once the level is ending the clock belongs to the end sequence. A clock started by the first grab runs
    // again even when the pause came before its first tick: no later grab would start it.
    if ((reloj_.inicio || reloj_.iniciado) && !fintiempo_ && !finbolas_)
        iniciarreloj();
    // A panel left up through a "bolas" end can be resumed over the result: the stopped field stays put.
    if (!fintiempo_ && !limpio_)
        reanudarmovimiento();
}

// The clock and the movement stay stopped, and saliendo_ shuts out further pauses and endings.
// Cleaning waits 200 ms because it releases the click sound just started, and the scene is left 50
// ms after that, when the level has been cleaned.
void Nivel::salir()
{
    reproducir(sonidogatillo_);
    menu_->ocultarpausa();
    saliendo_ = true;
    scheduler().timer(200, [this](const platform::TimerEvent&) { limpiarnivel(); });
    scheduler().timer(250, [this](const platform::TimerEvent&) { salida_(*this, "menu_play", "fade", 750); });
}

} // namespace levels
