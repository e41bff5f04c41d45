/*
 * Throws volleys of up to six plates over a landscape and settles a shot only when it would reach
 * them. BolasCielo fills one set of tables and creates the plates' manager while configuring,
 * which must come before the field is built. A clock tick that finds nothing in flight launches a
 * volley; each plate then moves as a physics body, shrinks frame by frame and puts itself back
 * below the screen. Plates and level share one flight record: launch time, number in flight and
 * end flag. A shot becomes one timer per plate in flight.
 */
#include "levels/platos.h"

#include "platform/audio/audio.h"
#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

// Tables by screen class (small, medium, large), then by dificultad - 1.
using Tabla = std::array<std::array<double, 3>, 3>;
constexpr Tabla gravedades = {{{12, 19, 25}, {20, 30, 40}, {40, 55, 70}}};
constexpr Tabla angulos = {{{0.025, 0.03, 0.035}, {0.035, 0.045, 0.055}, {0.065, 0.075, 0.085}}};
constexpr Tabla amortiguaciones = {{{0.9, 0.85, 0.8}, {0.9, 0.85, 0.8}, {0.9, 0.87, 0.83}}};
constexpr Tabla fuerzas = {{{4000, 8000, 10000}, {10000, 12000, 14000}, {18000, 20000, 22000}}};
constexpr std::array<double, 3> puntosbase = {5000, 10000, 15000};
constexpr std::array<double, 3> multiplicadores = {5, 4, 3};

constexpr double altolanzamiento = 0.9; // H: the height a plate is thrown to
constexpr double densidad = 400;        // over ratiopantalla², so a plate weighs the same on every screen
constexpr double escalaminima = 0.1;

struct Paisaje {
    const char* fondo;
    double horizonte; // over H
    double desvanecer; // ms
    double verde;
};
constexpr std::array<Paisaje, 3> paisajes = {{
    {"fondobolas_cielo1.jpg", 850.0 / 913.0, 300, 200.0 / 255.0},
    {"fondobolas_cielo2.jpg", 770.0 / 852.0, 100, 1},
    {"fondobolas_cielo3.jpg", 530.0 / 944.0, 300, 200.0 / 255.0},
}};

std::size_t indice(double dificultad)
{
    return dificultad == 1 ? 0 : dificultad == 2 ? 1 : 2;
}

} // namespace

// Out-of-range input still finds a cell: dificultad 7 with clase 5 reads the hard column of the
// large screens, gravity 70. The landscape's horizon, fade and green are not set here;
// BolasCielo::configuracion() adds them.
TablasPlato tablasplato(double dificultad, int clase)
{
    const std::size_t i = indice(dificultad), c = static_cast<std::size_t>(std::clamp(clase, 0, 2));
    TablasPlato t;
    t.gravedad = gravedades[c][i];
    t.angulo = angulos[c][i];
    t.amortiguacion = amortiguaciones[c][i];
    t.fuerza = fuerzas[c][i];
    t.multiplicador = multiplicadores[i];
    t.puntosbase = puntosbase[i];
    return t;
}

Plato::Plato(Platos& p, const std::string& nombre_, double x, double y) : platos(p), px(x), py(y)
{
    Nivel& n = p.nivel();
    // Places the pegs so that they just touch the plate's circle while all three stand on one
    // line. With R = 60, s is 10 and e about 49; the centres lie 50 apart vertically, so their
    // distance is 70 = R + s.
    const double R = p.radio(), s = R / 6, e = 2 * std::sqrt(R * s);
    nombre = nombre_;
    activa = false;
    grupo = platform::Group::create();
    grupo->tag = nombre;

    plato = platform::Image::create(grupo.get(), "plato.png", 3 * R, R);
    plato->set_position(px, py - R + 2 * s);
    plato->tag = "plato";
    plato->outline = n.contorno();
    const double r = n.u(1);
    platform::BodyDef def;
    def.radius = R;
    def.density = densidad / (r * r);
    cuerpo = n.mundo().add_body(plato, def);

    auto peg = [&](double cx) {
        auto img = platform::Image::create(grupo.get(), "bolabase.png", 2 * s, 2 * s);
        img->set_position(cx, py + s); // its bottom centre on the pegs' line
        img->visible = false;
        platform::BodyDef d;
        d.type = platform::BodyType::Static;
        d.radius = s;
        n.mundo().add_body(img, d);
        return img;
    };
    pegizq = peg(px - e);
    pegder = peg(px + e);
    base = platform::Image::create(grupo.get(), "base.png", 1.05 * (2 * e + 2 * s), 2.2 * s);
    base->set_anchor(0.5, 1);
    base->set_position(px, py + 2 * s);
    base->visible = false;
}

