// The share flows: Facebook's two logins and photo post, Twitter's tweet with its text-only retry, the
// share bonus of a single screen, the status pictures and the watchdogs.
#include "social/compartir.h"

#include "core/textos.h"
#include "platform/app/app.h"
#include "platform/network/facebook.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionsingle.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace social {

namespace {

using results::kEnCurso;
using results::kEnviado;
using results::kFallido;
using results::kNoEnviado;
using results::VentanaResultado;
using results::VentanaSingle;

constexpr double kEsperaPublicar = 1000;     // ms from the bonus to the post: the picture is captured at 750
constexpr double kEsperaLogin = 500;         // ms from the sending picture to the Facebook login
constexpr double kEsperaTweetTour = 500;     // ms from the sending picture to a tour's tweet
constexpr double kVigilanteFacebook = 30000; // ms without an answer from Facebook
constexpr double kVigilanteTwitter = 25000;  // ms without an answer, with a stored authorisation
constexpr double kVigilanteSinAutorizar = 120000; // the player must sign in first (Twitter or Facebook)
constexpr double kEstadoVisible = 3000;      // ms a success, failure or already-sent picture stays
bool hayimagen(platform::App& app, const std::string& nombre)
{
    // The error_code form of exists() does not throw on a file system error, so a path that cannot
    // be examined counts as a missing picture.
    const auto ruta = app.resource_path(nombre);
    std::error_code ec;
    return ruta && std::filesystem::exists(*ruta, ec);
}

// A status picture over the window's header and list, in front of everything in it. Without the
// language's picture the language-neutral one of the same name stands in, square so it is not
// stretched.
std::shared_ptr<platform::Image> mostrarestado(VentanaResultado& v, const std::string& fichero, double ancho)
{
    core::Escena& e = v.escena();
    std::string nombre = e.enidioma(fichero);
    // With the centre set below, the picture reaches from u(60) down to 0.5 H + u(240).
    double alto = 0.5 * e.H() + e.u(180);
    // When neither picture exists the language's name is kept. The neutral one is drawn as a
    // square of the smaller side, so 900 by 600 becomes 600 by 600.
    if (!hayimagen(e.app(), nombre) && hayimagen(e.app(), fichero)) {
        nombre = fichero;
        ancho = alto = std::min(ancho, alto);
    }
    auto imagen = platform::Image::create(&v, nombre, ancho, alto);
    imagen->set_position(e.W() / 2, e.u(150) + 0.25 * e.H());
    imagen->tag = "estadocompartir";
    imagen->to_front();
    return imagen;
}

double anchoestado(const VentanaResultado& v, double W)
{
    return (v.tipo() == "Pantalla" ? 0.75 : 0.9) * W;
}

// The Twitter flow's own state of one window, beside what the window keeps.
struct EstadoTweet {
    // Kept between attempts, because the text-only retry of a single window sends this same
    // message again.
    std::string mensaje;
    std::string foto; // a tour's picture; a single window keeps its own
    int intento = 0;  // answers of an attempt that was given up are not heard
    bool bonus = false; // the bonus of the running share is in the ranking
};

class Flujos : public results::FlujosCompartir {
public:
    explicit Flujos(ServiciosCompartir servicios) : s_(std::move(servicios)) {}

    // ---- Facebook

