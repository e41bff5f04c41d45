#include "verificacion.h"

#include "core/version.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "replays/verificador.h"

namespace boards {

namespace {

// The replay's own lines of the verification's log, for the server's log.
std::string lineasreplay(const std::string& registro)
{
    std::string lineas;
    for (std::size_t a = 0, b; a < registro.size(); a = b + 1) {
        b = registro.find('\n', a);
        if (b == std::string::npos)
            b = registro.size();
        const std::string_view linea = std::string_view(registro).substr(a, b - a);
        if (linea.rfind("replay:", 0) == 0)
            lineas += std::string(linea) + "; ";
    }
    return platform::log_excerpt(lineas, 300);
}

} // namespace

Verificacion::Verificacion(std::filesystem::path recursos, std::filesystem::path temporal)
    : recursos_(std::move(recursos)), temporal_(std::move(temporal)), version_(core::version_text())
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

Veredicto Verificacion::reproducir(std::string_view texto, const Esperado& esperado) const
{
    replays::OpcionesVerificacion opciones;
    opciones.recursos = recursos_;
    opciones.temporal = temporal_;
    opciones.permitirautojugador = esperado.autojugador;
    if (!esperado.ticket.empty())
        opciones.ticket = esperado.ticket;
    if (!esperado.tablero.empty())
        opciones.tablero = esperado.tablero;
    opciones.semilla = esperado.semilla;
    const replays::Veredicto v = replays::verificarrepeticion(texto, opciones);
    Veredicto veredicto;
    for (const auto& ronda : v.rondas)
        veredicto.puntos += ronda.repetida ? ronda.repetidos : 0;
    if (v.desenlace == replays::Desenlace::Error) {
        // The verification could not run here (no resources, the platform did not start): not the replay's
        // fault, so the job is left for a verifier that can.
        veredicto.interrumpido = true;
        veredicto.detalle = v.motivo;
        return veredicto;
    }
    veredicto.motivo = replays::codigorazon(v.desenlace);
    const std::string lineas = lineasreplay(v.registro);
    veredicto.detalle = v.verificada() ? lineas : v.motivo + (lineas.empty() ? "" : "; " + lineas);
    return veredicto;
}

} // namespace boards