// The zone shrinks more slowly than the picture, which keeps distant plates hittable: at scale
// 0.25 the factor is (0.25 + 0.5) / 2 = 0.375, so multiplier 4 and R = 20 give 30.
double Plato::zona() const
{
    const double k = escala();
    return platos.tablas().multiplicador * platos.radio() * (k + std::sqrt(k)) / 2;
}

void Plato::bolar()
{
    Nivel& n = platos.nivel();
    const TablasPlato& t = platos.tablas();
    auto& azar = n.app().random();
    const double W = n.W();
    const double x = px + static_cast<double>(azar.between(-W / 4, W / 4));
    cuerpo->set_position({x, py - 20});
    cuerpo->set_sensor(true); // it leaves through its pegs
    const double g = t.gravedad;
    // At 30 units to the metre the rise is vy² / (60 g), and 5.5² / 30 is about 1, so the plate
    // climbs roughly 0.9 H from its start below the screen. With g = 12 and H = 320, vy is about
    // -457 and the apex comes after 1.27 s.
    const double vy = -std::sqrt(2 * g * altolanzamiento * n.H()) * 5.5;
    const double apice = -vy / g / 30; // s, at 30 units to the metre
    // 60 % of the way to a point across the screen's width by the apex.
    const double q = static_cast<double>(azar.between(-x, W - x));
    cuerpo->set_velocity({0.6 * q / apice, vy});
    cuerpo->set_rotation(0);
    cuerpo->set_angular_velocity(0);
    // Each flight starts again from the table's speed, because caer() raises the plate's own copy.
    velocidadz = t.velocidadz;
    tiempotranscurrido = 0;
    tocado = false;
    fase = 0;
    actualizacion.cancel();
    actualizacion = n.scheduler().on_frame([this](double) { actualizar(); });
}

void Plato::actualizar()
{
    Nivel& n = platos.nivel();
    const TablasPlato& t = platos.tablas();
    const Vuelo& v = platos.vuelo();
    const double R = platos.radio();
    // Time runs from the volley's common launch, not from a clock of the plate's own.
    const double s = (n.scheduler().now_ms() - v.lanzamiento) / 1000;
    tiempotranscurrido = s;
    // The scale falls linearly with time down to the floor: R = 20, speed 100 and angle 0.03 give
    // (20 - 3) / 20 = 0.85 after 1 s.
    const double k = std::max(escalaminima, (R - velocidadz * s * platform::portable_tan(t.angulo)) / R);
    plato->xscale = plato->yscale = k;
    const platform::Point vel = cuerpo->velocity();
    // Applied on every falling frame, so the damping builds up with the number of frames, not with
    // elapsed time.
    if (vel.y > 0) // falling: it drifts down slowly, as a plate sailing away would
        cuerpo->set_velocity({vel.x * 0.98, vel.y * t.amortiguacion});
    // Once the level has ended the plate fades where it is and is not put back, so the count in
    // flight stays as it was.
    if (v.finnivel) {
        actualizacion.cancel();
        n.scheduler().tween(plato, Animacion(150).alpha(0));
        return;
    }
    const double x = plato->x, y = plato->y, W = n.W();
    // A plate starts at 1.2 H - 20, normally already past the bottom edge; without the half
    // second's grace it would be reset on its first frame. The alpha test catches plates whose
    // fade at the horizon has finished.
    if (s > 0.5 && (y >= n.H() || x <= -0.1 * W || x >= 1.1 * W || plato->alpha <= 0)) {
        actualizacion.cancel();
        restablecerbola();
        return;
    }
    // y grows downwards, so phase 1 means the plate has risen above the horizon. Only from there
    // can it start the fade, and phase 2 keeps the fade from being started again.
    if (fase == 0 && y <= t.horizonte) {
        fase = 1;
    } else if (fase == 1 && y >= t.horizonte) {
        // Back down to the horizon line: it drops out of sight behind the landscape.
        fase = 2;
        n.scheduler().tween(plato, Animacion(t.desvanecer).alpha(0));
    }
}

