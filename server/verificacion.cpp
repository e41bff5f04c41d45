/*
 * Plays a submitted replay through the game's own simulation, headless, and turns the outcome into
 * a Veredicto. A text first passes through leer; reproducir then plays it in the kept game, and
 * anything short of a full match there discards that game and hands the replay to reproducirsolo,
 * whose verdict stands. Both ways share the options, the frame bound, the log filter and the
 * judging of the result. The kept game changes behind const methods and no lock guards it here, so
 * calls on one object must not overlap.
 */
#include "verificacion.h"

#include "core/startup.h"
#include "core/version.h"
#include "escenas.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "replays/grabadora.h"
#include "replays/reproductor.h"

namespace boards {

namespace {

platform::AppOptions opcionesjuego(const std::filesystem::path& recursos, const std::filesystem::path& documentos, int ancho,
                                   int alto)
{
    platform::AppOptions opciones;
    opciones.headless = true;
    opciones.resources = recursos;
    opciones.data_dir = documentos;
    opciones.width = ancho;
    opciones.height = alto;
    // The same seed for the kept game and for a game of its own, so both start alike.
    opciones.seed = 1;
    opciones.seed_given = true;
    return opciones;
}

// A bound on the frames, beyond the rounds' own, their transitions and the replayer's margin.
long long framesmaximos(const replays::Repeticion& repeticion)
{
    // Two rounds of 1000 and 2000 frames give 600 + 1900 + 2900 = 5400.
    long long frames = 600;
    for (const auto& r : repeticion.rondas)
        frames += r.frames + 900;
    return frames;
}

// The replay's own lines of the game's log, and whether a signal stopped the game.
std::string lineasreplay(const std::string& registro, bool& senal)
{
    std::string lineas;
    // A last line without a newline is read too: b becomes the size, and a = b + 1 ends the loop.
    for (std::size_t a = 0, b; a < registro.size(); a = b + 1) {
        b = registro.find('\n', a);
        if (b == std::string::npos)
            b = registro.size();
        const std::string_view linea = std::string_view(registro).substr(a, b - a);
        if (linea.rfind("replay:", 0) == 0)
            lineas += std::string(linea) + "; ";
        // Only ever set to true here, so the caller passes it in as false.
        if (linea.rfind("Signal ", 0) == 0)
            senal = true;
    }
    return platform::log_excerpt(lineas, 300);
}

// Takes v with the log's findings already in it and adds the reason and the score. An interruption
// goes first, so that a stopped machine never counts as a refused replay.
Veredicto veredicto(const std::optional<replays::Resultado>& resultado, Veredicto v)
{
    if (v.interrumpido)
        return v;
    // A round that gave its score with another display or hits digest fails the replay too (code 3), but
    // its reason is the display's.
    using Diferencia = replays::Resultado::Diferencia;
    // With 5000 points recorded and 5000 played, a tree difference gives "display"; with 4990
    // played it gives "score".
    const bool soloarbol = resultado && resultado->puntos == resultado->grabados &&
                           (resultado->diferencia == Diferencia::Arbol || resultado->diferencia == Diferencia::Aciertos);
    if (!resultado || (resultado->codigo != 0 && !soloarbol)) {
        v.motivo = "score";
        if (resultado)
            v.puntos = resultado->puntos;
        // Only when the log had no replay line, which would tell more.
        if (!resultado && v.detalle.empty())
            v.detalle = "the replay never came to its score";
        return v;
    }
    v.puntos = resultado->puntos;
    // Differing trees give "display" even when the replay ended with code 0.
    if (soloarbol || resultado->otrosarboles > 0)
        v.motivo = "display";
    return v;
}

} // namespace

// A headless game kept between replays: started once, its scenes cleared after each replay.
struct Verificacion::Juego {
    int ancho, alto;
    // The scenes and the recorder are built on app and estado, so they are declared after them:
    // members are destroyed in reverse order.
    platform::App app;
    core::GameState estado;
    std::unique_ptr<tarvexa::Escenas> escenas;
    std::unique_ptr<replays::Grabadora> grabadora;
    // Stays false when init() fails; escenas and grabadora are then null, so check it before using
    // them.
    bool listo = false;

