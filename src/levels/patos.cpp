#include "levels/patos.h"

#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

// Tables indexed by dificultad - 1.
constexpr std::array<double, 3> tiempos = {60, 55, 50}; // s
constexpr std::array<double, 3> puntosbase = {1000, 2000, 3000};
constexpr std::array<double, 3> cruces = {10, 7.5, 5};          // T: seconds to cross one screen width
constexpr std::array<double, 3> filas = {0.60, 0.65, 0.70};     // Y0 / H
constexpr std::array<double, 3> amplitudes = {0.15, 0.20, 0.30}; // A / H
constexpr std::array<double, 3> barridos = {2, 3, 4};           // vertical sweeps per crossing, "Classic Ducks"
constexpr std::array<double, 3> locox = {3, 2.5, 2};            // the crazy duck's speed factors
constexpr std::array<double, 3> locoy = {4, 2, 1};
constexpr std::array<double, 3> densidades = {200, 300, 400};   // D: density = D / s²
constexpr std::array<double, 3> gravedades = {50, 100, 200};    // small, medium, large screens

constexpr double entrada = 1.5;       // L: the lane runs from -1.5 L to W + 1.5 L
constexpr double alturacentro = 80.0 / 3.0; // duck units: the centre above the row line
constexpr double mediaaltura = 42;    // duck units: half the sprite's 84
constexpr double radiocentro = 10;    // duck units: a dead-centre hit lies this close
constexpr double margenagujero = 8;   // duck units: a stick hole's farthest from the centre line
constexpr double fuerzapolvo = 8000;  // duck units: strike dust's impulse scale
constexpr double subida = 1000;       // duck units per second: a launched duck's throw
constexpr double msfotograma = 40;    // one sprite frame of a hit sequence

// The sprite's frames: 1-8 the body hit (1 at rest), 9-23 the side hit.
constexpr std::size_t primercuerpo = 0, ultimocuerpo = 7, primerlateral = 8, ultimolateral = 22;

struct Entrada {
    const char* nombre;
    bool loco;
    double homex; // L
};

// The crazy duck first, so it is drawn behind all others.
constexpr std::array<Entrada, 7> entradas = {{
    {"I1", true, -1.5}, {"I2", false, -1.5}, {"I3", false, -5.5}, {"I4", false, -9.5},
    {"I5", false, -13.5}, {"I6", false, -17.5}, {"I7", false, -21.5},
}};


std::size_t indice(double dificultad)
{
    return dificultad == 1 ? 0 : dificultad == 2 ? 1 : 2;
}

std::vector<std::string> fotogramas()
{
    std::vector<std::string> f;
    for (int i = 1; i <= 8; ++i)
        f.push_back("pato" + std::to_string(i) + ".png");
    for (int i = 1; i <= 15; ++i)
        f.push_back("patolat" + std::to_string(i) + ".png");
    return f;
}

} // namespace

int columnaperfil(double dx)
{
    return static_cast<int>(Nivel::redondear(9 + dx / 10));
}

bool dentroperfil(int c, double dy)
{
    if (c < 1 || c > 17)
        return false;
    const auto i = static_cast<std::size_t>(c - 1);
    return (dy >= 0 && dy <= perfilabajo[i]) || (dy <= 0 && dy >= perfilarriba[i]);
}

Pato::Pato(Patos& n, const char* nombre_, bool loco, double x) : nivel(n), patoloco(loco), moverse(!loco), homex(x)
{
    nombre = nombre_;
    escala = n.u(1) * (loco ? 0.5 : 1);
    radio = 40 * escala;
    homey = n.lineafila() - alturacentro * escala;
    grupo = platform::Group::create(n.conjuntobolas_.get());
    grupo->tag = nombre;
    sprite = platform::Sprite::create(grupo.get(), fotogramas(), 180 * escala, 84 * escala);
    sprite->set_position(homex, homey);
    sprite->tag = "pato";
    sprite->outline = n.contorno();
    palo = platform::Image::create(grupo.get(), "soporte_pato.png", 26 * escala, 713 * escala);
    palo->set_anchor(0.5, 0);
    palo->set_position(homex, homey + mediaaltura * escala);
}

