/*
 * Serves the boards' HTTP API. A request passes the per-address rate limit, then its route runs a
 * handler through conbase, which lends a database connection and turns a returned Fallo or an
 * exception into a JSON error. A round takes three signed calls in order: nuevoticket opens a
 * ticket, terminar stores the replay's hash, and someter uses the ticket up and queues the replay
 * for the verifiers. The worker threads share the rate buckets and the time of the last nonce
 * cleaning; the rest is kept in the database. Callers use abrir, then servir, which blocks until
 * parar.
 */
#include "servicio.h"

#include "cripto.h"
#include "core/tablamundial.h"
#include "platform/network/json.h"
#include "replays/diaria.h"
#include "registro.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <thread>
#include <variant>

namespace boards {

namespace {

// Signed requests carry a time within this many seconds of the server's clock.
constexpr long long ventanafirma = 300;
// A ticket lives for its round's longest length plus this.
constexpr int duracionronda = 120, margencaducidad = 15 * 60;
// The quoted T and Z are literal characters to to_char. The Z holds because fecha converts to UTC
// first.
const char* const formatofecha = "YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"";

// Builds a piece of SQL, not a value: `columna` is spliced in as it stands, so callers pass column
// names written in the code, never text from a request.
std::string fecha(const std::string& columna)
{
    return "to_char(" + columna + " AT TIME ZONE 'UTC', '" + formatofecha + "')";
}

// A refusal on its way to the client: the HTTP status, a short code for programs and a sentence
// for people. Handlers return it and conbase sends it.
struct Fallo {
    int estado;
    std::string codigo, mensaje;
};

// `json` must already be valid JSON: callers quote their strings with json_quote before joining
// them.
void responder(httplib::Response& res, int estado, const std::string& json)
{
    res.status = estado;
    res.set_content(json, "application/json");
}

void fallar(httplib::Response& res, const Fallo& f)
{
    responder(res, f.estado, "{\"error\": " + platform::json_quote(f.codigo) + ", \"message\": " + platform::json_quote(f.mensaje) + "}");
    // One second suits both sources of a 429: the ticket rule allows one a second, and the address
    // limit refills continuously.
    if (f.estado == 429)
        res.set_header("Retry-After", "1");
}

// Accepts a number only if it fills the whole text and lies in the range. "25" gives 25; "25x"
// stops short of the end, "+5" and " 5" do not start a number for from_chars, and a value too big
// for long long sets an error, so all four of these faults and empty text give nothing.
std::optional<long long> entero(std::string_view t, long long minimo, long long maximo)
{
    long long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc{} || r.ptr != t.data() + t.size() || v < minimo || v > maximo)
        return std::nullopt;
    return v;
}

// Checks that each lead byte is followed by its continuation bytes, and refuses NUL, which
// PostgreSQL text cannot hold. nombreinvalido relies on this before it decodes.
bool utf8valido(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return false;
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, which keeps the loop below
        // inside the string.
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

// Tokens per address, refilled at `ritmo` a second up to twice that.
class Ritmos {
public:
    explicit Ritmos(double ritmo) : ritmo_(ritmo) {}
    bool tomar(const std::string& direccion)
    {
        // A rate of zero or less switches the limit off.
        if (ritmo_ <= 0)
            return true;
        // The steady clock is not moved by changes to the system's time, so a correction cannot
        // fill or starve a bucket.
        const double ahora = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        std::lock_guard lock(m_);
        if (cubos_.size() > 100000)
            cubos_.clear(); // a flood of addresses: forget them all rather than grow
        // A new address starts with a full bucket. At a rate of 5 it holds 10 tokens, so ten
        // requests may come at once, and after that five a second.
        auto [it, nuevo] = cubos_.try_emplace(direccion, Cubo{2 * ritmo_, ahora});
        Cubo& c = it->second;
        if (!nuevo) {
            // Buckets are refilled lazily, when their address comes back. At a rate of 5, a bucket
            // with 1 token after 0.4 s has 1 + 0.4 * 5 = 3. The cap keeps a long silence from
            // saving up more than the starting burst.
            c.fichas = std::min(2 * ritmo_, c.fichas + (ahora - c.vez) * ritmo_);
            c.vez = ahora;
        }
        // A refused request costs no token, and the fraction already earned stays in the bucket
        // for the next try.
        if (c.fichas < 1)
            return false;
        c.fichas -= 1;
        return true;
    }

private:
    // The tokens left, which may be fractional, and the steady-clock second at which they were
    // last counted.
    struct Cubo {
        double fichas, vez;
    };
    double ritmo_;
    // Guards cubos_, which the worker threads read and change together.
    std::mutex m_;
    std::map<std::string, Cubo> cubos_;
};

} // namespace

// Returns the reason a name is refused, or nothing if it may be used. The UTF-8 check must come
// first: the loop after it reads continuation bytes without testing for the end of the text.
std::optional<std::string> nombreinvalido(std::string_view nombre)
{
    if (!utf8valido(nombre))
        return "a name is UTF-8 text";
    // Counts code points, not bytes: sixteen four-byte characters pass with 64 bytes, while a
    // letter followed by a separate combining accent counts as two.
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < nombre.size();) {
        const auto c = static_cast<unsigned char>(nombre[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // Keeps the lead byte's payload bits, and the loop below adds six from each following
        // byte. For C3 A9: 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k)
            u = (u << 6) | (static_cast<unsigned char>(nombre[i + k]) & 0x3F);
        i += n;
        ++caracteres;
        // The ASCII controls, DEL (0x7F) and the C1 controls up to 0x9F.
        const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
        // Bidi marks, embeddings, overrides and isolates; zero-width and other invisible format characters.
        const bool formato = u == 0x061C || u == 0x00AD || (u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202E) ||
                             (u >= 0x2060 && u <= 0x206F) || u == 0xFEFF || (u >= 0xFFF9 && u <= 0xFFFB) ||
                             (u >= 0xE0000 && u <= 0xE007F) || (u >= 0xD800 && u <= 0xDFFF);
        if (control || formato)
            return "a name has no control, format or direction characters";
    }
    // Must stay ahead of the space test: front() and back() need a name that is not empty.
    if (caracteres < 1 || caracteres > 16)
        return "a name has 1 to 16 characters";
    // Only the plain space is tested at the ends; spaces inside a name are kept.
    if (nombre.front() == ' ' || nombre.back() == ' ')
        return "a name neither starts nor ends with a space";
    return std::nullopt;
}

// Holds the server and the state its handlers share. Handlers run on several threads at once, so
// what changes between requests must be locked or atomic, as ritmos and limpieza are.
struct Servicio::Impl {
    AjustesServicio ajustes;
    // Borrowed, not owned: the pool must outlive the service.
    Pool& pool;
    Catalogo catalogo;
    httplib::Server http;
    Ritmos ritmos;
    // Unix time of the last nonce cleaning. Starting at 0 makes the first signed request after a
    // start do one.
    std::atomic<long long> limpieza{0};

    // ritmos reads ajustes.ritmo, not a.ritmo, since `a` has been moved from by then. This needs
    // ajustes declared before ritmos, as members are built in the order of declaration.
    Impl(AjustesServicio a, Pool& p, Catalogo c) : ajustes(std::move(a)), pool(p), catalogo(std::move(c)), ritmos(ajustes.ritmo) {}

    // Checks a request's signature by `clave` (base64), its time and its nonce (recorded once per key).
    std::optional<Fallo> firmada(const httplib::Request& req, Conexion& c, const std::string& clave)
    {
        const auto tiempo = req.get_header_value("X-Tarvexa-Time");
        const auto nonce = req.get_header_value("X-Tarvexa-Nonce");
        const auto firma = req.get_header_value("X-Tarvexa-Signature");
        // The upper bound, 2^40, is far beyond any real clock and keeps the subtraction below from
        // overflowing.
        const auto t = entero(tiempo, 0, 1LL << 40);
        if (!t || nonce.empty() || firma.empty())
            return Fallo{401, "signature", "a signed request carries X-Tarvexa-Time, X-Tarvexa-Nonce and X-Tarvexa-Signature"};
        // The difference counts both ways, so a client's clock may run up to 300 s behind or
        // ahead.
        if (std::llabs(*t - static_cast<long long>(std::time(nullptr))) > ventanafirma)
            return Fallo{401, "time", "the request's time is more than 300 s from the server's clock"};
        const auto bytesnonce = desdebase64(nonce);
        const auto bytesfirma = desdebase64(firma);
        const auto bytesclave = desdebase64(clave);
        // The signature covers the method, the target with its query, the body, the time and the
        // nonce, so none of them can be changed or moved to another request. The two header texts
        // are signed as they were sent, not as decoded.
        if (!bytesnonce || bytesnonce->size() != 16 || !bytesfirma || !bytesclave ||
            !firmavalida(*bytesclave, mensajefirmado(req.method, req.target, req.body, tiempo, nonce), *bytesfirma))
            return Fallo{401, "signature", "the signature does not match the request"};
        // Done after the signature check, so unsigned requests cannot fill the table. Inserting
        // and looking for a repeat are one statement: of two identical requests arriving together,
        // one gets the row and the other affects none.
        const Filas f = c.ejecutar("INSERT INTO nonces (public_key, nonce) VALUES (decode($1, 'base64'), $2) ON CONFLICT DO NOTHING",
                                   {clave, nonce});
        if (f.afectadas() == 0)
            return Fallo{401, "nonce", "this request was already made"};
        // Nonces older than the time window can never be accepted again: dropped once a minute.
        const long long ahora = static_cast<long long>(std::time(nullptr));
        // The exchange lets one thread win when several find the minute over; the others see a
        // changed value and go on without cleaning. The 15 minutes kept exceed the 600 s in which
        // a request dated 300 s ahead can still pass.
        long long antes = limpieza.load();
        if (ahora - antes > 60 && limpieza.compare_exchange_strong(antes, ahora))
            c.ejecutar("DELETE FROM nonces WHERE seen < now() - interval '15 minutes'");
        return std::nullopt;
    }

    // The player a signed request acts for, or the refusal.
    std::variant<long long, Fallo> jugador(const httplib::Request& req, Conexion& c)
    {
        // The id is only a claim at this point. It selects the key to check with, and the
        // signature then proves that the caller holds that key.
        const auto id = entero(req.get_header_value("X-Tarvexa-Player"), 1, 1LL << 62);
        if (!id)
            return Fallo{401, "signature", "a player's request carries X-Tarvexa-Player"};
        // A 32-byte key gives 44 base64 characters, below the 76 at which PostgreSQL's encode
        // breaks its lines, so the text comes back whole.
        const Filas f = c.ejecutar("SELECT encode(public_key, 'base64') FROM players WHERE id = $1", {std::to_string(*id)});
        if (f.empty())
            return Fallo{401, "signature", "no such player"};
        // A handler that calls jugador has thereby spent the request's nonce: calling it twice for
        // one request would be refused as a repeat.
        if (auto fallo = firmada(req, c, f.texto(0, 0)))
            return *fallo;
        return *id;
    }

    // Gives nothing both for text that is not JSON and for JSON of another kind, such as an array,
    // so handlers answer one "malformed" for either.
    std::optional<platform::JsonValue> objeto(const httplib::Request& req)
    {
        auto v = platform::parse_json(req.body);
        if (!v || v->kind != platform::JsonValue::Kind::Object)
            return std::nullopt;
        return v;
    }

    // Runs a handler with a connection; the database away gives 503 and any other fault 500.
    template <typename F>
    void conbase(httplib::Response& res, F&& fn)
    {
        // Taking the connection is inside the try, so a pool that cannot give one is answered too.
        // The handler fills `res` itself on success and returns a Fallo otherwise.
        try {
            auto c = pool.tomar();
            if (auto fallo = fn(*c))
                fallar(res, *fallo);
        } catch (const BaseAusente& e) {
            // The exception's text goes to the log; the client gets a fixed sentence that tells
            // nothing of the database.
            registrar(std::string("database away: ") + e.what());
            fallar(res, {503, "database", "the boards' database is unreachable; try again later"});
        } catch (const std::exception& e) {
            registrar(std::string("request failed: ") + e.what());
            fallar(res, {500, "internal", "the server could not answer"});
        }
    }

    // Registers a key under a name. There is no player id to look a key up by yet, so the request
    // is signed with the very key it brings, which shows that the sender holds its private half.
    std::optional<Fallo> registrarjugador(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        const auto cuerpo = objeto(req);
        const auto nombre = cuerpo ? cuerpo->string_of("name") : std::nullopt;
        const auto clave = cuerpo ? cuerpo->string_of("public_key") : std::nullopt;
        if (!nombre || !clave)
            return Fallo{400, "malformed", "the body is {\"name\", \"public_key\"}"};
        // Length is checked before any query, so a stored key always has the 32 bytes that
        // jugador's base64 round trip counts on.
        const auto bytes = desdebase64(*clave);
        if (!bytes || bytes->size() != 32)
            return Fallo{400, "malformed", "public_key is base64 of 32 bytes"};
        if (auto error = nombreinvalido(*nombre))
            return Fallo{400, "name", *error};
        if (auto fallo = firmada(req, c, *clave))
            return fallo;
        // The same key and name again (an answer lost on the way) names the same player.
        const Filas ya = c.ejecutar("SELECT id, name_key = lower($2) FROM players WHERE public_key = decode($1, 'base64')",
                                    {*clave, *nombre});
        // A known key answers 200 with the same id, where a new one answers 201. Names are
        // compared in lower case, so "Ana" and "ANA" count as the same name here.
        if (!ya.empty()) {
            if (ya.texto(0, 1) != "t")
                return Fallo{409, "key_taken", "this key is registered under another name"};
            responder(res, 200, "{\"player\": " + ya.texto(0, 0) + "}");
            return std::nullopt;
        }
        try {
            const Filas f = c.ejecutar("INSERT INTO players (name, name_key, public_key) VALUES ($1, lower($1), decode($2, 'base64')) RETURNING id",
                                       {*nombre, *clave});
            registrar("player " + f.texto(0, 0) + " registered");
            responder(res, 201, "{\"player\": " + f.texto(0, 0) + "}");
        } catch (const ErrorConsulta& e) {
            // 23505 is PostgreSQL's unique violation. Leaving the decision to the insert avoids a
            // gap in which two players could both find a name free.
            if (e.estado == "23505")
                return Fallo{409, "name_taken", "that name is taken"};
            // Other query errors go up to conbase, which logs them and answers.
            throw;
        }
        return std::nullopt;
    }

    // The tour's rounds as its ticket names them, in the order they are played.
    static std::string rondasjson(const std::vector<Ronda>& rondas)
    {
        // The size test below tells the first round from the rest: only before the first is `out`
        // just "[", of size 1, so no comma is put there.
        std::string out = "[";
        for (const Ronda& r : rondas)
            out += std::string(out.size() > 1 ? ", " : "") + "{\"screen\": " + platform::json_quote(r.pantalla) +
                   ", \"scene\": " + platform::json_quote(r.escena) + ", \"difficulty\": " + std::to_string(r.dificultad) +
                   ", \"seed\": " + std::to_string(r.semilla) + "}";
        return out + "]";
    }

    // Opens a ticket for one play of a board. The server picks the seed and keeps it with the
    // ticket, and comprobarsubmision later compares the replay's random state with that seed.
    std::optional<Fallo> nuevoticket(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        auto quien = jugador(req, c);
        if (auto* f = std::get_if<Fallo>(&quien))
            return *f;
        const long long id = std::get<long long>(quien);
        const auto cuerpo = objeto(req);
        const auto tablero = cuerpo ? cuerpo->string_of("board") : std::nullopt;
        if (!tablero)
            return Fallo{400, "malformed", "the body is {\"board\"}"};
        // Seeds stay below 2^53, exact in every JSON reader (a tour's last round's too, a few above its own).
        const bool gira = *tablero == core::kTablaTour;
        // Of 64 random bits, a shift of 11 leaves 53 and a shift of 12 leaves 52, so a tour has
        // room to count up from its seed. Today's date is passed so that a daily board takes
        // tickets on its own day.
        const auto ronda = rondadetablero(catalogo, *tablero, replays::textodia(replays::hoyutc()), aleatorio64() >> (gira ? 12 : 11));
        if (!ronda)
            return Fallo{404, "board", "no such board takes tickets (a screen's board such as bolas-2, today's "
                                       "daily-YYYY-MM-DD, or tour)"};
        // One round for a screen or daily board, several for a tour; their number sets how long
        // the ticket lives.
        const std::vector<Ronda> rondas = rondasdeticket(catalogo, *ronda);
        // The id becomes part of the finish address, whose route accepts up to 64 lowercase
        // hexadecimal digits.
        const std::string ticket = aleatoriohex(16);
        const std::string jug = std::to_string(id);
        // Locking the player's row makes that player's ticket requests take turns. Without it, two
        // sent together could both pass the one-second rule and both leave an open ticket.
        const auto creado = transaccion(c, [&]() -> std::variant<Filas, Fallo> {
            c.ejecutar("SELECT id FROM players WHERE id = $1 FOR UPDATE", {jug});
            // clock_timestamp() moves on while this transaction waits for the lock; now() would
            // stay at its start. For a first ticket max() is NULL, so the comparison is not true
            // and the request goes on.
            const Filas ultimo = c.ejecutar(
                "SELECT extract(epoch FROM clock_timestamp() - max(created)) < 1 FROM tickets WHERE player_id = $1", {jug});
            // Refused before anything is written, so the round in progress keeps its ticket.
            if (!ultimo.empty() && ultimo.texto(0, 0) == "t")
                return Fallo{429, "rate", "one ticket a second"};
            // The round not yet finished is given up; a finished one keeps its ticket until its replay is sent.
            c.ejecutar("UPDATE tickets SET state = 'voided' WHERE player_id = $1 AND state = 'open'", {jug});
            // The last parameter is the lifetime in seconds: one round gets 120 * 1 + 900 = 1020,
            // three would get 120 * 3 + 900 = 1260. The database works out the expiry, so one
            // clock both sets it and judges it.
            return c.ejecutar("INSERT INTO tickets (id, player_id, board, screen, scene, scores_file, difficulty, seed, expires) "
                              "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, clock_timestamp() + make_interval(secs => $9)) RETURNING " +
                                  fecha("expires"),
                              {ticket, jug, ronda->tablero, ronda->pantalla, ronda->escena, ronda->fichero,
                               std::to_string(ronda->dificultad), std::to_string(ronda->semilla),
                               std::to_string(duracionronda * static_cast<int>(rondas.size()) + margencaducidad)});
        });
        if (auto* f = std::get_if<Fallo>(&creado))
            return *f;
        const Filas& f = std::get<Filas>(creado);
        // The top-level fields describe the round stored with the ticket; "rounds" is added for a
        // tour alone.
        responder(res, 201,
                  "{\"ticket\": " + platform::json_quote(ticket) + ", \"board\": " + platform::json_quote(ronda->tablero) +
                      ", \"screen\": " + platform::json_quote(ronda->pantalla) + ", \"scene\": " + platform::json_quote(ronda->escena) +
                      ", \"difficulty\": " + std::to_string(ronda->dificultad) + ", \"seed\": " +
                      std::to_string(ronda->semilla) + ", \"expires\": " + platform::json_quote(f.texto(0, 0)) +
                      (gira ? ", \"rounds\": " + rondasjson(rondas) : std::string()) + "}");
        return std::nullopt;
    }

    // Marks the end of play. The time recorded here is what the clock rules later set against the
    // replay's own frame steps, so the client should call this as the round ends and upload
    // afterwards.
    std::optional<Fallo> terminar(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        auto quien = jugador(req, c);
        if (auto* f = std::get_if<Fallo>(&quien))
            return *f;
        const std::string jug = std::to_string(std::get<long long>(quien));
        const std::string ticket = req.matches[1];
        const auto cuerpo = objeto(req);
        const auto sha = cuerpo ? cuerpo->string_of("replay_sha256") : std::nullopt;
        // One spelling is required because comprobarsubmision compares the hashes as text: the
        // same hash in capitals would not match.
        if (!sha || sha->size() != 64 || sha->find_first_not_of("0123456789abcdef") != std::string::npos)
            return Fallo{400, "malformed", "the body is {\"replay_sha256\"}: 64 lowercase hexadecimal digits"};
        // Owner, state and expiry are tested by the statement that makes the change, so of two
        // finishes sent together only one can move the ticket on, and the recorded time is never
        // overwritten.
        const Filas hecho = c.ejecutar("UPDATE tickets SET state = 'finished', finished = clock_timestamp(), replay_sha256 = $3 "
                                       "WHERE id = $1 AND player_id = $2 AND state = 'open' AND expires > clock_timestamp() RETURNING id",
                                       {ticket, jug, *sha});
        // Nothing changed, so a second query finds out why. The order of the answers matters: a
        // missing ticket first, then another player's, then a repeated finish, then expiry or
        // state.
        if (hecho.afectadas() == 0) {
            const Filas t = c.ejecutar("SELECT player_id = $2, state, expires <= clock_timestamp(), replay_sha256 = $3 "
                                       "FROM tickets WHERE id = $1",
                                       {ticket, jug, *sha});
            if (t.empty())
                return Fallo{404, "ticket", "no such ticket"};
            if (t.texto(0, 0) != "t")
                return Fallo{403, "ticket", "the ticket is another player's"};
            // The repeat test comes before the expiry test, so a resent finish still succeeds
            // after the ticket has run out or been used. A different hash on a finished ticket
            // falls through to 409.
            const std::string estado = t.texto(0, 1);
            // A finish sent again (its answer lost) is answered as the first was.
            if ((estado == "finished" || estado == "used") && t.texto(0, 3) == "t") {
                responder(res, 200, "{\"ticket\": " + platform::json_quote(ticket) + "}");
                return std::nullopt;
            }
            return Fallo{409, "ticket", t.texto(0, 2) == "t" ? "the ticket expired" : "the ticket is " + estado};
        }
        responder(res, 200, "{\"ticket\": " + platform::json_quote(ticket) + "}");
        return std::nullopt;
    }

    // Takes a replay as the raw body, with the ticket named in a header. It stores the replay and
    // queues it without judging the play, which is why the answer is 202.
    std::optional<Fallo> someter(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        // Comes before the signature check, so an oversized body costs no query and spends no
        // nonce.
        if (req.body.size() > ajustes.cuerpomaximo)
            return Fallo{413, "too_large", "a replay is at most 256 KiB"};
        auto quien = jugador(req, c);
        if (auto* f = std::get_if<Fallo>(&quien))
            return *f;
        const std::string jug = std::to_string(std::get<long long>(quien));
        const std::string ticket = req.get_header_value("X-Tarvexa-Ticket");
        if (ticket.empty() || ticket.size() > 64)
            return Fallo{400, "malformed", "a submission names its ticket in X-Tarvexa-Ticket"};
        // Tested ahead of the insert because the body is stored as text and repeticion later sends
        // it out labelled as UTF-8.
        if (!utf8valido(req.body))
            return Fallo{400, "malformed", "a replay is UTF-8 text"};
        const std::string sha = sha256hex(req.body);
        // The row lock makes two submissions for one ticket take turns: the second waits, then
        // finds the state "used" and gets 409.
        const auto hecho = transaccion(c, [&]() -> std::variant<std::string, Fallo> {
            const Filas t = c.ejecutar("SELECT player_id = $2, state, expires <= clock_timestamp() FROM tickets WHERE id = $1 FOR UPDATE",
                                       {ticket, jug});
            if (t.empty())
                return Fallo{404, "ticket", "no such ticket"};
            if (t.texto(0, 0) != "t")
                return Fallo{403, "ticket", "the ticket is another player's"};
            // An "open" ticket is let through here; without a finish, comprobarsubmision later
            // refuses it under the reason "clock". A finished ticket must still be sent before it
            // expires.
            if (t.texto(0, 1) == "used" || t.texto(0, 1) == "voided" || t.texto(0, 2) == "t")
                return Fallo{409, "ticket", t.texto(0, 2) == "t" ? "the ticket expired" : "the ticket is " + t.texto(0, 1)};
            // In the same transaction as the insert below, so a failure there also undoes this and
            // the player can send the replay again.
            c.ejecutar("UPDATE tickets SET state = 'used' WHERE id = $1", {ticket});
            // Announced to the verifiers waiting for work; PostgreSQL delivers it when the transaction commits.
            const Filas s = c.ejecutar("WITH s AS (INSERT INTO submissions (ticket_id, player_id, replay, sha256) VALUES ($1, $2, $3, $4) "
                                       "RETURNING id) SELECT s.id, pg_notify($5, '') FROM s",
                                       {ticket, jug, req.body, sha, std::string(kAvisoCola)});
            // The new submission's id, kept as text because it goes straight into the JSON answer.
            return s.texto(0, 0);
        });
        if (auto* f = std::get_if<Fallo>(&hecho))
            return *f;
        responder(res, 202, "{\"submission\": " + std::get<std::string>(hecho) + ", \"status\": \"queued\"}");
        return std::nullopt;
    }

    // 1 + the entries ahead of the player's on the board; nothing when they have none.
    std::optional<long long> puesto(Conexion& c, const std::string& tablero, const std::string& jug)
    {
        // Two counts that each walk one range of the board's index: higher scores, then equal scores verified
        // earlier (or at the same time by a lower player id).
        const Filas f = c.ejecutar(
            "SELECT 1 + (SELECT count(*) FROM entries e WHERE e.board = m.board AND e.score > m.score) + "
            "(SELECT count(*) FROM entries e WHERE e.board = m.board AND e.score = m.score AND "
            "(e.verified < m.verified OR (e.verified = m.verified AND e.player_id < m.player_id))) "
            "FROM entries m WHERE m.board = $1 AND m.player_id = $2",
            {tablero, jug});
        // No row means that the player has no entry on this board, which is not the same as being
        // last.
        if (f.empty())
            return std::nullopt;
        // With scores 90, 80, 80 and 70, the later of the two 80s gets 1 + 1 higher + 1 equal but
        // earlier = 3. Ties never share a rank, and the order must match the one tablero sorts by.
        return f.entero(0, 0);
    }

    // Needs no signature: anyone with the id may ask. Clients poll it after someter's 202.
    std::optional<Fallo> estadosubmision(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        // The route allows 19 digits, which can exceed long long; entero turns such an id away and
        // it is answered like an unknown one.
        const auto id = entero(req.matches[1].str(), 1, 1LL << 62);
        if (!id)
            return Fallo{404, "submission", "no such submission"};
        const Filas f = c.ejecutar("SELECT s.status, s.reason, s.score, t.board, s.player_id FROM submissions s "
                                   "JOIN tickets t ON t.id = s.ticket_id WHERE s.id = $1",
                                   {std::to_string(*id)});
        if (f.empty())
            return Fallo{404, "submission", "no such submission"};
        // Clients see one waiting state; whether a verifier has already picked the replay up is
        // not told.
        const std::string estado = f.texto(0, 0) == "verifying" ? "queued" : f.texto(0, 0);
        std::string rango = "null";
        // The rank is found by board and player, not by submission, so it is the player's present
        // place and may rest on another of their replays.
        if (estado == "verified")
            if (auto r = puesto(c, f.texto(0, 3), f.texto(0, 4)))
                rango = std::to_string(*r);
        responder(res, 200,
                  "{\"status\": " + platform::json_quote(estado) + ", \"score\": " + (f.nulo(0, 2) ? "null" : f.texto(0, 2)) +
                      ", \"rank\": " + rango + ", \"reason\": " + (f.nulo(0, 1) ? "null" : platform::json_quote(f.texto(0, 1))) + "}");
        return std::nullopt;
    }

    // Lists the top of a board and, with "around", also the rows next to one player. Both parts go
    // into one list keyed by rank.
    std::optional<Fallo> tablero(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        const std::string nombre = req.matches[1];
        // The round found here is only a test that the board exists, so the seed is 0. The day is
        // cut from the name itself: "daily-2030-01-02" gives "2030-01-02", where nuevoticket
        // passes today's.
        const bool diario = nombre.rfind("daily-", 0) == 0;
        if (!rondadetablero(catalogo, nombre, diario ? nombre.substr(6) : std::string(), 0))
            return Fallo{404, "board", "no such board"};
        long long limite = 25;
        if (req.has_param("limit")) {
            const auto l = entero(req.get_param_value("limit"), 1, 100);
            if (!l)
                return Fallo{400, "malformed", "limit is 1 to 100"};
            limite = *l;
        }
        // The same order that puesto counts by. If the two differed, the ranks given to neighbours
        // would not fit the rows at the top.
        const std::string orden = " ORDER BY e.score DESC, e.verified, e.player_id ";
        const std::string columnas = "SELECT p.name, e.score, " + fecha("e.verified") + ", e.submission_id FROM entries e "
                                     "JOIN players p ON p.id = e.player_id WHERE e.board = $1" + orden;
        // The map sorts the rows by rank, and emplace leaves a rank that is already there alone,
        // so a neighbour that is also in the top part is listed once.
        std::map<long long, std::string> filas;
        auto anadirfila = [&](const Filas& f, int i, long long rango) {
            filas.emplace(rango, "{\"rank\": " + std::to_string(rango) + ", \"name\": " + platform::json_quote(f.texto(i, 0)) +
                                     ", \"score\": " + f.texto(i, 1) + ", \"date\": " + platform::json_quote(f.texto(i, 2)) +
                                     ", \"replay\": " + f.texto(i, 3) + "}");
        };
        auto anadir = [&](const Filas& f, long long primero) {
            for (int i = 0; i < f.size(); ++i)
                anadirfila(f, i, primero + i);
        };
        // Rows arrive in board order, so the first has rank 1 and the others count up from it.
        anadir(c.ejecutar(columnas + "LIMIT $2", {nombre, std::to_string(limite)}), 1);
        if (req.has_param("around")) {
            // Neighbours are fetched only if some may lie beyond the top part. With a limit of 25,
            // rank 23 reaches down to 25 and needs nothing more; rank 24 reaches 26 and does. A
            // player without an entry just gets the top.
            const auto alrededor = entero(req.get_param_value("around"), 1, 1LL << 62);
            if (!alrededor)
                return Fallo{400, "malformed", "around is a player id"};
            // The player's row and two on each side, found from the row itself rather than counted to.
            if (auto r = puesto(c, nombre, std::to_string(*alrededor)); r && *r + 2 > limite) {
                // Joins the board to the player's own row, m, so that the conditions below can
                // compare each row e with it.
                const std::string base = "SELECT p.name, e.score, " + fecha("e.verified") + ", e.submission_id FROM entries e "
                                         "JOIN players p ON p.id = e.player_id, entries m WHERE e.board = $1 AND m.board = $1 AND m.player_id = $2 AND ";
                // Spells out the board's order as a condition: higher score, then earlier
                // verification, then lower id. `detras` is its mirror, and both must change
                // together with `orden`.
                const std::string delante = "(e.score > m.score OR (e.score = m.score AND (e.verified < m.verified OR "
                                            "(e.verified = m.verified AND e.player_id < m.player_id))))";
                const std::string detras = "(e.score < m.score OR (e.score = m.score AND (e.verified > m.verified OR "
                                           "(e.verified = m.verified AND e.player_id > m.player_id))))";
                const std::vector<Parametro> p{nombre, std::to_string(*alrededor)};
                // Sorted backwards so that LIMIT 2 keeps the nearest rows ahead; in board order it
                // would keep the board's first two. Rank 1 simply gets none.
                const Filas antes = c.ejecutar(base + delante + " ORDER BY e.score, e.verified DESC, e.player_id DESC LIMIT 2", p);
                // Rows ahead come nearest first: rank r-1, r-2.
                for (int i = 0; i < antes.size(); ++i)
                    anadirfila(antes, i, *r - 1 - i);
                const Filas propia = c.ejecutar(base + "e.player_id = m.player_id", p);
                if (!propia.empty())
                    anadirfila(propia, 0, *r);
                // Board order already puts the nearest rows first here, so ranks count up: r+1,
                // r+2.
                const Filas despues = c.ejecutar(base + detras + orden + "LIMIT 2", p);
                for (int i = 0; i < despues.size(); ++i)
                    anadirfila(despues, i, *r + 1 + i);
            }
        }
        std::string cuerpo = "{\"board\": " + platform::json_quote(nombre) + ", \"entries\": [";
        bool primero = true;
        // Ranks may jump between the top part and the neighbours, for example from 25 to 98; the
        // "rank" field in each row shows the gap.
        for (const auto& [rango, fila] : filas) {
            cuerpo += (primero ? "" : ", ") + fila;
            primero = false;
        }
        responder(res, 200, cuerpo + "]}");
        return std::nullopt;
    }

    // Sends a replay's text as it was submitted. One that is still waiting or was refused gets the
    // same 404 as an unknown id, so its state is not revealed here.
    std::optional<Fallo> repeticion(const httplib::Request& req, httplib::Response& res, Conexion& c)
    {
        const auto id = entero(req.matches[1].str(), 1, 1LL << 62);
        // An id out of range runs no query; the empty Filas only fills the other branch, and the
        // test of `id` below comes before any look at it.
        const Filas f = id ? c.ejecutar("SELECT replay FROM submissions WHERE id = $1 AND status = 'verified'", {std::to_string(*id)})
                           : Filas(nullptr);
        if (!id || f.empty())
            return Fallo{404, "replay", "no verified replay of that id"};
        res.status = 200;
        res.set_content(f.texto(0, 0), "text/plain; charset=utf-8");
        return std::nullopt;
    }

    std::optional<Fallo> salud(httplib::Response& res, Conexion& c)
    {
        // The query doubles as the test of the database: if it fails, conbase answers with the
        // error instead. The count takes in both waiting replays and those being verified.
        const Filas f = c.ejecutar("SELECT count(*) FROM submissions WHERE status IN ('queued', 'verifying')");
        responder(res, 200, "{\"database\": \"ok\", \"queue\": " + f.texto(0, 0) + "}");
        return std::nullopt;
    }

    // Gives the address that the rate limit and the log go by. The header counts only when
    // trasproxy is set, since without a proxy in front the client writes it freely.
    std::string direccion(const httplib::Request& req) const
    {
        if (ajustes.trasproxy && req.has_header("X-Forwarded-For")) {
            std::string v = req.get_header_value("X-Forwarded-For");
            // Each proxy appends the address it saw, so the last entry is the nearest proxy's own:
            // "a, b, c" gives "c". Earlier entries may have been sent by the client.
            const auto coma = v.rfind(',');
            if (coma != std::string::npos)
                v.erase(0, coma + 1);
            v.erase(0, v.find_first_not_of(' '));
            // Caps the length of what is kept as a key in the rate limiter and written to the log.
            return v.substr(0, 64);
        }
        return req.remote_addr;
    }

    // An exact comparison of the whole text, so scheme and port must match as well. An empty list
    // allows no origin.
    bool origenpermitido(const std::string& origen) const
    {
        return std::find(ajustes.origenes.begin(), ajustes.origenes.end(), origen) != ajustes.origenes.end();
    }

    // Sets the limits, the hooks and the routes. The constructor calls it once, before the server
    // listens.
    void montar()
    {
        // The library takes ownership of the pool returned here and deletes it.
        http.new_task_queue = [n = ajustes.hilos] { return new httplib::ThreadPool(static_cast<std::size_t>(n)); };
        // The extra 1024 bytes let a body slightly over the limit reach someter, which answers 413
        // itself. Larger ones are stopped by the library, and the error handler gives them the
        // same answer.
        http.set_payload_max_length(ajustes.cuerpomaximo + 1024);
        // A connection occupies a worker thread while it is open, so short timeouts keep slow or
        // idle clients from holding all the threads.
        http.set_read_timeout(5, 0);
        http.set_write_timeout(5, 0);
        http.set_keep_alive_timeout(5);
        http.set_keep_alive_max_count(1000);
        // Answers are small; without this, Nagle's algorithm could hold them back to wait for more
        // data.
        http.set_tcp_nodelay(true);
        // Runs ahead of the routes, so a refused address takes no database connection. Preflight
        // requests count against the limit too.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (!ritmos.tomar(direccion(req))) {
                fallar(res, {429, "rate", "too many requests from this address"});
                return httplib::Server::HandlerResponse::Handled;
            }
            // Browsers ask permission with OPTIONS before sending a request with custom headers.
            // No route is set up for that method, so it is answered here in full.
            if (req.method == "OPTIONS") {
                const auto origen = req.get_header_value("Origin");
                if (!origenpermitido(origen)) {
                    fallar(res, {403, "origin", "this origin is not served"});
                } else {
                    res.status = 204;
                    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
                    // A browser will not send a custom header that is missing from this list, so
                    // any new one the API reads must be added here.
                    res.set_header("Access-Control-Allow-Headers",
                                   "Content-Type, X-Tarvexa-Time, X-Tarvexa-Nonce, X-Tarvexa-Signature, X-Tarvexa-Player, X-Tarvexa-Ticket");
                    res.set_header("Access-Control-Max-Age", "600");
                }
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            const auto origen = req.get_header_value("Origin");
            // Added to all kinds of answers, errors included, or a web page could not read why it
            // was refused. The origin is echoed rather than "*", and Vary keeps caches from giving
            // one origin's answer to another.
            if (!origen.empty() && origenpermitido(origen)) {
                res.set_header("Access-Control-Allow-Origin", origen);
                res.set_header("Vary", "Origin");
            }
        });
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // A body means that a handler has already explained the failure through fallar; only
            // the library's own bare errors are filled in below.
            if (!res.body.empty())
                return;
            if (res.status == 413)
                fallar(res, {413, "too_large", "a replay is at most 256 KiB"});
            else if (res.status == 404)
                fallar(res, {404, "unknown", "no such resource"});
            else if (res.status >= 400)
                fallar(res, {res.status, "malformed", "the request could not be read"});
        });
        // Logs the path without its query, and no headers or body, which keeps signatures and
        // nonces out of the log.
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            registrar(req.method + " " + req.path + " " + std::to_string(res.status) + " from " + direccion(req));
        });

        using R = const httplib::Request&;
        using S = httplib::Response&;
        // Each route follows the same pattern: the outer lambda runs conbase, and the inner one
        // hands the borrowed connection to the handler.
        http.Post("/v1/players", [this](R req, S res) { conbase(res, [&](Conexion& c) { return registrarjugador(req, res, c); }); });
        http.Post("/v1/tickets", [this](R req, S res) { conbase(res, [&](Conexion& c) { return nuevoticket(req, res, c); }); });
        // The group in parentheses is what the handler reads as matches[1]; an id of another form
        // finds no route and gets the general 404.
        http.Post(R"(/v1/tickets/([0-9a-f]{1,64})/finish)",
                  [this](R req, S res) { conbase(res, [&](Conexion& c) { return terminar(req, res, c); }); });
        http.Post("/v1/submissions", [this](R req, S res) { conbase(res, [&](Conexion& c) { return someter(req, res, c); }); });
        http.Get(R"(/v1/submissions/([0-9]{1,19}))",
                 [this](R req, S res) { conbase(res, [&](Conexion& c) { return estadosubmision(req, res, c); }); });
        http.Get(R"(/v1/boards/([a-z0-9_-]{1,64}))", [this](R req, S res) { conbase(res, [&](Conexion& c) { return tablero(req, res, c); }); });
        http.Get(R"(/v1/replays/([0-9]{1,19}))", [this](R req, S res) { conbase(res, [&](Conexion& c) { return repeticion(req, res, c); }); });
        http.Get("/v1/health", [this](R, S res) { conbase(res, [&](Conexion& c) { return salud(res, c); }); });
    }
};

