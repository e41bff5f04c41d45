#pragma once

#include "core/eventos.h"
#include "core/links.h"
#include "core/xml.h"
#include "platform/audio/audio.h"
#include "platform/storage/preferences.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One board of the leaderboard service, fields in the order the service client reads them.
struct FilaGC {
    std::string categoria;     // Game Center category
    std::string identificador; // Google Play Games board id (build configuration)
    std::string estado = "No Cargado";
    double puntuacion = 0;
    std::string puntuacionformateada = "0";
};

// Row 1 is the tour; rows 2 to 11 follow the catalogue's field 7.
inline constexpr std::array<std::string_view, 11> categoriasGC = {
    "grp.Tour",          "grp.Classic_Ducks", "grp.Crazy_Ducks",    "grp.Classic_Fix_Balls",
    "grp.Balls_in_Motion", "grp.Crazy_Balls",  "grp.Flying_Cans",    "grp.Clay_Shooting",
    "grp.Cans_Clay",     "grp.Flying_Birds",  "grp.Eagles_on_Forest",
};

// The 11 rows with their initial state; `identificadores` gives field 2 row by row (missing ones stay "").
std::vector<FilaGC> tablapuntuacionesGC(const std::vector<std::string>& identificadores);

// What the Twitter client is given at start-up. Stands in for the client until it exists.
struct TwitterCredenciales {
    std::string consumer_key;
    std::string consumer_secret;
    std::string callback; // the fan page

    bool configurado() const { return !consumer_key.empty() && !consumer_secret.empty(); }
    // Keeps the three values and logs whether they are usable; never logs the key or the secret.
    void iniciar(std::string key, std::string secret, std::string callback_url);
};

// The two bullet holes of the main menu, in panel coordinates, and the sections they fell in.
struct Agujeros {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int seccion1 = 0, seccion2 = 0;
};

// Everything shared between scenes. The app owns one; scenes get it by reference and change it through
// the actualizar_ setters (the settings tree and recieninstalado are changed in place by their owners).
class GameState {
public:
    double anchopantalla = 0;
    double altopantalla = 0;
    double ratiopantalla = 1;
    XmlNode settings;
    XmlNode infopantallas;
    double dificultad = 1;
    double sonido = 1;
    double vibracion = 1;
    std::string pospausa;
    std::string idioma;
    std::string modalidad;
    std::string ficheropuntos;
    std::string pantallaenjuego;
    std::string ficpantallaenjuego;
    double indicepuntuacionGC = 0;
    bool iniciojuego = true;
    bool recieninstalado = false;
    platform::SoundPtr sonidocargar;
    platform::SoundPtr sonidocargarretroceso;
    TwitterCredenciales TwitterManager;
    // The desktop's own choices (core/escritorio.h), in a file apart from settings.xml.
    platform::Preferences preferencias;
    EnlacesJuego enlaces; // store pages and fan pages of the build

    // Leaderboard service state.
    bool loggedIntoGC = false;
    std::vector<FilaGC> puntuacionesGC;
    std::string usuarioGC = "No name";
    std::string estadologin = "Login automatico";
    std::string estadoconexion = "Normal";
    // Called with the language folder the screens will draw from, when start-up reads it and when it
    // changes; start-up asks the platform for that folder's resources.
    std::function<void(const std::string& idioma)> idiomaenuso;

    // The modules' meeting point: round events, the leaderboard client, the replays' store.
    Eventos eventos;
    // Set while a round plays that nobody will see the result of (a replay verified headless): a level
    // then gets nothing ready for the capture of its result picture.
    bool sincaptura = false;

    // The daily round, while its ranking is the current score file: its levels play on the day's seed and
    // difficulty, and the player's own difficulty comes back when such a level goes.
    struct RondaDiaria {
        std::string fichero;
        std::uint64_t semilla = 0;
        double dificultad = 1;
        double dificultadjugador = 1;
        std::string dia; // YYYY-MM-DD, which the round's replay carries
    };
    std::optional<RondaDiaria> diaria;
    // A round played for the world boards: its ticket and the ticket's seed, set before its level is built
    // (the level plays on the seed, the recorder writes the ticket into the round). Empty for other rounds.
    struct RondaMundial {
        std::string billete;
        std::uint64_t semilla = 0;
    };
    std::optional<RondaMundial> mundial;
    // The seed the current round plays on for its ticket: the ticket's own, or for a tour's round the
    // one its screen's place in the catalogue gives (the tour plays the catalogue in order).
    std::uint64_t semillamundial() const;
    // The mouse's aim scheme ("pointer" or "drag") a replay's round was played with, over the desktop
    // choice while it replays; never stored.
    std::optional<std::string> apuntadoronda;

    // The settings and the current screen, put back after rounds that were not the player's (a replay or
    // a demo), without the setters' log lines.
    struct Partida {
        double dificultad = 1, sonido = 1, vibracion = 1;
        std::string pospausa, idioma, modalidad, ficheropuntos, pantallaenjuego, ficpantallaenjuego;
        double indicepuntuacionGC = 0;
        std::optional<RondaDiaria> diaria;
        std::optional<std::string> apuntadoronda;
    };
    Partida guardarpartida() const;
    void restaurarpartida(const Partida& partida);

    // Private to start-up and the lifecycle events.
    std::optional<std::string> plataforma; // "Apple" or "Android" once the start event has come
    bool vistaleaderboard = false;
    Agujeros ultimosagujeros;

    // `indice` is the leaderboard row; as text it is converted like any number read from a file.
    void actualizar_ficheropuntuacion(std::string fichero, std::string pantalla, std::string escena, double indice);
    void actualizar_ficheropuntuacion(std::string fichero, std::string pantalla, std::string escena,
                                      std::string_view indice);
    void actualizar_modalidad(std::string valor);
    void actualizar_dificultad(double valor);
    void actualizar_sonido(double valor);
    void actualizar_vibracion(double valor);
    void actualizar_pospausa(std::string valor);
    void actualizar_idioma(std::string valor);
    void actualizar_iniciojuego(bool valor);
};

// A text read from a file as a number: surrounding blanks allowed, anything else unparsable gives 0.
double anumero(std::string_view texto);

// A score read from a file as a whole number: like anumero, rounded halves upward, and clamped to the
// 64-bit range instead of wrapping (a hand-edited "9300000000000000000" reads as the largest score).
long long apuntos(std::string_view texto);

} // namespace core
