/*
 * Connects the share flows to the game's real Twitter and Facebook clients and words the message
 * that both networks post. instalarcompartir() builds one object that owns the clients, reads
 * their settings from the game state and the configuration, and hands the result windows' module
 * flows that work on those clients. The flows refer to the clients without owning them, so they
 * are uninstalled before the clients go.
 */
#include "social/compartir.h"

#include "core/game_state.h"
#include "core/startup.h"
#include "platform/app/app.h"
#include "platform/network/facebook.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionsingle.h"
#include "social/twitterenapp.h"
#include "social/twitterfacade.h"

namespace social {

namespace {

class ClienteFacade : public ClienteTwitter {
public:
    explicit ClienteFacade(TwitterFacade& cliente) : cliente_(cliente) {}

    void tweet(const std::string& mensaje, const std::string& foto, std::function<void()> exito,
               std::function<void()> cancelado, std::function<void()> fallo) override
    {
        TwitterArgs args;
        args.message = mensaje;
        args.imageFullPath = foto;
        args.onSuccess = std::move(exito);
        args.onUserCancel = std::move(cancelado);
        // A busy client never answers this tweet: it counts as a failure.
        args.onBusy = fallo;
        // The move must come after onBusy has taken its copy; the other way round, a busy client
        // would have an empty function to call.
        args.onFail = std::move(fallo);
        cliente_.tweet(std::move(args));
    }
    bool autorizado() override { return cliente_.isAuthorized("defaultUser"); }
    bool configurado() override { return cliente_.configured(); }
    void cerrarvista() override { cliente_.closeWebView(); }

private:
    TwitterFacade& cliente_;
};

// The share's second login asks to publish: the one browser sign-in of a run asks for it at once.
platform::FacebookHosts firmafacebook()
{
    platform::FacebookHosts hosts;
    hosts.sign_in_scope = {"publish_actions"};
    return hosts;
}

class CompartirJuego : public CompartirEnApp {
public:
    CompartirJuego(platform::App& app, core::GameState& estado, results::Modulo& resultados)
        : resultados_(resultados), twitterapp_(app), fbvista_(platform::make_desktop_webview(
              app.services(), app.headless(), "Facebook",
              "Sign in to Facebook in the browser window. When it says Success, copy its address and press Paste.")),
          facebook_(platform::make_desktop_facebook(twitterapp_.http, *fbvista_, app.scheduler(), firmafacebook())),
          cliente_(clientetwitter(twitterapp_.client))
    {
        const auto& credenciales = estado.TwitterManager;
        // Without credentials the client is not initialised; the flows ask configurado() before a
        // tweet takes any bonus.
        if (credenciales.configurado())
            twitterapp_.client.init(credenciales.consumer_key, credenciales.consumer_secret, estado.enlaces.fanpagejuego);
        const auto configuracion = core::leerconfiguracion(app.folders());
        const auto id = configuracion.find("facebook.app_id");
        std::string appid = id != configuracion.end() ? id->second : std::string();
        // An invalid or missing id is only logged: the flows are still installed with it, so
        // Twitter sharing is unaffected.
        if (!platform::valid_facebook_app_id(appid))
            platform::log_line("Facebook: no valid facebook.app_id in the build; sharing on Facebook will fail");
        resultados_.instalarcompartir(
            nuevoscompartir({*cliente_, *facebook_, std::move(appid), estado.enlaces.fanpagejuego}));
    }
    // The destructor body runs before the members are destroyed, so the module drops the flows
    // while the clients they refer to still exist.
    ~CompartirJuego() override { resultados_.instalarcompartir(nullptr); }

private:
    results::Modulo& resultados_;
    // Construction follows this order: facebook_ needs twitterapp_.http and *fbvista_, and
    // cliente_ keeps a reference to twitterapp_.client. Destruction runs in reverse, so keep users
    // below what they use.
    TwitterEnApp twitterapp_;
    std::unique_ptr<platform::WebView> fbvista_;
    std::unique_ptr<platform::FacebookClient> facebook_;
    std::unique_ptr<ClienteTwitter> cliente_;
};

} // namespace

std::unique_ptr<ClienteTwitter> clientetwitter(TwitterFacade& cliente)
{
    return std::make_unique<ClienteFacade>(cliente);
}

std::string sinesquema(std::string_view direccion)
{
    // The match is case-sensitive and strips one leading scheme; an address shorter than the
    // scheme just fails to match, as substr clamps its length.
    for (std::string_view esquema : {"https://", "http://"})
        if (direccion.substr(0, esquema.size()) == esquema)
            return std::string(direccion.substr(esquema.size()));
    return std::string(direccion);
}

std::string textocompartir(std::string_view tipo, long long puntos, const std::string& pantalla,
                           const std::string& fanpage)
{
    const std::string cifra = results::formatearpuntos(static_cast<double>(puntos));
    // Any type other than "Tour" gets the screen wording; `pantalla` is ignored for a tour.
    const std::string donde = tipo == "Tour" ? std::string(" in 'Tour Modality'") : " in screen '" + pantalla + "'";
    return "New score of " + cifra + donde + " from game 'Tarvexa' (" + sinesquema(fanpage) + ")";
}

std::unique_ptr<CompartirEnApp> instalarcompartir(platform::App& app, core::GameState& estado,
                                                  results::Modulo& resultados)
{
    return std::make_unique<CompartirJuego>(app, estado, resultados);
}

} // namespace social
