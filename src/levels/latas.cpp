/*
 * Throws tin cans in volleys, offers them the player's shots and scores the outcome. A clock tick
 * with no can in flight starts a volley: its cans are counted in the shared flight state, launched
 * after a short delay and updated every frame until they land or leave the screen. A hit swaps the
 * can's body for one that passes the near shelf and meets the far one. Each reset lowers the
 * count, and the last one drops the near shelf and lets the next volley start.
 */
#include "levels/latas.h"

#include "platform/audio/audio.h"
#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

// Gravity by screen class (small, medium, large), then by dificultad - 1; the rest by dificultad - 1.
constexpr std::array<std::array<double, 3>, 3> gravedades = {{{10, 17.5, 25}, {20, 40, 50}, {40, 80, 100}}};
constexpr std::array<double, 3> encogeres = {0.995, 0.994, 0.993};
constexpr double encogertocada = 0.992;
constexpr std::array<double, 3> multiplicadores = {2, 1.5, 1};
constexpr std::array<double, 3> puntosbase = {5000, 10000, 15000};

constexpr double fuerza = 2500;     // u, times √dificultad
constexpr double densidad = 400;    // over ratiopantalla²
// At the base scale of 0.3 u the body is 21 u by 40.2 u, just inside a picture of 22.8 u by 42 u.
constexpr double anchocuerpo = 35, altocuerpo = 67; // half sizes of the body, in base scales
constexpr double anchosprite = 76, altosprite = 140; // the picture, drawn at the base scale
constexpr double subida = 60;       // u above its launch point: the near shelf comes up under the can
constexpr double inclinacion = 5;   // degrees of the shelves' sides
constexpr double caida = 14;        // u: the sides sit this much lower than the middle

// Launch heights over H, "I1" to "D3".
constexpr std::array<double, 6> alturas = {0.7, 0.685, 0.68, 0.68, 0.685, 0.7};

const platform::Color verde{0, 180.0 / 255.0, 0, 1};

std::size_t indice(double dificultad)
{
    return dificultad == 1 ? 0 : dificultad == 2 ? 1 : 2;
}

} // namespace

TablasLata tablaslata(double dificultad, int clase, double ratio)
{
    const std::size_t i = indice(dificultad), c = static_cast<std::size_t>(std::clamp(clase, 0, 2));
    TablasLata t;
    t.gravedad = gravedades[c][i];
    t.encogerlibre = encogeres[i];
    t.encogertocada = encogertocada;
    t.multiplicador = multiplicadores[i];
    t.puntosbase = puntosbase[i];
    // i + 1 is the difficulty after indice has limited it to 1 to 3: medium at ratio 1 gives 2500
    // × √2, about 3535.
    t.fuerza = fuerza * ratio * std::sqrt(static_cast<double>(i + 1));
    return t;
}

// Slats are centred at W/6, W/2 and 5W/6 and stored near row first, so indices 0 to 2 are the ones
// subir moves.
Estantes::Estantes(Nivel& nivel, platform::Group& capa) : nivel_(nivel)
{
    const double W = nivel.W(), H = nivel.H(), alto = nivel.u(20);
    const double ys[2] = {0.9 * H, 0.74 * H};
    const std::uint16_t categorias[2] = {categoriacerca, categorialejos};
    for (std::size_t fila = 0; fila < 2; ++fila) {
        for (std::size_t lado = 0; lado < 3; ++lado) {
            auto img = platform::Image::create(&capa, "base.png", W / 3, alto);
            img->visible = false;
            img->tag = fila == 0 ? "estantecerca" : "estantelejos";
            const bool centro = lado == 1;
            img->set_position(W / 6 + static_cast<double>(lado) * W / 3, ys[fila] + (centro ? 0 : nivel.u(caida)));
            img->rotation = centro ? 0 : lado == 0 ? -inclinacion : inclinacion;
            platform::BodyDef d;
            d.type = platform::BodyType::Static;
            d.polygon = {{-W / 6, -alto / 2}, {W / 6, -alto / 2}, {W / 6, alto / 2}, {-W / 6, alto / 2}};
            d.density = 50;
            d.bounce = 0.2;
            d.friction = 1;
            d.category = categorias[fila];
            d.mask = categorialata;
            cuerpos_[fila * 3 + lado] = nivel.mundo().add_body(img, d);
        }
    }
    cerca_ = ys[0];
}

void Estantes::subir(double y)
{
    // Cans ask for the same height frame after frame while they are high; only a change moves the
    // bodies.
    if (y == cerca_)
        return;
    cerca_ = y;
    const double lados = y + nivel_.u(caida);
    cuerpos_[0]->set_position({cuerpos_[0]->position().x, lados});
    cuerpos_[1]->set_position({cuerpos_[1]->position().x, y});
    cuerpos_[2]->set_position({cuerpos_[2]->position().x, lados});
}

