/*
 * Runs a shooting level, over sky or forest, in which one of two birds at a time flies across the
 * screen. A clock tick launches a bird; its frame callback then steers it through the physics
 * world's gravity, scales it and ends the flight, and the reset lets a later tick launch again. A
 * shot is tested against the bird only after a delay fixed when it is fired. A hit scores, throws
 * the bird and turns that same gravity into its fall, so steering and falling both rely on a
 * single bird being in the air.
 */
#include "levels/pajaros.h"

#include "core/escritorio.h"
#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace levels {

namespace {

// Tables indexed by dificultad - 1.
constexpr std::array<double, 3> puntosbase = {5000, 10000, 15000};
constexpr std::array<double, 3> multiplicadores = {3.5, 3, 2.5};  // K: hit zone over the bird's radius
constexpr std::array<double, 3> tiempohorizontal = {5, 3.5, 2};    // T, sky: s to cross the screen
// In the forest T is no crossing time: an eagle flies at p * W / T, where p is the share of its
// path behind it, so it reaches W / T only at the screen's edge.
constexpr std::array<double, 3> tiempohorizontalbosque = {4, 2.5, 1.5};
constexpr std::array<double, 3> gravedades = {30, 50, 80};         // G, sky: m/s²
constexpr std::array<double, 3> gravedadesbosque = {30, 50, 70};
constexpr std::array<double, 3> retardos = {50, 50, 50};           // V, sky
constexpr std::array<double, 3> retardosbosque = {30, 50, 100};

constexpr double radiopajaro = 25;    // u
constexpr double anchofotograma = 45; // a frame of the wing cycle at scale 1; the pictures are 4:3
constexpr double altofotograma = 45 * 3.0 / 4.0;
constexpr double msfotograma = 1000.0 / 60; // one picture of the wing cycle per display frame
constexpr double fuerzagolpe = 4000;  // u: the throw of a hit
constexpr double gravedadcaida = 30;  // u, m/s²: a hit bird's fall
constexpr double desvanecerfin = 150; // ms: a flying bird fades when the clock runs out
constexpr double entradabosque = 15;  // u: an eagle shows up this far inside its start point

// Any value other than 1 or 2 falls to the last entry, so the index stays inside the three-entry
// tables.
std::size_t indice(double dificultad)
{
    return dificultad == 1 ? 0 : dificultad == 2 ? 1 : 2;
}

std::string numero(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

} // namespace

// The step thins the 66 pictures to 66, 33 or 22. Each is shown for the same time, so a wing cycle
// lasts 1.1 s, 0.55 s or about 0.37 s: harder birds flap faster. The sky's hit picture must stay
// last, because bolar leaves the last frame out of the cycle and probar shows it by that position.
std::vector<std::string> fotogramaspajaro(const std::string& lado, int dificultad, Escenario escenario)
{
    const int paso = dificultad == 1 ? 1 : dificultad == 2 ? 2 : 3;
    std::vector<std::string> f;
    for (int i = 1; i <= 66; i += paso)
        f.push_back("pajaro" + lado + std::to_string(i) + ".png");
    if (escenario == Escenario::Cielo)
        f.push_back("pajarotocado" + lado + ".png");
    return f;
}

// Delay in ms between firing and the hit test, with t the bird's seconds in flight. In the sky it
// grows with t: V = 50 and t = 2 give 200 + 105 = 305. In the forest it shrinks as the eagle comes
// nearer: V = 100 gives about 464 at t = 0 and 100 at t = 4, and beyond about 5.1 s it is no
// longer positive, which ofrecerdisparo handles.
double retardodisparo(Escenario escenario, double V, double t)
{
    if (escenario == Escenario::Cielo)
        return 200 + Nivel::redondear(1000 * V * t / (1000 - V));
    return 100 + Nivel::redondear(1000 * (400 - V * t) / (1000 + V));
}

// The mean of f and its root shrinks more slowly than the drawing, so small birds stay easier to
// hit than they look: at f = 1 the zone is K * r, at f = 0.25 it is 0.375 * K * r and not 0.25 * K
// * r.
double radioimpacto(double K, double r, double f)
{
    return K * r * (f + std::sqrt(f)) / 2;
}

// ---- The bird

Pajaro::Pajaro(Pajaros& n, const char* nombre_, double x, int s, const std::string& lado)
    : nivel(n), sentido(s), homex(x)
{
    nombre = nombre_;
    activa = false;
    radio = n.u(radiopajaro);
    // Makes a frame as wide as the body's diameter when factor is 1.
    escala = 2 * radio / anchofotograma;
    homey = n.H() / 4;
    grupo = platform::Group::create(n.conjuntobolas_.get());
    grupo->tag = nombre;
    sprite = platform::Sprite::create(grupo.get(), fotogramaspajaro(lado, static_cast<int>(n.estado().dificultad),
                                                                    n.escenario()),
                                      anchofotograma, altofotograma);
    sprite->tag = "pajaro";
    sprite->outline = n.contorno();
    sprite->set_position(homex, homey);
    sprite->xscale = sprite->yscale = escala;
}

platform::Point Pajaro::centro() const
{
    return {sprite->x, sprite->y};
}

// Puts the bird at its start with a new body and starts the frame callback that flies it. The old
// body must already be gone, which restablecerbola sees to. The elapsed time is cleared here
// because a shot fired before the first frame step already reads it.
void Pajaro::bolar()
{
    auto& azar = nivel.app().random();
    const double W = nivel.W(), H = nivel.H(), T = nivel.T();
    const double y = static_cast<double>(azar.between(H / 4, 3 * H / 4));
    tocado = false;
    fasehorizonte = 0;
    tiempotranscurrido = 0;
    sprite->rotation = 0;
    nivel.scheduler().cancel_tweens(sprite.get());
    platform::Point velocidad;
    if (nivel.cielo()) {
        puntolanzamiento = homex;
        factor = 1;
        sprite->set_position(homex, y);
        sprite->play(0, sprite->frames().size() - 2, msfotograma, true); // the hit picture stays out
        velocidad = {sentido * W / T, static_cast<double>(azar.between(-H / T, H / T))};
    } else {
        sprite->alpha = 0;
        if (sentido > 0) {
            puntolanzamiento = static_cast<double>(azar.between(0.1 * W, 0.4 * W));
            recorrido = W - puntolanzamiento;
        } else {
            puntolanzamiento = static_cast<double>(azar.between(0.6 * W, 0.9 * W));
            recorrido = puntolanzamiento;
        }
        // The start lies a little way along the path because speed, size and hit zone all grow
        // from p: at p = 0 volarbosque would set a speed of zero and the eagle would hang there,
        // invisibly small.
        sprite->set_position(puntolanzamiento + sentido * nivel.u(entradabosque), y);
        porcentajevuelo = std::fabs(sprite->x - puntolanzamiento) / recorrido;
        factor = 0.9 * porcentajevuelo;
        sprite->play(0, sprite->frames().size() - 1, msfotograma, true);
        // Only the sign of this small speed matters for long: volarbosque reads the direction from
        // it and sets the size anew on each frame until a hit.
        velocidad = {sentido * 0.01 * W / T, 0};
    }
    sprite->xscale = sprite->yscale = escala * factor;
    platform::BodyDef def;
    def.radius = radio;
    // The body's area grows with the square of the screen's scale, and this divisor cancels it, so
    // a hit throws the bird equally far in u on a small or a large screen.
    def.density = 400 / (nivel.u(1) * nivel.u(1));
    def.bounce = 0.2;
    def.friction = 0.5;
    def.sensor = true;
    cuerpo = nivel.mundo().add_body(sprite, def);
    cuerpo->set_velocity(velocidad);
    cuerpo->set_rotation(0);
    lanzamiento = nivel.scheduler().now_ms();
    if (!nivel.cielo()) {
        nivel.scheduler().tween(sprite, Animacion(500).alpha(1));
        puntogrito = static_cast<int>(azar.between(10, 60));
    }
    // A callback left from an earlier flight would move the bird twice per frame.
    vuelo.cancel();
    vuelo = nivel.scheduler().on_frame([this](double) {
        if (nivel.cielo())
            volarcielo();
        else
            volarbosque();
    });
}

void Pajaro::desvanecer(double ms)
{
    nivel.scheduler().tween(sprite, Animacion(ms).alpha(0));
}

// Keeps a bird that has not been hit between 0.3 and 0.6 of the height by changing the gravity of
// the whole world. Inside the band each frame draws a new vertical pull within limite either way,
// which makes the flight waver. Outside it the vertical speed loses a tenth per frame and the pull
// in force, whatever its strength, is turned back towards the band. Since y grows downwards, a
// negative pull lifts.
void Pajaro::controlbanda(double limite)
{
    const double H = nivel.H();
    auto& mundo = nivel.mundo();
    const platform::Point g = mundo.gravity();
    platform::Point v = cuerpo->velocity();
    cuerpo->set_rotation(0);
    if (sprite->y >= 0.6 * H) {
        v.y *= 0.9;
        cuerpo->set_velocity(v);
        mundo.set_gravity({g.x, -std::fabs(g.y)}); // pulled back up
    } else if (sprite->y <= 0.3 * H) {
        v.y *= 0.9;
        cuerpo->set_velocity(v);
        mundo.set_gravity({g.x, std::fabs(g.y)});
        platform::log_line("Control Limite Superior");
    } else {
        if (!nivel.cielo())
            platform::log_line("limitegravedad: " + numero(limite));
        mundo.set_gravity({g.x, static_cast<double>(nivel.app().random().between(-limite, limite))});
    }
}

void Pajaro::volarcielo()
{
    const double W = nivel.W(), H = nivel.H();
    tiempotranscurrido = (nivel.scheduler().now_ms() - lanzamiento) / 1000;
    // The bird shrinks as it crosses: factor is 0.75 half a screen width from the start and 0.5 a
    // full width away.
    factor = 1 - 0.5 * std::fabs(sprite->x - puntolanzamiento) / W;
    sprite->xscale = sprite->yscale = escala * factor;
    if (nivel.finnivel()) {
        vuelo.cancel();
        desvanecer(desvanecerfin);
        return;
    }
    const double x = sprite->x, y = sprite->y;
    // The first half second does not count, so a bird just launched from beyond the edge is not
    // taken for one that has left. There is no test for the top, as the gravity brings the bird
    // back down.
    if ((y >= 1.1 * H || x <= -0.1 * W || x >= 1.1 * W) && tiempotranscurrido > 0.5) {
        vuelo.cancel();
        restablecerbola();
        return;
    }
    if (!tocado) {
        controlbanda(nivel.G());
    } else {
        // A hit bird loses 2% of its sideways speed per frame, which leaves about 30% after 60
        // frames.
        platform::Point v = cuerpo->velocity();
        cuerpo->set_velocity({0.98 * v.x, v.y});
    }
    // The horizon is armed once the bird is above it; crossing it downwards, the bird drops behind the land.
    const double h = nivel.horizonte();
    if (fasehorizonte == 0 && sprite->y <= h) {
        fasehorizonte = 1;
    } else if (fasehorizonte == 1 && sprite->y >= h) {
        fasehorizonte = 2;
        desvanecer(50);
    }
}

void Pajaro::volarbosque()
{
    const double W = nivel.W(), H = nivel.H(), T = nivel.T();
    tiempotranscurrido = (nivel.scheduler().now_ms() - lanzamiento) / 1000;
    // Share of the path flown, measured from puntolanzamiento to the edge ahead. It passes 1
    // beyond that edge: with a path of 0.6 W, an eagle at 1.1 W has p = 1.17.
    const double p = std::fabs(sprite->x - puntolanzamiento) / recorrido;
    if (!tocado) {
        platform::Point v = cuerpo->velocity();
        cuerpo->set_velocity({(v.x < 0 ? -1 : 1) * p * W / T, v.y}); // faster as it comes closer
        // The wavering grows with nearness and is full from half the path on: with G = 30, p =
        // 0.25 allows a pull of 15 either way.
        controlbanda(std::min(nivel.G(), 2 * p * nivel.G()));
    } else {
        platform::Point v = cuerpo->velocity();
        cuerpo->set_velocity({0.99 * v.x, v.y});
    }
    factor = 0.9 * p;
    sprite->xscale = sprite->yscale = escala * factor;
    porcentajevuelo = p;
    // One cry per flight, at a random 10 to 60% of the path; restablecerbola arms it again. It is
    // disarmed even with the sound off, so switching the sound on later in the flight brings no
    // late cry.
    if (p > puntogrito / 100.0 && gritoarmado) {
        gritoarmado = false;
        if (nivel.estado().sonido == 1) {
            auto& audio = nivel.app().audio();
            audio.set_volume((Pajaros::gritolejano + (1 - Pajaros::gritolejano) * p) *
                                 core::volumen(nivel.estado(), core::kPrefEfectos),
                             Pajaros::canalaguila);
            platform::PlayOptions o;
            o.channel = Pajaros::canalaguila;
            nivel.reproducir(nivel.sonidoaguila_, o);
        }
    }
    if (nivel.finnivel()) {
        vuelo.cancel();
        desvanecer(desvanecerfin);
        return;
    }
    const double x = sprite->x, y = sprite->y;
    // A faded eagle ends its flight at once instead of falling on to 1.1 H. The half second
    // matters here too: it is the length of the fade-in, which starts from alpha 0.
    if ((y >= 1.1 * H || x <= -0.1 * W || x >= 1.1 * W || sprite->alpha <= 0) && tiempotranscurrido > 0.5) {
        vuelo.cancel();
        restablecerbola();
        return;
    }
    // A far, small eagle vanishes after a short fall, a near one after a long fall.
    if (tocado && fasehorizonte == 0) {
        // Fixed once, on the first frame step after the hit, because factor goes on changing while
        // the eagle drifts. With y at 0.4 H and factor 0.3 the fade starts at 0.7 H.
        lineacaida = y + H * factor;
        fasehorizonte = 1;
    } else if (fasehorizonte == 1 && y >= lineacaida) {
        fasehorizonte = 2;
        desvanecer(100);
    }
}

// Tests the shot against where the bird is now, not where it was at firing, so the player must aim
// ahead. In the sky with T = 5, a delay of 305 ms means a lead of about 0.06 W. A bird reset in
// the meantime has no body and counts as missed.
bool Pajaro::probar(double sx, double sy)
{
    const platform::Point c = centro();
    const double d = platform::portable_hypot(sx - c.x, sy - c.y);
    const double L = radioimpacto(nivel.K(), radio, factor);
    // A bird already hit falls on: a shot at it is a miss.
    if (tocado || !(d <= L) || !cuerpo)
        return false;
    // The shot point drawn onto the bird itself, so that the whole zone maps onto its radius.
    const double px = c.x + (sx - c.x) * radio / L, py = c.y + (sy - c.y) * radio / L;
    // The score and the throw both use this scaled distance. With radio 25, K = 3.5 and factor 1,
    // L is 87.5, so a shot 35 away counts as 10 from the centre and q is 0.4.
    distanciaimpacto = d * radio / L;
    if (nivel.cielo()) {
        const platform::Point v = cuerpo->velocity();
        cuerpo->set_velocity({0.8 * v.x, 0.8 * v.y});
        sprite->set_frame(sprite->frames().size() - 1); // the hit picture
    }
    const double q = distanciaimpacto / radio;
    const double S = nivel.u(fuerzagolpe) * platform::portable_pow(factor, 0.25);
    // The side term is signed by height: a shot below the centre adds to the upward throw, one
    // above takes from it. At q = 0.4 the impulse is about -1.21 S from straight below and -0.47 S
    // from straight above; from above with q over about 0.71 it turns downwards.
    const double lateral = d > 0 ? S * q * std::sqrt(1 - q * q) * (c.y - sy) / d : 0;
    cuerpo->apply_impulse({0, lateral - S * (1 - q * q)}, {px, py});
    caer();
    nivel.marcarimpacto();
    // From here the flight callbacks stop calling controlbanda, which would otherwise overwrite
    // the fall's gravity and hold the bird level.
    tocado = true;
    return true;
}

void Pajaro::caer()
{
    puntuacion("positiva");
    const double g = nivel.u(gravedadcaida);
    nivel.mundo().set_gravity({0, nivel.cielo() ? g : g * porcentajevuelo}); // a distant eagle falls slower
}

void Pajaro::puntuacion(const std::string& tipo)
{
    const platform::Point c = centro();
    if (tipo == "positiva")
        nivel.puntuacionpositiva(distanciaimpacto, radio, c.x, c.y);
    else
        nivel.puntuacionnegativa(c.x, c.y);
}

// Parks the bird beyond its edge and lowers enelaire_, which allows the next launch. The fade is
// cancelled before alpha is restored, or it would go on dimming the parked bird.
void Pajaro::restablecerbola()
{
    vuelo.cancel();
    if (cuerpo)
        cuerpo->remove();
    cuerpo.reset();
    activa = false;
    tocado = false;
    nivel.scheduler().cancel_tweens(sprite.get());
    sprite->set_position(homex, homey - 20);
    sprite->rotation = 0;
    sprite->xscale = sprite->yscale = escala;
    sprite->alpha = 1;
    sprite->set_frame(0);
    fasehorizonte = 0;
    gritoarmado = true;
    if (nivel.enelaire_ > 0)
        --nivel.enelaire_;
}

// ---- The level

struct Pajaros::Disparo {
    double x, y;
    // Birds this shot has missed so far; the delayed tests of one shot share the count.
    int fallos = 0;
};

Pajaros::Pajaros(platform::App& app, core::GameState& estado, Escenario escenario)
    : Nivel(app, estado), escenario_(escenario), dif_(indice(estado.dificultad))
{
}

Pajaros::~Pajaros() = default;

double Pajaros::K() const
{
    return multiplicadores[dif_];
}

double Pajaros::T() const
{
    return cielo() ? tiempohorizontal[dif_] : tiempohorizontalbosque[dif_];
}

double Pajaros::G() const
{
    return cielo() ? gravedades[dif_] : gravedadesbosque[dif_];
}

double Pajaros::V() const
{
    return cielo() ? retardos[dif_] : retardosbosque[dif_];
}

ConfigNivel Pajaros::configuracion()
{
    ConfigNivel c;
    c.tiempolimite = 60;
    c.puntosbase = puntosbase[dif_];
    c.arma = &armaplana;
    c.topemarcador = 10;
    c.fuentepuntos = "Helvetica-Bold";
    c.gravedad = G();
    c.textosdesvanecen = false;
    if (cielo()) {
        const bool primero = app().random().between(1, 2) == 1;
        c.fondo = primero ? "fondobolas_cielo1.jpg" : "fondobolas_cielo2.jpg";
        // The horizon belongs to the chosen background: about 0.931 H for the first and 0.904 H
        // for the second. Both lie below the flying band, so it is a hit bird that normally drops
        // behind it.
        horizonte_ = (primero ? 850.0 / 913.0 : 770.0 / 852.0) * H();
        if (auto ruta = app().folders().resolve(platform::Folder::Resource, "naturaleza1.mp3"))
            naturaleza_ = app().audio().load_stream(*ruta);
    } else {
        c.fondo = "fondo_pajarosbosque.jpg";
        sonidoaguila_ = cargarsonido("aguila.mp3");
        // Keeps the cry's channel out of the automatic choice, so that the volume set for the
        // eagle's distance does not land on another sound.
        app().audio().reserve_channels(canalaguila);
    }
    return c;
}

// alfinaltick draws index 0 or 1, so there must be exactly two birds here. Each starts beyond one
// edge and flies towards the other.
void Pajaros::construircampo()
{
    pajaros_.push_back(std::make_shared<Pajaro>(*this, "I1", -u(50), 1, "izq"));
    pajaros_.push_back(std::make_shared<Pajaro>(*this, "D1", W() + u(50), -1, "der"));
    for (const auto& p : pajaros_)
        bolas.push_back(p);
}

void Pajaros::iniciarseguidores()
{
    if (cielo())
        temporizadores.push_back(scheduler().timer(3000, [this](const platform::TimerEvent&) { iniciarnaturaleza(); }));
}

void Pajaros::iniciarnaturaleza()
{
    platform::PlayOptions o;
    o.loops = -1;
    o.fade_in_ms = 2000;
    canalnaturaleza_ = reproducir(naturaleza_, o);
    if (canalnaturaleza_ > 0)
        app().audio().set_volume(ganancianaturaleza * core::volumen(estado(), core::kPrefEfectos), canalnaturaleza_);
    // The timer may fire during a pause; the sound is then held at once and reanudarmovimiento
    // lets it go on.
    if (canalnaturaleza_ > 0 && pausa()->activado())
        app().audio().pause(canalnaturaleza_);
}

void Pajaros::alfinaltick(bool)
{
    // The first bird leaves on the clock's first tick.
    if (finnivel_ || limpio_ || enelaire_ > 0)
        return;
    const auto& p = pajaros_[static_cast<std::size_t>(app().random().between(0, 1))];
    p->bolar();
    // Set only after bolar has built the body; from now on shots are offered to this bird.
    p->activa = true;
    p->grupo->to_front();
    enelaire_ = 1;
}

void Pajaros::detenermovimiento(Detencion razon)
{
    // The bird in the air flies on under the panel; the clock's end and the clean-up end the launches.
    if (razon == Detencion::Pausa) {
        if (canalnaturaleza_ > 0)
            app().audio().pause(canalnaturaleza_);
        return;
    }
    finnivel_ = true;
}

void Pajaros::reanudarmovimiento()
{
    if (canalnaturaleza_ > 0 && !limpio_)
        app().audio().resume(canalnaturaleza_);
}

// The delay is fixed from the bird's flight time at firing, while its position is read when the
// timer fires. With no bird in the air no test is made, and no miss is counted here.
void Pajaros::ofrecerdisparo(double x, double y)
{
    // The shot reaches the birds only after its travel time: they, not the frame of firing, decide the miss.
    aplazarfallo();
    auto disparo = std::make_shared<Disparo>(Disparo{x, y});
    for (const auto& p : pajaros_) {
        if (!p->activa)
            continue;
        const double ms = retardodisparo(escenario_, V(), p->tiempotranscurrido);
        if (ms <= 0) {
            comprobar(disparo, p);
            continue;
        }
        temporizadores.push_back(scheduler().timer(ms, [this, disparo, p](const platform::TimerEvent&) {
            comprobar(disparo, p);
        }));
    }
}

void Pajaros::comprobar(const std::shared_ptr<Disparo>& disparo, const std::shared_ptr<Pajaro>& pajaro)
{
    // A test still pending when the level has been cleaned up must neither score nor charge a
    // miss.
    if (limpio_ || bolas.empty())
        return;
    // The firing layer's hit flag is shared by every shot: each shot clears it when fired and any hit sets
    // it, so a shot whose test comes after another shot's hit is not charged.
    if (pajaro->probar(disparo->x, disparo->y) || capadisparo().impacto)
        return;
    ++disparo->fallos;
    // The miss is charged once all birds in the air have been missed. If the bird has left and
    // none has replaced it, enelaire_ is 0 while fallos is 1, and the shot costs nothing.
    if (disparo->fallos == enelaire_ && !finnivel_)
        puntuacionfallo(disparo->x, disparo->y);
}

void Pajaros::limpiezanivel()
{
    // Set first, as it stops later launches, pending shot tests and the resuming of the nature
    // sound.
    limpio_ = true;
    for (const auto& p : pajaros_)
        p->vuelo.cancel();
    if (naturaleza_)
        app().audio().release(naturaleza_);
    if (canalnaturaleza_ > 0) // free again for any sound, at the effects' volume
        app().audio().set_volume(core::volumen(estado(), core::kPrefEfectos), canalnaturaleza_);
    naturaleza_.reset();
    canalnaturaleza_ = 0;
    sonidoaguila_.reset();
    if (!cielo()) {
        // The cry's channel goes back to the other scenes as it was: free for any sound, at the effects' volume.
        app().audio().reserve_channels(0);
        app().audio().set_volume(core::volumen(estado(), core::kPrefEfectos), canalaguila);
    }
}

// The difficulty is read when a scene is created, so a change takes effect with the next one. The
// factories hold references, so app and estado must outlive them.
void registrarpajaros(platform::App& app, core::GameState& estado)
{
    app.scenes().register_scene("pajaros_cielo", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<Pajaros>(app, estado, Escenario::Cielo);
    });
    app.scenes().register_scene("pajaros_bosque", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<Pajaros>(app, estado, Escenario::Bosque);
    });
}

} // namespace levels
