#pragma once

#include "levels/nivel.h"

namespace levels {

// The three ball-shelf screens share one module: a fixed shelf, a side-to-side sweep, a random drift.
enum class Variante { Fija, Barrido, Deriva };

class Bola;

// Twenty balls resting on pegs in front of a shelf, shot with the pellet rifle; a ball knocked off its
// pegs earns points by how close to its centre it was struck.
class Bolas : public Nivel {
public:
    Bolas(platform::App& app, core::GameState& estado, Variante variante);
    ~Bolas() override;

    Variante variante() const { return variante_; }
    // The field's display offset (conjuntobolas and soporte move together).
    platform::Point desplazamiento() const;
    const platform::GroupPtr& capafondo() const { return capafondo_; }
    const platform::GroupPtr& soporte() const { return soporte_; }
    const platform::GroupPtr& conjuntobolas() const { return conjuntobolas_; }

    // Ball geometry in content units.
    double radio() const { return u(25); }
    double radiopeg() const { return radio() / 6; }
    double densidad();

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void iniciarseguidores() override;
    void detenermovimiento(Detencion razon) override;
    void reanudarmovimiento() override;
    void ofrecerdisparo(double x, double y) override;
    void disparofallado(double x, double y) override;
    void cierre(std::function<void()> hecho) override;
    void limpiezanivel() override;

private:
    friend class Bola;
    void seguirsombras();
    void barrido();
    void deriva();
    void mover(double x, double y, double ms);
    void siguientecierre(std::function<void()> hecho);

    Variante variante_;
    platform::SoundPtr sonidobola_, sonidochapa_;
    platform::TaskHandle sombras_, movimiento_, movimientosoporte_;
    double paso_ = 0;
    // Every record, kept for the scene's life: `bolas` is emptied at the end while callbacks may still name them.
    std::vector<std::shared_ptr<Bola>> registros_;
};

// Registers `bolas`, `bolas_moviles` and `bolas_moviles_aleatorias` with the scene manager.
void registrarbolas(platform::App& app, core::GameState& estado);

} // namespace levels
