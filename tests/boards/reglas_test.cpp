// The rules of a submission that need no replaying, on rounds made to measure: who holds the ticket, what
// the round names, and the real-time bounds of its clock.

#include "reglas.h"

#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using boards::comprobarsubmision;

// A row changes one thing in a submission that is accepted as it stands, so a refusal can only
// come from what cambiar altered.
struct Caso {
    std::string nombre;
    std::function<void(replays::Repeticion&, boards::TicketGuardado&)> cambiar;
    std::string motivo; // empty: accepted
    // Handed on as the option in braces. When true it lifts two refusals, the virtual clock's and
    // the built-in player's; a row that leaves it out keeps both.
    bool relojvirtual = false;
};

// Each case's change of the replay and the ticket, checked by player 5 with the replay's hash "abc".
void comprobar(const std::vector<Caso>& casos, const replays::Repeticion& base, const boards::TicketGuardado& ticket)
{
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Fresh copies for each row, because cambiar edits in place: otherwise the "t2" written by
        // one case would still be there in the next, which would then be refused for the wrong
        // reason.
        replays::Repeticion r = base;
        boards::TicketGuardado t = ticket;
        c.cambiar(r, t);
        const auto rechazo = comprobarsubmision(r, t, 5, "abc", {c.relojvirtual});
        // No refusal compares as the empty string, so one check serves accepted and refused rows
        // alike.
        EXPECT_EQ(rechazo ? rechazo->motivo : "", c.motivo) << (rechazo ? rechazo->detalle : "");
    }
}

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
    // The replay keeps a generator's state while the ticket keeps the bare seed, 77, so the two
    // can match only through a generator seeded with the ticket's number.
    ronda.azar = platform::Random(77).state();
    ronda.relojreal = true;
    ronda.frames = 3000;
    // One step per frame: 3000 steps of 20 ms make 60 000 ms, the total from which both bounds on
    // the ticket's time are worked out.
    ronda.pasos.assign(3000, 20);
    // The built-in player's cases set enmarco on entradas[0], so there must be at least one entry.
    ronda.entradas = {{10, false, platform::TouchInput{platform::TouchPhase::Began, 1, 100, 100}}};
    const replays::Repeticion base{"v", "h", {ronda}};
    boards::TicketGuardado ticket;
    ticket.id = "t1";
    ticket.jugador = 5;
    // Filled by position, repeating the screen, ranking file, difficulty 2 and seed 77 of the
    // round above. Changing one of them on one side only would turn the accepted cases into
    // mismatches.
    ticket.ronda = {"bolas-2", "Fixed Balls", "bolas", "puntuacion_bolas.xml", 2, 77, false};
    ticket.segundos = 61;
    ticket.sha256 = "abc";

    using R = replays::Repeticion;
    using T = boards::TicketGuardado;
    // A range is tested at its last good value and just past it: a step may be 1 to 250 ms, while
    // 0.5 or 251 in a single one of the 3000 steps is refused. A step of 251 for 20 adds only
    // 0.231 s to the total, so the time bounds cannot be what refuses it.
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
    comprobar(casos, base, ticket);
    // The untouched pair, asked for by player 6 while the ticket belongs to 5. It stands outside
    // the table because comprobar passes player 5 for its rows.
    const auto ajeno = comprobarsubmision(base, ticket, 6, "abc", {});
    ASSERT_TRUE(ajeno);
    EXPECT_EQ(ajeno->motivo, "ticket") << "another player's ticket";
}

