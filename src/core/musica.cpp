#include "core/musica.h"

#include "core/escritorio.h"

#include <array>
#include <string_view>
#include <utility>

namespace core {

namespace {

constexpr const char* temamenus = "musica_menus.mp3";
constexpr double fundidomenus_ms = 1500;    // back from a level: the loop gives way to the theme
constexpr double fundidonivel_ms = 3000;    // as long as the banner takes to leave and the gun to rise
constexpr double bajada_ms = 400;

// Scene name -> piece. The three level families: shelves and ducks, plates and cans, birds and eagles.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> piezas{{
    {"menu", temamenus},
    {"menu_play", temamenus},
    {"menu_play_selectscreen", temamenus},
    {"menu_settings", temamenus},
    {"menu_idioma", temamenus},
    {"menu_info", temamenus},
    {"menu_moregames", temamenus},
    {"scores", temamenus},
    {"bolas", "musica_bolas.mp3"},
    {"bolas_moviles", "musica_bolas.mp3"},
    {"bolas_moviles_aleatorias", "musica_bolas.mp3"},
    {"patos", "musica_bolas.mp3"},
    {"bolas_cielo", "musica_platos.mp3"},
    {"bolas_flotantes", "musica_platos.mp3"},
    {"latas_platos", "musica_platos.mp3"},
    {"pajaros_cielo", "musica_pajaros.mp3"},
    {"pajaros_bosque", "musica_pajaros.mp3"},
}};

void reproducirpieza(platform::App& app, const std::string& pieza, double fundido_ms)
{
    auto ruta = app.resource_path(pieza);
    auto& musica = app.audio().music();
    if (!ruta) {
        // A missing piece leaves the music off rather than playing the wrong one.
        musica.stop(fundido_ms);
        return;
    }
    musica.play(*ruta, fundido_ms);
    musica.duck(1, bajada_ms);
}

} // namespace

std::string piezadeescena(const std::string& escena)
{
    for (const auto& [nombre, pieza] : piezas)
        if (nombre == escena)
            return std::string(pieza);
    return {};
}

void musicamenus(platform::App& app)
{
    reproducirpieza(app, temamenus, fundidomenus_ms);
}

void musicanivel(platform::App& app, const std::string& escena)
{
    const std::string pieza = piezadeescena(escena);
    if (!pieza.empty())
        reproducirpieza(app, pieza, fundidonivel_ms);
}

void bajarmusica(platform::App& app)
{
    app.audio().music().duck(platform::Music::ducked_level, bajada_ms);
}

void subirmusica(platform::App& app)
{
    app.audio().music().duck(1, bajada_ms);
}

void VigilanteMusica::vigilar(platform::App& app, const GameState& estado)
{
    auto& musica = app.audio().music();
    musica.set_enabled(estado.sonido == 1);
    if (estado.preferencias.version() != preferencias_) {
        preferencias_ = estado.preferencias.version();
        const std::string volumen = preferencia(estado, kPrefMusica);
        volumen_ = volumen == "off" ? 0 : volumen == "low" ? 0.4 : 1;
    }
    musica.set_volume(volumen_);
    if (app.scenes().version() != escenas_) {
        escenas_ = app.scenes().version();
        temamenus_ = piezadeescena(app.scenes().current_name()) == temamenus;
    }
    // The theme already playing at full level goes on untouched.
    if (temamenus_ &&
        (musica.current().filename() != temamenus || musica.duck_level() != 1))
        musicamenus(app);
}

} // namespace core