    void facebook(VentanaResultado& v) override
    {
        auto& m = modulo();
        if (m.estadofacebook == kNoEnviado || m.estadofacebook == kFallido) {
            m.estadofacebook = std::string(kEnCurso);
            fb_.vigilante.cancel();
            fb_ = {};
            fb_.ventana = debil(v);
            const std::string tipo(v.tipo());
            if (auto* single = dynamic_cast<VentanaSingle*>(&v)) {
                const long long conbonus = single->S + results::kBonificacion;
                const std::string mensaje = textocompartir(tipo, conbonus, v.escena().estado().pantallaenjuego, s_.fanpage);
                m.puntosfacebook = conbonus;
                platform::log_line("Mensaje Facebook: " + mensaje);
                single->reclasificar(m.ficherocompartir, results::kBonificacion);
                fb_.bonus = true;
                temporizador(v, kEsperaPublicar, [this, mensaje, tipo](VentanaResultado&) {
                    publicarfacebook(mensaje, tipo);
                });
            } else {
                const std::string mensaje = textocompartir(tipo, v.puntos(), v.escena().estado().pantallaenjuego, s_.fanpage);
                platform::log_line("Mensaje Facebook: " + mensaje);
                publicarfacebook(mensaje, tipo);
            }
        } else if (m.estadofacebook == kEnviado) {
            m.estadofacebook = std::string(kEnCurso);
            auto imagen = mostrarestado(v, "facebook_already_sent.png", anchoestado(v, v.escena().W()));
            temporizador(v, kEstadoVisible, [imagen](VentanaResultado& w) {
                imagen->remove_self();
                w.modulo().estadofacebook = std::string(kEnviado);
            });
        }
    }

    // ---- Twitter

    void twitter(VentanaResultado& v) override
    {
        auto& t = tweet(v);
        if ((v.estadotwitter == kNoEnviado || v.estadotwitter == kFallido) && !s_.twitter.configurado()) {
            avisarsinclave(v);
            return;
        }
        if (v.estadotwitter == kNoEnviado || v.estadotwitter == kFallido) {
            v.estadotwitter = std::string(kEnCurso);
            if (auto* single = dynamic_cast<VentanaSingle*>(&v)) {
                if (v.modotwitter == "Imagen") {
                    t.mensaje = textocompartir("Pantalla", single->S + results::kBonificacion,
                                               v.escena().estado().pantallaenjuego, s_.fanpage);
                    single->reclasificar(modulo().ficherocompartir, results::kBonificacion);
                    t.bonus = true;
                    temporizador(v, kEsperaPublicar, [this](VentanaResultado& w) { enviartweet(w); });
                } else {
                    enviartweet(v); // the text-only retry, with the message being retried
                }
                return;
            }
            t.mensaje = textocompartir("Tour", v.puntos(), v.escena().estado().pantallaenjuego, s_.fanpage);
            if (!v.imagenenviando)
                v.imagenenviando = mostrarestado(v, "tweet_sending.png", anchoestado(v, v.escena().W()));
            const auto foto = v.escena().app().folders().resolve(platform::Folder::Temporary, "pantallapuntos.jpg");
            t.foto = foto ? foto->string() : std::string();
            temporizador(v, kEsperaTweetTour, [this](VentanaResultado& w) { enviartweet(w); });
        } else if (v.estadotwitter == kEnviado) {
            v.estadotwitter = std::string(kEnCurso);
            auto imagen = mostrarestado(v, "tweet_already_sent.png", anchoestado(v, v.escena().W()));
            temporizador(v, kEstadoVisible, [imagen](VentanaResultado& w) {
                imagen->remove_self();
                w.estadotwitter = std::string(kEnviado);
            });
        }
    }

private:
    // Without a consumer key a tweet would fail unseen: the player is told why, and no bonus is taken.
    void avisarsinclave(VentanaResultado& v)
    {
        auto& e = v.escena();
        const auto& folders = e.app().folders();
        const std::string& idioma = e.estado().idioma;
        platform::log_line("Twitter: no consumer key configured; nothing is posted");
        e.app().services().show_alert(core::textoidioma(folders, idioma, "alert.twitter.nokey.title"),
                                      core::textoidioma(folders, idioma, "alert.twitter.nokey"), {"OK"});
    }

    // ---- Facebook flow

    struct EstadoFacebook {
        // Weak, so a share in progress does not keep a closed window alive; the steps lock it and
        // most give up when that fails.
        std::weak_ptr<VentanaResultado> ventana;
        std::string mensaje, tipo;
        double ancho = 0;
        std::shared_ptr<platform::Image> enviando;
        platform::TaskHandle vigilante;
        bool loginpendiente = false;
        bool tiempoagotado = false;
        bool bonus = false; // a screen's bonus that a failure would take back
    };

