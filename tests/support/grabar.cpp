/*
 * Plays one round headless in a harness of its own and turns it into replay text. The recorder,
 * its end callback and the built-in player are all in place before the round starts. Frames then
 * run until the callback delivers the round, which is written out with the recorder's version and
 * huella.
 */
#include "support/grabar.h"

#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "replays/grabadora.h"
#include "replays/repeticion.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace testing_support {

replays::OpcionesVerificacion opcionesverificacion()
{
    replays::OpcionesVerificacion o;
    o.recursos = TARVEXA_RESOURCE_DIR;
    o.permitirautojugador = true;
    return o;
}

std::string grabarronda(const std::string& pantalla, std::uint64_t semilla, std::optional<replays::Dia> dia,
                        const std::string& ticket)
{
    HarnessOptions opciones;
    opciones.seed = semilla;
    Harness h(opciones);
    replays::Grabadora grabadora(h.app(), h.state());
    grabadora.autojugador(true);
    if (!ticket.empty())
        grabadora.ticket(ticket);
    replays::Repeticion rep{grabadora.version(), grabadora.huella(), {}};
    grabadora.alterminar([&rep](const replays::Ronda& r, const replays::Grabadora::Guardada&) {
        rep.rondas.push_back(r);
        return std::string();
    });
    levels::AjustesAutojugador ajustes;
    ajustes.semilla = semilla;
    const auto jugador = levels::instalarautojugador(h.app(), ajustes);
    // With `dia` given, `pantalla` only names the round in the failure message; otherwise a name
    // that buscarpantalla does not find plays screen 1.
    if (dia)
        replays::jugarreto(h.app(), h.state(), replays::retodiario(*dia, h.state().infopantallas.child.size()));
    else
        levels::jugarpantalla(h.app(), h.state(), levels::buscarpantalla(h.state(), pantalla).value_or(1));
    // The bound makes a round that never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 20000 && rep.rondas.empty(); ++i)
        h.app().step();
    EXPECT_EQ(rep.rondas.size(), 1u) << pantalla << " never came to its score";
    return replays::escribirrepeticion(rep);
}

} // namespace testing_support
