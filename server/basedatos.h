#pragma once

// The boards' only state, in PostgreSQL through libpq: a small pool of connections shared by the HTTP
// threads, queries with text parameters, and the versioned schema migrations applied at start.

#include <libpq-fe.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace boards {

// The database cannot be reached (or the connection broke): the server answers 503 and tries again later.
class BaseAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A statement failed; `estado` is PostgreSQL's SQLSTATE ("23505" a unique row taken, "40001" a conflict).
class ErrorConsulta : public std::runtime_error {
public:
    ErrorConsulta(const std::string& mensaje, std::string estado) : std::runtime_error(mensaje), estado(std::move(estado)) {}
    std::string estado;
};

using Parametro = std::optional<std::string>;

// The channel a queued submission is announced on (NOTIFY), so that idle verifiers wake at once.
inline constexpr char kAvisoCola[] = "tarvexa_queue";

class Filas {
public:
    explicit Filas(PGresult* r) : r_(r, PQclear) {}
    int size() const { return PQntuples(r_.get()); }
    bool empty() const { return size() == 0; }
    bool nulo(int fila, int columna) const { return PQgetisnull(r_.get(), fila, columna) != 0; }
    std::string texto(int fila, int columna) const { return PQgetvalue(r_.get(), fila, columna); }
    long long entero(int fila, int columna) const;
    int afectadas() const;

private:
    std::shared_ptr<PGresult> r_;
};

// One connection, open until destroyed.
class Conexion {
public:
    explicit Conexion(const std::string& uri);
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    Filas ejecutar(const std::string& sql, const std::vector<Parametro>& parametros = {});
    bool sana() const { return c_ && PQstatus(c_) == CONNECTION_OK; }
    // After `LISTEN channel`: waits up to `ms` for a notification on this connection (true when one came;
    // every notification waiting is taken). Throws BaseAusente when the connection broke meanwhile.
    bool esperaraviso(int ms);

private:
    PGconn* c_ = nullptr;
};

// Connections to one database, taken by one thread at a time and given back; broken ones are dropped.
class Pool {
public:
    Pool(std::string uri, std::size_t maximo);

    class Prestamo {
    public:
        Prestamo(Pool& pool, std::unique_ptr<Conexion> c) : pool_(pool), c_(std::move(c)) {}
        ~Prestamo() { pool_.devolver(std::move(c_)); }
        Prestamo(const Prestamo&) = delete;
        Prestamo& operator=(const Prestamo&) = delete;
        Conexion* operator->() { return c_.get(); }
        Conexion& operator*() { return *c_; }

    private:
        Pool& pool_;
        std::unique_ptr<Conexion> c_;
    };
    Prestamo tomar();
    const std::string& uri() const { return uri_; }

private:
    void devolver(std::unique_ptr<Conexion> c);

    std::string uri_;
    std::size_t maximo_;
    std::size_t prestadas_ = 0;
    std::vector<std::unique_ptr<Conexion>> libres_;
    std::mutex m_;
    std::condition_variable cv_;
};

// Runs `fn` in one transaction, committed when it returns and rolled back when it throws.
template <typename F>
auto transaccion(Conexion& c, F&& fn)
{
    c.ejecutar("BEGIN");
    try {
        auto r = fn();
        c.ejecutar("COMMIT");
        return r;
    } catch (...) {
        if (c.sana()) {
            try {
                c.ejecutar("ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
}

// The schema's newest version, and migrating a database to it (or only up to `hasta`): each step runs in
// its own transaction, under a lock, so that servers starting together migrate once.
int versionesquema();
int versionactual(Conexion& c);
void migrar(Conexion& c, int hasta = 0);

} // namespace boards