Servicio::Servicio(AjustesServicio ajustes, Pool& pool, Catalogo catalogo)
    : impl_(std::make_unique<Impl>(std::move(ajustes), pool, std::move(catalogo)))
{
    // Called once Impl is complete, because the hooks and routes keep a pointer to it.
    impl_->montar();
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
Servicio::~Servicio() = default;

// Binds and starts listening without serving yet, so the caller learns of a port in use before it
// goes on to servir.
bool Servicio::abrir()
{
    // The library listens with a backlog of 5: many clients connecting at once would see their connections
    // dropped and retried a second later. The listening socket is noted as it is made, and its backlog raised.
    int escucha = -1;
    impl_->http.set_socket_options([&escucha](socket_t s) {
        httplib::default_socket_options(s);
        // Keeps the first socket made; this hook may run for more than one.
        if (escucha < 0)
            escucha = s;
    });
    if (!impl_->http.bind_to_port(impl_->ajustes.direccion, impl_->ajustes.puerto)) {
        registrar("cannot listen on " + impl_->ajustes.direccion + ":" + std::to_string(impl_->ajustes.puerto));
        return false;
    }
    // Calling listen again on a listening socket raises its backlog; the system may cap the 1024
    // at its own maximum.
    if (escucha >= 0)
        ::listen(escucha, 1024);
    // The lambda above refers to a local variable of this function, so it must be replaced before
    // returning.
    impl_->http.set_socket_options(httplib::default_socket_options);
    return true;
}

// Needs a successful abrir first. It blocks the calling thread until parar is called.
void Servicio::servir()
{
    impl_->http.listen_after_bind();
}

// Has to come from another thread than the one in servir, which returns once the server has
// stopped.
void Servicio::parar()
{
    impl_->http.stop();
}

} // namespace boards
