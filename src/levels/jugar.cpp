/*
 * Finds a screen in the catalogue and starts it; the 1-based position buscarpantalla returns is
 * the index jugarpantalla takes.
 */
#include "levels/jugar.h"

#include "platform/runtime/log.h"

namespace levels {

namespace {
using core::campo;
} // namespace

std::optional<std::size_t> buscarpantalla(const core::GameState& estado, const std::string& nombre)
{
    // Field 1 is tried over the whole catalogue before field 2, so a late name match beats an
    // early scene match.
    for (std::size_t campobuscado : {std::size_t{1}, std::size_t{2}})
        for (std::size_t i = 1; i <= estado.infopantallas.child.size(); ++i)
            if (campo(estado.infopantallas.child[i - 1], campobuscado) == nombre)
                return i;
    return std::nullopt;
}

void jugarpantalla(platform::App& app, core::GameState& estado, std::size_t indice)
{
    const core::XmlNode* pantalla = estado.infopantallas.child_at(indice);
    // With no node, mode, score file and scene stay as they were.
    if (!pantalla)
        return;
    estado.actualizar_modalidad("Single-Seleccionar");
    estado.actualizar_ficheropuntuacion(campo(*pantalla, 3), campo(*pantalla, 1), campo(*pantalla, 2),
                                        std::string_view(campo(*pantalla, 7)));
    app.scenes().go_to(campo(*pantalla, 2), {platform::Effect::Fade, 1000});
}

} // namespace levels
