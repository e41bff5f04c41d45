#pragma once

#include "levels/nivel.h"
#include "levels/vuelo.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace levels {

// The numbers a set of tin cans plays by, for one difficulty and screen class.
struct TablasLata {
    double gravedad = 40;        // m/s²
    double encogerlibre = 0.994; // scale factor per frame of a can not hit
    double encogertocada = 0.992; // and of a can hit
    double multiplicador = 1.5;  // hit-zone radius over R at the base scale
    double puntosbase = 10000;   // B
    double fuerza = 3535;        // content units: the strike, 2500 u × √dificultad
};

// The can tables for a difficulty (1 to 3; other values play as hard), a screen class (0 small,
// 1 medium, 2 large) and the screen's ratio.
TablasLata tablaslata(double dificultad, int clase, double ratio);

// Collision categories: the near shelf, a can, the far shelf. A can not yet hit lands on the near
// shelf, a hit one on the far shelf, and cans never meet.
inline constexpr std::uint16_t categoriacerca = 1, categorialata = 2, categorialejos = 4;

// The two invisible shelves the cans land on, three slats each: the near one follows the cans up and
// drops below the screen when none flies; the far one stays put.
class Estantes {
public:
    Estantes(Nivel& nivel, platform::Group& capa);

    // The near shelf's middle slat to y, its tilted sides 14 u lower.
    void subir(double y);
    void bajar() { subir(1.1 * nivel_.H()); }
    double cerca() const { return cerca_; }
    const std::array<platform::BodyPtr, 6>& cuerpos() const { return cuerpos_; }

private:
    Nivel& nivel_;
    std::array<platform::BodyPtr, 6> cuerpos_; // near left, centre, right, then far left, centre, right
    double cerca_ = 0;
};

class Latas;

// One tin can (conjuntobola): standing at its launch point between flights, thrown over the backdrop,
// shrinking as it flies; not hit, it lands on the near shelf and costs points; hit, it flies off to the
// far shelf.
class Lata : public Objetivo {
public:
    Lata(Latas& latas, const std::string& nombre, double px, double py);

    void impacto(double x, double y) override;
    void puntuacion(const std::string& tipo) override;
    void detenercomprobacion() override;

    void bolar();
    void actualizar();
    void caer();
    void restablecerbola();
    double escala() const { return sprite->xscale; }
    // Hit-zone radius at the current scale.
    double zona() const;

    Latas& latas;
    std::shared_ptr<platform::Sprite> sprite;
    platform::BodyPtr cuerpo; // only while it flies
    platform::TaskHandle actualizacion;
    double px = 0, py = 0;
    bool tocado = false;
    bool rebotesuelo = false; // has touched a shelf
    double distanciaimpacto = 0, fuerzainicial = 0, fuerzaatras = 0;
    double suelo = 0.6; // the scale never shrinks below this times the base scale

private:
    void ponercuerpo(bool tocada);
};

// The six cans of a level with their shelves, volleys and shots; any level can hold a set in a layer
// of its own, sharing its flight state with other flying targets.
class Latas {
public:
    Latas(Nivel& nivel, Vuelo& vuelo, TablasLata tablas);

    // Creates the shelves and the cans "I1" to "D3" (or the given names) in `capa`.
    void construir(platform::Group& capa, const std::array<const char*, 6>& nombres = {"I1", "I2", "I3", "D1", "D2", "D3"});
    // Chooses n different launch points and throws their cans 200 ms later; they count in flight at once.
    void volea(int n);
    // Offers a shot at once to every can in flight that has not touched a shelf.
    void disparar(double x, double y);
    // A volley of as many cans as the difficulty draws, with their launch sound.
    void lanzar(const platform::SoundPtr& sonido);
    // Stops every can and removes their collision handlers.
    void detener();

    const std::vector<std::shared_ptr<Lata>>& lista() const { return latas_; }
    const TablasLata& tablas() const { return tablas_; }
    Nivel& nivel() { return nivel_; }
    Vuelo& vuelo() { return vuelo_; }
    Estantes& estantes() { return *estantes_; }
    double radio() const { return nivel_.u(60); }
    double escalabase() const { return nivel_.u(0.3); }
    // A can was reset: one less in flight; with none left the near shelf goes down.
    void restablecida();

private:
    Nivel& nivel_;
    Vuelo& vuelo_;
    TablasLata tablas_;
    std::unique_ptr<Estantes> estantes_;
    std::vector<std::shared_ptr<Lata>> latas_;
};

// The flying-cans screen: cans thrown in volleys over a backdrop, shot with the over-under shotgun
// for a fixed minute.
class BolasFlotantes : public NivelVuelo {
public:
    BolasFlotantes(platform::App& app, core::GameState& estado);
    ~BolasFlotantes() override;

    Latas& latas() { return *latas_; }

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void alfinaltick(bool primero) override;
    void ofrecerdisparo(double x, double y) override;
    void limpiezanivel() override;

private:
    std::unique_ptr<Latas> latas_;
    platform::SoundPtr sonidolanzar_;
};

// Registers `bolas_flotantes` with the scene manager.
void registrarbolasflotantes(platform::App& app, core::GameState& estado);

} // namespace levels