    Juego(const std::filesystem::path& recursos, const std::filesystem::path& documentos, int w, int h)
        : ancho(w), alto(h), app(opcionesjuego(recursos, documentos, w, h))
    {
        if (!app.init())
            return;
        escenas = std::make_unique<tarvexa::Escenas>(app, estado);
        grabadora = std::make_unique<replays::Grabadora>(app, estado);
        core::arrancar(app, estado, [] {}); // the start-up without a first scene
        listo = true;
    }
};

// The scratch folder is built from the member documentos_, since the parameter is already moved
// from; this relies on the order in which the members are declared.
Verificacion::Verificacion(std::filesystem::path recursos, std::filesystem::path documentos)
    : recursos_(std::move(recursos)), documentos_(std::move(documentos)),
      desechable_(std::make_unique<platform::ScratchFolder>(documentos_)), version_(core::version_text())
{
    // An unreadable pantallas.xml counts as empty text, and construction goes on.
    huella_ = replays::huellajuego(platform::read_file(recursos_ / "pantallas.xml").value_or(""));
}

// Defined here, where Juego is complete, as unique_ptr needs to delete it.
Verificacion::~Verificacion() = default;

Verificacion::Juego& Verificacion::juego(int ancho, int alto) const
{
    if (!juego_ || juego_->ancho != ancho || juego_->alto != alto) {
        // Destroys the old game before the new one is built; assigning alone would have both alive
        // at once.
        juego_.reset();
        juego_ = std::make_unique<Juego>(recursos_, documentos_, ancho, alto);
    }
    return *juego_;
}

Veredicto Verificacion::reproducir(const replays::Repeticion& repeticion) const
{
    if (repeticion.rondas.empty())
        return Veredicto{"score", "no round", 0, false};
    {
        platform::LogCapture registro;
        // The first round's content size serves the whole replay.
        Juego& j = juego(repeticion.rondas.front().ancho, repeticion.rondas.front().alto);
        if (j.listo) {
            std::optional<replays::Resultado> resultado;
            replays::AjustesReproductor ajustes;
            // Keeps the result without asking the app to quit, since this app must serve later
            // replays; terminado() ends the loop instead.
            ajustes.alterminar = [&](const replays::Resultado& r, bool) { resultado = r; };
            {
                replays::Reproductor reproductor(j.app, j.estado, *j.grabadora, repeticion, ajustes);
                reproductor.empezar();
                const long long maximo = framesmaximos(repeticion);
                for (long long n = 0; n < maximo && !reproductor.terminado() && !j.app.quitting(); ++n)
                    j.app.step();
            }
            // The replayer is already destroyed at the brace above, before the scenes it played in
            // are cleared.
            j.app.scenes().shutdown();
            Veredicto v;
            v.detalle = lineasreplay(registro.text(), v.interrumpido);
            v = veredicto(resultado, v);
            // A "display" verdict is not final here either: only a full match keeps the game.
            if (v.motivo.empty() && !v.interrumpido)
                return v;
        }
        juego_.reset(); // whatever it left, the next replay starts in a new game
    }
    ++repetidas_;
    return reproducirsolo(repeticion);
}

std::variant<replays::Repeticion, Verificacion::Fallo> Verificacion::leer(std::string_view texto) const
{
    auto leido = replays::leerrepeticion(texto, version_, huella_);
    if (auto* r = std::get_if<replays::Repeticion>(&leido))
        return std::move(*r);
    const std::string& mensaje = std::get<std::string>(leido);
    // The reader names a damaged line; any other refusal is a version or build this server does not run.
    return Fallo{mensaje.rfind("replay damaged", 0) == 0 ? "damaged" : "version", mensaje};
}

Veredicto Verificacion::reproducirsolo(const replays::Repeticion& repeticion) const
{
    if (repeticion.rondas.empty())
        return Veredicto{"score", "no round", 0, false};
    // The game logs as it plays; a verification keeps only the replay's own lines.
    platform::LogCapture registro;
    auto opciones = opcionesjuego(recursos_, documentos_, repeticion.rondas.front().ancho, repeticion.rondas.front().alto);
    // The bound goes to the app, because run() leaves no loop here to count frames in.
    opciones.frames = framesmaximos(repeticion);
    std::optional<replays::Resultado> resultado;
    Veredicto v;
    {
        platform::App app(opciones);
        if (!app.init()) {
            // No reason is set, so a game that cannot start does not refuse the replay.
            v.interrumpido = true;
            v.detalle = "the game could not start: " + platform::log_excerpt(registro.text(), 300);
            return v;
        }
        core::GameState estado;
        tarvexa::Escenas escenas(app, estado);
        replays::Grabadora grabadora(app, estado);
        replays::AjustesReproductor ajustes;
        ajustes.alterminar = [&](const replays::Resultado& r, bool) {
            resultado = r;
            app.request_quit(0);
        };
        replays::Reproductor reproductor(app, estado, grabadora, repeticion, ajustes);
        core::arrancar(app, estado, [&] { reproductor.empezar(); });
        app.run();
    }
    // The app is gone by now, so what it logged while closing is searched too.
    v.detalle = lineasreplay(registro.text(), v.interrumpido);
    return veredicto(resultado, v);
}

} // namespace boards
