/*
 * Tests the optional ticket line of a replay: where it is written, that it reads back unchanged,
 * and which values are refused. A one-round replay is built with a given ticket and passed through
 * escribirrepeticion and leerrepeticion. The reader returns either the replay or a reason as text.
 */
#include "replays/repeticion.h"

#include <gtest/gtest.h>

namespace {

using namespace replays;

Repeticion conbillete(const std::string& billete)
{
    Ronda r;
    r.billete = billete;
    r.pantalla = "Fixed Balls";
    r.escena = "bolas";
    r.fichero = "puntuacion_bolas.xml";
    r.azar = {1, 2, 3, 4};
    r.frames = 10;
    r.puntos = 500;
    return Repeticion{"Tarvexa 0.1.0", "47353b72da24964e", {r}};
}

TEST(ReplayTicket, TheTicketLineFollowsRoundAndReadsBack)
{
    const std::string texto = escribirrepeticion(conbillete("t-42_a.b"));
    EXPECT_NE(texto.find("round\nticket t-42_a.b\nscreen "), std::string::npos) << texto;
    auto leido = leerrepeticion(texto, "Tarvexa 0.1.0", "");
    // The std::get after << runs only if the assertion fails, when the variant holds the reason.
    // On success it would throw.
    ASSERT_TRUE(std::holds_alternative<Repeticion>(leido)) << std::get<std::string>(leido);
    EXPECT_EQ(std::get<Repeticion>(leido).rondas.front().billete, "t-42_a.b");

    // A round without a ticket is written as before: no ticket line at all.
    const std::string sin = escribirrepeticion(conbillete(""));
    EXPECT_EQ(sin.find("ticket"), std::string::npos);
    auto leidosin = leerrepeticion(sin, "Tarvexa 0.1.0", "");
    ASSERT_TRUE(std::holds_alternative<Repeticion>(leidosin));
    EXPECT_EQ(std::get<Repeticion>(leidosin).rondas.front().billete, "");
}

TEST(ReplayTicket, ABadTicketLineIsRefusedWithItsLine)
{
    const std::string bueno = escribirrepeticion(conbillete("abc"));
    // In turn: nothing after the key, a space, slashes, 129 characters, a control character and a
    // bare "..".
    for (const std::string& malo : {std::string(), std::string("a b"), std::string("a/../b"), std::string(129, 'x'), std::string("t\x01"), std::string("..")}) {
        std::string texto = bueno;
        // Ten is the length of "ticket abc", so the rest of the text stays valid.
        texto.replace(texto.find("ticket abc"), 10, "ticket " + malo);
        auto leido = leerrepeticion(texto, "Tarvexa 0.1.0", "");
        ASSERT_TRUE(std::holds_alternative<std::string>(leido)) << malo;
        EXPECT_NE(std::get<std::string>(leido).find("bad ticket line"), std::string::npos) << std::get<std::string>(leido);
    }
}

} // namespace