Lata::Lata(Latas& l, const std::string& nombre_, double x, double y) : latas(l), px(x), py(y)
{
    nombre = nombre_;
    activa = false;
    grupo = platform::Group::create();
    grupo->tag = nombre;
    sprite = platform::Sprite::create(grupo.get(), {"lata.png", "latatocada.png"}, anchosprite, altosprite);
    sprite->tag = "lata";
    sprite->outline = l.nivel().contorno();
    sprite->set_position(px, py);
    sprite->xscale = sprite->yscale = l.escalabase();
    sprite->set_frame(0);
}

// On medium the zone is 1.5 × 60 u = 90 u at the base scale, and 54 u once the can has shrunk to
// 0.6 of it.
double Lata::zona() const
{
    return latas.tablas().multiplicador * latas.radio() * (escala() / latas.escalabase());
}

// The mask decides which shelf stops the can, so a hit needs a new body. The caller removes any
// earlier body first.
void Lata::ponercuerpo(bool tocada)
{
    Nivel& n = latas.nivel();
    const double b = latas.escalabase(), r = n.u(1);
    platform::BodyDef d;
    const double a = anchocuerpo * b, h = altocuerpo * b;
    d.polygon = {{-a, -h}, {a, -h}, {a, h}, {-a, h}};
    // The body's area grows with the square of the ratio; dividing by that square keeps the mass
    // equal on every screen, so torque has the same mass to turn.
    d.density = densidad / (r * r);
    d.bounce = 0;
    d.friction = 1;
    d.category = categorialata;
    d.mask = tocada ? categorialejos : categoriacerca;
    cuerpo = n.mundo().add_body(sprite, d);
    cuerpo->on_collision([this](const platform::Collision& c) {
        if (c.phase != platform::CollisionPhase::Began)
            return;
        platform::log_line("Choque en " + nombre);
        rebotesuelo = true;
    });
}

// Stops only the frame update. A pending reset timer is in the level's temporizadores, which
// limpiarnivel cancels.
void Lata::detenercomprobacion()
{
    actualizacion.cancel();
}

// Throws the can from its launch point with a fresh body. The launch speed contains √g, so the
// nominal peak is 0.5 H above the start whatever the gravity; gravity changes only how long the
// flight takes.
void Lata::bolar()
{
    Nivel& n = latas.nivel();
    const double W = n.W();
    activa = true;
    sprite->set_position(px, py - 20);
    ponercuerpo(false);
    const double g = latas.tablas().gravedad;
    const double vy = -std::sqrt(2 * g * 0.6 * n.H()) * 5;
    // With g = 40 and H = 1000, vy is about -1095 and T about 1.83 s.
    const double T = -2 * vy / g / 30; // s until it is back at launch height, at 30 units to the metre
    const double x = sprite->x;
    // It comes back to launch height somewhere between x = -W/5 and x = 5W/6.
    const double vx = static_cast<double>(n.app().random().between(-(x + W / 5) / T, (W - x - W / 6) / T));
    cuerpo->set_velocity({vx, vy});
    cuerpo->apply_torque(vx <= 0 ? 10000 : -10000);
    latas.vuelo().lanzamiento = n.scheduler().now_ms();
    // Cancelled before a new one is stored, so that a single update shrinks the can each frame.
    actualizacion.cancel();
    actualizacion = n.scheduler().on_frame([this](double) { actualizar(); });
}

void Lata::actualizar()
{
    Nivel& n = latas.nivel();
    // Once the level's time is over, a can in flight fades with its group and is neither scored
    // nor reset.
    if (latas.vuelo().finnivel) {
        actualizacion.cancel();
        n.scheduler().tween(grupo, Animacion(250).alpha(0));
        return;
    }
    const double x = sprite->x, y = sprite->y, W = n.W();
    const double vx = cuerpo ? cuerpo->velocity().x : 0;
    // The flight ends below the screen, a tenth of its width past either side, or almost still
    // sideways after touching a shelf. The shelf condition matters: a can thrown nearly straight
    // up also has a small vx.
    if (y >= n.H() || x <= -0.1 * W || x >= 1.1 * W || (std::fabs(vx) <= 3 && rebotesuelo)) {
        actualizacion.cancel();
        // An untouched can that leaves the screen without meeting the shelf costs nothing here.
        if (!tocado && rebotesuelo)
            puntuacion("negativa"); // it came down on the near shelf untouched
        n.temporizadores.push_back(n.scheduler().timer(1500, [this](const platform::TimerEvent&) { restablecerbola(); }));
        return;
    }
    const double b = latas.escalabase();
    // The test precedes the step, so the final scale can be one factor under the limit. At 0.994
    // per frame an untouched can stops shrinking after 85 frames.
    if (escala() >= suelo * b) {
        const double k = tocado ? latas.tablas().encogertocada : latas.tablas().encogerlibre;
        sprite->xscale *= k;
        sprite->yscale *= k;
    }
    // The shelf may rise only once the can has cleared it: at 60 u up an upright can's bottom is
    // about 40 u above the launch point, while the slat, centred at 20 u, reaches 30 u.
    if (y <= py - n.u(subida))
        latas.estantes().subir(py - n.u(20));
}