// A tour's ticket names every screen of the catalogue in order, at the tour's difficulty, each on its own
// seed; a replay that strays in any one round is refused, and the time bounds count every round.
TEST(BoardsRules, ATourIsCheckedRoundByRound)
{
    boards::Catalogo catalogo;
    // The order matters: round i of the replay is held against screen i, which is what the case
    // with two rounds swapped relies on.
    catalogo.pantallas = {{"Fixed Balls", "bolas", "puntuacion_bolas.xml", "bolas"},
                          {"Classic Ducks", "patos", "puntuacion_patos_clasicos.xml", "patos_clasicos"},
                          {"Crazy Ducks", "patos", "puntuacion_patos_locos.xml", "patos_locos"}};
    const auto primera = boards::rondadetablero(catalogo, "tour", "", 500);
    ASSERT_TRUE(primera);
    boards::TicketGuardado ticket;
    ticket.id = "t1";
    ticket.jugador = 5;
    ticket.ronda = *primera;
    // Spreads the first round into one per screen, with seeds counting up from 500: 500, 501 and
    // 502.
    ticket.rondas = boards::rondasdeticket(catalogo, *primera);
    ASSERT_EQ(ticket.rondas.size(), 3u);
    // Three rounds of 40 s each (2000 steps of 20 ms), finished 150 s after the ticket.
    ticket.segundos = 150;
    ticket.sha256 = "abc";
    replays::Repeticion base{"v", "h", {}};
    for (std::size_t i = 0; i < catalogo.pantallas.size(); ++i) {
        replays::Ronda ronda;
        ronda.billete = "t1";
        ronda.pantalla = catalogo.pantallas[i].nombre;
        ronda.escena = catalogo.pantallas[i].escena;
        ronda.modalidad = "Tour-Nuevo";
        ronda.fichero = "puntuaciontour.xml";
        ronda.dificultad = boards::kDificultadTour;
        // Round 1 needs seed 501, so the case that gives it 500 is refused although that seed
        // belongs to round 0 of the same ticket.
        ronda.azar = platform::Random(500 + i).state();
        ronda.relojreal = true;
        ronda.frames = 2000;
        ronda.pasos.assign(2000, 20);
        ronda.entradas = {{10, false, platform::TouchInput{platform::TouchPhase::Began, 1, 100, 100}}};
        base.rondas.push_back(ronda);
    }

    using R = replays::Repeticion;
    using T = boards::TicketGuardado;
    // The allowance above is counted per round and the one below only once: 120 * 1.1 = 132 s plus
    // 3 * 60 gives 312 s, but 120 - 5 gives 115 s, just as the single round's 60 - 5 gave 55 s.
    const std::vector<Caso> casos = {
        {"as played", [](R&, T&) {}, ""},
        {"a round relabelled to another screen", [](R& r, T&) { r.rondas[2].pantalla = "Classic Ducks"; }, "mismatch"},
        {"a round on another seed", [](R& r, T&) { r.rondas[1].azar = platform::Random(500).state(); }, "mismatch"},
        {"a round at another difficulty", [](R& r, T&) { r.rondas[2].dificultad = 3; }, "mismatch"},
        {"a round of a single screen", [](R& r, T&) { r.rondas[1].modalidad = "Single-Seleccionar"; }, "mismatch"},
        {"a round in a screen's ranking", [](R& r, T&) { r.rondas[0].fichero = "puntuacion_bolas.xml"; }, "mismatch"},
        {"a round left out", [](R& r, T&) { r.rondas.pop_back(); }, "mismatch"},
        {"two rounds swapped", [](R& r, T&) { std::swap(r.rondas[1], r.rondas[2]); }, "mismatch"},
        {"a round for another ticket", [](R& r, T&) { r.rondas[1].billete = "t2"; }, "ticket"},
        {"a round by the built-in player", [](R& r, T&) { r.rondas[2].entradas[0].enmarco = true; }, "built_in_player"},
        {"a round on the virtual clock", [](R& r, T&) { r.rondas[1].relojreal = false; r.rondas[1].pasos.clear(); }, "clock"},
        {"a step out of bounds in the last round", [](R& r, T&) { r.rondas[2].pasos[5] = 300; }, "clock"},
        // 120 s of steps over three rounds: at most 120 * 1.1 + 3 * 60 = 312 s, at least 115 s.
        {"312 s from ticket to finish", [](R&, T& t) { t.segundos = 312; }, ""},
        {"313 s: slow motion", [](R&, T& t) { t.segundos = 313; }, "clock"},
        {"115 s", [](R&, T& t) { t.segundos = 115; }, ""},
        {"114 s: faster than its steps", [](R&, T& t) { t.segundos = 114; }, "clock"},
    };
    comprobar(casos, base, ticket);
}

} // namespace
