#include "levels/autoplay.h"

#include "levels/nivel.h"
#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace levels {

namespace {

constexpr int dedoarma = 1, dedodisparo = 2;

// The guns a player knows: their front sight shows where the shot lands.
constexpr std::array<const Arma*, 3> armas = {&armaperdigones, &armasuperpuesta, &armaplana};

// Targets as they look: picture, radius in design units, and the shot's travel time (ms) where it has one.
struct Blanco {
    const char* imagen;
    double radio;
    double vuelo;
    bool movil; // never stands still: aimed at where it is, not only once it rests
    bool vuela = false; // thrown into the air: worth a shot while it moves in view
    double viajeporsegundo = 0; // ms of the shot's travel per second the target has flown
};
constexpr std::array<Blanco, 4> blancos = {{{"bolafutbolin.png", 25, 0, false},
                                            {"pato1.png", 40, 0, true},
                                            {"plato.png", 25, 0, false, true, 250},
                                            {"lata.png", 38, 0, false, true, 0}}};

// The pictures of the tree (images and sprites), in drawing order, for the player to look over.
void pinturas(const platform::DisplayObject& o, std::vector<const platform::DisplayObject*>& lista)
{
    if (auto* g = platform::display_cast<platform::Group>(&o)) {
        for (const auto& c : g->children())
            pinturas(*c, lista);
    } else if (o.display_kind() == platform::DisplayKind::Image || o.display_kind() == platform::DisplayKind::Sprite) {
        lista.push_back(&o);
    }
}

platform::Point centro(const platform::Bounds& b)
{
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

// Whether an object is on screen (it and every group above it visible and not transparent, under the
// stage's root), as DisplayObject::shown_on_screen() tells, in one walk up the tree instead of two.
// `vistos` holds the groups found on screen by the last walk (its parent and grandparent) while the tree
// stands still: the walk ends at either, as the pictures of a layer share them.
bool mostrado(const platform::DisplayObject& o, std::array<const platform::DisplayObject*, 2>& vistos)
{
    const platform::DisplayObject* arriba = &o;
    for (const platform::DisplayObject* p = &o; p; p = p->parent()) {
        if (p == vistos[0] || p == vistos[1])
            return true;
        if (!p->visible || p->alpha <= 0)
            return false;
        arriba = p;
    }
    const auto* raiz = platform::display_cast<platform::Group>(arriba);
    if (!raiz || !raiz->is_stage_root())
        return false;
    vistos[0] = o.parent();
    vistos[1] = vistos[0] ? vistos[0]->parent() : nullptr;
    return true;
}

// The middle of an object's box on screen, which is the middle of its bounds there, found without turning
// the box's four corners: an object held by its middle is where its parent puts its position, whatever
// its own turn and scale.
platform::Point centroenpantalla(const platform::DisplayObject& o)
{
    const platform::Bounds caja = o.local_bounds();
    if (caja.empty())
        return centro(o.content_bounds());
    const platform::Point medio = centro(caja);
    if (medio.x == 0 && medio.y == 0 && o.parent())
        return o.parent()->screen_transform().apply({o.x, o.y});
    return o.screen_transform().apply(medio);
}

// Whether two file names are the same. Most are 8 to 16 bytes long: those are compared as two words
// (overlapping), without a call to memcmp, as the player reads every picture's name every frame.
bool mismonombre(const std::string& a, const std::string& b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n < 8 || n > 16)
        return a == b;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return a0 == b0 && a1 == b1;
}

// Whether (dx, dy) is shorter than r, or longer: lengths compared squared, with no square root.
bool masde(double dx, double dy, double r)
{
    return dx * dx + dy * dy > r * r;
}
bool menosde(double dx, double dy, double r)
{
    return dx * dx + dy * dy < r * r;
}

bool espajaro(const std::string& archivo)
{
    // The wing cycle's pictures; the hit picture ("pajarotocado...") is a bird no longer worth a shot.
    return archivo.rfind("pajaroizq", 0) == 0 || archivo.rfind("pajaroder", 0) == 0;
}

constexpr double anchopajaro = 50; // a bird's shown width at full size, in design units

} // namespace

struct Autojugador::Clase {
    const std::string* archivo = nullptr; // the file name, kept as the key of clases_
    bool cuenta = false; // shows something the player looks for
    bool cartel = false, marcador = false, bosque = false, pajaro = false;
    const Arma* arma = nullptr;
    const Blanco* blanco = nullptr;
};