// Splits the strike by how far off centre it lands: F cos²θ upwards and F cosθ sinθ away from the
// shot, with sinθ the distance over the unshrunk zone radius. On medium at ratio 1, a shot 45 off
// gives sinθ = 0.5, so about 2652 up and 1531 away; a centred shot sends all of F up.
void Lata::impacto(double x, double y)
{
    const double L = zona();
    const double cx = sprite->x, cy = sprite->y;
    const double d = platform::portable_hypot(x - cx, y - cy);
    if (d > L)
        return;
    const TablasLata& t = latas.tablas();
    const double F = t.fuerza;
    const double theta = platform::portable_asin(std::min(1.0, d / (t.multiplicador * latas.radio())));
    const double atras = F * platform::portable_cos(theta) * platform::portable_cos(theta);
    const double lado = F * platform::portable_cos(theta) * platform::portable_sin(theta);
    const double ix = d > 0 ? lado * (cx - x) / d : 0;
    double iy = d > 0 ? lado * (cy - y) / d : 0;
    if (iy > 0) // struck above the centre: the can still goes up
        iy = -std::fabs(iy) / 6;
    iy -= atras;
    fuerzainicial = F;
    fuerzaatras = atras;
    distanciaimpacto = d;
    // The old body goes first, with its handler, so that the can never has two. Its velocity is
    // not copied to the new one.
    if (cuerpo) {
        cuerpo->on_collision(nullptr);
        cuerpo->remove();
    }
    ponercuerpo(true);
    cuerpo->apply_impulse({ix, iy}, {cx, cy});
    // caer scores the hit from distanciaimpacto, which must be set by now.
    caer();
    latas.nivel().marcarimpacto();
}

// Clearing activa keeps later shots off this can; tocado selects the faster shrink and rules out
// the landing penalty. The lower floor lets the can go on shrinking.
void Lata::caer()
{
    activa = false;
    tocado = true;
    sprite->set_frame(1);
    puntuacion("positiva");
    suelo = 0.5;
}

void Lata::puntuacion(const std::string& tipo)
{
    Nivel& n = latas.nivel();
    if (tipo != "positiva") {
        n.puntuacionnegativa(sprite->x, sprite->y);
        return;
    }
    const TablasLata& t = latas.tablas();
    const double B = t.puntosbase;
    // Distance is measured against the unshrunk radius: on medium, 18 u or less pays the full
    // 10000 and 45 u pays 7000.
    const double p = Nivel::puntospositivos(B, distanciaimpacto, t.multiplicador * latas.radio());
    n.sumarpuntos(p);
    n.textoflotante("+" + Nivel::formatopuntos(p), verde, "Helvetica", p >= B ? n.u(40) : n.u(36), sprite->x, sprite->y);
}

// Returns the can to its standing state for another throw. The shared count is lowered last,
// because at zero the next tick may throw this can again.
void Lata::restablecerbola()
{
    actualizacion.cancel();
    sprite->rotation = 0;
    if (cuerpo) {
        cuerpo->on_collision(nullptr);
        cuerpo->remove();
        cuerpo.reset();
    }
    activa = false;
    tocado = false;
    rebotesuelo = false;
    sprite->set_frame(0);
    suelo = 0.6;
    sprite->set_position(px, py);
    sprite->xscale = sprite->yscale = latas.escalabase();
    latas.restablecida();
}

Latas::Latas(Nivel& nivel, Vuelo& vuelo, TablasLata tablas) : nivel_(nivel), vuelo_(vuelo), tablas_(tablas) {}

// Must run before any throw: the shelves do not exist until then, and both flight updates and
// resets use them. Names, launch columns and heights share one index; a height of 0.7 puts the can
// at 0.84 H.
void Latas::construir(platform::Group& capa, const std::array<const char*, 6>& nombres)
{
    estantes_ = std::make_unique<Estantes>(nivel_, capa);
    const auto xs = xlanzamiento(nivel_.W(), nivel_.u(1));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        auto l = std::make_shared<Lata>(*this, nombres[i], xs[i], 1.2 * alturas[i] * nivel_.H());
        capa.insert(l->grupo);
        latas_.push_back(l);
    }
}