    void publicarfacebook(const std::string& mensaje, const std::string& tipo)
    {
        auto v = fb_.ventana.lock();
        if (!v)
            return;
        fb_.mensaje = mensaje;
        fb_.tipo = tipo;
        fb_.ancho = (tipo == "Pantalla" ? 0.75 : 0.9) * v->escena().W();
        fb_.enviando = mostrarestado(*v, "facebook_sending.png", fb_.ancho);
        // A sign-in in the browser is timed like the person's, not like a network answer.
        const double vigilante = s_.facebook.signed_in() ? kVigilanteFacebook : kVigilanteSinAutorizar;
        // Started before the login, so the 500 ms wait counts towards the limit. It is 30 s for a
        // player already signed in and 120 s otherwise.
        fb_.vigilante = temporizador(*v, vigilante, [this](VentanaResultado&) { vigilantefacebook(); });
        temporizador(*v, kEsperaLogin, [this](VentanaResultado&) {
            // The client may answer after this object is gone. The shared flag is captured
            // separately and tested before any member is touched.
            s_.facebook.login(s_.facebook_app_id, [this, vivo = vivo_](const platform::FacebookEvent& e) {
                if (*vivo)
                    primerlogin(e);
            });
        });
    }

    void primerlogin(const platform::FacebookEvent& e)
    {
        if (modulo().estadofacebook != kEnCurso)
            return; // an answer after the share settled must not start the publishing login
        platform::log_line("event.type primer login: " + e.type);
        fb_.vigilante.cancel();
        fb_.loginpendiente = false;
        if (e.type != "session" || e.phase != "login") {
            platform::log_line("LOGIN INICIAL FALLIDO: FACEBOOK Session Status: " + e.phase);
            fallofacebook();
            return;
        }
        platform::log_line("LOGIN INICIAL CORRECTO: FACEBOOK Session Status: " + e.phase);
        if (!fb_.loginpendiente) {
            fb_.loginpendiente = true;
            s_.facebook.login(s_.facebook_app_id, [this, vivo = vivo_](const platform::FacebookEvent& ev) {
                if (*vivo)
                    loginpublicar(ev);
            }, {"publish_actions"});
        }
        if (auto v = fb_.ventana.lock()) {
            const double vigilante = s_.facebook.signed_in() ? kVigilanteFacebook : kVigilanteSinAutorizar;
            fb_.vigilante = temporizador(*v, vigilante, [this](VentanaResultado&) { vigilantefacebook(); });
        }
    }

    void loginpublicar(const platform::FacebookEvent& e)
    {
        auto& m = modulo();
        if (m.estadofacebook == kNoEnviado)
            return; // a new window has opened since
        if (e.type == "session" && e.phase == "loginFailed") {
            platform::log_line("SEGUNDO LOGIN FALLIDO: FACEBOOK Session Status: " + e.phase);
            fb_.vigilante.cancel();
            fb_.loginpendiente = false;
            fallofacebook();
        } else if (e.type == "session" && e.phase == "login") {
            platform::log_line("SEGUNDO LOGIN CORRECTO: FACEBOOK Session Status: " + e.phase);
            platform::FacebookParams params;
            params.message = fb_.mensaje;
            if (auto v = fb_.ventana.lock())
                if (auto foto = v->escena().app().folders().resolve(platform::Folder::Temporary, "pantallapuntos.jpg"))
                    params.source = *foto;
            s_.facebook.request("me/photos", "POST", params);
        } else if (e.type == "request") {
            platform::log_line("event.response: " + e.response);
            fb_.vigilante.cancel();
            fb_.loginpendiente = false;
            if (e.is_error) {
                platform::log_line("FALLO EN PUBLICAR. isError: true");
                fallofacebook();
            } else {
                publicadofacebook();
            }
        } else {
            fb_.vigilante.cancel();
            fb_.loginpendiente = false;
            if (fb_.enviando) {
                quitar(fb_.enviando);
                m.estadofacebook = std::string(kFallido);
                quitarbonusfacebook();
            }
        }
    }