void Plato::impacto(double x, double y)
{
    const double k = escala();
    const double L = zona();
    const double cx = plato->x, cy = plato->y;
    const double d = platform::portable_hypot(x - cx, y - cy);
    if (d > L || k < escalaminima || tocado)
        return;
    // The shot point mapped onto the plate's own radius, along the same direction.
    const double R = platos.radio();
    // With R = 20, a zone of 30 and a shot 15 away, dp is 10: half way out in the zone counts as
    // half way out on the plate, for the push and the points alike. The d > 0 tests avoid dividing
    // by zero at the centre.
    const double dp = R * d / L;
    const double mx = d > 0 ? cx + (x - cx) * dp / d : cx;
    const double my = d > 0 ? cy + (y - cy) * dp / d : cy;
    const double F = platos.tablas().fuerza * k;
    const double theta = platform::portable_asin(std::min(1.0, dp / R));
    // The push weakens towards the rim. At dp = R / 2 the angle is 30°, giving 0.75 F upwards and
    // 0.43 F sideways, away from the shot point; a centre hit gives F straight up, a rim hit
    // nothing.
    const double atras = F * platform::portable_cos(theta) * platform::portable_cos(theta);
    const double lado = F * platform::portable_cos(theta) * platform::portable_sin(theta);
    const double ix = dp > 0 ? lado * (cx - mx) / dp : 0;
    const double iy = (dp > 0 ? lado * (cy - my) / dp : 0) - atras;
    fuerzainicial = F;
    fuerzaatras = atras;
    distanciaimpacto = dp;
    cuerpo->apply_impulse({ix, iy}, {mx, my});
    // Must follow the assignments above: it scores from distanciaimpacto and divides fuerzaatras
    // by fuerzainicial.
    caer();
    platos.nivel().marcarimpacto();
    tocado = true;
}

void Plato::caer()
{
    puntuacion("positiva");
    // The factor runs from 1 at the rim to 1.1 at the centre. actualizar() multiplies the new
    // speed by the whole time since launch, so the plate's size drops in one step.
    velocidadz *= 1 + fuerzaatras / fuerzainicial * 0.1; // a hit plate recedes faster
}

void Plato::puntuacion(const std::string& tipo)
{
    Nivel& n = platos.nivel();
    if (tipo != "positiva") {
        n.puntuacionnegativa(plato->x, plato->y);
        return;
    }
    const TablasPlato& t = platos.tablas();
    const double B = t.puntosbase;
    const double p = Nivel::puntospositivos(B, distanciaimpacto, platos.radio());
    n.sumarpuntos(p);
    n.textoflotante("+" + Nivel::formatopuntos(p), t.verde, "System-Bold", p >= B ? n.u(t.textopleno) : n.u(36),
                    plato->x, plato->y, t.premiodesvanece);
}

void Plato::restablecerbola()
{
    Nivel& n = platos.nivel();
    actualizacion.cancel();
    // A horizon fade still running would take alpha back down after it is restored below.
    n.scheduler().cancel_tweens(plato.get());
    cuerpo->remove();
    activa = false;
    tocado = false;
    plato->set_position(px, py - 20);
    plato->rotation = 0;
    plato->xscale = plato->yscale = 1;
    plato->alpha = 1;
    fase = 0;
    const double r = n.u(1);
    platform::BodyDef def;
    def.radius = platos.radio();
    def.density = densidad / (r * r);
    cuerpo = n.mundo().add_body(plato, def);
    Vuelo& v = platos.vuelo();
    // When this reaches zero, the level's next clock tick may launch again.
    v.envuelo = std::max(0, v.envuelo - 1);
}

Platos::Platos(Nivel& nivel, Vuelo& vuelo, TablasPlato tablas) : nivel_(nivel), vuelo_(vuelo), tablas_(tablas) {}

void Platos::construir(platform::Group& grupo, const std::array<const char*, 6>& nombres)
{
    const auto xs = xlanzamiento(nivel_.W(), nivel_.u(1));
    const double py = 1.2 * nivel_.H(); // below the screen
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Each plate keeps a reference to this object, so it must stay at the same address while
        // they live. Their order here is the launch point order that volea() indexes from 1.
        auto p = std::make_shared<Plato>(*this, nombres[i], xs[i], py);
        grupo.insert(p->grupo);
        platos_.push_back(p);
    }
}

// Call it only when nothing is in flight: the launch time is shared, so a new one would restart
// the elapsed time of plates still flying. It is set before bolar(), and n above 6 launches six.
void Platos::volea(int n)
{
    auto& azar = nivel_.app().random();
    const int primero = static_cast<int>(azar.between(1, 6));
    vuelo_.lanzamiento = nivel_.scheduler().now_ms();
    for (int i = 0; i < n && i < 6; ++i) {
        Plato& p = *platos_[static_cast<std::size_t>(siguientepunto(primero, i) - 1)];
        p.bolar();
        p.activa = true;
        p.grupo->to_front();
        ++vuelo_.envuelo;
    }
}

void Platos::lanzar(const platform::SoundPtr& maquina, int n)
{
    if (nivel_.estado().sonido == 1 && !nivel_.app().audio().is_playing(canalmaquina)) {
        platform::PlayOptions o;
        o.channel = canalmaquina;
        nivel_.reproducir(maquina, o);
    }
    platform::log_line("Bolas simultaneas: " + std::to_string(n));
    volea(n);
}