// Any n below 2 throws one can, and any n above 3 throws three.
void Latas::volea(int n)
{
    auto& azar = nivel_.app().random();
    const int i = static_cast<int>(azar.between(1, 6));
    std::vector<int> puntos = {i};
    if (n == 2) {
        puntos.push_back(siguientepunto(i, static_cast<int>(azar.between(1, 5))));
    } else if (n >= 3) {
        const int j = siguientepunto(i, static_cast<int>(azar.between(1, 3)));
        puntos.push_back(j);
        puntos.push_back(siguientepunto(j, static_cast<int>(azar.between(1, 2))));
    }
    // Counted before the 200 ms wait; otherwise the next clock tick would find nothing in flight
    // and start another volley.
    vuelo_.envuelo += static_cast<int>(puntos.size());
    for (const int p : puntos) {
        Lata* lata = latas_[static_cast<std::size_t>(p - 1)].get();
        // The raw pointer holds because latas_ keeps the cans, and the level cancels this timer
        // when it is cleaned up.
        nivel_.temporizadores.push_back(nivel_.scheduler().timer(200, [this, lata](const platform::TimerEvent&) {
            if (!vuelo_.finnivel) // the clock ran out while it waited: it stays on the ground
                lata->bolar();
        }));
    }
}

// One shot can hit several cans whose zones overlap. Cans that have touched a shelf are out of
// reach.
void Latas::disparar(double x, double y)
{
    for (const auto& l : latas_)
        if (l->activa && !l->rebotesuelo)
            l->impacto(x, y);
}

// The near shelf waits for the last can, since the others may still have to land on it. The count
// never goes below zero.
void Latas::restablecida()
{
    vuelo_.envuelo = std::max(0, vuelo_.envuelo - 1);
    if (vuelo_.envuelo == 0)
        estantes_->bajar();
}

void Latas::lanzar(const platform::SoundPtr& sonido)
{
    platform::PlayOptions o;
    o.duration_ms = 2000;
    nivel_.reproducir(sonido, o);
    const int n = tamanovolea(nivel_.estado().dificultad, nivel_.app().random());
    platform::log_line("bolassimultaneas: " + std::to_string(n));
    volea(n);
}

// The collision handlers capture the cans, so they are detached along with the frame updates.
void Latas::detener()
{
    for (const auto& l : latas_) {
        l->detenercomprobacion();
        if (l->cuerpo)
            l->cuerpo->on_collision(nullptr);
    }
}

BolasFlotantes::BolasFlotantes(platform::App& app, core::GameState& estado) : NivelVuelo(app, estado) {}

BolasFlotantes::~BolasFlotantes() = default;

// The set is made here because its tables need the difficulty and screen size, and create calls
// this before construircampo, which uses it.
ConfigNivel BolasFlotantes::configuracion()
{
    const TablasLata t = tablaslata(estado().dificultad, clasepantalla(), u(1));
    latas_ = std::make_unique<Latas>(*this, vuelo_, t);
    const ConfigNivel c = configuracionvuelo(t.puntosbase, t.gravedad, "fondo_latas.jpg");
    sonidolanzar_ = cargarsonido("lanzarlata.mp3");
    return c;
}

void BolasFlotantes::construircampo()
{
    // The cans stand in the view itself, in front of the background.
    conjuntobolas_->remove_self();
    // Left null so that the level's clean-up, which tests the pointer, skips the removed group.
    conjuntobolas_.reset();
    latas_->construir(view());
    for (const auto& l : latas_->lista())
        bolas.push_back(l);
}

// The count covers waiting, flying and landed cans, so a new volley starts only on a tick after
// the last reset.
void BolasFlotantes::alfinaltick(bool)
{
    // The first volley leaves on the clock's first tick.
    if (vuelo_.finnivel || vuelo_.envuelo > 0)
        return;
    latas_->lanzar(sonidolanzar_);
}

void BolasFlotantes::ofrecerdisparo(double x, double y)
{
    latas_->disparar(x, y);
}

// limpiarnivel has already emptied bolas by now, but latas_ still owns the cans and can reach
// their handlers.
void BolasFlotantes::limpiezanivel()
{
    latas_->detener();
}

void registrarbolasflotantes(platform::App& app, core::GameState& estado)
{
    // The factory keeps references, so app and estado must outlive the registration.
    app.scenes().register_scene("bolas_flotantes", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<BolasFlotantes>(app, estado);
    });
}

} // namespace levels
