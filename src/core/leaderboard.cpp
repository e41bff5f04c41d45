/*
 * Logs the player in to Game Center or Google Play Games, loads the boards' scores into the game
 * state and submits new records. login() chooses the service from estado.plataforma, and the login
 * answers meet in manejarlogin, which on success loads the player and then the rows, one request
 * after another. Failures part ways: Apple retries on a timer with a growing delay, while Android
 * walks estadologin through a short dialogue with the player. The free functions keep no state of
 * their own, so loggedIntoGC and the rows in GameState decide what they do.
 */
#include "core/leaderboard.h"

#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace core {

namespace {

using platform::PlayerScope;
using platform::TimeScope;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kEsperaMaximaMs = 4000;
constexpr int kPrimera = 1, kUltima = 25; // the range of every score request

// An empty optional equals no text, so until the start event sets the platform both this and
// android() are false and login() does nothing.
bool apple(const GameState& estado) { return estado.plataforma == "Apple"; }
bool android(const GameState& estado) { return estado.plataforma == "Android"; }

// Rows count from 1, so row 1 is element 0 of the vector. Callers test the row here before
// indexing with fila - 1, which has no check of its own.
bool filavalida(const GameState& estado, int fila)
{
    if (fila >= 1 && fila <= static_cast<int>(estado.puntuacionesGC.size()))
        return true;
    platform::log_line("Leaderboard: no board " + std::to_string(fila));
    return false;
}

// A board is named by its category on iOS and by its identifier on Android.
const std::string& tablero(const GameState& estado, int fila)
{
    const FilaGC& f = estado.puntuacionesGC[static_cast<std::size_t>(fila - 1)];
    return apple(estado) ? f.categoria : f.identificador;
}

void abrirvista(platform::App& app, GameState& estado, int fila)
{
    if (apple(estado)) {
        app.leaderboard().game_center().show_leaderboards(estado.puntuacionesGC[static_cast<std::size_t>(fila - 1)].categoria,
                                                          TimeScope::AllTime);
        return;
    }
    estado.vistaleaderboard = true;
    // The desktop view is an overlay that suspends nothing: closing it takes back the flag the
    // suspension would have cleared, so the next real suspension is not swallowed.
    app.leaderboard().google_play().show_leaderboards([&estado] { estado.vistaleaderboard = false; });
}

// The login procedure with its handlers and the two safe retries. Held by the game state's meeting point
// (eventos.clasificaciones); callbacks hold it weakly.
class ClienteGC final : public ClienteClasificaciones, public std::enable_shared_from_this<ClienteGC> {
public:
    ClienteGC(platform::App& app, GameState& estado) : app_(app), estado_(estado) {}

    void login() override;
    bool conectado() const override { return app_.leaderboard().google_play().is_connected(); }
    void enviarpuntuacionmaxima(int fila, double puntos) override
    {
        enviarpuntuacionmaximaGC(app_, estado_, fila, puntos);
    }
    void cargarjugador();
    // Runs the login once, the first time the main menu is on screen on Android.
    void esperarmenu();

private:
    void manejarlogin(bool datos);
    void falloandroid();
    void loginsilencioso();
    // Runs `accion` again after the back-off of the `fallos`-th failure, never within the current frame.
    void reintentar(platform::TaskHandle& tarea, int& fallos, const std::string& que, std::function<void()> accion);

