#pragma once

#include "levels/nivel.h"
#include "levels/vuelo.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace levels {

// The numbers a set of clay plates plays by, for one difficulty and screen class.
struct TablasPlato {
    double gravedad = 30;       // m/s²
    double velocidadz = 200;    // depth speed at launch
    double velocidaddisparo = 1000;
    double angulo = 0.045;      // shrink angle, radians
    double amortiguacion = 0.85; // a falling plate's vertical speed is multiplied by this every frame
    double fuerza = 12000;      // strike force
    double multiplicador = 4;   // hit-zone radius over the plate's radius
    double puntosbase = 10000;  // B
    double horizonte = 0;       // content y of the landscape's horizon line
    double desvanecer = 300;    // ms: the fade behind the horizon
    platform::Color verde{0, 200.0 / 255.0, 0, 1}; // colour of the "+" texts
    double textopleno = 40;     // u: size of a full-points text
    bool premiodesvanece = false; // the "+" texts fade out while they rise
};

// The plate tables of the sky-plates screen for a difficulty (1 to 3; other values play as hard) and a
// screen class (0 small, 1 medium, 2 large). Horizon, fade and text colour belong to the landscape.
TablasPlato tablasplato(double dificultad, int clase);

class Platos;

// One clay plate (conjuntobola): the plate resting on two pegs below the screen between flights, thrown
// into the sky, shrinking as it recedes, judged where it is when a shot arrives.
class Plato : public Objetivo {
public:
    Plato(Platos& platos, const std::string& nombre, double px, double py);

    void impacto(double x, double y) override;
    void puntuacion(const std::string& tipo) override;
    void detenercomprobacion() override { actualizacion.cancel(); }

    void bolar();
    void actualizar();
    void caer();
    void restablecerbola();
    double escala() const { return plato->xscale; }
    // Hit-zone radius at the current scale.
    double zona() const;

    Platos& platos;
    std::shared_ptr<platform::Image> plato, pegizq, pegder, base;
    platform::BodyPtr cuerpo;
    platform::TaskHandle actualizacion;
    double px = 0, py = 0;
    double tiempotranscurrido = 0; // s since the launch
    bool tocado = false;
    double distanciaimpacto = 0, fuerzainicial = 0, fuerzaatras = 0;
    double velocidadz = 0;
    int fase = 0; // 0 not yet above the horizon, 1 above it, 2 fading behind it
};

// The six plates of a level with their volleys and their delayed shots; any level can hold a set, in a
// group of its own, sharing its flight state with other flying targets.
class Platos {
public:
    Platos(Nivel& nivel, Vuelo& vuelo, TablasPlato tablas);

    // Creates the plates "I1" to "D3" (or the given names) in `grupo`, resting below the screen.
    void construir(platform::Group& grupo, const std::array<const char*, 6>& nombres = {"I1", "I2", "I3", "D1", "D2", "D3"});
    // Throws n plates at once: a random launch point, then the next ones in order.
    void volea(int n);
    // A shot fired at (x, y): each plate in flight is judged when the shot reaches it, and a shot that
    // missed as many plates as are then in flight pays the missed-shot penalty at (x, y), unless the
    // firing layer's hit flag is up by then. No plate in flight, no cost.
    void disparar(double x, double y);
    // A volley of n plates, the launching machine started on its own channel when the sound is on.
    void lanzar(const platform::SoundPtr& maquina, int n);
    // Stops every plate and drops the shots still travelling.
    void detener();

    const std::vector<std::shared_ptr<Plato>>& lista() const { return platos_; }
    const TablasPlato& tablas() const { return tablas_; }
    Nivel& nivel() { return nivel_; }
    Vuelo& vuelo() { return vuelo_; }
    double radio() const { return nivel_.u(25); }
    // Travel time (ms) of a shot to a plate that has flown t seconds: 250 ms per second at the usual speeds.
    double retraso(double t) const;

private:
    struct Tiro {
        double x, y;
        int fallos = 0;
        bool resuelto = false;
    };
    void probar(const std::shared_ptr<Tiro>& tiro, Plato& plato);

    Nivel& nivel_;
    Vuelo& vuelo_;
    TablasPlato tablas_;
    std::vector<std::shared_ptr<Plato>> platos_;
    std::vector<platform::TaskHandle> pruebas_;
};

// The sky-plates screen: plates thrown in volleys over one of three landscapes, shot with the
// over-under shotgun for a fixed minute.
class BolasCielo : public NivelVuelo {
public:
    BolasCielo(platform::App& app, core::GameState& estado);
    ~BolasCielo() override;

    int paisaje() const { return paisaje_; }
    Platos& platos() { return *platos_; }

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void alfinaltick(bool primero) override;
    void ofrecerdisparo(double x, double y) override;
    void limpiezanivel() override;

private:
    int paisaje_ = 1;
    std::unique_ptr<Platos> platos_;
    platform::SoundPtr sonidomaquina_;
};

// The channel kept for the launching machine.
inline constexpr int canalmaquina = 1;

// Registers `bolas_cielo` with the scene manager.
void registrarbolascielo(platform::App& app, core::GameState& estado);

} // namespace levels
