#pragma once

#include "levels/nivel.h"

#include <memory>
#include <string>
#include <vector>

namespace levels {

class Pajaros;

// Birds crossing a sky, or eagles coming out of a forest.
enum class Escenario { Cielo, Bosque };

// The wing cycle for a bird flying from the left ("izq") or the right ("der"): every picture on easy,
// every second on medium, every third on hard, so harder birds flap faster. The sky adds the hit picture
// at the end, which the flight loop leaves out.
std::vector<std::string> fotogramaspajaro(const std::string& lado, int dificultad, Escenario escenario);

// How long (ms) a shot takes to reach a bird that has flown t s, at travel-delay rate V. The forest's
// may come out below 0: the shot is then judged at once.
double retardodisparo(Escenario escenario, double V, double t);

// Radius of the zone a shot hits, for a bird of radius r at size factor f and hit-zone multiplier K.
double radioimpacto(double K, double r, double f);

// One bird: a group holding its sprite. Parked just outside the screen between flights, a sensor body
// of the physics world while it flies.
class Pajaro : public Objetivo {
public:
    Pajaro(Pajaros& nivel, const char* nombre, double homex, int sentido, const std::string& lado);

    void bolar();
    // Judges the shot point (x, y) against the bird where it is now; true when it was hit.
    bool probar(double x, double y);
    void impacto(double x, double y) override { probar(x, y); }
    void caer();
    void puntuacion(const std::string& tipo) override;
    void restablecerbola();
    void detenercomprobacion() override { vuelo.cancel(); }

    // The sprite's centre on screen.
    platform::Point centro() const;

    Pajaros& nivel;
    std::shared_ptr<platform::Sprite> sprite;
    platform::BodyPtr cuerpo; // while it flies
    platform::TaskHandle vuelo; // the per-frame flight
    int sentido = 1;            // +1 flies to the right, -1 to the left
    bool tocado = false;
    double tiempotranscurrido = 0; // s since the launch
    double distanciaimpacto = 0;
    double porcentajevuelo = 0;
    double radio = 25;  // r
    double escala = 1;  // k: the sprite's scale at full size
    double factor = 1;  // f
    double homex = 0, homey = 0;
    double puntolanzamiento = 0;
    double recorrido = 0; // forest: from the start point to the far edge
    double lanzamiento = 0; // frame-clock ms of the launch
    int fasehorizonte = 0;  // 0 none yet, 1 armed, 2 vanished
    double lineacaida = 0;  // forest: the fall line
    bool gritoarmado = true;
    int puntogrito = 0; // per cent of the way

private:
    void volarcielo();
    void volarbosque();
    void desvanecer(double ms);
    // Keeps a bird that is not hit inside the middle band; `limite` bounds the wandering gravity.
    void controlbanda(double limite);
};

// The birds' levels: one bird in the air at a time, launched by the running clock; each shot reaches
// the birds only after its travel time, and the miss is decided then.
class Pajaros : public Nivel {
public:
    Pajaros(platform::App& app, core::GameState& estado, Escenario escenario);
    ~Pajaros() override;

    Escenario escenario() const { return escenario_; }
    bool cielo() const { return escenario_ == Escenario::Cielo; }
    double K() const;
    double T() const; // s to cross the screen
    double G() const; // m/s², the wandering gravity's range
    double V() const;
    // Sky: the horizon of the background drawn; forest: 0 (each eagle sets its own fall line).
    double horizonte() const { return horizonte_; }
    const std::string& fondo() const { return config().fondo; }
    int enelaire() const { return enelaire_; }
    bool finnivel() const { return finnivel_; }
    int canalnaturaleza() const { return canalnaturaleza_; }
    const std::vector<std::shared_ptr<Pajaro>>& pajaros() const { return pajaros_; }
    const std::shared_ptr<platform::Sprite>& sprite(std::size_t i) const { return pajaros_.at(i)->sprite; }

    static constexpr int canalaguila = 1; // reserved for the eagle's cry
    // The sound balance (README, "Sound"): the cry at this gain from the far edge of its flight, rising to 1
    // as it comes closer, always above the music; the forest's loop lowered under the shots.
    static constexpr double gritolejano = 0.7;
    static constexpr double ganancianaturaleza = 0.4; // -8 dB

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void iniciarseguidores() override;
    void alfinaltick(bool primero) override;
    void detenermovimiento(Detencion razon) override;
    void reanudarmovimiento() override;
    void ofrecerdisparo(double x, double y) override;
    void limpiezanivel() override;

private:
    friend class Pajaro;
    struct Disparo;
    void iniciarnaturaleza();
    void comprobar(const std::shared_ptr<Disparo>& disparo, const std::shared_ptr<Pajaro>& pajaro);

    Escenario escenario_;
    std::size_t dif_; // dificultad - 1; any value other than 1 or 2 plays as hard
    double horizonte_ = 0;
    int enelaire_ = 0;
    bool finnivel_ = false;
    bool limpio_ = false;
    int canalnaturaleza_ = 0;
    platform::SoundPtr naturaleza_, sonidoaguila_;
    std::vector<std::shared_ptr<Pajaro>> pajaros_;
};

// Registers `pajaros_cielo` and `pajaros_bosque` with the scene manager.
void registrarpajaros(platform::App& app, core::GameState& estado);

} // namespace levels