    platform::App& app_;
    GameState& estado_;
    // One handle for each kind of retry, so a login retry and a player retry can wait side by side
    // without cancelling each other. The third holds the wait for the menu.
    platform::TaskHandle reintentologin_, reintentojugador_, arranque_;
    int falloslogin_ = 0, fallosjugador_ = 0;
};

void ClienteGC::reintentar(platform::TaskHandle& tarea, int& fallos, const std::string& que,
                           std::function<void()> accion)
{
    // A newer failure replaces the retry still waiting, so at most one of each kind is pending.
    tarea.cancel();
    // The count goes up before the delay is worked out: the first failure waits one frame, about
    // 16.7 ms, the second about 33.3 ms.
    const double espera = esperareintentoGC(++fallos);
    platform::log_line("Reintento " + que + " GC " + std::to_string(fallos) + " en " +
                       platform::format_number(std::round(espera)) + " ms");
    // The scheduler may still be a frame behind the clock when a service answer arrives.
    const double atraso = std::max(0.0, app_.clock().now_ms() - app_.scheduler().now_ms());
    // The timer holds the client weakly: a strong pointer would keep it alive for as long as the
    // retry waits. If the client has gone by then, the action is dropped.
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    tarea = app_.scheduler().timer(atraso + espera, [yo, accion = std::move(accion)](const platform::TimerEvent&) {
        if (yo.lock())
            accion();
    });
}

void ClienteGC::login()
{
    if (estado_.loggedIntoGC)
        return;
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    if (apple(estado_)) {
        app_.leaderboard().game_center().init([yo](const platform::GameCenterInitEvent& evento) {
            if (auto cliente = yo.lock())
                cliente->manejarlogin(evento.data);
        });
    } else if (android(estado_)) {
        // Reconnecting skips init and goes straight to the silent login. The state returns to
        // plain automatic first, so that a failure leads to the question in falloandroid, which
        // does not know the reconnecting state.
        if (estado_.estadologin == "Login automatico. Reconectar") {
            estado_.estadologin = "Login automatico";
            loginsilencioso();
            return;
        }
        app_.leaderboard().google_play().init([yo](const platform::GooglePlayInitEvent& evento) {
            auto cliente = yo.lock();
            if (!cliente)
                return;
            GameState& estado = cliente->estado_;
            if (evento.is_error) {
                cliente->app_.services().show_alert(
                    "Alert!", "Sorry but it is not possible to access 'Google Play Games' services", {"OK"});
                // This state ends the automatic attempts: a later init finds neither automatic
                // state and starts no login.
                estado.estadologin = "No login";
            } else if (estado.estadologin == "Login automatico") {
                cliente->loginsilencioso();
            }
        });
    }
}

void ClienteGC::loginsilencioso()
{
    // Shown while the answer is awaited; success, or the player's reply to the alerts in
    // falloandroid, puts it back to "Normal".
    estado_.estadoconexion = "Conectando a Google Play";
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    app_.leaderboard().google_play().login(false, [yo](const platform::LoginEvent&) {
        // The event's content is not used. On Android the false passed here has no weight, since
        // manejarlogin asks the service whether it is connected.
        if (auto cliente = yo.lock())
            cliente->manejarlogin(false);
    });
}

void ClienteGC::manejarlogin(bool datos)
{
    // The two platforms prove success differently: Apple by the flag in the init event, Android by
    // the live connection.
    const bool exito =
        (datos && apple(estado_)) || (android(estado_) && app_.leaderboard().google_play().is_connected());
    if (exito) {
        if (android(estado_))
            estado_.estadoconexion = "Normal";
        estado_.loggedIntoGC = true;
        // Counts return to zero and waiting retries are cancelled, so an old timer cannot fire
        // after the login and the next failure starts again from the shortest delay.
        falloslogin_ = 0;
        fallosjugador_ = 0;
        reintentologin_.cancel();
        reintentojugador_.cancel();
        // Rows loaded in an earlier session are marked as not loaded, otherwise the full load
        // would skip them and keep the old scores.
        for (auto& fila : estado_.puntuacionesGC)
            fila.estado = "No Cargado";
        cargarjugador();
        return;
    }
    estado_.loggedIntoGC = false;
    if (android(estado_)) {
        falloandroid();
    } else if (apple(estado_)) {
        std::weak_ptr<ClienteGC> yo = weak_from_this();
        // Goes back through login(), which runs init again; each further failure lengthens the
        // wait up to the cap.
        reintentar(reintentologin_, falloslogin_, "login", [yo] {
            if (auto cliente = yo.lock())
                cliente->login();
        });
    }
}

void ClienteGC::falloandroid()
{
    auto& servicios = app_.services();
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    // The first failure asks the player and, on acceptance, tries once more with the visible
    // login. If that fails too, the state is "Login atendido", so the apology below is shown
    // instead of the question and the attempts end. In "No login" nothing is shown.
    if (estado_.estadologin == "Login automatico") {
        servicios.show_alert("Info", "Do you want to Login in 'Google Play Games'?", {"OK", "Cancel"},
                             [yo](int boton) {
                                 auto cliente = yo.lock();
                                 if (!cliente)
                                     return;
                                 GameState& estado = cliente->estado_;
                                 // Buttons count from 1 in the order given, so 2 is Cancel; any
                                 // other answer goes on with the login.
                                 if (boton != 2) {
                                     // Set before the login starts, because its answer reads this
                                     // state to tell a second failure from the first.
                                     estado.estadologin = "Login atendido";
                                     cliente->app_.leaderboard().google_play().login(
                                         true, [yo](const platform::LoginEvent&) {
                                             if (auto c = yo.lock())
                                                 c->manejarlogin(false);
                                         });
                                 } else {
                                     estado.estadologin = "No login";
                                     estado.estadoconexion = "Normal";
                                 }
                             });
    } else if (estado_.estadologin == "Login atendido") {
        servicios.show_alert("Alert!", "Sorry but it is not possible to login in 'Google Play Games'", {"OK"},
                             [yo](int) {
                                 if (auto cliente = yo.lock()) {
                                     cliente->estado_.estadologin = "No login";
                                     cliente->estado_.estadoconexion = "Normal";
                                 }
                             });
    }
}

void ClienteGC::cargarjugador()
{
    if (!estado_.loggedIntoGC)
        return;
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    app_.leaderboard().game_center().load_local_player([yo](const platform::PlayerEvent& evento) {
        auto cliente = yo.lock();
        if (!cliente)
            return;
        GameState& estado = cliente->estado_;
        // Getting the player is what starts the score loading, from row 1 through the whole table.
        // Without data the request is repeated with the same growing delay as the login, but only
        // while the session still counts as logged in.
        if (evento.has_data) {
            cliente->fallosjugador_ = 0;
            estado.usuarioGC = evento.player.alias;
            platform::log_line("Jugador GC: " + estado.usuarioGC);
            cargarpuntuacionesGC(cliente->app_, estado, 1, "Todas");
        } else if (estado.loggedIntoGC) {
            cliente->reintentar(cliente->reintentojugador_, cliente->fallosjugador_, "jugador", [yo] {
                if (auto c = yo.lock())
                    c->cargarjugador();
            });
        }
    });
}

void ClienteGC::esperarmenu()
{
    std::weak_ptr<ClienteGC> yo = weak_from_this();
    arranque_ = app_.on_frame([yo](double) {
        auto cliente = yo.lock();
        if (!cliente)
            return;
        auto& escenas = cliente->app_.scenes();
        // Checked on each frame until the menu is current and no transition is running, so an
        // alert from the login does not appear over a scene change.
        if (!android(cliente->estado_) || escenas.current_name() != "menu" || escenas.transitioning())
            return;
        // Cancelled before the login, so later frames do not start it again.
        cliente->arranque_.cancel();
        cliente->login();
    });
}

} // namespace

