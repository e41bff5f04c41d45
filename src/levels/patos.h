#pragma once

#include "levels/nivel.h"

#include <array>

namespace levels {

class Patos;

// The duck's silhouette shots are judged on: 17 columns of 10 duck units, how far the duck reaches
// below (+) and above (-) its centre. The tallest columns face the way the ducks travel.
inline constexpr std::array<double, 17> perfilabajo = {6, 13, 17, 20, 28, 35, 37, 39, 39, 39, 37, 37, 35, 33, 22, 0, 0};
inline constexpr std::array<double, 17> perfilarriba = {-4,  -8,  -8,  -9,  -11, -14, -17, -19, -19,
                                                        -18, -27, -36, -39, -36, -23, -19, -18};

// Column (1 to 17, or outside) of a shot dx duck units right of the centre; halves go up.
int columnaperfil(double dx);
// Whether a shot dy duck units below (+) or above (-) the centre lies inside column c.
bool dentroperfil(int c, double dy);

// What a shot did to the duck it was tested against.
enum class Impacto {
    Fuera,     // beside every column
    Ninguno,   // within the columns, yet missing the duck and its stick
    Izquierda, // the left end: the duck turns
    Centro,    // dead centre: thrown into the air
    Cuerpo,    // the body: the duck drops out of play
    Soporte,   // the stick: a hole, and a miss
    Derecha,   // the right end: the duck turns
};

// One duck on its stick: a group moved as a whole along the lane, holding the sprite, the stick and
// the holes shots leave in the stick.
class Pato : public Objetivo {
public:
    Pato(Patos& nivel, const char* nombre, bool patoloco, double homex);

    void impacto(double x, double y) override;
    void puntuacion(const std::string& tipo) override;
    void restablecerbola();

    // The duck's centre on screen, worked out from the group's offset (not from the sprite, which a
    // dead-centre hit throws into the air).
    platform::Point centro() const;
    // Judges a shot without acting on it.
    Impacto juzgar(double x, double y) const;
    // The duck's value: B, or 5 B for the crazy duck.
    double valor() const;
    void paso(double vx, double vy);

    Patos& nivel;
    std::shared_ptr<platform::Sprite> sprite;
    std::shared_ptr<platform::Image> palo;
    platform::BodyPtr cuerpo; // while launched
    platform::TaskHandle delaymov;
    bool patoloco = false;
    bool moverse = true;
    bool lanzado = false;
    int dirver = -1;
    double distanciaimpacto = 0;
    double escala = 1; // s
    double radio = 40; // r = 40 s
    double homex = 0;  // the sprite's place inside the group
    double homey = 0;

private:
    void efectosimpacto(double x, double y, double d);
};

// The duck gallery: a looping lane of six ducks and a crazy duck, behind a wooden board. One scene
// serves "Classic Ducks" (steady bob, back on the row line after each pass) and "Crazy Ducks" (a bob
// speed drawn for every duck on every frame, the height kept across passes).
class Patos : public Nivel {
public:
    Patos(platform::App& app, core::GameState& estado);
    ~Patos() override;

    bool locos() const { return locos_; }
    // L: the lane unit, W / 21.
    double carril() const { return W() / 21; }
    double lineafila() const;  // Y0
    double amplitud() const;   // A
    double velocidadx() const; // ordinary duck, px per frame
    // The steady bob step of "Classic Ducks", and k of the random one, px per frame.
    double pasovertical() const;
    double k() const;
    double factorlocox() const;
    double factorlocoy() const;
    double densidadbase() const; // D
    bool moviendose() const { return movimiento_.active(); }
    // Every duck in creation order (the crazy duck first), kept for the scene's life.
    const std::vector<std::shared_ptr<Pato>>& patos() const { return patos_; }
    const platform::GroupPtr& soporte() const { return soporte_; }
    const platform::GroupPtr& capafondo() const { return capafondo_; }
    // Set by a shot that struck a duck's stick; cleared at the start of every shot.
    bool impactosoportepato = false;

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void iniciarseguidores() override;
    void detenermovimiento(Detencion razon) override;
    void reanudarmovimiento() override;
    void ofrecerdisparo(double x, double y) override;
    void disparofallado(double x, double y) override;
    void limpiezanivel() override;

private:
    friend class Pato;
    void mover();
    void esperarloco(double desde, double hasta);

    std::size_t dif_; // dificultad - 1; any value other than 1 or 2 plays as hard
    bool locos_ = false;
    bool limpio_ = false;
    platform::SoundPtr sonidobola_, sonidochapa_, sonidopato_;
    platform::TaskHandle movimiento_;
    std::vector<std::shared_ptr<Pato>> patos_;
};

// Registers `patos` with the scene manager.
void registrarpatos(platform::App& app, core::GameState& estado);

} // namespace levels
