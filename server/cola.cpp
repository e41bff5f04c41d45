#include "cola.h"

#include "basedatos.h"
#include "cripto.h"
#include "registro.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace boards {

namespace {

struct Trabajo {
    std::string id, ticket, jugador, replay, sha256, token;
    int intentos = 0;
    std::optional<TicketGuardado> guardado; // its ticket, when it names a board of this server
};

// The ticket of a job, from the columns `tomar` reads beside the job's own (from column 6 on).
std::optional<TicketGuardado> ticket(const Filas& f, const Catalogo& catalogo, const std::string& id)
{
    if (f.nulo(0, 6))
        return std::nullopt;
    TicketGuardado t;
    t.id = id;
    t.jugador = f.entero(0, 6);
    const std::string tablero = f.texto(0, 7);
    const bool diario = tablero.rfind("daily-", 0) == 0;
    std::uint64_t semilla = 0;
    const std::string s = f.texto(0, 8);
    std::from_chars(s.data(), s.data() + s.size(), semilla);
    auto ronda = rondadetablero(catalogo, tablero, diario ? tablero.substr(6) : std::string(), semilla);
    if (!ronda)
        return std::nullopt;
    t.ronda = *ronda;
    t.rondas = rondasdeticket(catalogo, *ronda);
    if (!f.nulo(0, 9))
        t.segundos = std::stod(f.texto(0, 9));
    if (!f.nulo(0, 10))
        t.sha256 = f.texto(0, 10);
    return t;
}

// The oldest job nobody holds, leased to this verifier, with its ticket: one round trip.
std::optional<Trabajo> tomar(Conexion& c, const AjustesCola& a, const Catalogo& catalogo)
{
    Trabajo t;
    t.token = aleatoriohex(12);
    const Filas f = c.ejecutar(
        "WITH j AS (UPDATE submissions SET status = 'verifying', lease_token = $2, attempts = attempts + 1, "
        "lease_until = clock_timestamp() + make_interval(secs => $1) "
        "WHERE id = (SELECT id FROM submissions WHERE status = 'queued' OR (status = 'verifying' AND lease_until < clock_timestamp()) "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
        "RETURNING id, ticket_id, player_id, replay, sha256, attempts) "
        "SELECT j.id, j.ticket_id, j.player_id, j.replay, j.sha256, j.attempts, "
        "t.player_id, t.board, t.seed, extract(epoch FROM t.finished - t.created), t.replay_sha256 "
        "FROM j LEFT JOIN tickets t ON t.id = j.ticket_id",
        {std::to_string(a.arriendo), t.token});
    if (f.empty())
        return std::nullopt;
    t.id = f.texto(0, 0);
    t.ticket = f.texto(0, 1);
    t.jugador = f.texto(0, 2);
    t.replay = f.texto(0, 3);
    t.sha256 = f.texto(0, 4);
    t.intentos = static_cast<int>(f.entero(0, 5));
    t.guardado = ticket(f, catalogo, t.ticket);
    return t;
}

// The verdict, if the job is still this verifier's: the submission's status and, for a verified one, the
// player's entry when it is their best. One statement, so one transaction and one round trip: the update
// takes the submission's row only while the lease is this verifier's (checked again on the locked row),
// and the entry is written only from the row it updated.
bool anotar(Conexion& c, const Trabajo& t, const std::string& tablero, const std::string& motivo, long long puntos)
{
    if (motivo.empty()) {
        const Filas f = c.ejecutar(
            "WITH s AS (UPDATE submissions SET status = 'verified', score = $3, verified = clock_timestamp(), lease_until = NULL "
            "WHERE id = $1 AND status = 'verifying' AND lease_token = $2 RETURNING id), "
            "e AS (INSERT INTO entries (board, player_id, score, submission_id, verified) "
            "SELECT $4, $5, $3, s.id, clock_timestamp() FROM s ON CONFLICT (board, player_id) DO UPDATE "
            "SET score = EXCLUDED.score, submission_id = EXCLUDED.submission_id, verified = EXCLUDED.verified "
            "WHERE entries.score < EXCLUDED.score) "
            "SELECT count(*) FROM s",
            {t.id, t.token, std::to_string(puntos), tablero, t.jugador});
        return f.entero(0, 0) == 1;
    }
    const Filas f = c.ejecutar(
        "UPDATE submissions SET status = 'rejected', reason = $3, verified = clock_timestamp(), lease_until = NULL "
        "WHERE id = $1 AND status = 'verifying' AND lease_token = $2",
        {t.id, t.token, motivo});
    return f.afectadas() == 1;
}

} // namespace

