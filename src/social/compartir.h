#pragma once

// Score sharing: the Facebook and Twitter flows behind the result windows' share buttons, with the
// share bonus of a single screen, the status pictures, the watchdogs and the messages.

#include "results/pantallapuntuacionsingle_ventana.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {
class GameState;
}
namespace platform {
class App;
class FacebookClient;
} // namespace platform

namespace social {

class TwitterFacade;

// What the flows need of the Twitter client. Exactly one of the three answers comes per tweet.
class ClienteTwitter {
public:
    virtual ~ClienteTwitter() = default;
    // `foto` empty: text only.
    virtual void tweet(const std::string& mensaje, const std::string& foto, std::function<void()> exito,
                       std::function<void()> cancelado, std::function<void()> fallo) = 0;
    // The default user holds a stored authorisation.
    virtual bool autorizado() = 0;
    // The game has a consumer key and secret: without them no tweet can be sent.
    virtual bool configurado() { return true; }
    // Closes the client's sign-in web view when one is open.
    virtual void cerrarvista() = 0;
};

// The flows over the game's Twitter client.
std::unique_ptr<ClienteTwitter> clientetwitter(TwitterFacade& cliente);

// The fan-page address as the messages write it: without its scheme.
std::string sinesquema(std::string_view direccion);

// The message of a share: `tipo` "Pantalla" names the screen, "Tour" the tour; `puntos` is announced
// in the dotted score format.
std::string textocompartir(std::string_view tipo, long long puntos, const std::string& pantalla,
                           const std::string& fanpage);

struct ServiciosCompartir {
    ClienteTwitter& twitter;
    platform::FacebookClient& facebook;
    std::string facebook_app_id;
    std::string fanpage; // with or without its scheme
};

// The share flows; the services must outlive them.
std::unique_ptr<results::FlujosCompartir> nuevoscompartir(ServiciosCompartir servicios);

// Builds the running game's Twitter and Facebook clients from the build's settings and installs the
// flows in the result windows' module. Keep the returned object for the app's life: destroying it (before
// the app and the module) uninstalls the flows and closes the clients.
class CompartirEnApp {
public:
    virtual ~CompartirEnApp() = default;
};
std::unique_ptr<CompartirEnApp> instalarcompartir(platform::App& app, core::GameState& estado,
                                                  results::Modulo& resultados);

} // namespace social
