#pragma once

#include "core/escena.h"
#include "levels/pause.h"
#include "platform/physics/physics.h"
#include "platform/display/scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace levels {

// A tween definition written as a sentence: Animacion(300, Easing::InOutExpo).x(10).y(20).
class Animacion {
public:
    explicit Animacion(double ms, platform::Easing easing = platform::Easing::Linear)
    {
        def_.time_ms = ms;
        def_.easing = easing;
    }
    Animacion& x(double v) { def_.x = v; return *this; }
    Animacion& y(double v) { def_.y = v; return *this; }
    Animacion& alpha(double v) { def_.alpha = v; return *this; }
    // The values given are added to the object's own.
    Animacion& relativa() { def_.delta = true; return *this; }
    Animacion& alterminar(std::function<void()> fn) { def_.on_complete = std::move(fn); return *this; }
    operator platform::TweenDef() const { return def_; }

private:
    platform::TweenDef def_;
};

// A weapon of the weapons table. Sizes and offsets in design units (multiplied by ratiopantalla).
struct Arma {
    const char* imagen;
    double ancho, alto;
    double desplazamientox; // image centre relative to the finger
    double divisoragarre;   // grip: the image centre sits alto / divisoragarre below the finger
    double disparox, disparoy; // shot point relative to the image centre
    double margensuperior;  // the highest the image's top edge may go
    double enfriamiento;    // ms between shots
    const char* sonido;     // on firing; "" for none
};

inline constexpr Arma armaperdigones{"armaperdigones.png", 1257, 791, 2, 7, -2, -290, -30, 400, ""};
inline constexpr Arma armasuperpuesta{"armasuperpuesta.png", 1272, 745, 42, 7, -42, -301, -2, 200, "gunshot.mp3"};
inline constexpr Arma armaplana{"armaplana.png", 1242, 839, -38, 9, 38, -292, -50, 200, "gunshot.mp3"};

// A target record (conjuntobola): a group of the target's pieces with the fields the framework uses.
class Objetivo {
public:
    virtual ~Objetivo() = default;
    // Offered every shot while active; sets impacto of the firing layer when the shot touched it.
    virtual void impacto(double x, double y) = 0;
    // "positiva" or "negativa": adds or takes the points and shows the floating text.
    virtual void puntuacion(const std::string& tipo) = 0;
    // Stops the target's per-frame check.
    virtual void detenercomprobacion() {}

    platform::GroupPtr grupo;
    std::string nombre;
    bool activa = true;
};

// What one level module gives the framework, for the current difficulty and screen.
struct ConfigNivel {
    double tiempolimite = 60;  // s
    double puntosbase = 1000;  // B
    const Arma* arma = &armaperdigones;
    double topemarcador = 10;  // content units, already scaled where the level scales it
    std::string fuentepuntos = "Helvetica-Bold";
    double gravedad = 100;     // m/s², straight down
    std::string fondo;         // background image
    bool textosdesvanecen = false; // floating texts fade while rising
    std::string sonidoconteo;      // ticks, looped, while the time left turns into points; "" for none
};

// Why the field's motion stops: the pause panel went up, the clock ran out, or the level is cleaned up.
enum class Detencion { Pausa, FinTiempo, Limpieza };

// The capa de disparo's fields.
struct CapaDisparo {
    std::shared_ptr<platform::Rect> rect;
    bool disparo = false;
    bool impacto = false;
};

// The clock carried by the green bar.
struct BarraTiempo {
    std::shared_ptr<platform::Image> verde, amarillo, rojo;
    double tiempolimite = 60000;
    std::optional<double> inicio;
    double anchoinicial = 0, xinicial = 0;
    double tiempotranscurrido = 0;
    double pausa = 0;
    bool iniciado = false;
    int agotartiempo = 0;
    platform::TaskHandle tick;
};

// Where a level hands its score on: a result window for the play mode, as a group to insert.
using VentanaResultado = std::function<platform::GroupPtr(core::Escena&, const std::string& modalidad, long long puntos,
                                                           const std::string& fichero)>;
// The way out of the pause panel's Exit: (scene, destination, effect, ms).
using Salida = std::function<void(core::Escena&, const std::string&, const std::string&, double)>;

// The level scene framework: field, firing layer, weapon, HUD with the clock, intro, firing, points,
// end and result hand-off, clean-up and the pause panel. Level modules fill in the field and targets.
class Nivel : public core::Escena {
public:
    Nivel(platform::App& app, core::GameState& estado);
    ~Nivel() override;

