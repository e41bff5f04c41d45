/*
 * Runs SQL through libpq, lends connections to threads and brings the schema up to date. Conexion
 * sends a statement and either wraps the result in Filas or throws, BaseAusente when the database
 * is away and ErrorConsulta when the statement failed. Pool::tomar lends a Conexion inside a
 * Prestamo, whose destructor hands it to devolver; one mutex guards the idle list and the count of
 * loans. migrar must stay on one connection throughout, because its advisory lock belongs to the
 * session.
 */
#include "basedatos.h"

#include <charconv>

#include <poll.h>

namespace boards {

// Text that does not start with a number leaves v at 0, and so does NULL, which libpq returns as
// an empty string; nulo tells the two apart. Reading stops at the first other character, so "12.5"
// gives 12.
long long Filas::entero(int fila, int columna) const
{
    const char* t = PQgetvalue(r_.get(), fila, columna);
    long long v = 0;
    std::from_chars(t, t + std::char_traits<char>::length(t), v);
    return v;
}

int Filas::afectadas() const
{
    // libpq gives an empty string for commands that count no rows, such as CREATE TABLE, and the
    // answer is then 0.
    const char* t = PQcmdTuples(r_.get());
    int v = 0;
    std::from_chars(t, t + std::char_traits<char>::length(t), v);
    return v;
}

Conexion::Conexion(const std::string& uri)
{
    c_ = PQconnectdb(uri.c_str());
    if (PQstatus(c_) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection and its message. The destructor does
        // not run when a constructor throws, so the handle has to be released here.
        std::string mensaje = PQerrorMessage(c_);
        PQfinish(c_);
        c_ = nullptr;
        while (!mensaje.empty() && mensaje.back() == '\n')
            mensaje.pop_back();
        throw BaseAusente("database unreachable: " + mensaje);
    }
    // The server's notices (a table already there) are no concern of the log.
    PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
}

Conexion::~Conexion()
{
    if (c_)
        PQfinish(c_);
}

bool Conexion::esperaraviso(int ms)
{
    if (!sana())
        throw BaseAusente("database connection lost");
    auto tomar = [this] {
        bool alguno = false;
        while (PGnotify* n = PQnotifies(c_)) {
            alguno = true;
            PQfreemem(n);
        }
        return alguno;
    };
    // Notifications that arrived along with an earlier query's answer are already in libpq's
    // memory and would not wake poll, so they are taken first.
    if (tomar())
        return true;
    pollfd p{PQsocket(c_), POLLIN, 0};
    if (p.fd < 0)
        throw BaseAusente("database connection lost");
    // A timeout gives 0 and an interrupted wait -1; both are reported as no notification.
    if (poll(&p, 1, ms) <= 0)
        return false;
    if (!PQconsumeInput(c_) || !sana())
        throw BaseAusente("database connection lost while waiting");
    // What arrived may be something else or an incomplete message, so this can be false before
    // `ms` has passed.
    return tomar();
}

Filas Conexion::ejecutar(const std::string& sql, const std::vector<Parametro>& parametros)
{
    if (!sana())
        throw BaseAusente("database connection lost");
    // Holds pointers into `parametros`, which outlives the call; an empty optional becomes a null
    // pointer, which libpq sends as NULL.
    std::vector<const char*> valores;
    for (const auto& p : parametros)
        valores.push_back(p ? p->c_str() : nullptr);
    // Without parameters the simple protocol runs a script of several statements (a migration step).
    PGresult* r = valores.empty() ? PQexec(c_, sql.c_str())
                                  : PQexecParams(c_, sql.c_str(), static_cast<int>(valores.size()), nullptr,
                                                 valores.data(), nullptr, nullptr, 0);
    const auto estado = PQresultStatus(r);
    // From here Filas owns the result; the failing path below clears it by hand, after copying the
    // code and message that live inside it.
    if (estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK)
        return Filas(r);
    const char* sqlstate = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string codigo = sqlstate ? sqlstate : "";
    std::string mensaje = PQresultErrorMessage(r);
    PQclear(r);
    while (!mensaje.empty() && mensaje.back() == '\n')
        mensaje.pop_back();
    // A broken link, a server shutting down or refusing connections: the database is away, not the query wrong.
    if (!sana() || codigo.rfind("08", 0) == 0 || codigo.rfind("57P", 0) == 0 || codigo.empty())
        throw BaseAusente("database away: " + mensaje);
    // A duplicate key (23505) ends here, while 57P01, a server shutting down, has left above as
    // BaseAusente.
    throw ErrorConsulta(mensaje, codigo);
}

Pool::Pool(std::string uri, std::size_t maximo) : uri_(std::move(uri)), maximo_(maximo) {}

Pool::Prestamo Pool::tomar()
{
    std::unique_lock lock(m_);
    // Idle and lent connections together stay within maximo_: with a maximum of 2 and both lent, a
    // third caller sleeps until devolver runs.
    cv_.wait(lock, [this] { return !libres_.empty() || prestadas_ < maximo_; });
    std::unique_ptr<Conexion> c;
    if (!libres_.empty()) {
        c = std::move(libres_.back());
        libres_.pop_back();
    }
    // The place is counted before unlocking, so other threads can use the pool during a slow
    // connect without exceeding the maximum.
    ++prestadas_;
    lock.unlock();
    if (!c || !c->sana()) {
        try {
            c = std::make_unique<Conexion>(uri_);
        } catch (...) {
            // A failed connect gives its place back and wakes a waiter; otherwise every failure
            // would shrink the pool by one.
            std::lock_guard again(m_);
            --prestadas_;
            cv_.notify_one();
            throw;
        }
    }
    return Prestamo(*this, std::move(c));
}

void Pool::devolver(std::unique_ptr<Conexion> c)
{
    std::lock_guard lock(m_);
    --prestadas_;
    // A broken connection is not kept, but its place is free again, so the woken thread can open a
    // new one.
    if (c && c->sana())
        libres_.push_back(std::move(c));
    cv_.notify_one();
}

namespace {

// Each step of the schema, in order; a step once released is never edited, only followed by another.
const char* const pasos[] = {
    // 1: players, their nonces, tickets, the queue of submissions and the boards' entries.
    R"(
CREATE TABLE players (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE,
    public_key BYTEA NOT NULL UNIQUE,
    created TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE nonces (
    public_key BYTEA NOT NULL,
    nonce TEXT NOT NULL,
    seen TIMESTAMPTZ NOT NULL DEFAULT now(),
    PRIMARY KEY (public_key, nonce)
);
CREATE TABLE tickets (
    id TEXT PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players,
    board TEXT NOT NULL,
    screen TEXT NOT NULL,
    scene TEXT NOT NULL,
    scores_file TEXT NOT NULL,
    difficulty INT NOT NULL,
    seed NUMERIC(20, 0) NOT NULL, -- a 64-bit unsigned seed (the daily round's can pass BIGINT's range)
    created TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),
    expires TIMESTAMPTZ NOT NULL,
    state TEXT NOT NULL DEFAULT 'open',
    finished TIMESTAMPTZ,
    replay_sha256 TEXT
);
CREATE INDEX tickets_player ON tickets (player_id, created DESC);
CREATE TABLE submissions (
    id BIGSERIAL PRIMARY KEY,
    ticket_id TEXT NOT NULL UNIQUE REFERENCES tickets,
    player_id BIGINT NOT NULL REFERENCES players,
    replay TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'queued',
    reason TEXT,
    score BIGINT,
    lease_until TIMESTAMPTZ,
    lease_token TEXT,
    attempts INT NOT NULL DEFAULT 0,
    created TIMESTAMPTZ NOT NULL DEFAULT now(),
    verified TIMESTAMPTZ
);
CREATE INDEX submissions_open ON submissions (id) WHERE status IN ('queued', 'verifying');
CREATE TABLE entries (
    board TEXT NOT NULL,
    player_id BIGINT NOT NULL REFERENCES players,
    score BIGINT NOT NULL,
    submission_id BIGINT NOT NULL REFERENCES submissions,
    verified TIMESTAMPTZ NOT NULL,
    PRIMARY KEY (board, player_id)
);
)",
    // 2: boards read best first without sorting the whole board; old nonces found without a scan.
    R"(
CREATE INDEX entries_rank ON entries (board, score DESC, verified, player_id);
CREATE INDEX nonces_seen ON nonces (seen);
)",
};

} // namespace

