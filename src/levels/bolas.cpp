/*
 * Puts balls on pairs of static pegs, pushes a ball when it is struck, and watches it frame by
 * frame until it has left its pegs or dropped back. A shot is first shifted into the field's own
 * coordinates; impacto then applies the impulse and starts comprobar, which settles the strike as
 * positive or negative through puntuacion. In the two moving variants the ball group and the shelf
 * group are tweened side by side, and the end of one leg starts the next until detenermovimiento
 * cancels both. At the close, balls still active are failed and faded one after another before the
 * caller's callback runs.
 */
#include "levels/bolas.h"

#include "platform/runtime/log.h"
#include "platform/runtime/portable_math.h"

#include <array>
#include <cmath>

namespace levels {

namespace {

// Tables indexed by dificultad - 1.
constexpr std::array<double, 3> densidades = {200, 300, 400}; // D: ball density = D / ratiopantalla²
constexpr std::array<double, 3> tiempos = {60, 45, 30};        // s
constexpr std::array<double, 3> puntosbase = {1000, 2000, 3000};
constexpr std::array<double, 3> puntosbasealeatorias = {2000, 4000, 6000};
constexpr std::array<double, 3> gravedades = {50, 100, 200};  // small, medium, large screens
constexpr std::array<double, 3> tiemposbarrido = {2000, 1500, 750}; // ms per 108 u
constexpr std::array<double, 3> tiemposderiva = {2000, 1500, 1000};

constexpr double fuerza = 8000;      // u: the strike's impulse
constexpr double recorrido = 108;    // u: the sweep's length
constexpr double origencampo = -50;  // u: the moving field's start offset
constexpr double rangoderiva = 110;  // u
constexpr double altoderiva = 43.2;  // u: 0.4 × 108 above the rest level

struct Posicion {
    const char* nombre;
    double gx, gy;
};

// Left targets first, then the right ones, on the design grid (gy over 606).
constexpr std::array<Posicion, 20> posiciones = {{
    {"I1.1", 140, 248}, {"I1.2", 260, 248},
    {"I2.1", 85, 336},  {"I2.2", 140, 336}, {"I2.3", 260, 336}, {"I2.4", 315, 336},
    {"I3.1", 60, 424},  {"I3.2", 130, 424}, {"I3.3", 270, 424}, {"I3.4", 340, 424},
    {"D1.1", 560, 248}, {"D1.2", 680, 248},
    {"D2.1", 505, 336}, {"D2.2", 560, 336}, {"D2.3", 680, 336}, {"D2.4", 735, 336},
    {"D3.1", 480, 424}, {"D3.2", 550, 424}, {"D3.3", 690, 424}, {"D3.4", 760, 424},
}};

// Difficulties 1 and 2 map to 0 and 1 and any other value to 2, so the result stays within the
// three-entry tables; 1.5, for example, gives 2.
std::size_t indice(double dificultad)
{
    return dificultad == 1 ? 0 : dificultad == 2 ? 1 : 2;
}

} // namespace

// One target: shadow, ball, two pegs and the base band, with the strike, the per-frame check and the fall.
class Bola : public Objetivo {
public:
    Bola(Bolas& nivel, const Posicion& p, double px, double py);

    void impacto(double x, double y) override;
    void puntuacion(const std::string& tipo) override;
    void detenercomprobacion() override;

    void comprobar();
    void caer();
    void eliminarbola();