    void create() override;
    void show() override;
    void hide() override;
    void destroy() override;
    // Escape: the pause button, or Resume when the panel is up.
    void on_back() override;
    void pulsarmenuresultado();

    // Desktop controls: a tap of the firing layer at the shot point; losing the window's focus.
    void disparoescritorio();
    void perderfoco();
    // The actions of one input event while this level is on screen; true when the level took one. With
    // `puntero` the mouse aims by the pointer and its left button fires.
    bool entrada(const std::vector<platform::ActionInput>& acciones, bool puntero);
    bool accion(const platform::ActionInput& accion, bool puntero);
    // Whether the level is being played: the gun up and listening, no pause panel, no end under way.
    bool enjuego() const;

    // Where the weapon's image centre goes for a finger at `dedo`, within the weapon's limits.
    static platform::Point posicionarma(const Arma& arma, double r, double H, platform::Point dedo);
    // The finger that would put the shot point at `mira` (before the limits).
    static platform::Point dedoparamira(const Arma& arma, double r, platform::Point mira);
    // Full deflection moves the sight this share of the screen width per second.
    static constexpr double barridopad = platform::Controls::full_speed;
    // The sight's speed for a stick deflection (-1..1), in screen widths per second: a dead zone, then a
    // square curve, fine near the middle and a full sweep at the edge.
    static double curvapad(double desviacion);

    // Test seams: the result window and the pause panel's way out.
    void usarventana(VentanaResultado ventana) { ventana_ = std::move(ventana); }
    void usarsalida(Salida salida) { salida_ = std::move(salida); }

    // Level operations.
    void finalizarnivel(const std::string& razon);
    void mostrarresultado();
    void limpiarnivel();
    void actualizarmarcador();
    void pausar();
    void reanudar();
    void salir();

    // State the targets and tests read.
    double puntosnivel = 0;
    bool pausapermitida = false;
    std::vector<std::shared_ptr<Objetivo>> bolas;
    std::vector<platform::TaskHandle> temporizadores;
    const ConfigNivel& config() const { return config_; }
    const BarraTiempo& barratiempo() const { return reloj_; }
    const CapaDisparo& capadisparo() const { return capa_; }
    bool apuntando() const { return apuntando_; }
    const std::shared_ptr<MenuPausa>& pausa() const { return menu_; }
    const platform::GroupPtr& marcador() const { return marcador_; }
    platform::PhysicsWorld& mundo() { return *mundo_; }
    // The shot point of the weapon as it stands.
    platform::Point puntodisparo() const;
    // The targets' outline in the high-contrast look (content units), 0 in the normal one: a level gives it
    // to each target's picture. Nothing of the round reads it.
    double contorno() const { return contorno_; }

    // Points rule: B (1 − d/R + 0.2), rounded, at most B.
    static double puntospositivos(double B, double d, double R);
    // Rounds halves upward.
    static double redondear(double x);
    // The HUD's score text: dotted groups of three, "-" in front of negative scores.
    static std::string formatopuntos(double puntos);
    // Screen class: 0 small, 1 medium, 2 large.
    int clasepantalla() const;