// The shot closes a lead of vz · t at the difference of the two speeds: vz = 100, shot speed 500
// and t = 2 give 200 / 400 s, or 500 ms. The shot must be the faster one.
double Platos::retraso(double t) const
{
    const double vz = tablas_.velocidadz;
    return Nivel::redondear(vz * t / (tablas_.velocidaddisparo - vz) * 1000);
}

void Platos::disparar(double x, double y)
{
    std::erase_if(pruebas_, [](const platform::TaskHandle& h) { return !h.active(); });
    // One record is shared by all of this shot's tests, so their misses add up. With no active
    // plate no test is scheduled, and no miss is charged from here.
    auto tiro = std::make_shared<Tiro>(Tiro{x, y});
    for (const auto& p : platos_) {
        if (!p->activa)
            continue;
        Plato* plato = p.get();
        pruebas_.push_back(nivel_.scheduler().timer(retraso(p->tiempotranscurrido),
                                                    [this, tiro, plato](const platform::TimerEvent&) { probar(tiro, *plato); }));
    }
}

void Platos::probar(const std::shared_ptr<Tiro>& tiro, Plato& plato)
{
    // A plate reset while the shot travelled sits below the screen: nothing to reach.
    if (plato.activa)
        plato.impacto(tiro->x, tiro->y);
    // The firing layer's hit flag is shared by every shot of the screen, plates or cans: each shot clears
    // it when fired and any hit sets it, so a test that comes after another shot's hit charges nothing.
    if (nivel_.capadisparo().impacto)
        return;
    // With two plates in flight the first miss gives 1 against 2 and waits; the second gives 2 and
    // is charged. If one plate was reset before the first test, that test is charged at once. With
    // none left, nothing is.
    ++tiro->fallos;
    // A miss once the shot has missed as many plates as are in flight when this test runs: plates reset
    // while it travelled no longer count. A shot is charged at most once.
    if (tiro->resuelto || vuelo_.finnivel || tiro->fallos != vuelo_.envuelo)
        return;
    tiro->resuelto = true;
    nivel_.puntuacionfallo(tiro->x, tiro->y);
}

// Pending tests hold raw pointers to this object and its plates, so they have to be cancelled
// before either goes away.
void Platos::detener()
{
    for (auto& h : pruebas_)
        h.cancel();
    pruebas_.clear();
    for (const auto& p : platos_)
        p->detenercomprobacion();
}

BolasCielo::BolasCielo(platform::App& app, core::GameState& estado) : NivelVuelo(app, estado) {}

BolasCielo::~BolasCielo() = default;

ConfigNivel BolasCielo::configuracion()
{
    paisaje_ = static_cast<int>(app().random().between(1, 3));
    const Paisaje& p = paisajes[static_cast<std::size_t>(paisaje_ - 1)];
    TablasPlato t = tablasplato(estado().dificultad, clasepantalla());
    // The horizon is a fraction of the picture's height, scaled to the screen: landscape 2 at H =
    // 320 gives about 289. These fields must be filled before Platos is created, since it takes
    // the tables by value.
    t.horizonte = p.horizonte * H();
    t.desvanecer = p.desvanecer;
    t.verde = {0, p.verde, 0, 1};
    platos_ = std::make_unique<Platos>(*this, vuelo_, t);

    const ConfigNivel c = configuracionvuelo(t.puntosbase, t.gravedad, p.fondo);
    sonidomaquina_ = cargarsonido("maquinaestereo.mp3");
    // Keeps the machine's channel out of automatic assignment; limpiezanivel() gives it back with
    // 0.
    app().audio().reserve_channels(canalmaquina);
    return c;
}

void BolasCielo::construircampo()
{
    platos_->construir(*conjuntobolas_);
    for (const auto& p : platos_->lista())
        bolas.push_back(p);
}

void BolasCielo::alfinaltick(bool)
{
    // The first volley leaves on the clock's first tick.
    if (vuelo_.finnivel || vuelo_.envuelo > 0)
        return;
    platos_->lanzar(sonidomaquina_, tamanovolea(estado().dificultad, app().random()));
}

void BolasCielo::ofrecerdisparo(double x, double y)
{
    // The plates judge the shot when it reaches them, and decide the miss themselves.
    aplazarfallo();
    platos_->disparar(x, y);
}

void BolasCielo::limpiezanivel()
{
    platos_->detener();
    app().audio().reserve_channels(0);
}

void registrarbolascielo(platform::App& app, core::GameState& estado)
{
    // The factory holds references, so app and estado must outlive the registration. Each call
    // builds a new level, which draws its landscape afresh.
    app.scenes().register_scene("bolas_cielo", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<BolasCielo>(app, estado);
    });
}

} // namespace levels