struct Autojugador::Pintura {
    const platform::DisplayObject* objeto = nullptr;
    const Clase* clase = nullptr; // what its file was last seen to show; none yet when new
};

Autojugador::Autojugador(platform::App& app, AjustesAutojugador ajustes)
    : app_(app), ajustes_(ajustes), azar_(ajustes.semilla ^ 0x5eedf00dULL)
{
    ajustes_.habilidad = std::clamp(ajustes_.habilidad, 0.0, 1.0);
}

Autojugador::~Autojugador()
{
    tarea_.cancel();
}

void Autojugador::olvidar()
{
    vistos_.clear();
    agarrado_ = false;
    dedoarriba_ = false;
    blanco_ = nullptr;
}

void Autojugador::soltar()
{
    auto& entrada = app_.synthetic();
    switch (ajustes_.mando) {
    case Mando::Toque:
        if (dedoarriba_)
            app_.inject_touch(platform::TouchPhase::Ended, dedodisparo, puntotoque_.x, puntotoque_.y);
        if (agarrado_)
            app_.inject_touch(platform::TouchPhase::Ended, dedoarma, 0, app_.content_height());
        break;
    case Mando::Raton:
        if (dedoarriba_)
            entrada.mouse_button(platform::MouseButton::Left, false, puntotoque_);
        break;
    case Mando::Pad:
        if (dedoarriba_)
            entrada.pad_button(platform::PadButton::A, false);
        if (agarrado_) {
            entrada.pad_axis(platform::PadAxis::LeftX, 0);
            entrada.pad_axis(platform::PadAxis::LeftY, 0);
        }
        break;
    }
    olvidar();
}

bool Autojugador::apuntarconraton(platform::Point apunta, platform::Point mira)
{
    auto& entrada = app_.synthetic();
    if (platform::portable_hypot(mira.x - apunta.x, mira.y - apunta.y) > 0.5)
        entrada.pointer(apunta);
    // The pointer sits on whole pixels; the click fires at the shot point, where the pointer put it.
    puntotoque_ = {std::round(apunta.x), std::round(apunta.y)};
    char linea[64];
    std::snprintf(linea, sizeof linea, "Autojugador: clic %.1f %.1f", puntotoque_.x, puntotoque_.y);
    platform::log_line(linea);
    entrada.mouse_button(platform::MouseButton::Left, true, puntotoque_);
    return true;
}

bool Autojugador::apuntarconpad(platform::Point apunta, platform::Point mira, double ancho)
{
    auto& entrada = app_.synthetic();
    const double dx = apunta.x - mira.x, dy = apunta.y - mira.y;
    if (platform::portable_hypot(dx, dy) <= 1.5) {
        entrada.pad_axis(platform::PadAxis::LeftX, 0);
        entrada.pad_axis(platform::PadAxis::LeftY, 0);
        entrada.pad_button(platform::PadButton::A, true);
        return true;
    }
    // The deflection that covers the distance in one frame, as far as the stick reaches.
    const auto palanca = [&](double d) {
        const double velocidad = d / (ancho * platform::FrameClock::frame_ms_virtual / 1000); // widths per second
        const double a = std::min(1.0, std::fabs(velocidad) / Nivel::barridopad);
        if (a <= 0)
            return 0.0;
        const double v = 0.15 + std::sqrt(a) * 0.85; // the level's dead zone and square curve, undone
        return (d < 0 ? -1 : 1) * std::min(1.0, v);
    };
    entrada.pad_axis(platform::PadAxis::LeftX, std::fabs(dx) < 0.5 ? 0 : palanca(dx));
    entrada.pad_axis(platform::PadAxis::LeftY, std::fabs(dy) < 0.5 ? 0 : palanca(dy));
    return false;
}

platform::Point Autojugador::puntolibre(const platform::Bounds& arma, const platform::Bounds& marcador) const
{
    // A tap on the firing layer away from the gun and the HUD: the strip between them.
    const double arriba = std::max(marcador.y_max, 0.0) + 4;
    const double y = std::max(arriba, arma.y_min - 12);
    return {app_.content_width() / 2, y};
}