double esperareintentoGC(int intento)
{
    // Attempts below 1 count as the first, and the upper bound keeps the power small however long
    // the failures go on. Attempt 5 gives 16.7 x 16, about 267 ms; attempt 8 about 2133 ms;
    // attempt 9 would give about 4267 ms and is cut to 4000.
    const int pasos = std::clamp(intento, 1, 20) - 1;
    return std::min(kFrameMs * std::pow(2.0, pasos), kEsperaMaximaMs);
}

void instalarclienteGC(platform::App& app, GameState& estado)
{
    // It has to be owned by a shared_ptr before any method runs, because the callbacks get their
    // weak pointer from weak_from_this. It keeps references to app and estado, so both must
    // outlive it.
    auto cliente = std::make_shared<ClienteGC>(app, estado);
    estado.eventos.clasificaciones = cliente;
    // Only an Android device gets the automatic login at the menu; elsewhere it begins when
    // something calls login().
    if (app.services().device() == platform::DeviceKind::Android)
        cliente->esperarmenu();
}

void cargarpuntuacionesGC(platform::App& app, GameState& estado, int fila, std::string_view modo)
{
    if (!filavalida(estado, fila))
        return;
    // "Todas" walks the table from this row to the last and skips rows already loaded. Any other
    // mode, such as "Unica", asks for this row alone, even when it is loaded.
    const bool todas = modo == "Todas";
    const bool ultima = fila >= static_cast<int>(estado.puntuacionesGC.size());
    if (estado.puntuacionesGC[static_cast<std::size_t>(fila - 1)].estado != "No Cargado" && todas) {
        if (!ultima)
            cargarpuntuacionesGC(app, estado, fila + 1, "Todas");
        return;
    }
    // The answer may come much later and holds app and estado by reference, so both must outlive
    // the request. The row is checked again when it arrives, since the table may have changed
    // meanwhile.
    auto respuesta = [&app, &estado, fila, todas, ultima](const platform::ScoresEvent& evento) {
        if (!filavalida(estado, fila))
            return;
        FilaGC& f = estado.puntuacionesGC[static_cast<std::size_t>(fila - 1)];
        // Without data the row keeps its state and its old score, so a later full load asks for it
        // again.
        if (evento.has_data) {
            f.estado = "Cargado";
            if (apple(estado)) {
                // Apple's answer carries the player's own score separately. When there is none,
                // the row still counts as loaded and keeps the score it had.
                if (const auto& propia = evento.data.local_player) {
                    f.puntuacion = propia->value;
                    f.puntuacionformateada = propia->formatted;
                }
            } else if (!evento.data.scores.empty() && !evento.data.scores.front().formatted.empty()) {
                f.puntuacion = evento.data.scores.front().value;
                f.puntuacionformateada = evento.data.scores.front().formatted;
            }
        }
        // The next row is requested only once this one has answered, with or without data, so one
        // failed board does not stop the rest. With 11 rows, the answer for row 11 ends the chain.
        if (todas && !ultima)
            cargarpuntuacionesGC(app, estado, fila + 1, "Todas");
    };
    const std::string& nombre = tablero(estado, fila);
    if (apple(estado))
        app.leaderboard().game_center().load_scores(nombre, PlayerScope::Global, TimeScope::AllTime, kPrimera, kUltima,
                                                    std::move(respuesta));
    else
        app.leaderboard().google_play().load_scores(nombre, PlayerScope::Global, TimeScope::AllTime, kPrimera, kUltima,
                                                    std::move(respuesta));
}

