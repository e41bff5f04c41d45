#include "verificacion.h"

#include "core/startup.h"
#include "core/version.h"
#include "escenas.h"
#include "platform/files.h"
#include "platform/log.h"
#include "replays/grabadora.h"
#include "replays/reproductor.h"

namespace boards {

Verificacion::Verificacion(std::filesystem::path recursos, std::filesystem::path documentos)
    : recursos_(std::move(recursos)), documentos_(std::move(documentos)), version_(core::version_text())
{
    huella_ = replays::huellajuego(platform::read_file(recursos_ / "pantallas.xml").value_or(""));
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

Veredicto Verificacion::reproducir(const replays::Repeticion& repeticion) const
{
    Veredicto v;
    if (repeticion.rondas.empty()) {
        v.motivo = "score";
        return v;
    }
    // The game logs as it plays; a verification keeps only the replay's own lines.
    platform::LogCapture registro;
    platform::AppOptions opciones;
    opciones.headless = true;
    opciones.resources = recursos_;
    opciones.data_dir = documentos_;
    opciones.width = repeticion.rondas.front().ancho;
    opciones.height = repeticion.rondas.front().alto;
    opciones.seed = 1;
    opciones.seed_given = true;
    // A bound on the frames, beyond the rounds' own, their transitions and the replayer's margin.
    long long frames = 600;
    for (const auto& r : repeticion.rondas)
        frames += r.frames + 900;
    opciones.frames = frames;

    std::optional<replays::Resultado> resultado;
    {
        platform::App app(opciones);
        if (!app.init()) {
            v.interrumpido = true;
            v.detalle = "the game could not start: " + platform::log_excerpt(registro.text(), 300);
            return v;
        }
        core::GameState estado;
        tarvexa::registrarescenas(app, estado);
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
    std::string lineas;
    for (std::size_t a = 0, b; a < registro.text().size(); a = b + 1) {
        b = registro.text().find('\n', a);
        if (b == std::string::npos)
            b = registro.text().size();
        const std::string_view linea = std::string_view(registro.text()).substr(a, b - a);
        if (linea.rfind("replay:", 0) == 0)
            lineas += std::string(linea) + "; ";
        if (linea.rfind("Signal ", 0) == 0)
            v.interrumpido = true;
    }
    v.detalle = platform::log_excerpt(lineas, 300);
    if (v.interrumpido)
        return v;
    if (!resultado || resultado->codigo != 0) {
        v.motivo = "score";
        if (resultado)
            v.puntos = resultado->puntos;
        if (!resultado && v.detalle.empty())
            v.detalle = "the replay never came to its score";
        return v;
    }
    v.puntos = resultado->puntos;
    if (resultado->otrosarboles > 0)
        v.motivo = "display";
    return v;
}

} // namespace boards
