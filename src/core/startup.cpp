/*
 * Builds the initial GameState and hands the app over to its first scene. arrancar works through
 * the build configuration, settings and preferences, screen data, sounds and leaderboard, then
 * registers the lifecycle and frame callbacks, and changes scene last. The heaviest step is
 * cargarsettings, which reconciles the player's settings.xml with the shipped copy when the file
 * is missing or damaged, its version differs or a value is out of range. Later steps read state
 * that earlier ones filled, so their order matters.
 */
#include "core/startup.h"

#include "core/escritorio.h"
#include "core/leaderboard.h"
#include "core/lifecycle.h"
#include "core/musica.h"
#include "core/scale.h"
#include "core/settings.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace core {

namespace {

using platform::Folder;

constexpr std::string_view kVersion = "numeroversion";
// The tour files changed shape in 2.0: an upgrade to it starts the tour ranking afresh.
constexpr std::string_view kVersionReajuste = "2.0";

// An absent key gives an empty string, so an incomplete build file does not stop the start-up.
std::string valor(const platform::ConfigValues& configuracion, const std::string& clave)
{
    const auto it = configuracion.find(clave);
    return it != configuracion.end() ? it->second : std::string();
}

// Reads the keys under one prefix: "mosaiko" looks up mosaiko.ios_id and mosaiko.android_package.
// Without a package name the web address stays empty.
PaginaTienda paginatienda(const platform::ConfigValues& configuracion, const std::string& prefijo)
{
    PaginaTienda pagina;
    pagina.tienda.ios_app_id = valor(configuracion, prefijo + ".ios_id");
    pagina.tienda.android_package = valor(configuracion, prefijo + ".android_package");
    pagina.tienda.android_stores = {"google", "amazon"};
    // A desktop has no store app: it shows the package's page on the web instead.
    if (!pagina.tienda.android_package.empty())
        pagina.web = "https://play.google.com/store/apps/details?id=" + platform::percent_encode(pagina.tienda.android_package);
    return pagina;
}

std::string version(const XmlNode& raiz)
{
    const auto it = raiz.properties.find(std::string(kVersion));
    return it != raiz.properties.end() ? it->second : std::string();
}

// Uses the error_code form of remove, so a failed deletion does not throw and start-up goes on.
void borrardocumento(const platform::Folders& folders, std::string_view nombre)
{
    if (const auto ruta = folders.resolve(Folder::Documents, nombre)) {
        std::error_code ec;
        std::filesystem::remove(*ruta, ec); // a file that is not there is already gone
    }
}

// Returns null when the name does not resolve to a file in the resource folder.
platform::SoundPtr cargarsonido(platform::App& app, std::string_view nombre)
{
    const auto ruta = app.folders().resolve(Folder::Resource, nombre);
    return ruta ? app.audio().load_sound(*ruta) : nullptr;
}

// The shipped settings, or nothing (logged) when they cannot be read.
std::optional<XmlNode> cargarenviado(const platform::Folders& folders, const XmlParser& parser)
{
    // A parse error is caught here so that an unreadable shipped copy only disables the version
    // comparison and the repairs in cargarsettings.
    try {
        auto enviado = parser.loadFile(kFicheroSettings, folders, Folder::Resource);
        if (enviado && !defectosettings(*enviado))
            return enviado;
    } catch (const XmlParseError& e) {
        platform::log_line(std::string("The shipped settings.xml cannot be read: ") + e.what());
    }
    return std::nullopt;
}

// Takes a snapshot of the tree: difficulty, sound and vibration become numbers, the other two stay
// text. A later change to the tree does not reach these fields by itself.
void copiarvalores(GameState& estado)
{
    estado.dificultad = anumero(valorsetting(estado.settings, entrada_dificultad));
    estado.sonido = anumero(valorsetting(estado.settings, entrada_sonido));
    estado.vibracion = anumero(valorsetting(estado.settings, entrada_vibracion));
    estado.pospausa = valorsetting(estado.settings, entrada_pospausa);
    estado.idioma = valorsetting(estado.settings, entrada_idioma);
}

} // namespace

