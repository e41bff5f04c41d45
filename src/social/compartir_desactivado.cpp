// Sharing in a build without the network clients (the browser build): the share buttons answer with an
// alert, in the player's language, that sharing needs the desktop game. No bonus is given and no state of
// the window's share buttons changes, so the player can go on as before.
#include "social/compartir.h"

#include "core/escena.h"
#include "core/game_state.h"
#include "platform/app/app.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionsingle_ventana.h"

#include <array>
#include <string_view>

namespace social {
namespace {

struct Aviso {
    std::string_view idioma;
    std::string_view titulo;
    std::string_view mensaje;
};

// One line per language of the game; unknown languages get the English one.
constexpr std::array avisos{
    Aviso{"english", "Sharing", "Sharing on Facebook and Twitter needs the desktop game."},
    Aviso{"spanish", "Compartir", "Para compartir en Facebook y Twitter hace falta el juego de escritorio."},
    Aviso{"catala", "Compartir", "Per compartir a Facebook i Twitter cal el joc d'escriptori."},
    Aviso{"frances", "Partager", "Pour partager sur Facebook et Twitter, il faut le jeu pour ordinateur."},
    Aviso{"aleman", "Teilen", "Zum Teilen auf Facebook und Twitter brauchst du das Spiel für den Computer."},
    Aviso{"italiano", "Condividi", "Per condividere su Facebook e Twitter serve il gioco per computer."},
    Aviso{"portugues", "Partilhar", "Para partilhar no Facebook e no Twitter é preciso o jogo para computador."},
    Aviso{"indonesio", "Bagikan", "Untuk berbagi di Facebook dan Twitter diperlukan game versi desktop."},
    Aviso{"turco", "Paylaş", "Facebook ve Twitter'da paylaşmak için masaüstü oyunu gerekir."},
    Aviso{"ruso", "Поделиться", "Чтобы поделиться в Facebook и Twitter, нужна версия игры для компьютера."},
    Aviso{"chino", "分享", "在 Facebook 和 Twitter 上分享需要电脑版游戏。"},
};

const Aviso& aviso(std::string_view idioma)
{
    for (const auto& a : avisos)
        if (a.idioma == idioma)
            return a;
    return avisos.front();
}

class SinRed : public results::FlujosCompartir {
public:
    void facebook(results::VentanaResultado& v) override { avisar(v, "Facebook"); }
    void twitter(results::VentanaResultado& v) override { avisar(v, "Twitter"); }

private:
    static void avisar(results::VentanaResultado& v, std::string_view red)
    {
        auto& escena = v.escena();
        const Aviso& a = aviso(escena.estado().idioma);
        platform::log_line("Compartir no disponible en esta version: " + std::string(red));
        escena.app().services().show_alert(std::string(a.titulo), std::string(a.mensaje), {"OK"});
    }
};

class CompartirDesactivado : public CompartirEnApp {
public:
    explicit CompartirDesactivado(results::Modulo& resultados) : resultados_(resultados)
    {
        resultados_.instalarcompartir(std::make_unique<SinRed>());
    }
    ~CompartirDesactivado() override { resultados_.instalarcompartir(nullptr); }

private:
    results::Modulo& resultados_;
};

} // namespace

std::unique_ptr<CompartirEnApp> instalarcompartir(platform::App&, core::GameState&,
                                                  results::Modulo& resultados)
{
    return std::make_unique<CompartirDesactivado>(resultados);
}

} // namespace social
