/*
 * Judges a replay text and returns one verdict. Checks on the text, its round headers and the
 * caller's expectations come first, and the first that fails ends the work, so their order decides
 * which outcome a replay with several faults gets. What passes is played again in an app and game
 * state local to the call; the player's callback leaves its result in a variable that outlives
 * both, and the verdict is filled from it. The public entry point wraps this in a process-wide
 * lock and, if asked, a capture of the log.
 */
#include "replays/verificador.h"

#include "core/startup.h"
#include "core/tablamundial.h"
#include "core/version.h"
#include "core/xml.h"
#include "levels/niveles.h"
#include "platform/app/app.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "replays/cabecera.h"
#include "replays/diaria.h"
#include "replays/grabadora.h"
#include "replays/reproductor.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include <unistd.h>

namespace replays {

namespace {

// The most log text a verdict carries, 65536 bytes: a longer log keeps its beginning and loses its
// end.
constexpr std::size_t kMaximoRegistro = 64 * 1024;

std::mutex& cerrojo()
{
    static std::mutex m;
    return m;
}

// Takes the verdict by value, so a refusal keeps whatever was already filled in, such as the
// recorded rounds.
Veredicto con(Veredicto v, Desenlace d, std::string motivo)
{
    v.desenlace = d;
    v.motivo = std::move(motivo);
    return v;
}

std::string ronda(std::size_t i, const Ronda& r)
{
    return "round " + std::to_string(i + 1) + " (" + platform::log_excerpt(r.pantalla, 60) + ")";
}

// Fills the recorded half of a round's verdict. The replayed fields keep their defaults, so a
// round that is refused or not reached shows `repetida` false.
RondaVeredicto cabecera(const Ronda& r)
{
    RondaVeredicto v;
    v.ticket = r.billete;
    v.pantalla = r.pantalla;
    v.escena = r.escena;
    v.modalidad = r.modalidad;
    v.fichero = r.fichero;
    v.idioma = r.idioma;
    v.dificultad = r.dificultad;
    v.azar = r.azar;
    v.dia = r.dia;
    v.relojreal = r.relojreal;
    v.frames = r.frames;
    // The steps are measured only if there are some: minmax_element of an empty list gives the end
    // iterator, which must not be dereferenced.
    if (r.relojreal && !r.pasos.empty()) {
        for (const double p : r.pasos)
            v.pasosms += p;
        const auto [menor, mayor] = std::minmax_element(r.pasos.begin(), r.pasos.end());
        v.pasominimo = *menor;
        v.pasomaximo = *mayor;
    } else {
        v.pasosms = static_cast<double>(r.frames) * platform::FrameClock::frame_ms_virtual;
        v.pasominimo = v.pasomaximo = platform::FrameClock::frame_ms_virtual;
    }
    // Input made inside a frame's work marks the built-in player even when the round's own flag is
    // not set.
    v.autojugador = r.autojugador ||
                    std::any_of(r.entradas.begin(), r.entradas.end(), [](const Entrada& e) { return e.enmarco; });
    v.grabados = r.puntos;
    v.arbol = r.arbol;
    v.aciertos = r.aciertos;
    return v;
}

// Whether the rounds are those of a world board; else why not.
std::optional<std::string> comprobartablero(const std::string& tablero, const Repeticion& rep,
                                            const core::XmlNode& catalogo)
{
    const auto& rondas = rep.rondas;
    // The set refuses a repeated name; with the count below equal to the catalogue's, rounds on
    // screens of the catalogue must then cover it exactly once each.
    if (tablero == core::kTablaTour) {
        // By the screens' names: two screens of the catalogue can share a level scene.
        std::set<std::string> pantallas;
        for (std::size_t i = 0; i < rondas.size(); ++i) {
            if (rondas[i].modalidad.rfind("Tour-", 0) != 0)
                return ronda(i, rondas[i]) + " is not a tour's round (mode " + rondas[i].modalidad + ")";
            if (!pantallas.insert(rondas[i].pantalla).second)
                return ronda(i, rondas[i]) + " plays a screen of the tour twice";
        }
        if (rondas.size() != catalogo.child.size())
            return "a tour plays " + std::to_string(catalogo.child.size()) + " screens; this replay has " +
                   std::to_string(rondas.size()) + " rounds";
        return std::nullopt;
    }
    if (rondas.size() != 1)
        return "board " + platform::log_excerpt(tablero, 40) + " takes one round; this replay has " +
               std::to_string(rondas.size());
    const Ronda& r = rondas.front();
    if (tablero.rfind("daily-", 0) == 0) {
        if (r.dia != tablero.substr(6))
            return "the round is " + (r.dia.empty() ? std::string("no daily round") : "the daily round of " + r.dia) +
                   ", not board " + platform::log_excerpt(tablero, 40);
        return std::nullopt;
    }
    // The last dash splits the name: "bolas-2" gives the file "puntuacion_bolas.xml" and the
    // difficulty "2". The case without a dash is handled apart because npos + 1 wraps to 0 and
    // would take the whole name as the difficulty.
    const auto guion = tablero.rfind('-');
    const std::string fichero = "puntuacion_" + tablero.substr(0, guion == std::string::npos ? 0 : guion) + ".xml";
    const std::string dificultad = guion == std::string::npos ? std::string() : tablero.substr(guion + 1);
    // Difficulties are compared as text, so the board must write the number as format_number does.
    // A daily round is turned away here even if its file and difficulty fit.
    if (!r.dia.empty() || r.modalidad.rfind("Single-", 0) != 0 || r.fichero != fichero ||
        platform::format_number(r.dificultad) != dificultad)
        return "the round (" + r.fichero + ", difficulty " + platform::format_number(r.dificultad) +
               (r.dia.empty() ? "" : ", daily " + r.dia) + ") is not for board " + platform::log_excerpt(tablero, 40);
    return std::nullopt;
}

// A folder of this verification's own, removed with it.
struct CarpetaPropia {
    // Empty when the folder could not be made; the caller must check it before use, and the
    // destructor then removes nothing.
    std::filesystem::path ruta;
    explicit CarpetaPropia(const std::filesystem::path& dentro)
    {
        std::error_code ec;
        const auto base = dentro.empty() ? std::filesystem::temp_directory_path(ec) : dentro;
        // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
        // modifiable string.
        std::string patron = (base / "tarvexa-verify-XXXXXX").string();
        if (mkdtemp(patron.data()))
            ruta = patron;
    }
    ~CarpetaPropia()
    {
        // The error code overload is used so that a file that cannot be removed does not throw out
        // of the destructor.
        std::error_code ec;
        if (!ruta.empty())
            std::filesystem::remove_all(ruta, ec);
    }
    CarpetaPropia(const CarpetaPropia&) = delete;
    CarpetaPropia& operator=(const CarpetaPropia&) = delete;
};

Veredicto verificar(std::string_view texto, const OpcionesVerificacion& opciones)
{
    Veredicto v;
    if (texto.size() > kMaximoBytes)
        return con(v, Desenlace::Danada,
                   "replay damaged: " + std::to_string(texto.size()) + " bytes, more than a replay may have (" +
                       std::to_string(kMaximoBytes) + ")");
    std::error_code ec;
    if (opciones.recursos.empty() || !std::filesystem::is_directory(opciones.recursos, ec))
        return con(v, Desenlace::Error, "resource folder not found: " + opciones.recursos.string());
    // The raw text is kept beside the parsed catalogue because huellajuego takes it for the
    // fingerprint the replay is read against.
    const auto pantallas = platform::read_file(opciones.recursos / core::kFicheroPantallas);
    std::optional<core::XmlNode> catalogo;
    if (pantallas) {
        try {
            catalogo = core::XmlParser::ParseXmlText(*pantallas);
        } catch (const std::exception&) {
            catalogo.reset();
        }
    }
    if (!catalogo)
        return con(v, Desenlace::Error, "the screen catalogue cannot be read from " + opciones.recursos.string());

    // Tells a replay of another version apart from a damaged one, since both come back as an error
    // text.
    bool otraversion = false;
    auto leido = leerrepeticion(texto, core::version_text(), huellajuego(*pantallas), &otraversion);
    if (auto* error = std::get_if<std::string>(&leido))
        return con(v, otraversion ? Desenlace::Version : Desenlace::Danada, *error);
    Repeticion rep = std::move(std::get<Repeticion>(leido));
    v.version = rep.version;
    v.huella = rep.huella;
    v.formato = rep.formato;
    // Copied before the checks below so that a refusal still lists what was recorded.
    for (const Ronda& r : rep.rondas)
        v.rondas.push_back(cabecera(r));
    if (rep.formato < kFormatoRepeticion && !opciones.permitirformatoantiguo)
        return con(v, Desenlace::Version,
                   "this replay is in format " + std::to_string(rep.formato) +
                       ", without the digest of what scored on which frame: it needs the game that recorded it "
                       "(this game proves rounds of format " + std::to_string(kFormatoRepeticion) + ")");
    for (std::size_t i = 0; i < rep.rondas.size(); ++i) {
        const Ronda& r = rep.rondas[i];
        if (auto error = comprobarronda(r, *catalogo))
            return con(v, Desenlace::Danada, "replay damaged: " + ronda(i, r) + ": " + *error);
        // One app, of one width and height, plays all the rounds, so a change of size between them
        // could not be honoured.
        if (r.ancho != rep.rondas.front().ancho || r.alto != rep.rondas.front().alto)
            return con(v, Desenlace::Danada,
                       "replay damaged: " + ronda(i, r) + " was played at another size than the first round");
    }
    for (std::size_t i = 0; i < rep.rondas.size(); ++i)
        if (v.rondas[i].autojugador && !opciones.permitirautojugador)
            return con(v, Desenlace::Autojugador, ronda(i, rep.rondas[i]) + " was played by the built-in player");
    if (opciones.ticket)
        for (std::size_t i = 0; i < rep.rondas.size(); ++i)
            if (rep.rondas[i].billete != *opciones.ticket)
                return con(v, Desenlace::Ticket,
                           ronda(i, rep.rondas[i]) + " was not recorded for ticket " +
                               platform::log_excerpt(*opciones.ticket, 60) +
                               (rep.rondas[i].billete.empty() ? " (it has none)" : " (it has " + rep.rondas[i].billete + ")"));
    if (opciones.tablero)
        if (auto error = comprobartablero(*opciones.tablero, rep, *catalogo))
            return con(v, Desenlace::NoCoincide, *error);
    // A tour's rounds each play on the seed the ticket's gives its place in the tour.
    const std::size_t consemilla = opciones.tablero == core::kTablaTour ? rep.rondas.size() : 1;
    // Without the tour's board just the first round is compared; the recorded random state must
    // equal the one its seed gives.
    for (std::size_t i = 0; opciones.semilla && i < consemilla && i < rep.rondas.size(); ++i) {
        const std::uint64_t semilla = core::semillarondatour(*opciones.semilla, i);
        if (rep.rondas[i].azar != azardesemilla(semilla))
            return con(v, Desenlace::NoCoincide, ronda(i, rep.rondas[i]) + " was not played on seed " + std::to_string(semilla));
    }

    // Played again in an app of its own.
    CarpetaPropia carpeta(opciones.temporal);
    if (carpeta.ruta.empty())
        return con(v, Desenlace::Error, "cannot make a folder for the verification");
    // Removed at the end: what the game writes there need not reach the disk.
    const platform::ScratchFolder desechable(carpeta.ruta);
    platform::AppOptions o;
    o.headless = true;
    o.width = rep.rondas.front().ancho;
    o.height = rep.rondas.front().alto;
    // A fixed seed makes what runs before the first round start from the same state each time; the
    // rounds bring their own recorded random state.
    o.seed = 1;
    o.seed_given = true;
    // The folder is this verification's own: its documents and (never drawn) pictures go in it alone.
    o.data_dir = carpeta.ruta;
    o.temporary_dir = carpeta.ruta;
    o.resources = opciones.recursos;
    o.handle_signals = false;
    long long limite = 0; // frames: every round's, with the margin a round is given to come to its score
    // Rounds of 1000 and 2000 frames give 1700 + 2700 = 4400.
    for (const Ronda& r : rep.rondas)
        limite += r.frames + 700;
    // Remembers that the caller's limit is the one in force, so that running out of frames is an
    // error here and not a mismatch: with 4400 frames due, a limit of 3000 cuts, one of 5000 does
    // not.
    const bool cortada = opciones.limiteframes && *opciones.limiteframes < limite;
    if (cortada)
        limite = *opciones.limiteframes;
    std::optional<Resultado> resultado;
    {
        // The state outlives the app: a level still on screen when play stops is destroyed with the app,
        // and reads the state as it goes.
        core::GameState estado;
        platform::App app(o);
        if (!app.init())
            return con(v, Desenlace::Error, "the platform did not start for the verification");
        levels::registrarniveles(app, estado);
        // Before anything that runs per frame, as in the game: the recorder counts each frame first.
        Grabadora grabadora(app, estado);
        AjustesReproductor ajustes;
        // The result is copied out because the player dies with the block, and the quit request
        // ends the stepping loop.
        ajustes.alterminar = [&](const Resultado& r, bool) {
            resultado = r;
            app.request_quit(r.codigo);
        };
        // `rep` is moved away here, so the size, the frame limit and the copied headers had to be
        // taken before.
        Reproductor reproductor(app, estado, grabadora, std::move(rep), std::move(ajustes));
        core::arrancar(app, estado, [&] { reproductor.empezar(); });
        for (long long pasos = 0; !app.quitting() && pasos < limite; ++pasos)
            app.step();
    }
    if (!resultado && cortada)
        return con(v, Desenlace::Error, "stopped after " + std::to_string(limite) + " frames");
    // Its rounds' own frames and the margin passed without their scores: the replay's fault, not the
    // verification's.
    if (!resultado)
        return con(v, Desenlace::PuntosDistintos, "the replay did not come to an end within its frames");
    // The result holds the rounds played so far, so after an early end the later entries stay
    // unreplayed.
    for (std::size_t i = 0; i < resultado->rondas.size() && i < v.rondas.size(); ++i) {
        const RondaRepetida& r = resultado->rondas[i];
        v.rondas[i].repetida = r.terminada;
        v.rondas[i].repetidos = r.puntos;
        v.rondas[i].arbolrepetido = r.arbol;
        v.rondas[i].aciertosrepetidos = r.aciertos;
    }
    switch (resultado->diferencia) {
    case Resultado::Diferencia::Ninguna: return con(v, Desenlace::Verificada, "");
    case Resultado::Diferencia::Puntos:
    case Resultado::Diferencia::SinPuntos: return con(v, Desenlace::PuntosDistintos, resultado->motivo);
    case Resultado::Diferencia::Arbol: return con(v, Desenlace::ArbolDistinto, resultado->motivo);
    case Resultado::Diferencia::Aciertos: return con(v, Desenlace::AciertosDistintos, resultado->motivo);
    }
    return con(v, Desenlace::Error, "unknown outcome");
}

} // namespace

const char* codigorazon(Desenlace d)
{
    switch (d) {
    case Desenlace::Verificada: return "";
    case Desenlace::PuntosDistintos: return "score";
    case Desenlace::ArbolDistinto:
    case Desenlace::AciertosDistintos: return "display";
    case Desenlace::Danada: return "damaged";
    case Desenlace::Version: return "version";
    case Desenlace::Ticket: return "ticket";
    case Desenlace::NoCoincide: return "mismatch";
    case Desenlace::Autojugador: return "built_in_player";
    case Desenlace::Error: return "error";
    }
    return "error";
}

int codigosalida(Desenlace d)
{
    switch (d) {
    case Desenlace::Verificada: return 0;
    case Desenlace::PuntosDistintos:
    case Desenlace::ArbolDistinto:
    case Desenlace::AciertosDistintos: return 3;
    case Desenlace::Error: return 1;
    // The outcomes decided before play: damaged, version, ticket, mismatch and built-in player.
    default: return 2;
    }
}

Veredicto verificarrepeticion(std::string_view texto, const OpcionesVerificacion& opciones)
{
    // Taken before the log capture, since the log too is one per process, and released after it if
    // verificar throws.
    const std::lock_guard<std::mutex> cerrado(cerrojo());
    std::optional<platform::LogCapture> registro;
    if (opciones.capturarregistro)
        registro.emplace();
    Veredicto v = verificar(texto, opciones);
    // Read only after verificar has returned, so lines logged while its app shuts down are
    // included.
    if (registro) {
        v.registro = registro->snapshot().substr(0, kMaximoRegistro);
        registro.reset();
    }
    return v;
}

} // namespace replays