    Bolas& nivel;
    std::shared_ptr<platform::Image> sombra, bola, pegizq, pegder, base;
    platform::BodyPtr cuerpo, cuerpoizq, cuerpoder;
    platform::TaskHandle comprobacion;
    bool listeneractivo = false;
    // Kept from the latest strike until comprobar settles it: the distance feeds the score, the
    // two forces set how much the ball shrinks in caer.
    double distanciaimpacto = 0, fuerzainicial = 0, fuerzaatras = 0;
    // Smallest y reached since the strike; y grows downwards, so a smaller value is higher.
    double puntoalto = 0;
    // reposoy is the ball's centre at rest, lineay the level its bottom and the pegs' bottoms
    // share, altobase the height of the band that counts as the base.
    double reposoy = 0, lineay = 0, altobase = 0;
};

Bola::Bola(Bolas& n, const Posicion& p, double px, double py) : nivel(n)
{
    // With e = 2·sqrt(R·s) the resting ball just touches both pegs: the centres lie e apart
    // sideways and R - s apart in height, and e² + (R - s)² = (R + s)². For R = 25 and s = 4.17, e
    // is 20.4 and the distance 29.17, the two radii together. Changing reposoy or the pegs' height
    // without e would leave the ball overlapping them or dropping at the start.
    const double R = n.radio(), s = n.radiopeg(), e = 2 * std::sqrt(R * s);
    nombre = p.nombre;
    lineay = py + 2 * s;
    reposoy = py - R + 2 * s;
    altobase = 2.2 * s;
    grupo = platform::Group::create(n.conjuntobolas_.get());
    grupo->tag = nombre;

    sombra = platform::Image::create(grupo.get(), "sombrabola.png", 4 * R, 3 * R);
    sombra->set_position(px, reposoy);
    bola = platform::Image::create(grupo.get(), "bolafutbolin.png", 2 * R, 2 * R);
    bola->set_position(px, reposoy);
    bola->tag = "bola";
    bola->outline = n.contorno();
    platform::BodyDef def;
    def.radius = R;
    def.density = n.densidad();
    cuerpo = n.mundo().add_body(bola, def);

    auto peg = [&](double x) {
        auto img = platform::Image::create(grupo.get(), "bolabase.png", 2 * s, 2 * s);
        img->set_position(x, py + s); // its bottom centre on the shelf line
        img->visible = false;
        platform::BodyDef d;
        d.type = platform::BodyType::Static;
        d.radius = s;
        return std::make_pair(img, n.mundo().add_body(img, d));
    };
    std::tie(pegizq, cuerpoizq) = peg(px - e);
    std::tie(pegder, cuerpoder) = peg(px + e);

    // Spans from the outer edge of one peg to that of the other, plus 5%: for R = 25 that is 49.2
    // widened to 51.6.
    base = platform::Image::create(grupo.get(), "base.png", 1.05 * (2 * e + 2 * s), altobase);
    base->set_anchor(0.5, 1);
    base->set_position(px, lineay);
    base->visible = false;
}

void Bola::impacto(double x, double y)
{
    const double R = nivel.radio();
    const double bx = bola->x, by = bola->y;
    const double d = platform::portable_hypot(x - bx, y - by);
    // A shot outside the circle is left alone: no sound, no score, no mark.
    if (d > R)
        return;
    // The lowest 2.2 peg radii of the ball belong to the base band; with R = 25 a strike more than
    // 15.8 below the centre takes the other branch and fails at once, without moving the ball.
    if (y < by + R - altobase) {
        nivel.reproducir(nivel.sonidobola_);
        const double F = nivel.u(fuerza);
        // Treats the ball as a sphere: the farther from the centre, the more slanted the surface.
        // A centre hit gives atras = F and lado = 0; at d = R/2 the angle is 30°, so atras = 0.75
        // F and lado = 0.43 F; at the rim both fall to about zero.
        const double theta = platform::portable_asin(std::min(1.0, d / R));
        const double atras = F * platform::portable_cos(theta) * platform::portable_cos(theta);
        const double lado = F * platform::portable_cos(theta) * platform::portable_sin(theta);
        // The sideways share points from the strike towards the ball's centre. At d = 0 there is
        // no direction, and the test avoids dividing by zero.
        double ix = d > 0 ? lado * (bx - x) / d : 0;
        double iy = d > 0 ? lado * (by - y) / d : 0;
        if (iy > 0) // struck above the centre: never push the ball down into its pegs
            iy = -std::fabs(iy) / 6;
        // The backward share becomes lift, since negative y is up; a centre hit therefore sends
        // the ball straight up.
        iy -= atras;
        fuerzainicial = F;
        fuerzaatras = atras;
        distanciaimpacto = d;
        if (listeneractivo)
            puntuacion("negativa"); // the earlier strike never resolved: it counts as failed
        listeneractivo = true;
        puntoalto = reposoy;
        // A second strike while the first is unresolved keeps the running check, which starts
        // again from the reset puntoalto.
        if (!comprobacion.active())
            comprobacion = nivel.scheduler().on_frame([this](double) { comprobar(); });
        cuerpo->apply_impulse({ix, iy}, {x, y});

        const double r = nivel.u(10);
        auto polvo = platform::Image::create(nivel.soporte_.get(), "polvo.png", r, r);
        polvo->set_position(x, y);
        platform::BodyDef def;
        def.radius = r;
        def.density = nivel.densidad();
        def.sensor = true;
        // The dust flies sideways against the ball's push and upwards whatever the sign of iy; as
        // a sensor it does not knock balls about.
        nivel.mundo().add_body(polvo, def)->apply_impulse({-ix, -std::fabs(iy)}, {x, y});
        nivel.temporizadores.push_back(
            nivel.scheduler().timer(3000, [polvo](const platform::TimerEvent&) { polvo->remove_self(); }));
    } else {
        puntuacion("negativa");
        nivel.reproducir(nivel.sonidochapa_);
    }
    nivel.marcarimpacto();
}

void Bola::puntuacion(const std::string& tipo)
{
    const auto off = nivel.desplazamiento();
    // Adds the field's offset to get back to screen coordinates. The height is the top of the ball
    // at rest, so the score appears there however far the ball has flown.
    const double x = bola->x + off.x, y = lineay - 2 * nivel.radio() + off.y;
    if (tipo == "positiva")
        nivel.puntuacionpositiva(distanciaimpacto, nivel.radio(), x, y);
    else
        nivel.puntuacionnegativa(x, y);
}

void Bola::detenercomprobacion()
{
    comprobacion.cancel();
}

void Bola::comprobar()
{
    const double R = nivel.radio(), s = nivel.radiopeg();
    const double bx = bola->x, by = bola->y;
    // The ball's bottom sits at lineay when at rest, so it counts as off once it is a peg's
    // diameter above or below that level, or once its centre passes a peg's centre. For R = 25
    // that means 8.3 in height or 20.4 sideways.
    if (std::fabs(by + R - lineay) >= 2 * s || bx <= pegizq->x || bx >= pegder->x) {
        comprobacion.cancel();
        listeneractivo = false;
        cuerpo->set_sensor(true); // falls through the pegs and everything else
        activa = false;
        caer();
        puntuacion("positiva");
        // The callback holds a bare this; registros_ keeps the ball alive for it even after bolas
        // is emptied.
        nivel.temporizadores.push_back(
            nivel.scheduler().timer(2000, [this](const platform::TimerEvent&) { eliminarbola(); }));
        nivel.finalizarnivel("bolas");
    } else if (by < puntoalto) {
        puntoalto = by;
    } else if (by >= puntoalto + 2 && bx >= pegizq->x && bx <= pegder->x) {
        // Having sunk at least 2 below its highest point while still between the pegs, as from y =
        // 300 to 302, the ball is coming back and the strike has failed. It is moved 2 towards the
        // middle.
        comprobacion.cancel();
        listeneractivo = false;
        const double medio = (pegizq->x + pegder->x) / 2;
        cuerpo->set_position({bx + (bx <= medio ? 2 : -2), by});
        puntuacion("negativa");
        platform::log_line("Tiro FALLADO");
    }
}

void Bola::caer()
{
    grupo->to_back();
    // fuerzaatras / fuerzainicial lies between 0 and 1, so k lies between 0.9 and 1. After a
    // centre hit the scale goes 1, 0.9, 0.81, 0.729 and then stops at the 0.8 test; a rim hit
    // hardly shrinks. impacto must have run first, or the division would be by zero.
    const double k = std::min(1.0, 1 - (fuerzaatras / fuerzainicial) * 0.1);
    nivel.scheduler().timer(
        30,
        [this, k](const platform::TimerEvent&) {
            if (bola->xscale >= 0.8) {
                for (auto* o : {static_cast<platform::DisplayObject*>(bola.get()), static_cast<platform::DisplayObject*>(sombra.get())}) {
                    o->xscale *= k;
                    o->yscale *= k;
                }
            }
        },
        5, bola);
}

void Bola::eliminarbola()
{
    cuerpo->remove();
    // In the moving variants the pegs stay in the world after their ball has gone.
    if (nivel.variante() == Variante::Fija) {
        cuerpoizq->remove();
        cuerpoder->remove();
        pegizq->remove_self();
        pegder->remove_self();
    }
    // Beyond the 1.5 H limit in seguirsombras, so the shadow is no longer moved along with it.
    bola->y = 2 * nivel.H();
}

Bolas::Bolas(platform::App& app, core::GameState& estado, Variante variante) : Nivel(app, estado), variante_(variante)
{
}

Bolas::~Bolas() = default;

double Bolas::densidad()
{
    const double r = estado().ratiopantalla;
    return densidades[indice(estado().dificultad)] / (r * r);
}

platform::Point Bolas::desplazamiento() const
{
    // Before the group exists the offset is zero.
    return conjuntobolas_ ? platform::Point{conjuntobolas_->x, conjuntobolas_->y} : platform::Point{};
}

ConfigNivel Bolas::configuracion()
{
    const std::size_t i = indice(estado().dificultad);
    ConfigNivel c;
    c.tiempolimite = tiempos[i];
    c.puntosbase = variante_ == Variante::Deriva ? puntosbasealeatorias[i] : puntosbase[i];
    c.arma = &armaperdigones;
    c.topemarcador = variante_ == Variante::Fija ? u(10) : 10;
    c.fuentepuntos = variante_ == Variante::Fija ? "Arial" : "Helvetica-Bold";
    const int clase = clasepantalla();
    c.gravedad = gravedades[static_cast<std::size_t>(clase)];
    if (variante_ == Variante::Deriva && clase == 1)
        c.gravedad = u(c.gravedad); // Crazy Balls' medium screens: gravity in units, growing with the screen
    c.fondo = "fondobolas.jpg";
    c.textosdesvanecen = true;
    c.sonidoconteo = "conteo.mp3";
    sonidobola_ = cargarsonido("disparobola.mp3");
    sonidochapa_ = cargarsonido("disparochapa.mp3");
    return c;
}

void Bolas::construircampo()
{
    const double anchorejilla = variante_ == Variante::Deriva ? 823 : 822;
    for (const auto& p : posiciones) {
        auto b = std::make_shared<Bola>(*this, p, p.gx * W() / anchorejilla, p.gy * H() / 606);
        bolas.push_back(b);
        registros_.push_back(b);
    }
    // The drift also lifts the shelf, so its picture is about 1.42 screens high and still has
    // something to show below when raised.
    auto estante = variante_ == Variante::Deriva
                       ? platform::Image::create(soporte_.get(), "soporte_alargado.png", W(), 861.0 / 606.0 * H())
                       : platform::Image::create(soporte_.get(), "soporte.png", W(), H());
    estante->set_anchor(0, 0);
}

void Bolas::iniciarseguidores()
{
    if (variante_ != Variante::Fija) {
        conjuntobolas_->x = soporte_->x = u(origencampo);
        // barrido flips the sign before it moves, so this negative start makes the first leg run
        // right, from -50 u to 58 u.
        paso_ = -u(recorrido);
        if (variante_ == Variante::Barrido)
            barrido();
        else
            deriva();
    }
    sombras_ = scheduler().on_frame([this](double) { seguirsombras(); });
}

void Bolas::seguirsombras()
{
    for (const auto& o : bolas) {
        auto& b = static_cast<Bola&>(*o);
        if (b.bola->y <= 1.5 * H())
            b.sombra->set_position(b.bola->x, b.bola->y);
    }
}

void Bolas::mover(double x, double y, double ms)
{
    // Both tweens share target and duration to keep shelf and balls together; the balls' tween
    // alone carries the callback, or two legs would start at once.
    movimientosoporte_ = scheduler().tween(soporte_, Animacion(ms).x(x).y(y));
    movimiento_ = scheduler().tween(conjuntobolas_, Animacion(ms).x(x).y(y).alterminar([this] {
        variante_ == Variante::Barrido ? barrido() : deriva();
    }));
}

void Bolas::barrido()
{
    // Lines the shelf up with the balls again, so a difference between the two tweens cannot build
    // up from leg to leg.
    soporte_->x = conjuntobolas_->x;
    soporte_->y = conjuntobolas_->y;
    const double T = tiemposbarrido[indice(estado().dificultad)];
    const double x = conjuntobolas_->x;
    const double izquierda = u(origencampo), derecha = u(origencampo) + u(recorrido);
    // Compared after rounding, because a finished tween need not land on the exact fraction.
    if (redondear(x) == redondear(izquierda) || redondear(x) == redondear(derecha)) {
        paso_ = -paso_;
        mover(x + paso_, conjuntobolas_->y, T);
    } else {
        // After a resume: the rest of the way to the end it was heading for.
        const double destino = paso_ > 0 ? derecha : izquierda;
        // The time shrinks with the distance to keep the speed: resuming at 4 u towards 58 u
        // leaves 54 of 108 u, so half of T.
        mover(destino, conjuntobolas_->y, T * std::fabs((destino - x) / u(recorrido)));
    }
}

void Bolas::deriva()
{
    soporte_->x = conjuntobolas_->x;
    soporte_->y = conjuntobolas_->y;
    const double T = tiemposderiva[indice(estado().dificultad)];
    const double x = conjuntobolas_->x, y = conjuntobolas_->y;
    auto& azar = app().random();
    double nx = u(origencampo) + u(static_cast<double>(azar.between(0, rangoderiva)));
    // Moves shorter than 15 u are replaced by one of exactly 15 u towards the middle of the range,
    // at 4 u: from 50 u with 45 u drawn, it goes to 35 u.
    if (std::fabs(nx - x) < u(15))
        nx = x > u(origencampo) + u(54) ? x - u(15) : x + u(15);
    const double dy = std::fabs(nx - x) / 4;
    // Height changes by a quarter of the sideways distance, up or down at random, and is held
    // between 43.2 u above the rest level and the rest level itself.
    const double ny = azar.between(-50, 50) <= 0 ? std::max(y - dy, -u(altoderiva)) : std::min(y + dy, 0.0);
    mover(nx, ny, T * std::fabs(nx - x) / u(recorrido));
}

void Bolas::detenermovimiento(Detencion)
{
    movimiento_.cancel();
    movimientosoporte_.cancel();
}

void Bolas::reanudarmovimiento()
{
    if (variante_ == Variante::Barrido)
        barrido();
    else if (variante_ == Variante::Deriva)
        deriva();
}

void Bolas::ofrecerdisparo(double x, double y)
{
    // Shots are judged in field coordinates.
    const auto off = desplazamiento();
    Nivel::ofrecerdisparo(x - off.x, y - off.y);
}

void Bolas::disparofallado(double x, double y)
{
    marcafallo(x, y);
    reproducir(sonidochapa_);
}

void Bolas::cierre(std::function<void()> hecho)
{
    siguientecierre(std::move(hecho));
}

void Bolas::siguientecierre(std::function<void()> hecho)
{
    for (const auto& o : bolas) {
        if (!o->activa)
            continue;
        // Cleared before the fade so that the next call passes over this ball; otherwise the chain
        // would pick it again without end.
        o->activa = false;
        o->puntuacion("negativa");
        // A strike still being watched could otherwise score during the fade.
        o->detenercomprobacion();
        scheduler().tween(o->grupo, Animacion(1000).alpha(0).alterminar([this, hecho] { siguientecierre(hecho); }));
        return;
    }
    // Reached when no active ball is left, at once if there was none; three remaining balls delay
    // it by about three seconds.
    hecho();
}

void Bolas::limpiezanivel()
{
    sombras_.cancel();
}

void registrarbolas(platform::App& app, core::GameState& estado)
{
    struct Entrada {
        const char* escena;
        Variante variante;
    };
    for (const Entrada e : {Entrada{"bolas", Variante::Fija}, Entrada{"bolas_moviles", Variante::Barrido},
                            Entrada{"bolas_moviles_aleatorias", Variante::Deriva}}) {
        // app and estado are held by reference and must outlive the registration; the variant is
        // copied because e ends with its loop pass.
        app.scenes().register_scene(e.escena, [&app, &estado, v = e.variante]() -> std::unique_ptr<platform::Scene> {
            return std::make_unique<Bolas>(app, estado, v);
        });
    }
}

} // namespace levels