platform::Point Pato::centro() const
{
    const auto& campo = nivel.conjuntobolas_;
    const double ox = campo ? campo->x : 0, oy = campo ? campo->y : 0;
    return {homex + grupo->x + ox, homey + grupo->y + oy};
}

double Pato::valor() const
{
    return nivel.config().puntosbase * (patoloco ? 5 : 1);
}

Impacto Pato::juzgar(double x, double y) const
{
    const platform::Point c = centro();
    const int col = columnaperfil((x - c.x) / escala);
    if (col < 1 || col > 17)
        return Impacto::Fuera;
    const double dy = (y - c.y) / escala;
    const bool dentro = dentroperfil(col, dy);
    const double d = platform::portable_hypot(x - c.x, y - c.y);
    if (col <= 5)
        return dentro ? Impacto::Izquierda : Impacto::Ninguno;
    if (col >= 13)
        return dentro ? Impacto::Derecha : Impacto::Ninguno;
    if (d <= radiocentro * escala)
        return Impacto::Centro;
    if (dentro)
        return Impacto::Cuerpo;
    if (col >= 8 && col <= 10 && dy >= 0)
        return Impacto::Soporte;
    return Impacto::Ninguno;
}

void Pato::impacto(double x, double y)
{
    const platform::Point c = centro();
    const double d = platform::portable_hypot(x - c.x, y - c.y);
    distanciaimpacto = d;
    const Impacto que = juzgar(x, y);
    switch (que) {
    case Impacto::Fuera:
        platform::log_line(nombre + " Sin impacto");
        return;
    case Impacto::Ninguno:
        return;
    case Impacto::Izquierda:
    case Impacto::Derecha:
        platform::log_line(nombre + (que == Impacto::Izquierda ? " Impacto por la izquierda" : " Impacto por la derecha"));
        nivel.marcarimpacto();
        sprite->play(primerlateral, ultimolateral, msfotograma, false);
        puntuacion("negativa");
        break;
    case Impacto::Cuerpo:
        platform::log_line(nombre + " Impacto por el centro");
        puntuacion("positiva");
        activa = false;
        nivel.marcarimpacto();
        sprite->play(primercuerpo, ultimocuerpo, msfotograma, false);
        break;
    case Impacto::Centro:
        platform::log_line(nombre + " Impacto en el mismo centro");
        distanciaimpacto = 0;
        puntuacion("positiva");
        activa = false;
        nivel.marcarimpacto();
        lanzado = true;
        break;
    case Impacto::Soporte: {
        nivel.impactosoportepato = true;
        // The hole stays on the stick: kept within its width, in the group so that it travels with the duck.
        const double lx = std::clamp(x - (c.x - homex), homex - margenagujero * escala, homex + margenagujero * escala);
        auto agujero = platform::Image::create(grupo.get(), "polvo.png", 10 * escala, 10 * escala);
        agujero->set_position(lx, y - (c.y - homey));
        agujero->tag = "agujero";
        return;
    }
    }
    efectosimpacto(x, y, d);
}