std::optional<Autojugador::Objetivo> Autojugador::elegir(const std::vector<Objetivo>& candidatos, platform::Point desde)
{
    const Objetivo* mejor = nullptr;
    double cerca = 1e18;
    for (const auto& c : candidatos) {
        if (c.objeto == blanco_)
            return c;
        const double d = platform::portable_hypot(c.centro.x - desde.x, c.centro.y - desde.y);
        if (d < cerca) {
            cerca = d;
            mejor = &c;
        }
    }
    if (!mejor)
        return std::nullopt;
    // A new target: draw this shot's aim now, a deliberate miss now and then, the usual error otherwise.
    blanco_ = mejor->objeto;
    const double h = ajustes_.habilidad;
    const double angulo = azar_.uniform() * 2 * 3.14159265358979323846;
    if (azar_.uniform() < (1 - h) * 0.5) {
        // Off to one side, towards the middle of the screen, where it stays in reach.
        const double lado = mejor->centro.x < app_.content_width() / 2 ? 1 : -1;
        desvio_ = mejor->fallo > 0 ? platform::Point{lado * mejor->fallo, 0} : platform::Point{0, -2.2 * mejor->radio};
    } else {
        const double alcance = mejor->error > 0 ? mejor->error : 0.9 * mejor->radio;
        const double r = (1 - h) * alcance * std::sqrt(azar_.uniform());
        desvio_ = {r * platform::portable_cos(angulo), r * platform::portable_sin(angulo) * 0.6};
    }
    return *mejor;
}

const Autojugador::Clase& Autojugador::clase(const std::string& archivo)
{
    auto [it, nueva] = clases_.try_emplace(archivo);
    if (!nueva)
        return *it->second;
    it->second = std::make_unique<Clase>();
    Clase& c = *it->second;
    c.archivo = &it->first;
    if (archivo.find("Difficulty_") != std::string::npos)
        c.cartel = true;
    if (archivo == "fondoscore.png")
        c.marcador = true;
    for (const Arma* a : armas)
        if (archivo == a->imagen)
            c.arma = a;
    for (const auto& b : blancos)
        if (archivo == b.imagen && !c.blanco)
            c.blanco = &b;
    if (archivo == "fondo_pajarosbosque.jpg")
        c.bosque = true;
    if (espajaro(archivo))
        c.pajaro = true;
    c.cuenta = c.cartel || c.marcador || c.arma || c.blanco || c.bosque || c.pajaro;
    return c;
}