int verificar(const AjustesCola& a, const Verificacion& verificacion, const Catalogo& catalogo,
              const std::atomic<bool>& parar)
{
    std::unique_ptr<Conexion> c;
    bool ausente = false, conectado = false;
    auto ultimalimpieza = std::chrono::steady_clock::now() - std::chrono::hours(1);
    while (!parar) {
        try {
            if (!c || !c->sana()) {
                c = std::make_unique<Conexion>(a.uri);
                // Woken by each new submission instead of asking the queue over and over.
                c->ejecutar(std::string("LISTEN ") + kAvisoCola);
                if (ausente)
                    registrar("verifier: database back");
                else if (!conectado)
                    registrar("verifier: waiting for submissions");
                conectado = true;
                ausente = false;
            }
            // Nonces older than the signature window can never be accepted again.
            if (std::chrono::steady_clock::now() - ultimalimpieza > std::chrono::minutes(1)) {
                c->ejecutar("DELETE FROM nonces WHERE seen < now() - interval '15 minutes'");
                ultimalimpieza = std::chrono::steady_clock::now();
            }
            auto trabajo = tomar(*c, a, catalogo);
            if (!trabajo) {
                // A new submission wakes the verifier at once; a lease that runs out is seen within the wait.
                c->esperaraviso(500);
                continue;
            }
            const auto inicio = std::chrono::steady_clock::now();
            std::string motivo, detalle;
            long long puntos = 0;
            const auto& t = trabajo->guardado;
            if (trabajo->intentos > a.intentos) {
                motivo = "damaged";
                detalle = "taken " + std::to_string(trabajo->intentos - 1) + " times without a verdict";
            } else if (!t) {
                motivo = "ticket";
                detalle = "its ticket names no board of this server";
            } else {
                auto leido = verificacion.leer(trabajo->replay);
                if (auto* fallo = std::get_if<Verificacion::Fallo>(&leido)) {
                    motivo = fallo->motivo;
                    detalle = fallo->detalle;
                } else {
                    const auto& r = std::get<replays::Repeticion>(leido);
                    if (auto rechazo = comprobarsubmision(r, *t, std::stoll(trabajo->jugador), trabajo->sha256, a.politica)) {
                        motivo = rechazo->motivo;
                        detalle = rechazo->detalle;
                    } else {
                        const Veredicto v = verificacion.reproducir(
                            trabajo->replay, Esperado{t->id, t->ronda.tablero, t->ronda.semilla, a.politica.relojvirtual});
                        if (v.interrumpido) {
                            // Not the replay's fault: the lease runs out and another verifier (or this one) takes it again.
                            registrar("verifier: submission " + trabajo->id + " left unverified: " + v.detalle);
                            if (parar)
                                break;
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                            continue;
                        }
                        motivo = v.motivo;
                        detalle = v.detalle;
                        puntos = v.puntos;
                    }
                }
            }
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
            if (!anotar(*c, *trabajo, t ? t->ronda.tablero : std::string(), motivo, puntos)) {
                registrar("verifier: submission " + trabajo->id + " was taken by another verifier meanwhile");
                continue;
            }
            registrar("verifier: submission " + trabajo->id + (motivo.empty() ? " verified, score " + std::to_string(puntos)
                                                                               : " rejected (" + motivo + "): " + detalle) +
                      " in " + std::to_string(static_cast<long long>(ms)) + " ms");
        } catch (const BaseAusente& e) {
            if (!ausente)
                registrar(std::string("verifier: ") + e.what() + "; trying again");
            ausente = true;
            c.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } catch (const std::exception& e) {
            registrar(std::string("verifier: ") + e.what());
            c.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    return 0;
}

} // namespace boards