void Pato::efectosimpacto(double x, double y, double d)
{
    auto& audio = nivel.app().audio();
    if (nivel.estado().sonido == 1) {
        audio.stop(1); // a new hit cuts the previous hit's sound short
        platform::PlayOptions canal;
        canal.channel = 1;
        nivel.reproducir(nivel.sonidobola_, canal);
    }
    const double densidad = nivel.densidadbase() / (escala * escala);
    if (lanzado) {
        nivel.reproducir(nivel.sonidopato_);
        platform::BodyDef def;
        def.radius = radio;
        def.density = densidad;
        def.sensor = true;
        cuerpo = nivel.mundo().add_body(sprite, def);
        cuerpo->set_velocity({0, -subida * escala});
        cuerpo->set_angular_velocity(static_cast<double>(nivel.app().random().between(-90, 90)));
    }

    const auto& capa = nivel.soporte_;
    const double px = x - capa->x, py = y - capa->y;
    const double lado = 10 * escala;
    auto polvo = platform::Image::create(capa.get(), "polvo.png", lado, lado);
    polvo->set_position(px, py);
    polvo->tag = "polvo";
    platform::BodyDef def;
    def.radius = lado;
    def.density = densidad;
    def.sensor = true;
    auto cuerpopolvo = nivel.mundo().add_body(polvo, def);
    if (d > 0) {
        // Strongest for a shot 1/√2 radius out; nothing at the centre, nothing from one radius on.
        const platform::Point c = centro();
        const double q = std::min(d, radio) / radio;
        const double M = fuerzapolvo * escala * q * std::sqrt(1 - q * q);
        double iy = -M * std::fabs(y - c.y) / d;
        if (y < c.y)
            iy /= 6;
        cuerpopolvo->apply_impulse({M * (x - c.x) / d, iy}, {px, py});
    }
    nivel.temporizadores.push_back(
        nivel.scheduler().timer(3000, [polvo](const platform::TimerEvent&) { polvo->remove_self(); }));
}

void Pato::puntuacion(const std::string& tipo)
{
    const platform::Point c = centro();
    const double x = c.x, y = c.y - radio;
    if (tipo != "positiva") {
        nivel.puntuacionnegativa(x, y);
        return;
    }
    // At the outer corners of the body the formula dips below zero: the level floors a hit's points at zero.
    nivel.puntuacionpositiva(distanciaimpacto, radio, x, y, valor());
}

void Pato::restablecerbola()
{
    if (lanzado) {
        if (cuerpo)
            cuerpo->remove();
        cuerpo.reset();
        lanzado = false;
    }
    activa = true;
    grupo->x = -homex - entrada * nivel.carril();
    if (!nivel.locos())
        grupo->y = 0;
    sprite->set_position(homex, homey);
    sprite->rotation = 0;
    sprite->set_frame(0);
}

void Pato::paso(double vx, double vy)
{
    if (patoloco && moverse) {
        vx *= nivel.factorlocox();
        vy *= nivel.factorlocoy();
    }
    if (!moverse)
        return;
    const double A = nivel.amplitud();
    if (grupo->y <= -A) {
        dirver = -dirver;
        grupo->y = -A;
    } else if (grupo->y > 0) {
        dirver = -dirver;
        grupo->y = 0;
    }
    grupo->x += vx;
    const double L = nivel.carril(), x = centro().x;
    const double inicio = -entrada * L, fin = nivel.W() + entrada * L;
    if (x >= inicio && x <= fin)
        grupo->y += vy * dirver; // ducks still waiting further left travel level
    if (x >= fin) {
        restablecerbola();
        if (patoloco) {
            moverse = false;
            nivel.esperarloco(1000, 10000);
        }
    }
}

Patos::Patos(platform::App& app, core::GameState& estado) : Nivel(app, estado), dif_(indice(estado.dificultad)) {}

Patos::~Patos() = default;

double Patos::lineafila() const
{
    return filas[dif_] * H();
}

double Patos::amplitud() const
{
    return amplitudes[dif_] * H();
}

double Patos::velocidadx() const
{
    return W() / (60 * cruces[dif_]);
}

double Patos::k() const
{
    return amplitud() / (60 * cruces[dif_]);
}

double Patos::pasovertical() const
{
    return k() * barridos[dif_];
}

double Patos::factorlocox() const
{
    return locox[dif_];
}

double Patos::factorlocoy() const
{
    return locoy[dif_];
}

double Patos::densidadbase() const
{
    return densidades[dif_];
}

