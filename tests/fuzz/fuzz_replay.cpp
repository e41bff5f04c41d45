// The replay reader and playback on any text: a file is read or refused with a reason; one that is read
// writes back to a text that reads the same; and a replay that is read is played again for a bounded
// number of frames, headless, to a verdict. Nothing crashes, hangs or trips the sanitizers.
#include "core/version.h"
#include "replays/repeticion.h"
#include "replays/verificador.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    auto leido = replays::leerrepeticion(texto, core::version_text(), "");
    if (auto* error = std::get_if<std::string>(&leido)) {
        if (error->empty() || error->size() > 1000)
            std::abort(); // every refusal says why, in one bounded line
        return 0;
    }
    // What was read writes back to a text that reads the same.
    const std::string escrito = replays::escribirrepeticion(std::get<replays::Repeticion>(leido));
    auto otra = replays::leerrepeticion(escrito, core::version_text(), "");
    if (!std::holds_alternative<replays::Repeticion>(otra) ||
        replays::escribirrepeticion(std::get<replays::Repeticion>(otra)) != escrito)
        std::abort();

    replays::OpcionesVerificacion opciones;
    opciones.recursos = TARVEXA_RESOURCE_DIR;
    opciones.permitirautojugador = true;
    opciones.permitirformatoantiguo = true;
    opciones.limiteframes = 1200;
    const auto v = replays::verificarrepeticion(texto, opciones);
    if (!v.verificada() && v.motivo.empty())
        std::abort();
    return 0;
}
