#pragma once

// The result windows as objects: display groups with the state and the operations the share flows use.

#include "core/escena.h"
#include "platform/display/display.h"
#include "platform/display/scheduler.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionsingle.h"
#include "widgets/libscrollView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace results {

// Share states of a network.
inline constexpr std::string_view kNoEnviado = "Not sent";
inline constexpr std::string_view kEnCurso = "In progress";
inline constexpr std::string_view kEnviado = "Sent";
inline constexpr std::string_view kFallido = "Failed";

inline constexpr long long kBonificacion = 10000; // share bonus of a screen, per network

// A fade of `ms` to opacity `alpha` after `espera` ms.
inline platform::TweenDef fundido(double ms, double alpha, double espera = 0, std::function<void()> fin = {})
{
    platform::TweenDef def;
    def.time_ms = ms;
    def.delay_ms = espera;
    def.alpha = alpha;
    def.on_complete = std::move(fin);
    return def;
}

// What the module keeps for the life of the app, shared by all its windows.
struct EstadoModulo {
    std::weak_ptr<platform::Group> ventana; // the window the last ventanasingle or ventanatour built
    std::string estadofacebook{kNoEnviado};
    std::string ficherocompartir;           // the score file of the last single window
    long long puntosfacebook = 0;           // the score a screen's Facebook share announces
    platform::TaskHandle tweenparpadeo;     // the Facebook badge's pending fade
    platform::TaskHandle timerparpadeo;     // the pending pause between two blink steps
};

// What both windows share: the scene they live in, the list, the share buttons and the Twitter flow's state.
class VentanaResultado : public platform::Group {
public:
    ~VentanaResultado() override;

    core::Escena& escena() { return escena_; }
    // The module the window belongs to, and what it keeps for all its windows.
    Modulo& resultados() { return resultados_; }
    EstadoModulo& modulo() const { return resultados_.estado(); }
    // "Pantalla" for a single screen, "Tour" for a tour.
    virtual std::string_view tipo() const = 0;
    // The score a share announces before any bonus: S, or the tour's running total.
    virtual long long puntos() const = 0;

    // Either network's share is running: navigation and the other network's button do nothing.
    bool compartiendo() const;

    widgets::ScrollPtr scroll;
    std::shared_ptr<platform::Group> grupocompartir;
    std::shared_ptr<platform::Button> botontwitter, botonfacebook;
    std::string estadotwitter{kNoEnviado};
    std::string modotwitter = "Imagen"; // "Imagen": with the picture; "Texto": text only
    bool tiempoagotadotwitter = false;
    std::shared_ptr<platform::Image> imagenenviando; // the sending picture while it is shown
    platform::TaskHandle vigilantetwitter;

protected:
    VentanaResultado(Modulo& resultados, core::Escena& escena) : resultados_(resultados), escena_(escena) {}

    // A translucent bar of the header or the footer, centred at (W/2, y).
    void barra(double ancho, double alto, double y, double opacidad);
    // A push button of the window, scaled by ratiopantalla; the picture's own size when it can be read.
    std::shared_ptr<platform::Button> boton(platform::Group& padre, const std::string& id, const std::string& normal,
                                            const std::string& pulsado, double x, double y);
    // The Twitter and Facebook buttons, at the header's height, `separacion` left and right of the centre.
    void botonescompartir(double separacion);
    // A footer button's press: nothing while a share runs; otherwise the trigger sound, the list stops
    // listening, then `accion`.
    void pie(std::function<void()> accion);
    // The list: a scroll view `ancho` wide whose left edge is at `izquierda`.
    void lista(double izquierda, double ancho, double opacidad);
    // The world rank of a round played for the world boards, as its verdict comes, on the floor below the
    // footer's buttons (nothing when the boards are off).
    void lineamundial();

    platform::SoundPtr sonidogatillo_;

private:
    Modulo& resultados_;
    core::Escena& escena_;
};

class VentanaSingle : public VentanaResultado {
public:
    static std::shared_ptr<VentanaSingle> crear(Modulo& resultados, core::Escena& escena, long long puntos,
                                                const std::string& fichero);

    std::string_view tipo() const override { return "Pantalla"; }
    long long puntos() const override { return S; }

    // Ranks S in the loaded file, draws the list with its yellow row, scrolls to it and stores S.
    void clasificarpuntuacion(const std::string& fichero, bool enviar);
    // Applies or takes back a share bonus: the file and the list are redone with S + delta.
    void reclasificar(const std::string& fichero, long long delta);
    // Renews the result picture from the level scene as it now is.
    void capturarpantalla();

    long long S = 0;
    Puntuaciones cargadas; // the per-screen file before S was placed in it
    int p = 0;             // the rank S took (greater than 25: out of the ranking)
    std::string hoy;       // the date text, taken once
    std::string fototweet; // the tweet picture's full path, set by reclasificar
    std::shared_ptr<platform::Image> badgetwitter, badgefacebook;
    bool fasebrillo = true; // next blink look: badge shown, button dimmed

private:
    using VentanaResultado::VentanaResultado;
    void construir(long long puntos, const std::string& fichero);
    Fecha fecha_;
    std::string repeticion_; // the replay kept for S's row: it follows the row when a bonus moves it
    void fila(const std::string& rango, const std::string& fecha, long long valor, bool nueva, double& centro);
    void parpadeo();
    void otra();
};

class VentanaTour : public VentanaResultado {
public:
    static std::shared_ptr<VentanaTour> crear(Modulo& resultados, core::Escena& escena, long long puntos,
                                              const std::string& fichero);

    std::string_view tipo() const override { return "Tour"; }
    long long puntos() const override { return acumulado; }

    // Draws the tour table with the rank line and moves the tour on to its next screen.
    void mostrartour();
    // Stores the completed tour in the tour ranking (and submits its total).
    void guardarranking();
    // Writes the tour in progress back.
    void guardartour();
    // The footer's "next": the tour goes on to its next screen.
    void siguiente();

    long long S = 0;            // the screen's score
    TourEnCurso tour;           // tourencurso.xml as read, changed in memory
    long long acumulado = 0;    // the running total up to the screen just played
    bool completo = false;
    int rango = 0;              // the rank line's number

private:
    using VentanaResultado::VentanaResultado;
    void construir(long long puntos, const std::string& fichero);
    void filatour(const PantallaTour& pantalla, bool actual, double& y);
    // Draws the rank line below the rows and returns its middle.
    double lineaclasificacion();

    // The round handed to the replays once the files that hold its score are stored.
    std::string repeticionguardada(int rango, const std::string& propuesto, bool ultima);

    std::optional<RankingTour> ranking_; // the tour ranking as the rank line read it; a complete tour goes into it
    std::size_t ronda_ = 0;               // the place of the screen just played in the tour
};

// The share flows behind the windows' Twitter and Facebook buttons. The buttons log the state and hand
// the press over; until the flows are installed a press does nothing more.
class FlujosCompartir {
public:
    virtual ~FlujosCompartir() = default;
    virtual void facebook(VentanaResultado&) {}
    virtual void twitter(VentanaResultado&) {}

protected:
    // What the module the flows are installed in keeps for all its windows.
    EstadoModulo& modulo() { return *modulo_; }

private:
    friend class Modulo;
    EstadoModulo* modulo_ = nullptr;
};

} // namespace results