void Autojugador::paso()
{
    const double W = app_.content_width(), H = app_.content_height();
    const double ahora = app_.clock().now_ms();
    if (dedoarriba_) {
        if (ajustes_.mando == Mando::Toque)
            app_.inject_touch(platform::TouchPhase::Ended, dedodisparo, puntotoque_.x, puntotoque_.y);
        else if (ajustes_.mando == Mando::Raton)
            app_.synthetic().mouse_button(platform::MouseButton::Left, false, puntotoque_);
        else
            app_.synthetic().pad_button(platform::PadButton::A, false);
        dedoarriba_ = false;
    }
    platform::Scene* escena = app_.scenes().current();
    if (!escena || app_.scenes().transitioning()) {
        soltar();
        escena_ = nullptr;
        return;
    }
    if (escena != escena_) {
        soltar();
        escena_ = escena;
    }

    // What is on screen: the gun, the HUD, the banner, the targets.
    const platform::DisplayObject* arma = nullptr;
    const Arma* tipo = nullptr;
    bool cartel = false;
    const platform::DisplayObject* marcador = nullptr; // the HUD, measured only when a tap needs room
    auto& vistos = vistosahora_;
    auto& pajaros = pajarosahora_;
    vistos.clear();
    pajaros.clear();
    bool bosque = false;
    // The pictures are gathered again only when the tree has changed, and what each shows is read again
    // only when the tree or some picture has: on other frames only those worth looking at are visited.
    const bool arbol = version_ != platform::DisplayObject::tree_version();
    if (arbol) {
        auto& lista = lista_;
        auto& nuevas = nuevas_;
        lista.clear();
        nuevas.clear();
        pinturas(app_.stage().root(), lista);
        std::size_t j = 0;
        for (const auto* o : lista) {
            // Those still there keep what they were seen to show: they come in the same order as before.
            // A new one is looked for only a few places ahead; one not found there (a new picture, or one
            // after a long run of removed ones) only has its file's name looked up again.
            const std::size_t hasta = std::min(pinturas_.size(), j + 16);
            std::size_t k = j;
            while (k < hasta && pinturas_[k].objeto != o)
                ++k;
            if (k < hasta) {
                nuevas.push_back(pinturas_[k]);
                j = k + 1;
            } else {
                nuevas.push_back(Pintura{o, nullptr});
            }
        }
        pinturas_.swap(nuevas);
        version_ = platform::DisplayObject::tree_version();
    }
    if (arbol || leidas_ != platform::DisplayObject::picture_version()) {
        contadas_.clear();
        // A game shows a few hundred files at most; the memory starts again should names ever run wild.
        if (clases_.size() >= 1024) {
            for (auto& pintura : pinturas_)
                pintura.clase = nullptr;
            clases_.clear();
        }
        for (auto& pintura : pinturas_) {
            const platform::DisplayObject& o = *pintura.objeto;
            const std::string& archivo = o.display_kind() == platform::DisplayKind::Image
                                             ? static_cast<const platform::Image&>(o).file()
                                             : static_cast<const platform::Sprite&>(o).current_file();
            if (!pintura.clase || !mismonombre(archivo, *pintura.clase->archivo))
                pintura.clase = &clase(archivo);
            if (pintura.clase->cuenta)
                contadas_.push_back(&pintura);
        }
        leidas_ = platform::DisplayObject::picture_version();
    }
    std::array<const platform::DisplayObject*, 2> mostrados{}; // nothing changes the tree in this loop
    for (const Pintura* pintura : contadas_) {
        const platform::DisplayObject& o = *pintura->objeto;
        const Clase& c = *pintura->clase;
        if (!mostrado(o, mostrados))
            continue;
        if (c.cartel)
            cartel = true;
        if (c.marcador)
            marcador = &o;
        if (c.arma) {
            arma = &o;
            tipo = c.arma;
        }
        if (c.blanco)
            vistos.push_back(pintura);
        if (c.bosque)
            bosque = true;
        if (c.pajaro)
            pajaros.push_back(&o);
    }
    const platform::Bounds caja = arma ? arma->content_bounds() : platform::Bounds::none();
    if (!arma || caja.y_min >= H - 1) {
        soltar();
        return;
    }
    const double k = caja.width() / tipo->ancho; // the screen's scale, as the gun's size shows it
    if (cartel)
        return;
    if (!agarrado_) {
        // Take the gun once it has risen: a finger on its visible part, near the bottom edge.
        if (caja.y_min > H - 0.25 * caja.height())
            return;
        const platform::Point mira{centro(caja).x + tipo->disparox * k, centro(caja).y + tipo->disparoy * k};
        if (ajustes_.mando == Mando::Toque) {
            app_.inject_touch(platform::TouchPhase::Began, dedoarma, centro(caja).x, H - 4);
        } else if (ajustes_.mando == Mando::Raton) {
            app_.synthetic().pointer(mira); // the first move over the level takes the gun
        } else {
            if (!app_.synthetic().has_pad())
                app_.synthetic().attach_pad();
            app_.synthetic().pad_axis(platform::PadAxis::LeftY, -0.2); // a nudge of the stick takes it
        }
        agarrado_ = true;
        agarre_ms_ = ahora;
        return;
    }

    // Targets standing still where they first stood (in their layer) are the ones worth a shot.
    auto& candidatos = candidatos_;
    candidatos.clear();
    for (const Pintura* visto : vistos) {
        const platform::DisplayObject* o = visto->objeto;
        const Blanco* b = visto->clase->blanco;
        const platform::Point p = centroenpantalla(*o);
        auto [it, nuevo] = vistos_.try_emplace(o);
        Visto& v = it->second;
        if (nuevo)
            v.reposo = {o->x, o->y};
        else {
            const platform::Point nueva{p.x - v.pantalla.x, p.y - v.pantalla.y};
            v.aceleracion = {nueva.x - v.velocidad.x, nueva.y - v.velocidad.y};
            v.velocidad = nueva;
        }
        const bool quieto = menosde(o->x - v.ultimo.x, o->y - v.ultimo.y, 0.6 * k);
        v.quieto = nuevo ? 0 : quieto ? v.quieto + 1 : 0;
        v.ultimo = {o->x, o->y};
        v.pantalla = p;
        const bool enreposo = menosde(o->x - v.reposo.x, o->y - v.reposo.y, 3 * k);
        const bool dentro = p.x > 0 && p.x < W && p.y > 0 && p.y < H;
        // A moving target is worth a shot while it travels steadily and upright (not thrown into the air).
        const bool moviendose = masde(v.velocidad.x, v.velocidad.y, 0.5 * k);
        if (moviendose && v.desde < 0)
            v.desde = ahora;
        if (!moviendose && b->vuela) {
            v.desde = -1;
            v.disparado = false;
        }
        if (b->vuela) {
            if (!nuevo && moviendose && !v.disparado && o->alpha >= 1 && dentro && p.y > 0.1 * H) {
                const double vuelo = (ahora - v.desde) / 1000 + 0.1;
                const double frames = b->viajeporsegundo * vuelo / platform::FrameClock::frame_ms_virtual;
                const double a = frames * frames / 2;
                candidatos.push_back({o, {p.x + v.velocidad.x * frames + v.aceleracion.x * a,
                                          p.y + v.velocidad.y * frames + v.aceleracion.y * a},
                                      b->radio * k * std::max(0.3, o->xscale)});
            }
            continue;
        }
        const bool firme = b->movil ? !nuevo && o->rotation == 0 && std::fabs(v.velocidad.y) < 4 * k &&
                                          p.x > b->radio * k && p.x < W - b->radio * k
                                    : enreposo && v.quieto >= 6 && o->xscale > 0.99;
        if (firme && dentro) {
            // Lead a moving target by the shot's travel time, in frames of the virtual clock.
            const double frames = b->vuelo / platform::FrameClock::frame_ms_virtual;
            candidatos.push_back({o, {p.x + v.velocidad.x * frames, p.y + v.velocidad.y * frames}, b->radio * k});
        }
    }
    mirarpajaros(pajaros, bosque, k, ahora, candidatos);
    // A controller's sight drifts while the stick leans: it is let go whenever there is nothing to steer to.
    const auto soltarpalanca = [&] {
        if (ajustes_.mando == Mando::Pad) {
            app_.synthetic().pad_axis(platform::PadAxis::LeftX, 0);
            app_.synthetic().pad_axis(platform::PadAxis::LeftY, 0);
        }
    };
    if (ahora - agarre_ms_ < 350 || ahora < siguiente_ms_) {
        soltarpalanca();
        return;
    }
    const platform::Point sight{centro(caja).x + tipo->disparox * k, centro(caja).y + tipo->disparoy * k};
    const auto objetivo = elegir(candidatos, sight);
    if (!objetivo) {
        blanco_ = nullptr;
        soltarpalanca();
        return;
    }
    const platform::Point apunta{objetivo->centro.x + desvio_.x, objetivo->centro.y + desvio_.y};
    // Where the finger goes so that the sight lands on the aim point; out of reach, try another target.
    const double h = tipo->alto * k;
    const platform::Point cuerpo{apunta.x - tipo->disparox * k, apunta.y - tipo->disparoy * k};
    if (cuerpo.y + h / 2 < H || cuerpo.y - h / 2 < tipo->margensuperior * k) {
        vistos_[objetivo->objeto].reposo = {-1e9, -1e9};
        blanco_ = nullptr;
        soltarpalanca();
        return;
    }
    if (ajustes_.mando == Mando::Toque) {
        const platform::Bounds hud = marcador ? marcador->content_bounds() : platform::Bounds{0, 0, 0, 0};
        app_.inject_touch(platform::TouchPhase::Moved, dedoarma, cuerpo.x - tipo->desplazamientox * k,
                          cuerpo.y - h / tipo->divisoragarre);
        const platform::Bounds ahoracaja = arma->content_bounds();
        const platform::Point mira{centro(ahoracaja).x + tipo->disparox * k, centro(ahoracaja).y + tipo->disparoy * k};
        if (platform::portable_hypot(mira.x - apunta.x, mira.y - apunta.y) > 1)
            return; // the gun is still settling (recoil): fire on a later frame
        puntotoque_ = puntolibre(ahoracaja, hud);
        app_.inject_touch(platform::TouchPhase::Began, dedodisparo, puntotoque_.x, puntotoque_.y);
    } else if (ajustes_.mando == Mando::Raton) {
        apuntarconraton(apunta, sight);
    } else if (!apuntarconpad(apunta, sight, W)) {
        return; // still steering
    }
    dedoarriba_ = true;
    ++disparos_;
    Visto& tirado = vistos_[objetivo->objeto];
    tirado.disparado = true;
    tirado.libre = ahora + objetivo->llegada + 3 * platform::FrameClock::frame_ms_virtual;
    blanco_ = nullptr;
    // The gun's cooldown, then a human pause that grows as the skill falls.
    siguiente_ms_ = ahora + tipo->enfriamiento + 30 + (1 - ajustes_.habilidad) * 500 * azar_.uniform();
}