    // Marks the firing layer hit by the current shot (targets call this from impacto).
    void marcarimpacto() { capa_.impacto = true; }
    // Called while a shot is offered: its targets decide later whether it missed (shots with a travel
    // time), so the firing layer charges nothing now; they call puntuacionfallo themselves.
    void aplazarfallo() { falloaplazado_ = true; }
    // The missed-shot penalty: "-B/4" in red at (x, y).
    void puntuacionfallo(double x, double y);
    // The missed shot's label and its font.
    std::string textofallo() const;
    static constexpr const char* fuentefallo = "Helvetica";
    // A rising floating text at (x, y) in screen coordinates; it fades while rising when `desvanece` says
    // so (the level's textosdesvanecen when not given).
    std::shared_ptr<platform::Text> textoflotante(const std::string& texto, platform::Color color,
                                                  const std::string& fuente, double tamano, double x, double y,
                                                  std::optional<bool> desvanece = std::nullopt);
    // "+p" for a hit at distance d from the centre of a target of reference radius R, at (x, y), on a
    // target worth `valor` (the level's B when not given). A hit never costs points: p is at least 0.
    void puntuacionpositiva(double d, double R, double x, double y, std::optional<double> valor = std::nullopt);
    // "-B/4" at (x, y).
    void puntuacionnegativa(double x, double y);
    // Adds (or takes) points and refreshes the HUD.
    void sumarpuntos(double p);

protected:
    // The level's tables for the current difficulty and screen.
    virtual ConfigNivel configuracion() = 0;
    // Builds the scenery and the targets: fills `bolas`, puts them in conjuntobolas and fills soporte.
    virtual void construircampo() = 0;
    // Per-frame followers and field motion, started after the HUD.
    virtual void iniciarseguidores() {}
    // Called at the end of every clock tick that leaves the clock running; `primero` on the tick that
    // started it. Volleys and launches ride on it: none before the first grab, none while paused.
    virtual void alfinaltick(bool primero) { (void)primero; }
    // The field's motion stops, for the reason given, and starts again (resume).
    virtual void detenermovimiento(Detencion razon) { (void)razon; }
    virtual void reanudarmovimiento() {}
    // Offers a shot to the targets; by default every active one, in list order, right away.
    virtual void ofrecerdisparo(double x, double y);
    // A missed shot's extras after the penalty (marks, dust, sound).
    virtual void disparofallado(double x, double y) { (void)x; (void)y; }
    // A missed shot's mark on the background at (x, y), and a puff of dust thrown up from it for 3 s.
    void marcafallo(double x, double y);
    // The "tiempo" end's wrap-up; calls `hecho` when finished.
    virtual void cierre(std::function<void()> hecho) { hecho(); }
    // Level additions to the clean-up.
    virtual void limpiezanivel() {}

    platform::GroupPtr capafondo_, conjuntobolas_, soporte_;

private:
    void construirmarcador();
    void iniciarintro();
    void iniciarreloj();
    void detenerreloj();
    void tickreloj();
    void callarconteo();
    bool tocararma(const platform::TouchEvent& e);
    // The first grab of the weapon (a finger, the pointer or a stick): the clock starts.
    void agarrar();
    // Puts the shot point at `mira` at once, within the weapon's limits.
    void apuntara(platform::Point mira);
    // One frame of the controller's stick: the sight moves at the stick's speed.
    void pasomando(double dt_ms);
    bool tocarcapa(const platform::TouchEvent& e);
    void disparar();
    void desplazarmarcador();
    void bajararma(std::function<void()> alterminar);
    void capturarresultado(long long puntos);
    bool botonpausavisible() const;
    // The high-contrast look's own marks: a ring round the sight that follows the weapon, and a mark on the
    // time bar where it turns yellow and where it turns red.
    void construiranillomira();
    void construirmarcastiempo(double xbarra, double anchobarra, double y);

    ConfigNivel config_;
    std::unique_ptr<platform::PhysicsWorld> mundo_;
    platform::TaskHandle pasomundo_;
    CapaDisparo capa_;
    std::shared_ptr<platform::Image> arma_;
    double contorno_ = 0;
    platform::GroupPtr anillomira_;
    platform::TaskHandle seguiranillo_;
    bool apuntando_ = false;
    bool falloaplazado_ = false;
    platform::TaskHandle subidaarma_, agarrearma_;
    bool armalevantada_ = false;     // the gun has started to rise: it can be grabbed
    platform::TaskHandle pasomando_;
    int flechas_ = 0;                // arrow keys held: 1 left, 2 right, 4 up, 8 down
    bool clicraton_ = false;         // the left button fired: its release is the level's too
    std::optional<platform::Point> mira_; // where the pointer or the stick put the sight
    bool miraalpuntero_ = false;     // the sight was put under the mouse once play could begin
    BarraTiempo reloj_;
    platform::GroupPtr marcador_;
    std::shared_ptr<platform::Image> fondomarcador_;
    std::shared_ptr<platform::Text> textopuntos_;
    std::shared_ptr<platform::Button> botonpausa_;
    std::shared_ptr<MenuPausa> menu_;
    std::shared_ptr<platform::Image> cartel_;
    platform::SoundPtr sonidogatillo_, sonidoarma_, sonidoconteo_;
    int canalconteo_ = 0; // the channel the counter ticks on, 0 while it is silent
    VentanaResultado ventana_;
    Salida salida_;
    bool fintiempo_ = false, finbolas_ = false, saliendo_ = false, limpio_ = false;
    bool puntuado_ = false; // the score was handed on
};

} // namespace levels
