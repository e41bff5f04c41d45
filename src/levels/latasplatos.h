#pragma once

#include "levels/latas.h"
#include "levels/platos.h"

#include <memory>

namespace levels {

enum class TipoVolea { Ninguna, Latas, Platos };

// Chooses the kind of every volley of the mixed screen: the kind drawn, unless it would be the third
// of one kind in a row, which turns it into the other kind and starts a new run.
class Alternancia {
public:
    // Takes the kind drawn (cans or plates) and gives the volley's kind.
    TipoVolea siguiente(TipoVolea sorteado);
    TipoVolea anterior() const { return anterior_; }
    int racha() const { return racha_; }

private:
    TipoVolea anterior_ = TipoVolea::Latas; // before the first volley cans count as the previous kind
    int racha_ = 0;                         // volleys in a row of the previous kind
};

// The cans-and-clay screen: volleys of tin cans and volleys of clay plates, one kind per volley, over
// the cans' backdrop, shot with the over-under shotgun for a fixed minute.
class LatasPlatos : public NivelVuelo {
public:
    LatasPlatos(platform::App& app, core::GameState& estado);
    ~LatasPlatos() override;

    Latas& latas() { return *latas_; }
    Platos& platos() { return *platos_; }
    // The kind of the latest volley; Ninguna before the first.
    TipoVolea tipovolea() const { return tipo_; }
    const Alternancia& alternancia() const { return alternancia_; }

protected:
    ConfigNivel configuracion() override;
    void construircampo() override;
    void alfinaltick(bool primero) override;
    void ofrecerdisparo(double x, double y) override;
    void limpiezanivel() override;

private:
    void voleadelatas();
    void voleadeplatos();

    std::unique_ptr<Latas> latas_;
    std::unique_ptr<Platos> platos_;
    Alternancia alternancia_;
    TipoVolea tipo_ = TipoVolea::Ninguna;
    platform::SoundPtr sonidolanzar_, sonidomaquina_;
};

// Registers `latas_platos` with the scene manager.
void registrarlatasplatos(platform::App& app, core::GameState& estado);

} // namespace levels
