#pragma once

// The checks of a submission that need no replaying: the replay's header against its ticket, who holds
// the ticket, and whether the round was played on a real clock, by a person, in its own time.

#include "catalogo.h"
#include "replays/repeticion.h"

#include <optional>
#include <string>
#include <vector>

namespace boards {

// A ticket as the database holds it when its submission is verified.
struct TicketGuardado {
    std::string id;
    long long jugador = 0;
    Ronda ronda;
    std::vector<Ronda> rondas; // what its replay must hold, in order (rondasdeticket)
    std::optional<double> segundos; // from the ticket to its finish request; nothing without a finish
    std::string sha256;             // the replay's hash the finish announced
};

struct Politica {
    // Rounds on the virtual clock or by the built-in player are accepted, and the real-time bounds
    // skipped for them: load tests and this repository's checks only.
    bool relojvirtual = false;
};

struct Rechazo {
    std::string motivo;  // the reason code the API reports
    std::string detalle; // for the log, never secret
};

// The first rule the submission breaks, or nothing. `jugador` is the submission's signer, `sha256` the
// hash of its replay's bytes.
std::optional<Rechazo> comprobarsubmision(const replays::Repeticion& r, const TicketGuardado& t, long long jugador,
                                          const std::string& sha256, const Politica& politica);

} // namespace boards
