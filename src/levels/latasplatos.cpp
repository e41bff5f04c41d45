#include "levels/latasplatos.h"

#include "platform/audio/audio.h"
#include "platform/runtime/log.h"


namespace levels {

namespace {

constexpr std::array<const char*, 6> nombreslatas = {"LI1", "LI2", "LI3", "LD1", "LD2", "LD3"};
constexpr std::array<const char*, 6> nombresplatos = {"I1", "I2", "I3", "D1", "D2", "D3"};

constexpr double horizonte = 530.0 / 944.0; // H: where the backdrop's plates drop out of sight
constexpr double desvanecer = 300;          // ms: their fade there
constexpr double textoplato = 36;           // u: a plate's award text, full points too
const platform::Color verde{0, 180.0 / 255.0, 0, 1};

TipoVolea otro(TipoVolea t)
{
    return t == TipoVolea::Latas ? TipoVolea::Platos : TipoVolea::Latas;
}

} // namespace

TipoVolea Alternancia::siguiente(TipoVolea sorteado)
{
    racha_ = sorteado == anterior_ ? racha_ + 1 : 1;
    TipoVolea tipo = sorteado;
    if (racha_ >= 3) {
        tipo = otro(sorteado);
        racha_ = 1;
    }
    anterior_ = tipo;
    return tipo;
}

LatasPlatos::LatasPlatos(platform::App& app, core::GameState& estado) : NivelVuelo(app, estado) {}

LatasPlatos::~LatasPlatos() = default;

ConfigNivel LatasPlatos::configuracion()
{
    const double d = estado().dificultad;
    latas_ = std::make_unique<Latas>(*this, vuelo_, tablaslata(d, clasepantalla(), u(1)));
    TablasPlato t = tablasplato(d, clasepantalla());
    t.horizonte = horizonte * H();
    t.desvanecer = desvanecer;
    t.verde = verde;
    t.textopleno = textoplato;
    t.premiodesvanece = true; // a plate's award fades out as it rises
    platos_ = std::make_unique<Platos>(*this, vuelo_, t);

    // B is the same for cans and plates; every volley sets its own kind's gravity before anything flies.
    const ConfigNivel c = configuracionvuelo(t.puntosbase, 0, "fondo_latas.jpg");
    sonidolanzar_ = cargarsonido("lanzarlata.mp3");
    sonidomaquina_ = cargarsonido("maquinaestereo.mp3");
    app().audio().reserve_channels(canalmaquina);
    return c;
}

void LatasPlatos::construircampo()
{
    // The cans stand in the view itself, behind the plates' group: they go in first, then the group
    // comes forward, and the firing layer and the gun are built in front of both.
    latas_->construir(view(), nombreslatas);
    conjuntobolas_->to_front();
    platos_->construir(*conjuntobolas_, nombresplatos);
    for (const auto& l : latas_->lista())
        bolas.push_back(l);
    for (const auto& p : platos_->lista())
        bolas.push_back(p);
}

void LatasPlatos::alfinaltick(bool)
{
    // The first volley flies on the frame of the clock's first tick.
    if (vuelo_.finnivel || vuelo_.envuelo > 0)
        return;
    const TipoVolea sorteado = app().random().between(1, 2) == 1 ? TipoVolea::Latas : TipoVolea::Platos;
    tipo_ = alternancia_.siguiente(sorteado);
    if (tipo_ == TipoVolea::Latas)
        voleadelatas();
    else
        voleadeplatos();
}

void LatasPlatos::voleadelatas()
{
    mundo().set_gravity({0, latas_->tablas().gravedad});
    latas_->lanzar(sonidolanzar_);
}

void LatasPlatos::voleadeplatos()
{
    mundo().set_gravity({0, platos_->tablas().gravedad});
    // One or two plates on every difficulty.
    platos_->lanzar(sonidomaquina_, static_cast<int>(app().random().between(1, 2)));
}

void LatasPlatos::ofrecerdisparo(double x, double y)
{
    if (tipo_ == TipoVolea::Latas) {
        // Offered at once to the cans in the air; a shot that touches none pays at once, cans or not.
        latas_->disparar(x, y);
        return;
    }
    // Plates (or no volley yet) judge the shot when it reaches them, and decide the miss themselves.
    aplazarfallo();
    platos_->disparar(x, y);
}

void LatasPlatos::limpiezanivel()
{
    platos_->detener();
    latas_->detener();
    sonidolanzar_.reset();
    sonidomaquina_.reset();
    app().audio().reserve_channels(0);
}

void registrarlatasplatos(platform::App& app, core::GameState& estado)
{
    app.scenes().register_scene("latas_platos", [&app, &estado]() -> std::unique_ptr<platform::Scene> {
        return std::make_unique<LatasPlatos>(app, estado);
    });
}

} // namespace levels