// A build file that is missing or cannot be read gives an empty table, from which every lookup
// returns an empty string.
platform::ConfigValues leerconfiguracion(const platform::Folders& folders)
{
    const auto ruta = folders.resolve(Folder::Resource, kFicheroBuild);
    auto configuracion = ruta ? platform::read_config_file(*ruta) : std::nullopt;
    return configuracion ? std::move(*configuracion) : platform::ConfigValues{};
}

EnlacesJuego leerenlaces(const platform::ConfigValues& configuracion)
{
    EnlacesJuego enlaces;
    enlaces.juego = paginatienda(configuracion, "app");
    enlaces.mosaiko = paginatienda(configuracion, "mosaiko");
    enlaces.mosaikofree = paginatienda(configuracion, "mosaiko_free");
    enlaces.fanpagejuego = valor(configuracion, "app.fan_page");
    enlaces.fanpagemosaiko = valor(configuracion, "mosaiko.fan_page");
    enlaces.webplataforma = valor(configuracion, "platform.web_site");
    enlaces.correosoporte = valor(configuracion, "app.support_email");
    return enlaces;
}

// Keeps one slot per category in the order of categoriasGC. A missing identifier leaves an empty
// string in its place instead of shifting the boards after it.
std::vector<std::string> identificadoresGC(const platform::ConfigValues& configuracion)
{
    std::vector<std::string> ids;
    for (const auto categoria : categoriasGC)
        ids.push_back(valor(configuracion, "leaderboard." + std::string(categoria)));
    return ids;
}

void cargarsettings(GameState& estado, const platform::Folders& folders, const XmlParser& parser)
{
    limpiartemporales(folders);
    estado.recieninstalado = false;
    // Holds the shipped version when it differs from the saved one. It is set only alongside a
    // sound saved tree, so a freshly copied file is never rewritten for its version.
    std::optional<std::string> pendiente;
    std::optional<XmlNode> guardado;

    const auto enviado = cargarenviado(folders, parser);
    if (!ficherovacio(folders, kFicheroSettings, Folder::Documents)) {
        // A damaged copy is moved aside here and then treated as a missing one.
        guardado = cargardocumento(folders, kFicheroSettings);
        // Covers a file that parses as XML but has the wrong layout. Resetting guardado sends it
        // down the same path as a missing file.
        if (guardado)
            if (const auto defecto = defectosettings(*guardado)) {
                apartardanado(folders, kFicheroSettings, *defecto);
                guardado.reset();
            }
        // Versions are compared as text and only for inequality, so a lower shipped version counts
        // as a change too.
        if (guardado && enviado && version(*enviado) != version(*guardado))
            pendiente = version(*enviado);
        // An empty pendiente compares unequal, so matching versions delete nothing. Saved "1.9"
        // with shipped "2.0" removes both tour files; saved "2.0" with shipped "2.1" keeps them.
        if (pendiente == kVersionReajuste) {
            platform::log_line("--------- REAJUSTANDO PANTALLAS ---------");
            borrardocumento(folders, "puntuaciontour.xml");
            borrardocumento(folders, "tourencurso.xml");
        }
    }
    if (!guardado) {
        copiarfichero(folders, kFicheroSettings, Folder::Resource, kFicheroSettings, Folder::Documents);
        // Also set when a damaged file is replaced, so that player too starts on the language
        // menu.
        estado.recieninstalado = true;
        guardado = cargardocumento(folders, kFicheroSettings);
    }
    if (!guardado && enviado) {
        // A folder that cannot be written (read-only, full): play on the shipped settings, kept in memory.
        platform::log_line("settings.xml cannot be stored in " + folders.root(Folder::Documents).string() +
                           "; the shipped settings are used and changes to them cannot be saved");
        // Copied rather than moved, because enviado is still needed for the repair step below.
        guardado = enviado;
    }
    // With neither a stored nor a shipped tree the state gets an empty one, from which
    // valorsetting returns "" for each entry.
    estado.settings = guardado ? std::move(*guardado) : XmlNode{};

    bool reescribir = false;
    // Only the version changes: the player's choices survive the upgrade.
    if (pendiente) {
        estado.settings.properties[std::string(kVersion)] = *pendiente;
        reescribir = true;
    }
    if (enviado)
        if (const auto reparadas = repararsettings(estado.settings, *enviado); !reparadas.empty()) {
            std::string cuales;
            // Positions 1 and 5 build the text "entry 1, 5".
            for (const auto k : reparadas)
                cuales += (cuales.empty() ? "entry " : ", ") + std::to_string(k);
            // The player's own file is kept as it was; the repaired one takes its place.
            apartardanado(folders, kFicheroSettings, cuales + " out of range, set to the shipped value");
            reescribir = true;
        }
    // A new version and repaired values share this single write, made once both are in the tree.
    if (reescribir)
        guardarsettings(estado.settings, folders);
    platform::log_line("VERSION SETTINGS: " + version(estado.settings));
    platform::log_line(std::string(44, '-'));
}

