/*
 * Turns application lifecycle events into changes of the shared game state. eventosistema picks
 * one handler per event, and both start and resume finish by rewriting the pending reminders, so
 * their countdown begins again whenever the player is back. The handlers cooperate through flags
 * in GameState: iniciojuego goes up on start and on an ordinary suspend, and comes down on a
 * resume over the menu.
 */
#include "core/lifecycle.h"

#include "core/notifications.h"

namespace core {

namespace {

// Both tests must hold: a device kind reported while on_device() is false does not count.
bool en(const platform::SystemServices& servicios, platform::DeviceKind tipo)
{
    return servicios.on_device() && servicios.device() == tipo;
}

void arranque(GameState& estado, platform::SystemServices& servicios)
{
    if (en(servicios, platform::DeviceKind::Ios)) {
        estado.loggedIntoGC = false;
        estado.plataforma = "Apple";
        if (estado.eventos.clasificaciones)
            estado.eventos.clasificaciones->login();
    } else if (en(servicios, platform::DeviceKind::Android)) {
        estado.plataforma = "Android";
    }
    // Reached on a desktop as well, where plataforma keeps the unset value arrancar gave it.
    estado.iniciojuego = true;
    programarnotificaciones(servicios);
}

void suspension(GameState& estado)
{
    // The Android leaderboard view suspends the app; coming back from it must not replay the menu's shots.
    if (estado.vistaleaderboard) {
        // Cleared on use, so the flag excuses one suspend and the next counts as an ordinary one.
        estado.vistaleaderboard = false;
        return;
    }
    estado.iniciojuego = true;
}

void reanudacion(GameState& estado, platform::SystemServices& servicios, std::string_view escenaactual)
{
    // The menu on screen keeps its holes and its buttons work at once.
    if (escenaactual == "menu")
        estado.iniciojuego = false;
    // A missing client counts as disconnected. The login flag then drops in any case, but the
    // reconnect text is set only while estadoconexion is "Normal".
    if (en(servicios, platform::DeviceKind::Android) && !estado.recieninstalado) {
        const bool conectado = estado.eventos.clasificaciones && estado.eventos.clasificaciones->conectado();
        if (!conectado) {
            estado.loggedIntoGC = false;
            if (estado.estadoconexion == "Normal")
                estado.estadologin = "Login automatico. Reconectar";
        }
    }
    programarnotificaciones(servicios);
}

} // namespace

void eventosistema(GameState& estado, platform::SystemServices& servicios, std::string_view escenaactual,
                   platform::LifecycleEvent evento)
{
    switch (evento) {
    case platform::LifecycleEvent::Start:
        arranque(estado, servicios);
        break;
    case platform::LifecycleEvent::Suspend:
        suspension(estado);
        break;
    case platform::LifecycleEvent::Resume:
        reanudacion(estado, servicios, escenaactual);
        break;
    case platform::LifecycleEvent::Exit:
        break;
    }
}

} // namespace core