int versionesquema()
{
    return static_cast<int>(std::size(pasos));
}

int versionactual(Conexion& c)
{
    c.ejecutar("CREATE TABLE IF NOT EXISTS schema_migrations (version INT PRIMARY KEY, applied TIMESTAMPTZ NOT NULL DEFAULT now())");
    const Filas f = c.ejecutar("SELECT coalesce(max(version), 0) FROM schema_migrations");
    return static_cast<int>(f.entero(0, 0));
}

void migrar(Conexion& c, int hasta)
{
    // Anything out of range means the newest version: with two steps, 0 and 9 both become 2.
    if (hasta <= 0 || hasta > versionesquema())
        hasta = versionesquema();
    // Two servers starting at once: the lock lets one create the bookkeeping table and migrate.
    c.ejecutar("SELECT pg_advisory_lock(7243001)");
    try {
        // Read once the lock is held, so a server that had to wait sees the other's steps as done
        // and skips them.
        int version = versionactual(c);
        while (version < hasta) {
            transaccion(c, [&] {
                // Step and record commit together, so a failed step leaves neither and the next
                // start resumes there. At version 1 this runs pasos[1] and records 2.
                c.ejecutar(pasos[version]);
                c.ejecutar("INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(version + 1)});
                // transaccion keeps what the function returns in a variable, so it cannot be void.
                return 0;
            });
            ++version;
        }
    } catch (...) {
        // The session's lock outlives a rollback and must be released explicitly; if the
        // connection broke, the server drops it with the session.
        if (c.sana())
            c.ejecutar("SELECT pg_advisory_unlock(7243001)");
        throw;
    }
    c.ejecutar("SELECT pg_advisory_unlock(7243001)");
}

} // namespace boards
