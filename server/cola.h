#pragma once

// A verifier: takes queued submissions from the database (rows locked with SKIP LOCKED, so that any number
// of verifiers share one queue), holds each on a lease while it plays it again, and records the verdict
// and the board's entry in one transaction, only while its lease is still its own.

#include "reglas.h"
#include "verificacion.h"

#include <atomic>
#include <string>

namespace boards {

struct AjustesCola {
    std::string uri;
    Politica politica;
    int arriendo = 30;   // seconds a job stays this verifier's before another may take it
    int intentos = 5;    // a job taken this often without a verdict is refused as damaged
};

// Verifies until `parar` is set (between jobs); returns the process's exit code.
int verificar(const AjustesCola& ajustes, const Verificacion& verificacion, const Catalogo& catalogo,
              const std::atomic<bool>& parar);

} // namespace boards