    void publicadofacebook()
    {
        auto v = fb_.ventana.lock();
        if (!v)
            return;
        if (!fb_.tiempoagotado)
            fb_.bonus = false; // kept for good
        if (!fb_.tiempoagotado && fb_.enviando) {
            quitar(fb_.enviando);
            auto exito = mostrarestado(*v, "facebook_success_sent.png", fb_.ancho);
            temporizador(*v, kEstadoVisible, [exito](VentanaResultado& w) {
                exito->remove_self();
                w.modulo().estadofacebook = std::string(kEnviado);
            });
            if (fb_.tipo == "Pantalla") {
                const long long puntos = modulo().puntosfacebook;
                temporizador(*v, kEstadoVisible, [puntos](VentanaResultado& w) {
                    results::enviarsirecord(w.escena().estado(), static_cast<double>(puntos));
                });
            }
        } else if (!fb_.tiempoagotado) {
            modulo().estadofacebook = std::string(kEnviado);
        } else {
            temporizador(*v, kEstadoVisible, [](VentanaResultado& w) {
                w.modulo().estadofacebook = std::string(kEnviado);
            });
        }
    }

    void fallofacebook()
    {
        auto v = fb_.ventana.lock();
        // The sending picture is already gone when the watchdog has shown the failure, so a late
        // error does not show it twice.
        if (!v || !fb_.enviando)
            return;
        mostrarfallofacebook(*v, false);
    }

    void vigilantefacebook()
    {
        auto v = fb_.ventana.lock();
        if (!v)
            return;
        platform::log_line("CANCELANDO FACEBOOK POR TIEMPO");
        s_.facebook.close_login(); // a sign-in still waiting would stay on screen
        // Set before the failure picture appears, so a success arriving meanwhile neither shows
        // its own picture nor keeps the bonus.
        fb_.tiempoagotado = true;
        mostrarfallofacebook(*v, true);
    }

    // "Sending" gives way to the failure picture; when that goes, the share is settled as failed and its bonus
    // taken back, and a time-out (`portiempo`) is over.
    void mostrarfallofacebook(VentanaResultado& v, bool portiempo)
    {
        quitar(fb_.enviando);
        auto fallo = mostrarestado(v, "facebook_fail_sent.png", fb_.ancho);
        temporizador(v, kEstadoVisible, [this, fallo, portiempo](VentanaResultado&) {
            fallo->remove_self();
            modulo().estadofacebook = std::string(kFallido);
            quitarbonusfacebook();
            if (portiempo)
                fb_.tiempoagotado = false;
        });
    }

    void quitarbonusfacebook()
    {
        if (!fb_.bonus)
            return;
        fb_.bonus = false;
        if (auto v = fb_.ventana.lock())
            if (auto* single = dynamic_cast<VentanaSingle*>(v.get()))
                single->reclasificar(modulo().ficherocompartir, -results::kBonificacion);
    }

    // ---- Twitter flow

    EstadoTweet& tweet(VentanaResultado& v)
    {
        // Entries of closed windows are dropped on each lookup. erase() returns the next iterator,
        // and a std::map keeps references to its other entries valid, so callers may hold on to
        // theirs.
        for (auto it = tweets_.begin(); it != tweets_.end();)
            it = it->first.expired() ? tweets_.erase(it) : std::next(it);
        return tweets_[debil(v)];
    }

    void enviartweet(VentanaResultado& v)
    {
        auto& t = tweet(v);
        if (!v.imagenenviando)
            v.imagenenviando = mostrarestado(v, "tweet_sending.png", anchoestado(v, v.escena().W()));
        std::string foto;
        // In text mode the photo stays empty even though the window or its state still has one.
        if (v.modotwitter == "Imagen") {
            auto* single = dynamic_cast<VentanaSingle*>(&v);
            foto = single ? single->fototweet : t.foto;
        }
        // Each attempt gets a new number, and its answers carry that number to be told apart from
        // those of earlier ones.
        const int intento = ++t.intento;
        // Makes a callback for success or failure. It tests vivo first, because looking up the
        // attempt already uses this object.
        auto respuesta = [this, w = debil(v), intento, vivo = vivo_](bool exito) {
            return [this, w, intento, vivo, exito] {
                auto v = w.lock();
                // Answers of a superseded attempt, or after the share has settled, are not heard.
                if (!*vivo || !v || tweet(*v).intento != intento || v->estadotwitter != kEnCurso)
                    return;
                exito ? tweetpublicado(*v) : tweetfallido(*v);
            };
        };
        // Read before the tweet starts, so the limit follows the authorisation held at that
        // moment: 25 s with one, 120 s when the player must sign in first.
        const bool autorizado = s_.twitter.autorizado();
        // A cancelled tweet is answered like a failed one, so it too may be followed by the
        // text-only attempt.
        s_.twitter.tweet(t.mensaje, foto, respuesta(true), respuesta(false), respuesta(false));
        v.vigilantetwitter = temporizador(v, autorizado ? kVigilanteTwitter : kVigilanteSinAutorizar,
                                          [this](VentanaResultado& w) { vigilantetweet(w); });
    }