void enviarpuntuacionmaximaGC(platform::App& app, GameState& estado, int fila, double puntos)
{
    // The session is tested first, so a record made while logged out is dropped without a log line
    // about its row.
    if (!estado.loggedIntoGC || !filavalida(estado, fila))
        return;
    auto respuesta = [&app, &estado, fila](const platform::SubmitEvent&) {
        const std::string mensaje = std::string("Congratulations, new record sent to ") +
                                    (apple(estado) ? "Game Center" : "Google Play") +
                                    "!\n\n Do you want to see the leaderboard?";
        app.services().show_alert(estado.usuarioGC, mensaje, {"OK", "Cancel"}, [&app, &estado, fila](int boton) {
            if (boton != 2)
                abrirvista(app, estado, fila);
            // The row is read again whichever button was pressed, so the stored score catches up
            // with the record. "Unica" is needed because the row is usually loaded already and
            // "Todas" would skip it.
            cargarpuntuacionesGC(app, estado, fila, "Unica");
        });
    };
    const std::string& nombre = tablero(estado, fila);
    if (apple(estado))
        app.leaderboard().game_center().set_high_score(nombre, puntos, std::move(respuesta));
    else
        app.leaderboard().google_play().submit_score(nombre, puntos, std::move(respuesta));
}

void mostrargamecenter(platform::App& app, GameState& estado)
{
    // The table is checked because front() on an empty vector is undefined. Its first row is the
    // tour's board.
    if (apple(estado) && !estado.puntuacionesGC.empty()) {
        app.leaderboard().game_center().show_leaderboards(estado.puntuacionesGC.front().categoria, TimeScope::AllTime);
        return;
    }
    // Set before the view opens, so the flag is already up if opening it suspends the game; the
    // callback takes it back when the view closes.
    estado.vistaleaderboard = true;
    app.leaderboard().google_play().show_leaderboards([&estado] { estado.vistaleaderboard = false; });
}

} // namespace core
