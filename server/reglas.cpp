#include "reglas.h"

#include "platform/runtime/random.h"

#include <cmath>

namespace boards {

namespace {
// Each frame step of a real clock lies in these bounds (ms).
constexpr double pasominimo = 1, pasomaximo = 250;
// The round may take this much longer than its own steps say (a pause, the result window), and the
// finish may come this much sooner (the network, the clocks).
constexpr double holguraporronda = 60, factorlento = 1.1, adelanto = 5;

std::string numero(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}
} // namespace

std::optional<Rechazo> comprobarsubmision(const replays::Repeticion& r, const TicketGuardado& t, long long jugador,
                                          const std::string& sha256, const Politica& politica)
{
    // One round per ticket, recorded for this very ticket, by its holder.
    for (const auto& ronda : r.rondas)
        if (ronda.billete != t.id)
            return Rechazo{"ticket", "the replay was recorded for ticket \"" + ronda.billete + "\""};
    if (jugador != t.jugador)
        return Rechazo{"ticket", "the ticket is another player's"};
    const std::vector<Ronda> unica{t.ronda};
    const std::vector<Ronda>& esperadas = t.rondas.empty() ? unica : t.rondas;
    if (r.rondas.size() != esperadas.size())
        return Rechazo{"mismatch", std::to_string(r.rondas.size()) + " rounds for a ticket of " +
                                       std::to_string(esperadas.size())};

    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const replays::Ronda& ronda = r.rondas[i];
        const Ronda& esperada = esperadas[i];
        const std::string cual = esperadas.size() > 1 ? "round " + std::to_string(i + 1) + ": " : std::string();
        if (ronda.pantalla != esperada.pantalla || ronda.escena != esperada.escena)
            return Rechazo{"mismatch", cual + "played on " + ronda.pantalla + " (" + ronda.escena + ")"};
        if (ronda.fichero != esperada.fichero)
            return Rechazo{"mismatch", cual + "ranked in " + ronda.fichero};
        if (ronda.modalidad.rfind(esperada.gira ? "Tour-" : "Single-", 0) != 0)
            return Rechazo{"mismatch", cual + "played in mode " + ronda.modalidad};
        if (ronda.dificultad != esperada.dificultad)
            return Rechazo{"mismatch", cual + "played at difficulty " + numero(ronda.dificultad)};
        // A ticket's round starts from the ticket's seed: the random source as that seed leaves it.
        if (ronda.azar != platform::Random(esperada.semilla).state())
            return Rechazo{"mismatch", cual + "played on another seed"};
    }

    const bool automatica = [&] {
        // Input made during a frame's work, which only the built-in player makes (a round merely marked as
        // the built-in player's is refused by the game's verifier, after these rules).
        for (const auto& ronda : r.rondas)
            for (const auto& e : ronda.entradas)
                if (e.enmarco)
                    return true;
        return false;
    }();
    if (automatica && !politica.relojvirtual)
        return Rechazo{"built_in_player", "the built-in player's input"};
    if (!t.segundos || t.sha256 != sha256)
        return Rechazo{"clock", t.segundos ? "the replay is not the one its finish announced" : "no finish"};
    double suma = 0;
    bool virtualreloj = false;
    for (const auto& ronda : r.rondas) {
        if (!ronda.relojreal) {
            virtualreloj = true;
            continue;
        }
        for (const double paso : ronda.pasos) {
            if (!(paso >= pasominimo && paso <= pasomaximo))
                return Rechazo{"clock", "a frame step of " + numero(paso) + " ms"};
            suma += paso;
        }
    }
    if (virtualreloj) {
        if (!politica.relojvirtual)
            return Rechazo{"clock", "played on the virtual clock"};
        return std::nullopt;
    }
    if (automatica)
        return std::nullopt; // the built-in player's rounds, accepted here only, keep no real time
    const double propios = suma / 1000;
    const double maximo = propios * factorlento + holguraporronda * static_cast<double>(r.rondas.size());
    if (*t.segundos > maximo)
        return Rechazo{"clock", "took " + numero(*t.segundos) + " s for " + numero(propios) + " s of play (slow motion)"};
    if (*t.segundos < propios - adelanto)
        return Rechazo{"clock", "took " + numero(*t.segundos) + " s for " + numero(propios) + " s of play (too fast)"};
    return std::nullopt;
}

} // namespace boards