    void tweetpublicado(VentanaResultado& v)
    {
        if (v.tiempoagotadotwitter) {
            // A success that comes while the time-out picture is up is put off by 3 s, after which
            // that picture's own timer has cleared the flag. If the player has started another
            // attempt by then, the number differs and the old answer is dropped.
            const int intento = tweet(v).intento;
            temporizador(v, kEstadoVisible, [this, intento](VentanaResultado& w) {
                if (tweet(w).intento == intento)
                    tweetpublicado(w);
            });
            return;
        }
        auto* single = dynamic_cast<VentanaSingle*>(&v);
        // Back to the picture mode, or the next share from this window would be taken for a retry.
        if (single)
            v.modotwitter = "Imagen";
        tweet(v).bonus = false; // kept for good
        v.vigilantetwitter.cancel();
        platform::log_line("Tweet Publicado");
        s_.twitter.cerrarvista();
        // With no sending picture left, as after a time-out, the tweet is marked sent at once and
        // no success picture is shown.
        if (!v.imagenenviando) {
            v.estadotwitter = std::string(kEnviado);
            return;
        }
        quitar(v.imagenenviando);
        auto exito = mostrarestado(v, "tweet_success_sent.png", anchoestado(v, v.escena().W()));
        temporizador(v, kEstadoVisible, [exito](VentanaResultado& w) {
            exito->remove_self();
            w.estadotwitter = std::string(kEnviado);
        });
        if (single) {
            const long long puntos = single->S;
            temporizador(v, kEstadoVisible, [puntos](VentanaResultado& w) {
                results::enviarsirecord(w.escena().estado(), static_cast<double>(puntos));
            });
        }
    }

    // A single window gives up at once without a stored authorisation; a tour only after text alone.
    bool ultimointento(VentanaResultado& v)
    {
        if (v.modotwitter == "Texto")
            return true;
        // A single window with a stored authorisation does get the text-only attempt, like a tour.
        return dynamic_cast<VentanaSingle*>(&v) && !s_.twitter.autorizado();
    }

    void tweetfallido(VentanaResultado& v)
    {
        if (!ultimointento(v)) {
            // This attempt's watchdog must not fire during the retry, which starts its own.
            v.vigilantetwitter.cancel();
            reintentar(v);
            return;
        }
        const bool single = dynamic_cast<VentanaSingle*>(&v) != nullptr;
        if (single)
            v.modotwitter = "Imagen";
        // The watchdog has already shown the failure, and its timer settles the status and the
        // bonus.
        if (v.tiempoagotadotwitter)
            return;
        v.vigilantetwitter.cancel();
        if (!v.imagenenviando)
            return;
        quitar(v.imagenenviando);
        auto fallo = mostrarestado(v, "tweet_fail_sent.png", anchoestado(v, v.escena().W()));
        temporizador(v, kEstadoVisible, [this, fallo](VentanaResultado& w) {
            fallo->remove_self();
            w.estadotwitter = std::string(kFallido);
            quitarbonustweet(w);
        });
    }