// Expects app and estado to outlive the callbacks registered here, since those keep references to
// both.
void arrancar(platform::App& app, GameState& estado, const std::function<void()>& entrada)
{
    const platform::Folders& folders = app.folders();
    const platform::ConfigValues configuracion = leerconfiguracion(folders);
    estado.enlaces = leerenlaces(configuracion);

    const auto secretos = platform::load_twitter_secrets();
    // Absent secrets do not stop the start-up. The fan page comes from estado.enlaces, which
    // therefore has to be filled first.
    estado.TwitterManager.iniciar(secretos ? secretos->consumer_key : std::string(),
                                  secretos ? secretos->consumer_secret : std::string(), estado.enlaces.fanpagejuego);

    const XmlParser parser;

    estado.loggedIntoGC = false;
    estado.vistaleaderboard = false;
    // Stays unset until the start event, when arranque names the platform on an iOS or Android
    // device.
    estado.plataforma.reset();

    app.services().hide_status_bar();

    estado.anchopantalla = app.content_width();
    estado.altopantalla = app.content_height();
    // A content area of 1024 x 768 has a mean ratio of about 1.13, which snaps to 1 and fits both
    // axes.
    estado.ratiopantalla = calcularratiopantalla(estado.anchopantalla, estado.altopantalla);

    cargarsettings(estado, folders, parser);
    cargarpreferencias(estado, folders);

    auto pantallas = parser.loadFile(kFicheroPantallas, folders, Folder::Resource);
    estado.infopantallas = pantallas ? std::move(*pantallas) : XmlNode{};

    estado.indicepuntuacionGC = 0;
    estado.pantallaenjuego.clear();
    estado.ficheropuntos.clear();
    estado.ficpantallaenjuego.clear();
    estado.modalidad.clear();

    // Has to follow cargarsettings, which fills the tree, and precede the idiomaenuso call below,
    // which needs the language.
    copiarvalores(estado);
    estado.idiomaenuso = [&app](const std::string& idioma) { app.need_resources(idioma); };
    estado.idiomaenuso(estado.idioma);

    estado.iniciojuego = true;

    estado.sonidocargar = cargarsonido(app, "cargarifle_avance.mp3");
    estado.sonidocargarretroceso = cargarsonido(app, "cargarifle_retroceso.mp3");
    app.audio().set_volume(1);

    estado.puntuacionesGC = tablapuntuacionesGC(identificadoresGC(configuracion));
    estado.usuarioGC = "No name";
    platform::log_line("Array maximo: " + std::to_string(estado.puntuacionesGC.size()));
    // Installed before the lifecycle handler is registered, because on iOS the start event logs in
    // through this client.
    instalarclienteGC(app, estado);

    app.on_lifecycle([&app, &estado](platform::LifecycleEvent evento) {
        // The scene name is asked for when the event arrives, so a resume is judged by the scene
        // on screen at that moment.
        eventosistema(estado, app.services(), app.scenes().current_name(), evento);
    });
    // The watcher lives inside the callback, which is mutable because it remembers the last
    // versions seen between frames. Its initial versions are the largest 64-bit value, so the
    // first frame normally reads both the preferences and the scene.
    app.on_frame([&app, &estado, vigilante = VigilanteMusica{}](double) mutable { vigilante.vigilar(app, estado); });

    // Multitouch needs no switch here: the platform always delivers every finger.

    if (entrada) {
        // A caller that passes entrada takes over the choice of first scene, with all the state
        // and callbacks above already in place.
        entrada();
        return;
    }
    const platform::Transition fundido{platform::Effect::Fade, 1000};
    app.scenes().go_to(estado.recieninstalado ? "menu_idioma" : "menu", fundido);
}

} // namespace core
