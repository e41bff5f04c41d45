// The rules of a submission that need no replaying, on rounds made to measure: who holds the ticket, what
// the round names, and the real-time bounds of its clock.

#include "reglas.h"

#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using boards::comprobarsubmision;

struct Caso {
    std::string nombre;
    std::function<void(replays::Repeticion&, boards::TicketGuardado&)> cambiar;
    std::string motivo; // empty: accepted
    bool relojvirtual = false;
};

TEST(BoardsRules, EachRuleAndTheBoundsOfARealClock)
{
    // A person's round of 3000 frames of 20 ms (60 s of play) for ticket "t1", finished 61 s after the ticket.
    replays::Ronda ronda;
    ronda.billete = "t1";
    ronda.pantalla = "Fixed Balls";
    ronda.escena = "bolas";
    ronda.modalidad = "Single-Seleccionar";
    ronda.fichero = "puntuacion_bolas.xml";
    ronda.dificultad = 2;
    ronda.azar = platform::Random(77).state();
    ronda.relojreal = true;
    ronda.frames = 3000;
    ronda.pasos.assign(3000, 20);
    ronda.entradas = {{10, false, platform::TouchInput{platform::TouchPhase::Began, 1, 100, 100}}};
    const replays::Repeticion base{"v", "h", {ronda}};
    boards::TicketGuardado ticket;
    ticket.id = "t1";
    ticket.jugador = 5;
    ticket.ronda = {"bolas-2", "Fixed Balls", "bolas", "puntuacion_bolas.xml", 2, 77, false};
    ticket.segundos = 61;
    ticket.sha256 = "abc";

    using R = replays::Repeticion;
    using T = boards::TicketGuardado;
    const std::vector<Caso> casos = {
        {"as played", [](R&, T&) {}, ""},
        {"recorded for another ticket", [](R& r, T&) { r.rondas[0].billete = "t2"; }, "ticket"},
        {"two rounds", [](R& r, T&) { r.rondas.push_back(r.rondas[0]); }, "mismatch"},
        {"another screen", [](R& r, T&) { r.rondas[0].pantalla = "Classic Ducks"; }, "mismatch"},
        {"another ranking", [](R& r, T&) { r.rondas[0].fichero = "retodiario.xml"; }, "mismatch"},
        {"another difficulty", [](R& r, T&) { r.rondas[0].dificultad = 3; }, "mismatch"},
        {"the tour's mode", [](R& r, T&) { r.rondas[0].modalidad = "Tour"; }, "mismatch"},
        {"another seed", [](R& r, T&) { r.rondas[0].azar = platform::Random(78).state(); }, "mismatch"},
        {"the built-in player", [](R& r, T&) { r.rondas[0].entradas[0].enmarco = true; }, "built_in_player"},
        {"the built-in player, allowed", [](R& r, T&) { r.rondas[0].entradas[0].enmarco = true; }, "", true},
        {"no finish", [](R&, T& t) { t.segundos.reset(); }, "clock"},
        {"another replay than the finish announced", [](R&, T& t) { t.sha256 = "abd"; }, "clock"},
        {"the virtual clock", [](R& r, T&) { r.rondas[0].relojreal = false; r.rondas[0].pasos.clear(); }, "clock"},
        {"the virtual clock, allowed", [](R& r, T&) { r.rondas[0].relojreal = false; r.rondas[0].pasos.clear(); }, "", true},
        {"a step of 0.5 ms", [](R& r, T&) { r.rondas[0].pasos[7] = 0.5; }, "clock"},
        {"a step of 251 ms", [](R& r, T&) { r.rondas[0].pasos[7] = 251; }, "clock"},
        {"steps of 1 and 250 ms", [](R& r, T&) { r.rondas[0].pasos[7] = 1; r.rondas[0].pasos[8] = 250; }, ""},
        // 60 s of steps: at most 60 * 1.1 + 60 = 126 s, at least 55 s.
        {"126 s from ticket to finish", [](R&, T& t) { t.segundos = 126; }, ""},
        {"127 s: slow motion", [](R&, T& t) { t.segundos = 127; }, "clock"},
        {"55 s", [](R&, T& t) { t.segundos = 55; }, ""},
        {"54 s: faster than its steps", [](R&, T& t) { t.segundos = 54; }, "clock"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        R r = base;
        T t = ticket;
        c.cambiar(r, t);
        const auto rechazo = comprobarsubmision(r, t, 5, "abc", {c.relojvirtual});
        EXPECT_EQ(rechazo ? rechazo->motivo : "", c.motivo) << (rechazo ? rechazo->detalle : "");
    }
    const auto ajeno = comprobarsubmision(base, ticket, 6, "abc", {});
    ASSERT_TRUE(ajeno);
    EXPECT_EQ(ajeno->motivo, "ticket") << "another player's ticket";
}

} // namespace