    void vigilantetweet(VentanaResultado& v)
    {
        // A picture attempt that runs out of time is repeated as text with a fresh limit; the
        // time-out is shown only when no attempt is left.
        if (!ultimointento(v)) {
            reintentar(v);
            return;
        }
        if (dynamic_cast<VentanaSingle*>(&v))
            v.modotwitter = "Imagen";
        s_.twitter.cerrarvista(); // a sign-in still waiting would keep the client busy
        v.tiempoagotadotwitter = true;
        quitar(v.imagenenviando);
        auto fallo = mostrarestado(v, "tweet_fail_sent.png", anchoestado(v, v.escena().W()));
        temporizador(v, kEstadoVisible, [this, fallo](VentanaResultado& w) {
            fallo->remove_self();
            w.estadotwitter = std::string(kFallido);
            quitarbonustweet(w);
            // Cleared only when the picture goes, because until then tweetpublicado() has to hold
            // back a late success.
            w.tiempoagotadotwitter = false;
        });
    }

    // The attempt with the picture failed: the same message goes again as text alone, the sending
    // picture still shown.
    void reintentar(VentanaResultado& v)
    {
        // Raised here as well as in enviartweet(), because a tour waits 500 ms before sending and
        // an answer to the old attempt could arrive in between. A first attempt numbered 1 is
        // followed by 2 here and 3 when the text goes out.
        ++tweet(v).intento;
        v.modotwitter = "Texto";
        // twitter() starts only from the unsent or failed status, so without this the retry would
        // be ignored as a press during a share.
        v.estadotwitter = std::string(kFallido);
        platform::log_line("statustweet: " + v.estadotwitter);
        twitter(v);
    }

    void quitarbonustweet(VentanaResultado& v)
    {
        auto& t = tweet(v);
        if (!t.bonus)
            return;
        t.bonus = false;
        if (auto* single = dynamic_cast<VentanaSingle*>(&v))
            single->reclasificar(modulo().ficherocompartir, -results::kBonificacion);
    }

    // ---- Helpers

    static std::weak_ptr<VentanaResultado> debil(VentanaResultado& v)
    {
        // The window must already be owned by a shared_ptr for shared_from_this() to work.
        return std::static_pointer_cast<VentanaResultado>(v.shared_from_this());
    }

    static void quitar(std::shared_ptr<platform::Image>& imagen)
    {
        if (imagen)
            imagen->remove_self();
        // The caller's pointer is emptied too, as other steps read a null sending picture as a
        // sign that the outcome has been shown.
        imagen.reset();
    }

    // A timer of the window's scene that dies with the window.
    platform::TaskHandle temporizador(VentanaResultado& v, double ms, std::function<void(VentanaResultado&)> fn)
    {
        // The callback holds the window weakly, so a pending timer does not prolong its life, and
        // checks that the window and this object are both still there.
        return v.escena().scheduler().timer(ms, [w = debil(v), fn = std::move(fn), vivo = vivo_](const platform::TimerEvent&) {
            if (auto v = w.lock(); v && *vivo)
                fn(*v);
        }, 1, v.shared_from_this());
    }

    ServiciosCompartir s_;
    EstadoFacebook fb_;
    // owner_less compares ownership and not the pointed-to object, so the map's order stays valid
    // after a window has expired.
    std::map<std::weak_ptr<VentanaResultado>, EstadoTweet, std::owner_less<std::weak_ptr<VentanaResultado>>> tweets_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);

public:
    // The game is closing: a share still running will never end, so its bonus must not stay stored.
    ~Flujos() override
    {
        quitarbonusfacebook();
        // The windows are collected first because quitarbonustweet() looks them up through
        // tweet(), which can erase entries and would disturb a loop over the map. Holding them
        // here also keeps them alive until their bonus is taken back.
        std::vector<std::shared_ptr<VentanaResultado>> abiertas;
        for (auto& [ventana, t] : tweets_)
            if (auto v = ventana.lock(); v && t.bonus)
                abiertas.push_back(v);
        for (auto& v : abiertas)
            quitarbonustweet(*v);
        *vivo_ = false;
    }
};

} // namespace

std::unique_ptr<results::FlujosCompartir> nuevoscompartir(ServiciosCompartir servicios)
{
    return std::make_unique<Flujos>(std::move(servicios));
}

} // namespace social