ConfigNivel Patos::configuracion()
{
    const std::string& pantalla = estado().pantallaenjuego;
    locos_ = pantalla == "Crazy Ducks";
    if (!locos_ && pantalla != "Classic Ducks")
        platform::log_line("Unknown duck screen \"" + pantalla + "\": the ducks bob as on Classic Ducks");
    const std::size_t i = dif_;
    ConfigNivel c;
    c.tiempolimite = tiempos[i];
    c.puntosbase = puntosbase[i];
    c.arma = &armaperdigones;
    c.topemarcador = u(10);
    c.fuentepuntos = "Arial";
    c.gravedad = gravedades[static_cast<std::size_t>(clasepantalla())];
    c.fondo = "fondobolas.jpg";
    c.textosdesvanecen = false;
    sonidobola_ = cargarsonido("disparobola.mp3");
    sonidochapa_ = cargarsonido("disparochapa.mp3");
    sonidopato_ = cargarsonido("pato.mp3");
    return c;
}

void Patos::construircampo()
{
    const double L = carril();
    for (const auto& e : entradas) {
        auto p = std::make_shared<Pato>(*this, e.nombre, e.loco, redondear(e.homex * L));
        bolas.push_back(p);
        patos_.push_back(p);
    }
    // The board stands in front of the lane: ducks and sticks pass behind it.
    auto tabla = platform::Image::create(soporte_.get(), "soporte_madera.png", W(), 0.15 * H());
    tabla->set_anchor(0, 1);
    tabla->set_position(0, H());
}

void Patos::iniciarseguidores()
{
    movimiento_ = scheduler().on_frame([this](double) { mover(); });
    esperarloco(2000, 5000);
}

void Patos::esperarloco(double desde, double hasta)
{
    const auto& loco = patos_.front();
    const double ms = static_cast<double>(app().random().between(desde, hasta));
    loco->delaymov = scheduler().timer(ms, [loco](const platform::TimerEvent&) { loco->moverse = true; });
}

void Patos::mover()
{
    const double vx = velocidadx();
    const double kk = k();
    auto& azar = app().random();
    for (const auto& p : patos_) {
        // On "Crazy Ducks" every duck draws its own bob step on every frame.
        const double vy = locos_ ? static_cast<double>(azar.between(std::floor(2 * kk), std::floor(9 * kk)))
                                 : pasovertical();
        p->paso(vx, vy);
    }
}

void Patos::detenermovimiento(Detencion razon)
{
    // The ducks stand still only under the pause panel; at the clock's end they travel on until the clean-up.
    if (razon == Detencion::Pausa)
        movimiento_.cancel();
}

void Patos::reanudarmovimiento()
{
    if (!limpio_ && !movimiento_.active())
        movimiento_ = scheduler().on_frame([this](double) { mover(); });
}

void Patos::ofrecerdisparo(double x, double y)
{
    impactosoportepato = false;
    // The crazy duck, drawn behind the others, is offered the shot last; the first duck or stick struck takes it.
    std::vector<std::shared_ptr<Pato>> orden(patos_.begin() + 1, patos_.end());
    orden.push_back(patos_.front());
    for (const auto& p : orden) {
        if (capadisparo().impacto || impactosoportepato)
            break;
        if (p->activa)
            p->impacto(x, y);
    }
}

void Patos::disparofallado(double x, double y)
{
    // A stick hit left its hole instead of the mark and the dust.
    if (!impactosoportepato)
        marcafallo(x, y);
    reproducir(sonidochapa_);
}

void Patos::limpiezanivel()
{
    limpio_ = true;
    movimiento_.cancel();
    if (!patos_.empty())
        patos_.front()->delaymov.cancel();
}

void registrarpatos(platform::App& app, core::GameState& estado)
{
    app.scenes().register_scene("patos", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<Patos>(app, estado);
    });
}

} // namespace levels