void Autojugador::mirarpajaros(const std::vector<const platform::DisplayObject*>& pajaros, bool bosque, double k,
                               double ahora, std::vector<Objetivo>& candidatos)
{
    const double W = app_.content_width(), H = app_.content_height();
    const double fotograma = platform::FrameClock::frame_ms_virtual;
    for (const platform::DisplayObject* o : pajaros) {
        const platform::Bounds b = o->content_bounds();
        const platform::Point p = centro(b);
        Visto& v = vistos_[o];
        const platform::Point antes = v.velocidad;
        v.velocidad = {p.x - v.pantalla.x, p.y - v.pantalla.y};
        v.pantalla = p;
        // A bird between flights waits still out of view. A flight starts when it moves again, or when it
        // shows up anew: back in sight, or in another place at once (sent home, launched).
        const bool salto = platform::portable_hypot(v.velocidad.x, v.velocidad.y) > 15 * k;
        const bool anuevo = v.mirado < 0 || ahora - v.mirado > 1.5 * fotograma || salto;
        v.mirado = ahora;
        const bool semueve = platform::portable_hypot(v.velocidad.x, v.velocidad.y) > 0.01 * k;
        v.parado = semueve ? 0 : v.parado + 1;
        // A person takes a moment to react to a bird that sets off, longer the less skilled.
        const auto despega = [&] {
            v.vuelo = ahora;
            v.libre = ahora + 120 + (1 - ajustes_.habilidad) * 900 * azar_.uniform();
        };
        if (anuevo || v.parado >= 3) {
            if (anuevo)
                despega();
            else if (v.parado == 3)
                v.vuelo = -1;
            v.caido = false;
            v.frena = 0;
            v.seguidos = 0;
            continue;
        }
        ++v.seguidos;
        if (semueve && v.vuelo < 0)
            despega();
        // A bird flies on at an even or growing pace; one that loses speed has been hit and falls.
        const bool frenando = std::fabs(v.velocidad.x) < 0.995 * std::fabs(antes.x) && std::fabs(antes.x) > 0.05 * k;
        v.frena = frenando ? v.frena + 1 : 0;
        if (v.frena >= 2)
            v.caido = true;
        if (v.vuelo < 0 || v.seguidos < 3 || v.caido || ahora < v.libre || o->alpha < 0.99 || std::fabs(antes.x) <= 0)
            continue;
        const double ancho = b.width();
        const double tamano = ancho / (anchopajaro * k); // the size it is shown at, 1 at full size
        // The shot's travel time as experience teaches it: in the sky it grows the longer the bird has
        // flown; in the forest it shrinks, the faster the quicker the eagles cross the screen.
        const double volado = (ahora - v.vuelo) / 1000;
        double llegada;
        if (!bosque) {
            llegada = 200 + 52.6 * volado;
        } else {
            // An eagle's speed grows with its size: their ratio tells how quickly eagles cross.
            const double cruce = W * ancho / (0.9 * anchopajaro * k * std::fabs(v.velocidad.x) * 1000 / fotograma);
            const double ritmo = cruce > 3.2 ? 30 : cruce > 2 ? 50 : 100;
            llegada = std::max(0.0, 100 + 1000 * (400 - ritmo * volado) / (1000 + ritmo));
            if (tamano < (cruce > 3.2 ? 0.3 : 0.4))
                continue; // wait for it to come close; slow eagles may be taken a little farther off
        }
        const double n = llegada / fotograma + 1; // frames until the shot is judged, the tap's frame included
        // Across, a sky bird keeps its pace and an eagle speeds up as it nears (its speed growing by a
        // steady share each frame); up and down both wander, so only the present climb is carried on,
        // and no further than the middle band the birds are held to.
        double dx = v.velocidad.x * n;
        if (bosque) {
            const double crece = std::clamp(v.velocidad.x / antes.x - 1, 0.0, 0.2);
            if (crece > 1e-6)
                dx = v.velocidad.x * (platform::portable_pow(1 + crece, n) - 1) / crece;
        }
        const platform::Point llega{p.x + dx, std::clamp(p.y + v.velocidad.y * n, 0.3 * H, 0.6 * H)};
        if (llega.x < 0.04 * W || llega.x > 0.96 * W)
            continue;
        // A moving bird is followed less closely than a target at rest.
        candidatos.push_back({o, llega, ancho / 2, 5.5 * ancho / 2, llegada, 3 * ancho / 2});
    }
}

std::unique_ptr<Autojugador> instalarautojugador(platform::App& app, AjustesAutojugador ajustes)
{
    auto jugador = std::make_unique<Autojugador>(app, ajustes);
    Autojugador* j = jugador.get();
    jugador->tarea_ = app.on_frame([j](double) { j->paso(); });
    return jugador;
}

} // namespace levels
