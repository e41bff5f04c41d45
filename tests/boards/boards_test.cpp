// The world boards against the real thing: a throwaway PostgreSQL cluster, tarvexa-boards processes on
// loopback, and rounds recorded by the built game for their tickets.

#include "entorno.h"

#include "basedatos.h"
#include "catalogo.h"
#include "servicio.h"
#include "verificacion.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace boards_test;
using Valor = platform::JsonValue;

// Fixture for the tests that need a database. One PostgreSQL cluster serves the whole suite, and
// each test takes a `uri_` of its own from it. The tests lean on that: they expect schema version
// 0 at the start, and `filas` counts over whole tables without filtering by player or test. The
// usual path is `servidor`, `jugador`, `jugar`, `someter`, and then the client's `veredicto` on
// the id that `someter` returned.
class Boards : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pointer is set before the start is tried, so a cluster that fails to start is still
        // there for TearDownTestSuite to delete.
        cluster_ = new Cluster;
        ASSERT_TRUE(cluster_->arrancar()) << "PostgreSQL did not start in " << cluster_->carpeta();
    }
    static void TearDownTestSuite()
    {
        delete cluster_;
        cluster_ = nullptr;
    }
    // Runs before each test body, ahead of any `servidor` or `filas` call, since both connect
    // through `uri_`.
    void SetUp() override { uri_ = cluster_->nuevabase(); }

    // A server that verifies too; `virtual` accepts headless rounds by the built-in player.
    std::unique_ptr<Servidor> servidor(std::vector<std::string> opciones = {"--serve", "--verify", "--allow-virtual-clock"})
    {
        // Put in front of the caller's options, not after them, so that a test's own `--rate`
        // comes later on the command line and takes effect.
        opciones.insert(opciones.begin(), {"--rate", "0"});
        auto s = std::make_unique<Servidor>(uri_, opciones, carpeta_.path());
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function has to return the server. A server that failed to come up shows its log
        // here, and the test goes on to fail on its requests.
        EXPECT_TRUE(s->listo()) << s->registro();
        return s;
    }
    // The returned client keeps the keys and the player id of its registration, which later signed
    // requests need. A name can be registered once in a test's database, so a second player needs
    // another name.
    Cliente jugador(int puerto, const std::string& nombre)
    {
        Cliente c(puerto);
        const auto r = c.registrar(nombre);
        EXPECT_EQ(r.estado, 201) << r.cuerpo;
        return c;
    }
    // Records a round for a new ticket, finishes it and submits it; the submission's id.
    struct Ronda {
        // The ticket as the server answered it. Tests read its `ticket`, `seed`, `screen` or
        // `rounds` fields, and some change a field before recording.
        Valor ticket;
        std::string replay;
    };
    // Asks for a ticket and records a round for it, but neither finishes nor submits it, so that a
    // test can alter the replay in between. A second call for the same player within a second
    // would be refused its ticket.
    Ronda jugar(Cliente& c, const std::string& tablero = "bolas-2")
    {
        Ronda r{c.ticket(tablero), {}};
        r.replay = grabar(r.ticket, carpeta_.path());
        return r;
    }
    // Finishes the ticket and then submits, both with the same replay text. The server answers 202
    // before the round has been verified, so the verdict has to be awaited separately with the
    // returned id. The result is 0 when the answer holds no submission number.
    long long someter(Cliente& c, const Ronda& r, bool terminar = true)
    {
        const std::string id = r.ticket.string_of("ticket").value_or("");
        // Left out by the case that checks a submission whose ticket was not finished first.
        if (terminar) {
            EXPECT_EQ(c.terminar(id, r.replay).estado, 200);
        }
        const auto s = c.someter(id, r.replay);
        EXPECT_EQ(s.estado, 202) << s.cuerpo;
        auto j = s.json();
        return j ? static_cast<long long>(j->number_of("submission").value_or(0)) : 0;
    }
    // Rounds played for tickets of `tablero`, one a case, each forged as the case says: every one is refused
    // with its case's reason, and nothing reaches a board.
    struct Forja {
        // `nombre` labels the case in a failure message; `motivo` is the exact reason the verdict
        // must carry.
        std::string nombre, motivo;
        // Takes the replay as recorded and the id of its ticket, and returns the text to upload in
        // its place.
        std::function<std::string(const std::string& replay, const std::string& ticket)> forjar;
    };
    // Each case plays a new round, because a ticket takes one submission. The forgery is made
    // before `someter`, so the finish and the submission carry the same altered text and the
    // refusal can't come from a difference between them.
    void rechazadas(Cliente& c, const std::string& tablero, const std::vector<Forja>& casos)
    {
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            // All the cases share one player, so without this wait the next ticket request would
            // get a 429. The extra 50 ms are a margin over the full second.
            std::this_thread::sleep_for(std::chrono::milliseconds(1050)); // a ticket a second
            Ronda r = jugar(c, tablero);
            r.replay = caso.forjar(r.replay, r.ticket.string_of("ticket").value_or(""));
            const Valor v = c.veredicto(someter(c, r));
            EXPECT_EQ(v.string_of("status"), "rejected");
            EXPECT_EQ(v.string_of("reason"), caso.motivo);
        }
        // Checked once after the last case, which is enough because an entry from an earlier case
        // would still be in the table.
        EXPECT_EQ(filas("SELECT count(*) FROM entries"), 0) << "nothing reaches a board";
    }
    // Returns the integer in the first row and column of the result, not the number of rows.
    // `SELECT count(*) ...` therefore gives a count, while `SELECT attempts FROM submissions`
    // gives the value of that column. The connection is opened for the one call.
    long long filas(const std::string& sql)
    {
        boards::Conexion c(uri_);
        return c.ejecutar(sql).entero(0, 0);
    }

    // Static because GoogleTest builds a new fixture object for each test, and the cluster has to
    // outlive them.
    static Cluster* cluster_;
    std::string uri_;
    // A member of the fixture object, so it lasts for one test: the servers, the recorder and the
    // game's data folders share it.
    testing_support::TempFolder carpeta_{"tarvexa-boards"};
};

Cluster* Boards::cluster_ = nullptr;

// Replaces the first occurrence only, wherever it stands in a line. A text that isn't there fails
// the test, so that a change in the replay format can't turn a forgery into an unaltered replay
// without notice.
std::string cambiar(std::string texto, const std::string& de, const std::string& a)
{
    const auto at = texto.find(de);
    EXPECT_NE(at, std::string::npos) << de;
    if (at != std::string::npos)
        texto.replace(at, de.size(), a);
    return texto;
}

// The line of the replay that starts with `clave`.
std::string linea(const std::string& texto, const std::string& clave)
{
    // The newline before and the space after anchor the key as a whole word at the start of a
    // line: `score` does not match a `scores` line. The very first line of the text can't match,
    // as no newline precedes it.
    const auto at = texto.find("\n" + clave + " ");
    if (at == std::string::npos)
        return "";
    // Returns the line with its key and without its newline. In "a\nscore 50\n" `at` is 1 and the
    // next newline is at 10, so 8 characters are taken from position 2: "score 50".
    return texto.substr(at + 1, texto.find('\n', at + 1) - at - 1);
}

// Every value of the replay's lines that start with `clave`, one a round, in order.
std::vector<std::string> valores(const std::string& texto, const std::string& clave)
{
    std::vector<std::string> out;
    // The search resumes one past the newline it last matched, so it can't find the same line
    // again.
    for (auto at = texto.find("\n" + clave + " "); at != std::string::npos; at = texto.find("\n" + clave + " ", at + 1)) {
        // Skips the newline, the key and the space. For "\nscore 50\n" that is 0 + 5 + 2 = 7, the
        // position of the "5", so the value comes without its key, unlike the result of `linea`.
        const auto desde = at + clave.size() + 2;
        out.push_back(texto.substr(desde, texto.find('\n', desde) - desde));
    }
    return out;
}

// The replay with the `ronda`-th (from 0) line that starts with `clave` given the value `valor`.
std::string cambiarenronda(std::string texto, std::size_t ronda, const std::string& clave, const std::string& valor)
{
    // Counts lines with this key, not "round" lines, so the index means the round only for a key
    // that stands once in each round and not in the header. With `ronda` 2 the loop advances twice
    // and stops at the third such line.
    auto at = texto.find("\n" + clave + " ");
    for (std::size_t i = 0; i < ronda && at != std::string::npos; ++i)
        at = texto.find("\n" + clave + " ", at + 1);
    EXPECT_NE(at, std::string::npos) << clave << " of round " << ronda + 1;
    if (at == std::string::npos)
        return texto;
    const auto desde = at + clave.size() + 2;
    // Swaps the value up to the end of the line and leaves the key, the newline and the other
    // rounds as they were.
    texto.replace(desde, texto.find('\n', desde) - desde, valor);
    return texto;
}

// The replay's header and its rounds' blocks ("round" to "end"), to leave out or reorder.
std::pair<std::string, std::vector<std::string>> bloques(const std::string& texto)
{
    // The + 1 leaves the newline with the header, so that the first block starts exactly at
    // "round".
    const auto primero = texto.find("\nround\n") + 1;
    std::vector<std::string> rondas;
    for (auto at = primero; at < texto.size();) {
        // The 5 is the length of "\nend\n", so a block includes its closing line and the next one
        // starts right after it. This relies on a complete replay, in which each block is closed
        // by such a line.
        const auto fin = texto.find("\nend\n", at) + 5;
        rondas.push_back(texto.substr(at, fin - at));
        at = fin;
    }
    // The header followed by the blocks in order gives back the original text, so a caller that
    // drops or swaps blocks changes nothing else.
    return {texto.substr(0, primero), rondas};
}

// Adds up scores as `valores` returns them, as decimal text. An entry that doesn't start with a
// number makes `std::stoll` throw, which fails the test.
long long suma(const std::vector<std::string>& puntos)
{
    long long total = 0;
    for (const auto& p : puntos)
        total += std::stoll(p);
    return total;
}

// The server's verifier is the game's: rounds of several screens, one after the other and again, come out
// as recorded, with the score they replayed to; a forged one between them is refused, and each verdict is
// the one `tarvexa --replay` gives the same file.
TEST(BoardsVerifier, RoundsOneAfterAnotherAsTheGameVerifiesThem)
{
    testing_support::TempFolder carpeta{"tarvexa-verifier"};
    // Builds by hand the ticket a server would have sent, since no server takes part in this test.
    // The id comes from the seed: seed 3 gives ticket "t3", which the steps below refer to.
    auto ronda = [&](const std::string& pantalla, const std::string& semilla) {
        Valor t;
        t.kind = Valor::Kind::Object;
        t.fields["screen"].kind = Valor::Kind::String;
        t.fields["screen"].text = pantalla;
        t.fields["seed"].kind = Valor::Kind::Number;
        t.fields["seed"].text = semilla;
        t.fields["ticket"].kind = Valor::Kind::String;
        t.fields["ticket"].text = "t" + semilla;
        return grabar(t, carpeta.path());
    };
    const std::string bolas = ronda("Fixed Balls", "3"), patos = ronda("Classic Ducks", "4");
    const std::string puntos = linea(bolas, "score");
    // `substr(6)` drops "score " from the line, and the claim is raised by 10: a round that scored
    // 120 would claim 130.
    const std::string forjada = cambiar(bolas, puntos, "score " + std::to_string(std::stoll(puntos.substr(6)) + 10));
    // Created empty before the verifier gets it; the last check of the test finds it empty again.
    std::filesystem::create_directories(carpeta.path() / "scratch");
    const boards::Verificacion v(recursos(), carpeta.path() / "scratch");
    struct Paso {
        // Points at one of the three recordings, so the same text can be used in several steps.
        const std::string* replay;
        // The ticket and the board the replay is checked against, and the reason expected, which
        // is empty for an accepted round.
        std::string ticket, tablero, motivo;
        int salida; // what `tarvexa --replay` exits with
    };
    // The order is the point of the table. The two screens alternate and repeat, and the forged
    // round comes before a good one, so state left over from one round would show in the next. The
    // last two steps give a good replay the wrong ticket and then the wrong board; their exit code
    // is not used, because the game is run only for accepted rounds and for the edited score.
    const Paso pasos[] = {{&bolas, "t3", "bolas-2", "", 0},  {&patos, "t4", "patos_clasicos-2", "", 0},
                          {&bolas, "t3", "bolas-2", "", 0},  {&forjada, "t3", "bolas-2", "score", 3},
                          {&patos, "t4", "patos_clasicos-2", "", 0}, {&bolas, "t4", "bolas-2", "ticket", 0},
                          {&patos, "t4", "bolas-2", "mismatch", 0}};
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.ticket + " " + p.tablero + " " + p.motivo);
        auto leido = v.leer(*p.replay);
        // ASSERT, because `std::get` on the next line would throw if the text had not been read as
        // a replay.
        ASSERT_TRUE(std::holds_alternative<replays::Repeticion>(leido));
        const auto& r = std::get<replays::Repeticion>(leido);
        const boards::Veredicto veredicto = v.reproducir(*p.replay, {p.ticket, p.tablero, std::nullopt, true});
        EXPECT_EQ(veredicto.motivo, p.motivo) << veredicto.detalle;
        EXPECT_FALSE(veredicto.interrumpido);
        if (p.motivo.empty() || p.motivo == "score") {
            // The verdict carries the score reached by playing the round, not the one claimed. For
            // the forged file, which claims 10 more, the expected value is therefore the claim
            // minus 10: 130 in the file gives 120.
            EXPECT_EQ(veredicto.puntos, r.rondas[0].puntos + (p.motivo.empty() ? 0 : -10));
            // The stream lives in a block of its own, so the file is flushed and closed before the
            // game opens it.
            const auto fichero = carpeta.path() / "watch.replay";
            { std::ofstream(fichero) << *p.replay; }
            // SDL's dummy drivers let the game run where there is no display or sound device. The
            // exit code tells the two kinds of step apart: 0 when the round comes out as recorded,
            // 3 when the score differs.
            EXPECT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                            recursos().string() + "' --data-dir '" + (carpeta.path() / "watch").string() + "' --replay '" +
                            fichero.string() + "' >/dev/null 2>&1"),
                      p.salida);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(carpeta.path() / "scratch")) << "each verification removes its own folder";
}

// The game's --ticket: a ticket's round needs the ticket's seed, a well-formed id, and is no replay.
TEST(BoardsTicketOption, MisusesExitWithTheUsageCode)
{
    testing_support::TempFolder carpeta{"tarvexa-ticket"};
    // The first case is the control: the same command with proper options exits with 0, so the 2
    // of the others comes from the options they add or leave out.
    const std::pair<std::string, int> casos[] = {
        {"--ticket t1 --seed 1", 0}, {"--ticket t1", 2}, {"--ticket 'a b' --seed 1", 2}, {"--ticket '' --seed 1", 2},
        {"--ticket t1 --seed 1 --replay x.replay", 2}};
    for (const auto& [extra, codigo] : casos) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                        recursos().string() + "' --data-dir '" + carpeta.path().string() + "' --frames 1 " + extra +
                        " >/dev/null 2>&1"),
                  codigo);
    }
}

// Stops one version short of the newest schema, adds a row there and then applies the last step.
// As the target is computed from `versionesquema()`, the test moves on to the newest migration by
// itself when one is added.
TEST_F(Boards, MigratesFromEmptyAndFromThePreviousVersionKeepingItsRows)
{
    boards::Conexion c(uri_);
    EXPECT_EQ(boards::versionactual(c), 0);
    boards::migrar(c, boards::versionesquema() - 1);
    EXPECT_EQ(boards::versionactual(c), boards::versionesquema() - 1);
    // Written for the schema before the last step, so it names columns that exist there; the row
    // must survive the step that follows.
    c.ejecutar("INSERT INTO players (name, name_key, public_key) VALUES ('Ana', 'ana', '\\x00')");
    boards::migrar(c);
    EXPECT_EQ(boards::versionactual(c), boards::versionesquema());
    EXPECT_EQ(c.ejecutar("SELECT count(*) FROM players WHERE name = 'Ana'").entero(0, 0), 1);
    EXPECT_EQ(c.ejecutar("SELECT count(*) FROM pg_indexes WHERE indexname = 'entries_rank'").entero(0, 0), 1);
    boards::migrar(c); // again: nothing to do
    EXPECT_EQ(boards::versionactual(c), boards::versionesquema());
}

TEST_F(Boards, NamesAndSignaturesOfRegistration)
{
    // Without `--verify`, as no round is submitted in this test.
    auto s = servidor({"--serve"});
    struct Caso {
        std::string nombre;
        int estado;
    };
    // The order matters for the first two: "ana" is refused because "Ana" was registered just
    // before. The limit is 16 characters, so the 17-letter name fails and the 16-character one
    // passes. The literal with "evil" is split in two because `\xAE` would otherwise take the
    // following "e" as another hexadecimal digit.
    const Caso casos[] = {
        {"Ana", 201},
        {"ana", 409},                        // taken, whatever the case
        {"José Ñandú", 201},                 // any printable letters
        {"", 400},
        {"abcdefghijklmnopq", 400},          // 17 characters
        {"sixteen-chars-ok", 201},
        {"tab\there", 400},
        {"bidi\xE2\x80\xAE" "evil", 400},       // right-to-left override
        {"zero\xE2\x80\x8B" "width", 400},
        {" padded", 400},
        {"bad\xC3", 400},                    // not UTF-8
    };
    // Each case registers with a client of its own, so a refusal concerns the name and not a
    // player who is already registered.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Cliente cliente(s->puerto());
        EXPECT_EQ(cliente.registrar(c.nombre).estado, c.estado);
    }
    // Signed by another key than the one registered, or at a time too far from the server's.
    Cliente otro(s->puerto());
    // The body offers a newly made public key, while the request is signed with the client's own,
    // so the signature doesn't prove that the sender holds the offered key.
    const std::string cuerpo = "{\"name\": \"Mallory\", \"public_key\": " +
                               platform::json_quote(boards::base64(boards::nuevasclaves().publica)) + "}";
    EXPECT_EQ(otro.firmada("POST", "/v1/players", cuerpo).estado, 401);
    Cliente tarde(s->puerto());
    const std::string suyo = "{\"name\": \"Late\", \"public_key\": " + platform::json_quote(boards::base64(tarde.claves.publica)) + "}";
    // Signed with a clock 400 seconds behind. The same body passes on the next line with the right
    // time, which shows that the time was the cause and that the refused attempt did not take the
    // name.
    EXPECT_EQ(tarde.firmada("POST", "/v1/players", suyo, "application/json", {}, -400).estado, 401);
    EXPECT_EQ(tarde.firmada("POST", "/v1/players", suyo).estado, 201);
    EXPECT_EQ(s->registro().find(boards::base64(tarde.claves.publica)), std::string::npos) << "keys stay out of the log";
}

TEST_F(Boards, ARepeatedRequestIsRefused)
{
    auto s = servidor({"--serve"});
    Cliente c = jugador(s->puerto(), "Ana");
    // The same signed request sent twice, nonce and all.
    const std::string tiempo = std::to_string(std::time(nullptr));
    const std::string nonce = boards::base64(boards::aleatoriobytes(16));
    const std::string cuerpo = "{\"board\": \"bolas-2\"}";
    // The signature covers the method, the path, the body, the time and the nonce together, so it
    // can't be carried over to a request that differs in one of them.
    const std::string firma = boards::base64(boards::firmar(c.claves, boards::mensajefirmado("POST", "/v1/tickets", cuerpo, tiempo, nonce)));
    // The headers are put together by hand instead of through `firmada`, so that the identical
    // request can go out twice.
    httplib::Headers h{{"X-Tarvexa-Time", tiempo}, {"X-Tarvexa-Nonce", nonce}, {"X-Tarvexa-Signature", firma},
                       {"X-Tarvexa-Player", std::to_string(c.id)}};
    httplib::Client http("127.0.0.1", s->puerto());
    auto primero = http.Post("/v1/tickets", h, cuerpo, "application/json");
    ASSERT_TRUE(primero);
    EXPECT_EQ(primero->status, 201);
    auto segundo = http.Post("/v1/tickets", h, cuerpo, "application/json");
    ASSERT_TRUE(segundo);
    // A 401 and not the 429 that a second ticket request at once would get: the repeated nonce is
    // refused before the ticket limit is looked at.
    EXPECT_EQ(segundo->status, 401);
    // A body other than the signed one.
    h.erase("X-Tarvexa-Nonce");
    // The old nonce is erased first because httplib's headers are a multimap, in which `emplace`
    // would add a second value beside it.
    h.emplace("X-Tarvexa-Nonce", boards::base64(boards::aleatoriobytes(16)));
    auto otro = http.Post("/v1/tickets", h, "{\"board\": \"aguilas-3\"}", "application/json");
    ASSERT_TRUE(otro);
    EXPECT_EQ(otro->status, 401);
}

TEST_F(Boards, TicketsOnePerSecondANewOneVoidsTheOpenOneAndExpiredOnesAreRefused)
{
    auto s = servidor({"--serve"});
    Cliente c = jugador(s->puerto(), "Ana");
    // The number after the dash in the board's name is the difficulty, as the ticket's fields
    // confirm.
    const Valor primero = c.ticket("patos_clasicos-1");
    EXPECT_EQ(primero.string_of("screen"), "Classic Ducks");
    EXPECT_EQ(primero.string_of("scene"), "patos");
    EXPECT_EQ(primero.number_of("difficulty"), 1);
    // Sent right after the first ticket, well inside its second. The answer has to say how long to
    // wait.
    const auto pronto = c.firmada("POST", "/v1/tickets", "{\"board\": \"bolas-2\"}");
    EXPECT_EQ(pronto.estado, 429);
    EXPECT_EQ(pronto.cabeceras.count("Retry-After"), 1u);
    // Still inside the limited second, yet the answer is 404: an unknown board is reported ahead
    // of the rate limit. The malformed bodies that follow get their 400 in the same way.
    EXPECT_EQ(c.firmada("POST", "/v1/tickets", "{\"board\": \"nowhere-2\"}").estado, 404);
    // In order: a number where text belongs, an object left open, a form instead of JSON, an array
    // instead of an object, and an escape that is half of a surrogate pair and so stands for no
    // character.
    for (const std::string malo : {"{\"board\": 5}", "{\"board\": \"bolas-2\"", "board=bolas-2", "[\"bolas-2\"]",
                                   "{\"board\": \"bolas\\ud800-2\"}"}) {
        SCOPED_TRACE(malo);
        EXPECT_EQ(c.firmada("POST", "/v1/tickets", malo).estado, 400);
    }
    // A known screen with a difficulty that has no board, and on the next line a day long past:
    // both count as unknown boards.
    EXPECT_EQ(c.firmada("POST", "/v1/tickets", "{\"board\": \"bolas-4\"}").estado, 404);
    EXPECT_EQ(c.firmada("POST", "/v1/tickets", "{\"board\": \"daily-2001-01-01\"}").estado, 404);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const Valor segundo = c.ticket("bolas-2");
    const std::string viejo = primero.string_of("ticket").value_or("");
    // The body "x" is no replay, and the answer is still about the ticket, so the ticket's state
    // is checked before the content matters.
    EXPECT_EQ(c.terminar(viejo, "x").estado, 409) << "voided by the new ticket";
    EXPECT_EQ(c.someter(viejo, "x").estado, 409);
    // Moves the expiry into the past in the database, which spares the test the ticket's real
    // lifetime.
    boards::Conexion(uri_).ejecutar("UPDATE tickets SET expires = now() - interval '1 second' WHERE id = $1",
                                    {segundo.string_of("ticket")});
    EXPECT_EQ(c.terminar(*segundo.string_of("ticket"), "x").estado, 409) << "expired";
    Cliente otro = jugador(s->puerto(), "Bea");
    // The ticket has expired too, but Bea gets 403 and not 409: whose ticket it is comes before
    // what state it is in.
    EXPECT_EQ(otro.someter(*segundo.string_of("ticket"), "x").estado, 403) << "another player's";
    EXPECT_EQ(otro.someter("0123abcd", "x").estado, 404);
}

TEST_F(Boards, AVerifiedRoundRanksAndItsReplayPlaysAgainToTheSameScore)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    const Ronda r = jugar(c);
    const long long id = someter(c, r);
    const Valor v = c.veredicto(id);
    // ASSERT, since the rank, the board and the download below make sense only for a verified
    // round.
    ASSERT_EQ(v.string_of("status"), "verified") << v.string_of("reason").value_or("");
    EXPECT_EQ(v.number_of("rank"), 1);
    const std::string puntos = linea(r.replay, "score").substr(6);
    // Compares the number's text with the replay's, so no conversion to floating point stands
    // between them.
    EXPECT_EQ(v.field("score")->text, puntos);

    const auto tablero = c.obtener("/v1/boards/bolas-2").json();
    ASSERT_TRUE(tablero);
    const Valor* entradas = tablero->field("entries");
    // The size is checked along with the pointer, because the lines below read the first item
    // directly.
    ASSERT_TRUE(entradas && entradas->items.size() == 1);
    EXPECT_EQ(entradas->items[0].string_of("name"), "Ana");
    EXPECT_EQ(entradas->items[0].field("score")->text, puntos);
    const auto descarga = c.obtener("/v1/replays/" + entradas->items[0].field("replay")->text);
    ASSERT_EQ(descarga.estado, 200);
    // The download is the submitted text byte for byte, so nothing is added or normalised on the
    // way through the database.
    EXPECT_EQ(descarga.cuerpo, r.replay);
    // Anyone can play it again with the game.
    const auto fichero = carpeta_.path() / "downloaded.replay";
    { std::ofstream(fichero) << descarga.cuerpo; }
    // `grep -qx` wants a whole line equal to "score: " and the number. The shell returns the
    // status of the last command in the pipe, so the 0 here means that the line was found.
    EXPECT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                    recursos().string() + "' --data-dir '" + (carpeta_.path() / "watch").string() + "' --replay '" +
                    fichero.string() + "' | grep -qx 'score: " + puntos + "'"),
              0);
}

TEST_F(Boards, EachRuleRefusesItsForgedReplay)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    // Each forgery touches what its reason is about and leaves the rest as recorded, so the reason
    // can be told apart. Even the garbage is accepted on upload, as `someter` expects 200 and 202
    // for each case; it is the verdict that refuses it.
    const std::vector<Forja> casos = {
        {"garbage", "damaged", [](const std::string&, const std::string&) { return std::string("not a replay\n"); }},
        {"another version", "version",
         [](const std::string& r, const std::string&) { return cambiar(r, "version Tarvexa", "version Tarvexa 9"); }},
        {"recorded for another ticket", "ticket",
         [](const std::string& r, const std::string& t) { return cambiar(r, "ticket " + t, "ticket 00ff00ff"); }},
        {"relabelled to another screen", "mismatch",
         [](const std::string& r, const std::string&) {
             // Screen, scene and score file are changed together, so the replay agrees with itself
             // and what it disagrees with is the ticket.
             return cambiar(cambiar(cambiar(r, "screen Fixed Balls", "screen Classic Ducks"), "scene bolas", "scene patos"),
                            "scores puntuacion_bolas.xml", "scores puntuacion_patos_clasicos.xml");
         }},
        {"relabelled to another difficulty", "mismatch",
         [](const std::string& r, const std::string&) { return cambiar(r, "difficulty 2", "difficulty 3"); }},
        {"played on another seed", "mismatch",
         [](const std::string& r, const std::string&) { return cambiar(r, linea(r, "random"), "random 0000000000000001 0000000000000002 0000000000000003 0000000000000004"); }},
        {"score edited", "score",
         [](const std::string& r, const std::string&) {
             // The edit goes through the complete line and not the bare number, which might also
             // occur earlier in the text.
             const std::string l = linea(r, "score");
             return cambiar(r, l, "score " + std::to_string(std::stoll(l.substr(6)) + 1000));
         }},
        {"display edited", "display",
         [](const std::string& r, const std::string&) { return cambiar(r, linea(r, "display"), "display 0123456789abcdef"); }},
    };
    rechazadas(c, "bolas-2", casos);
}

TEST_F(Boards, ARoundIsCountedOnceAndOnlyForItsOwnTicket)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    const Ronda r = jugar(c);
    const long long id = someter(c, r);
    EXPECT_EQ(c.veredicto(id).string_of("status"), "verified");
    // The same replay again: its ticket is used; with a new ticket it names the old one.
    const std::string ticket = *r.ticket.string_of("ticket");
    // The first submission used the ticket up, so the answer comes at once with 409 and no second
    // job is queued.
    EXPECT_EQ(c.someter(ticket, r.replay).estado, 409);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    const Valor nuevo = c.ticket("bolas-2");
    // The finish accepts a replay that names another ticket; the difference is found when the
    // submission is verified, and so it shows in the verdict and not in a status code.
    EXPECT_EQ(c.terminar(*nuevo.string_of("ticket"), r.replay).estado, 200);
    const auto otra = c.someter(*nuevo.string_of("ticket"), r.replay);
    ASSERT_EQ(otra.estado, 202);
    const Valor v = c.veredicto(static_cast<long long>(otra.json()->number_of("submission").value_or(0)));
    EXPECT_EQ(v.string_of("reason"), "ticket");
    // Another player cannot submit with Ana's ticket.
    Cliente b = jugador(s->puerto(), "Bea");
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    // A fresh ticket of Ana's, still open, so that the 403 is due to the player and not to a used
    // ticket.
    const Valor de_ana = c.ticket("bolas-2");
    EXPECT_EQ(b.someter(*de_ana.string_of("ticket"), r.replay).estado, 403);
    // The one entry is from the first submission; the later attempts added none.
    EXPECT_EQ(filas("SELECT count(*) FROM entries"), 1);
}

TEST_F(Boards, RoundsOutOfTimeOrByTheBuiltInPlayerAreRefused)
{
    // A deployed server: real clocks and people only.
    auto s = servidor({"--serve", "--verify"});
    Cliente c = jugador(s->puerto(), "Ana");
    // A real clock of `paso` ms a frame in place of the virtual one, the built-in player's input left out
    // (the rules refuse before the round is played again).
    auto reloj = [](const std::string& r, char paso) {
        std::string t = cambiar(r, "clock virtual", "clock real");
        // `substr(7)` drops "frames " and leaves the count.
        const long long frames = std::stoll(linea(t, "frames").substr(7));
        std::string pasos;
        // Writes one character a frame, at most 60 to a line: 150 frames give lines of 60, 60 and
        // 30.
        for (long long i = 0; i < frames; i += 60)
            pasos += "steps " + std::string(static_cast<std::size_t>(std::min<long long>(60, frames - i)), paso) + "\n";
        // The step lines go in directly after the `frames` line. The newline belongs to both the
        // searched and the new text, so they start on a line of their own.
        t = cambiar(t, linea(t, "frames") + "\n", linea(t, "frames") + "\n" + pasos);
        std::string sin;
        std::istringstream in(t);
        // `rfind` with position 0 tests whether the line starts with "in ". Such lines are
        // dropped, and the rest are copied in order.
        for (std::string l; std::getline(in, l);)
            if (l.rfind("in ", 0) != 0)
                sin += l + "\n";
        return sin;
    };
    struct Caso {
        std::string nombre, motivo;
        std::function<std::string(const std::string&)> forjar;
        // It takes the ticket's id as `$1`; an empty text means that nothing is run.
        std::string antes; // SQL run on the ticket before its finish
        bool terminar = true;
    };
    // The first replay is left as recorded, so it has both the built-in player's input and the
    // virtual clock; the expected reason shows that the player is reported first. The second
    // therefore goes through `reloj` to lose that input and then gets its virtual clock back,
    // which leaves the clock as the reason. Slow motion also has its ticket's creation moved back
    // five minutes, so that more time lies between ticket and finish than the test itself took.
    const std::vector<Caso> casos = {
        {"the built-in player", "built_in_player", [](const std::string& r) { return r; }, "", true},
        {"the virtual clock", "clock", [&](const std::string& r) { return cambiar(reloj(r, 'g'), linea(reloj(r, 'g'), "clock"), "clock virtual"); }, "", true},
        {"slow motion", "clock", [&](const std::string& r) { return reloj(r, 'h'); },
         "UPDATE tickets SET created = created - interval '5 minutes' WHERE id = $1", true},
        {"too fast", "clock", [&](const std::string& r) { return reloj(r, 'Z'); }, "", true},
        {"a step out of bounds", "clock", [&](const std::string& r) { return cambiar(reloj(r, '1'), "steps 1", "steps 0"); }, "", true},
        {"no finish", "clock", [&](const std::string& r) { return reloj(r, '1'); }, "", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        Ronda r = jugar(c);
        r.replay = caso.forjar(r.replay);
        // This has to come after `jugar`, which creates the ticket's row, and before `someter`,
        // whose finish is judged against it.
        if (!caso.antes.empty())
            boards::Conexion(uri_).ejecutar(caso.antes, {r.ticket.string_of("ticket")});
        const Valor v = c.veredicto(someter(c, r, caso.terminar));
        EXPECT_EQ(v.string_of("status"), "rejected");
        EXPECT_EQ(v.string_of("reason"), caso.motivo);
    }
    // Too large a body never reaches the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    const Valor t = c.ticket("bolas-2");
    // 300 KiB of filler sent for an open ticket, so the 413 is about the size; a body that small
    // clients send gets past this check.
    EXPECT_EQ(c.someter(*t.string_of("ticket"), std::string(300 * 1024, 'a')).estado, 413);
    EXPECT_EQ(filas("SELECT count(*) FROM entries"), 0);
}

TEST_F(Boards, AVerifierKilledMidJobLeavesItToAnotherAndItCountsOnce)
{
    // Serves without verifying, so the submission stays queued until the verifiers below are
    // started.
    auto s = servidor({"--serve"});
    Cliente c = jugador(s->puerto(), "Ana");
    const Ronda r = jugar(c);
    const long long id = someter(c, r);
    // The first verifier is killed while it holds the job.
    {
        // The short lease matters for the second half: a job held by a dead verifier is free again
        // only when its lease runs out, and the wait for the verdict has to outlast that.
        Servidor v(uri_, {"--verify", "--allow-virtual-clock", "--lease", "2"}, carpeta_.path());
        boards::Conexion db(uri_);
        bool tomado = false;
        // Looks once a millisecond, because a job stays in the `verifying` state only for as long
        // as the round takes to play again.
        for (int i = 0; i < 5000 && !tomado; ++i) {
            tomado = db.ejecutar("SELECT status FROM submissions WHERE id = $1", {std::to_string(id)}).texto(0, 0) == "verifying";
            if (!tomado)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(tomado) << v.registro();
        // SIGKILL can't be caught, so the verifier has no chance to hand the job back or to tidy
        // up.
        v.proceso().senal(SIGKILL);
        // A process ended by a signal is reported as 128 plus its number, so 137 for SIGKILL.
        EXPECT_EQ(v.proceso().esperar(), 128 + SIGKILL);
    }
    // The job may be completed between the last look and the kill. There is then nothing left to
    // take over, so the test is skipped and not failed.
    if (filas("SELECT count(*) FROM submissions WHERE status = 'verified'") == 1)
        GTEST_SKIP() << "the verifier finished before the kill reached it";
    Servidor otro(uri_, {"--verify", "--allow-virtual-clock", "--lease", "2"}, carpeta_.path());
    const Valor v = c.veredicto(id, 60);
    EXPECT_EQ(v.string_of("status"), "verified");
    // One attempt by the killed verifier and one by its successor, but a single entry on the
    // board.
    EXPECT_EQ(filas("SELECT attempts FROM submissions"), 2);
    EXPECT_EQ(filas("SELECT count(*) FROM entries"), 1);
}

TEST_F(Boards, TwoVerifiersShareOneQueue)
{
    auto s = servidor({"--serve"});
    std::vector<Cliente> jugadores;
    std::vector<long long> ids;
    // Eight players instead of one, because the limit of a ticket a second holds for each player,
    // so no waits are needed here.
    for (int i = 0; i < 8; ++i) {
        jugadores.push_back(jugador(s->puerto(), "P" + std::to_string(i)));
        ids.push_back(someter(jugadores.back(), jugar(jugadores.back())));
    }
    // Both start with the whole queue already waiting, which gives each of them work to take; the
    // log checks below depend on that.
    Servidor a(uri_, {"--verify", "--allow-virtual-clock"}, carpeta_.path());
    Servidor b(uri_, {"--verify", "--allow-virtual-clock"}, carpeta_.path());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(jugadores[i].veredicto(ids[i], 60).string_of("status"), "verified");
    EXPECT_EQ(filas("SELECT count(*) FROM entries WHERE board = 'bolas-2'"), 8);
    // A maximum of 1 means that no job was handed to both verifiers.
    EXPECT_EQ(filas("SELECT max(attempts) FROM submissions"), 1);
    EXPECT_NE(a.registro().find(" verified, score"), std::string::npos) << "both verifiers took jobs";
    EXPECT_NE(b.registro().find(" verified, score"), std::string::npos);
    for (Servidor* v : {&a, &b}) {
        v->proceso().senal(SIGTERM);
        // SIGTERM must lead to an orderly exit with 0, unlike the 128 plus signal of a process
        // that is cut down.
        EXPECT_EQ(v->proceso().esperar(), 0) << v->registro();
    }
    // The board: best first, and a player's own row with its neighbours.
    const auto tablero = jugadores[0].obtener("/v1/boards/bolas-2?limit=3&around=" + std::to_string(jugadores[0].id)).json();
    ASSERT_TRUE(tablero);
    const auto& e = tablero->field("entries")->items;
    ASSERT_GE(e.size(), 3u);
    // Ranks have to rise strictly from row to row, so a row that belongs to both parts must not
    // appear twice. Scores may be equal in neighbouring rows.
    for (std::size_t i = 1; i < e.size(); ++i) {
        EXPECT_GT(*e[i].number_of("rank"), *e[i - 1].number_of("rank"));
        EXPECT_LE(*e[i].number_of("score"), *e[i - 1].number_of("score"));
    }
    bool propio = false;
    for (const auto& fila : e)
        propio = propio || fila.string_of("name") == "P0";
    EXPECT_TRUE(propio);
}

TEST_F(Boards, ARestartKeepsTheBoardsAndAStoppedDatabaseGives503UntilItIsBack)
{
    // Port 0 is a placeholder until `jugador` assigns the real client. Client and round are
    // declared out here so that the player's keys and id outlive the first server.
    Cliente c(0);
    Ronda r;
    {
        auto s = servidor();
        c = jugador(s->puerto(), "Ana");
        r = jugar(c);
        EXPECT_EQ(c.veredicto(someter(c, r)).string_of("status"), "verified");
        s->proceso().senal(SIGTERM);
        EXPECT_EQ(s->proceso().esperar(), 0) << s->registro();
    }
    auto s = servidor();
    // The new process listens on its own port; the registration is in the database, so the same
    // client goes on without registering again.
    c.puerto = s->puerto();
    const auto tablero = c.obtener("/v1/boards/bolas-2").json();
    ASSERT_TRUE(tablero);
    EXPECT_EQ(tablero->field("entries")->items.size(), 1u);

    // A round finished just before the database goes away: its replay cannot be sent then, and is later.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    const Ronda pendiente = jugar(c);
    const std::string ticket = *pendiente.ticket.string_of("ticket");
    // The finish is recorded while the database is still up, so after the restart the submission
    // alone is left to do.
    EXPECT_EQ(c.terminar(ticket, pendiente.replay).estado, 200);
    // This stops the cluster that the whole suite shares, so it has to be started again below for
    // the sake of the tests that follow too.
    ASSERT_TRUE(cluster_->parar());
    EXPECT_EQ(c.obtener("/v1/health").estado, 503);
    const auto lejos = c.someter(ticket, pendiente.replay);
    EXPECT_EQ(lejos.estado, 503);
    // The error names the cause, so a client can tell an outage from a refusal and keep its replay
    // for later.
    EXPECT_EQ(lejos.json()->string_of("error"), "database");
    EXPECT_EQ(c.firmada("POST", "/v1/tickets", "{\"board\": \"bolas-2\"}").estado, 503);
    // The server process is not restarted: it has to reconnect to the database by itself.
    ASSERT_TRUE(cluster_->arrancar());
    EXPECT_EQ(c.obtener("/v1/health").estado, 200);
    const auto luego = c.someter(ticket, pendiente.replay);
    ASSERT_EQ(luego.estado, 202) << luego.cuerpo;
    EXPECT_EQ(c.veredicto(static_cast<long long>(luego.json()->number_of("submission").value_or(0))).string_of("status"), "verified");
}

TEST_F(Boards, BrowsersOfTheGivenOriginsOnly)
{
    auto s = servidor({"--serve", "--allow-origin", "https://play.example"});
    httplib::Client http("127.0.0.1", s->puerto());
    // The preflight request that a browser sends before a cross-origin POST with custom headers.
    // The answer must list the signature header, or the browser would not send the real request.
    auto si = http.Options("/v1/submissions", {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(si);
    EXPECT_EQ(si->status, 204);
    EXPECT_EQ(si->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    EXPECT_NE(si->get_header_value("Access-Control-Allow-Headers").find("X-Tarvexa-Signature"), std::string::npos);
    auto no = http.Options("/v1/submissions", {{"Origin", "https://evil.example"}});
    ASSERT_TRUE(no);
    EXPECT_EQ(no->status, 403);
    // A plain read needs the header as well, since without it the browser keeps the answer from
    // the page.
    auto lectura = http.Get("/v1/boards/bolas-2", {{"Origin", "https://play.example"}});
    ASSERT_TRUE(lectura);
    EXPECT_EQ(lectura->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
}

TEST_F(Boards, TheDailyBoardTakesTheDaysRoundOnly)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    // Room for the 10 characters of a date such as 2030-01-31 and the closing zero.
    char hoy[16];
    const std::time_t t = std::time(nullptr);
    // `gmtime` gives the date in UTC, so the board's name doesn't depend on the time zone of the
    // machine that runs the test.
    std::strftime(hoy, sizeof hoy, "%Y-%m-%d", std::gmtime(&t));
    const std::string tablero = std::string("daily-") + hoy;
    // The day's round as the game plays it (--daily), carrying the day's ticket in its header.
    const Valor ticket = c.ticket(tablero);
    const std::string id = *ticket.string_of("ticket");
    const auto fichero = carpeta_.path() / "daily.replay";
    // Started directly and not through `grabar`, because the round has to come from the game's own
    // `--daily` mode, which is given the date and not a ticket.
    ASSERT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                    recursos().string() + "' --data-dir '" + (carpeta_.path() / "daily").string() + "' --daily " + hoy +
                    " --autoplay --quit-after-result --record '" + fichero.string() + "' >/dev/null 2>&1"),
              0);
    std::ifstream in(fichero);
    std::stringstream leido;
    leido << in.rdbuf();
    // Puts the ticket's line straight after the first "round" line, inside that round's block.
    const std::string dia = cambiar(leido.str(), "round\n", "round\nticket " + id + "\n");
    EXPECT_EQ(linea(dia, "screen"), "screen " + *ticket.string_of("screen"));
    EXPECT_EQ(c.terminar(id, dia).estado, 200);
    const auto envio = c.someter(id, dia);
    ASSERT_EQ(envio.estado, 202) << envio.cuerpo;
    const Valor v = c.veredicto(static_cast<long long>(envio.json()->number_of("submission").value_or(0)));
    EXPECT_EQ(v.string_of("status"), "verified") << v.string_of("reason").value_or("");
    EXPECT_EQ(v.number_of("rank"), 1);

    // The same screen played on its own seed, or relabelled as the day's ranking: not the day's round.
    for (const bool relabelled : {false, true}) {
        SCOPED_TRACE(relabelled ? "relabelled as the day's" : "the screen's own ranking");
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        // Not const, so that the seed can be changed. The id stays that of a real open ticket, so
        // the ticket itself gives no ground for refusal.
        Valor otro = c.ticket(tablero);
        // The round played for that ticket, but on another seed.
        otro.fields["seed"].text = "12345";
        std::string r = grabar(otro, carpeta_.path());
        if (relabelled)
            r = cambiar(r, linea(r, "scores"), "scores retodiario.xml");
        const Valor rechazo = c.veredicto(someter(c, Ronda{otro, r}));
        EXPECT_EQ(rechazo.string_of("reason"), "mismatch");
    }
    const auto lista = c.obtener("/v1/boards/" + tablero).json();
    ASSERT_TRUE(lista);
    // The day's own round from the first half is the one entry.
    EXPECT_EQ(lista->field("entries")->items.size(), 1u);
}

// The tour's board: one ticket names every screen of the catalogue in its order, each on a seed of its own
// from the ticket's; the tour's replay holds the ten rounds and the board ranks its total.
TEST_F(Boards, ATourIsOneTicketOfEveryScreenInOrderAndItsTotalIsTheBoardsScore)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    const auto catalogo = boards::leercatalogo(recursos());
    ASSERT_TRUE(catalogo);
    // Taken from the catalogue, so most of the checks below follow it when a screen is added.
    const std::size_t n = catalogo->pantallas.size();
    const Ronda r = jugar(c, "tour");
    const std::string id = r.ticket.string_of("ticket").value_or("");
    // Read as unsigned 64-bit, so that a seed above the signed range is kept exactly.
    const std::uint64_t semilla = std::stoull(r.ticket.field("seed")->text);
    const Valor* rondas = r.ticket.field("rounds");
    ASSERT_TRUE(rondas);
    ASSERT_EQ(rondas->items.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rondas->items[i].string_of("screen"), catalogo->pantallas[i].nombre);
        EXPECT_EQ(rondas->items[i].string_of("scene"), catalogo->pantallas[i].escena);
        EXPECT_EQ(rondas->items[i].number_of("difficulty"), 2);
        // The rounds' seeds run on from the ticket's: with 100 on the ticket, the third round has
        // 102.
        EXPECT_EQ(rondas->items[i].field("seed")->text, std::to_string(semilla + i));
    }
    EXPECT_EQ(r.ticket.string_of("screen"), catalogo->pantallas.front().nombre);
    // Two minutes a round plus 900 seconds: for ten rounds 1200 + 900 = 2100. The interval is
    // rounded to whole seconds in SQL because `filas` reads an integer.
    EXPECT_EQ(filas("SELECT round(extract(epoch FROM expires - created))::bigint FROM tickets"),
              static_cast<long long>(n) * 120 + 15 * 60)
        << "a ticket lives for its rounds' length plus 15 minutes";

    const auto puntos = valores(r.replay, "score");
    ASSERT_EQ(puntos.size(), n);
    // The parentheses make a vector of `n` copies of the id, so this checks the number of ticket
    // lines as well as their content.
    EXPECT_EQ(valores(r.replay, "ticket"), std::vector<std::string>(n, id)) << "every round carries the one ticket";
    const Valor v = c.veredicto(someter(c, r));
    ASSERT_EQ(v.string_of("status"), "verified") << v.string_of("reason").value_or("");
    EXPECT_EQ(v.number_of("rank"), 1);
    EXPECT_EQ(v.field("score")->text, std::to_string(suma(puntos)));

    const auto tablero = c.obtener("/v1/boards/tour").json();
    ASSERT_TRUE(tablero);
    const Valor* entradas = tablero->field("entries");
    ASSERT_TRUE(entradas && entradas->items.size() == 1);
    EXPECT_EQ(entradas->items[0].field("score")->text, std::to_string(suma(puntos)));
    const auto descarga = c.obtener("/v1/replays/" + entradas->items[0].field("replay")->text);
    ASSERT_EQ(descarga.estado, 200);
    EXPECT_EQ(descarga.cuerpo, r.replay);
    // The game plays the downloaded tour again, round by round, to the same scores.
    const auto fichero = carpeta_.path() / "tour.replay";
    { std::ofstream(fichero) << descarga.cuerpo; }
    const auto vistos = carpeta_.path() / "watched.log";
    EXPECT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                    recursos().string() + "' --data-dir '" + (carpeta_.path() / "watch").string() + "' --replay '" +
                    fichero.string() + "' > '" + vistos.string() + "' 2>&1"),
              0);
    std::ifstream in(vistos);
    std::vector<std::string> repetidos;
    // Keeps what follows "score: " on each such line of the game's output, in the order played.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("score: ", 0) == 0)
            repetidos.push_back(l.substr(7));
    // Compares the lists and not the totals, so two rounds with exchanged scores would be noticed.
    EXPECT_EQ(repetidos, puntos);
}

// A tour forged in one round is refused whole, with the reason of that round.
TEST_F(Boards, ATourForgedInOneRoundIsRefused)
{
    auto s = servidor();
    Cliente c = jugador(s->puerto(), "Ana");
    // Each forgery leaves the other rounds as played.
    const std::vector<Forja> casos = {
        {"a round relabelled to another screen", "mismatch",
         [](const std::string& r, const std::string&) {
             // Index 2 is the third round. Screen and scene change together, so the round still
             // agrees with itself.
             return cambiarenronda(cambiarenronda(r, 2, "screen", "Balls in Motion"), 2, "scene", "bolas_moviles");
         }},
        {"a round played on another seed", "mismatch",
         [](const std::string& r, const std::string&) {
             return cambiarenronda(r, 5, "random", "0000000000000001 0000000000000002 0000000000000003 0000000000000004");
         }},
        {"a round played at another difficulty", "mismatch",
         [](const std::string& r, const std::string&) { return cambiarenronda(r, 8, "difficulty", "3"); }},
        {"a round's score edited", "score",
         [](const std::string& r, const std::string&) {
             // Both calls use index 6, so the seventh round's own score is raised by 1000.
             return cambiarenronda(r, 6, "score", std::to_string(std::stoll(valores(r, "score")[6]) + 1000));
         }},
        {"a round's display edited", "display",
         [](const std::string& r, const std::string&) { return cambiarenronda(r, 3, "display", "0123456789abcdef"); }},
        {"a round recorded for another ticket", "ticket",
         [](const std::string& r, const std::string&) { return cambiarenronda(r, 7, "ticket", "00ff00ff"); }},
        {"a round left out", "mismatch",
         [](const std::string& r, const std::string&) {
             auto [cabecera, rondas] = bloques(r);
             // Takes out the fifth round and leaves nine complete ones, so the fault lies in the
             // number and order of the rounds.
             rondas.erase(rondas.begin() + 4);
             std::string out = cabecera;
             for (const auto& b : rondas)
                 out += b;
             return out;
         }},
        {"two rounds swapped", "mismatch",
         [](const std::string& r, const std::string&) {
             auto [cabecera, rondas] = bloques(r);
             // Both rounds stay as played, each with the screen and seed it was given; only their
             // places are wrong.
             std::swap(rondas[0], rondas[1]);
             std::string out = cabecera;
             for (const auto& b : rondas)
                 out += b;
             return out;
         }},
    };
    rechazadas(c, "tour", casos);
}

// The game with the boards on asks for the tour's ticket as the tour starts, plays every screen on it and
// submits the whole tour when its last screen ends: its world rank comes after the tour's last score.
TEST_F(Boards, TheGameSubmitsAWholeTourForTheTicketItAskedForAtItsStart)
{
    auto s = servidor();
    const auto fichero = carpeta_.path() / "played.replay";
    const auto salida = carpeta_.path() / "tour.log";
    // Here the game talks to the server itself: it gets the address and a player's name, and the
    // test neither registers nor asks for a ticket.
    ASSERT_EQ(shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + juego().string() + "' --headless --resources '" +
                    recursos().string() + "' --data-dir '" + (carpeta_.path() / "player").string() +
                    "' --boards http://127.0.0.1:" + std::to_string(s->puerto()) +
                    " --player Ana --tour --autoplay --quit-after-result --record '" + fichero.string() + "' > '" +
                    salida.string() + "' 2>&1"),
              0);
    std::ifstream in(salida);
    std::string l, resultados;
    // Reduces each result line to its first six characters, "score:" or "world:", so the loop
    // keeps the order of the lines without their numbers.
    while (std::getline(in, l))
        if (l.rfind("score: ", 0) == 0 || l.rfind("world: ", 0) == 0)
            resultados += l.substr(0, 6) + " ";
    std::string esperado;
    for (int i = 0; i < 10; ++i)
        esperado += "score: ";
    // Ten score lines and then one world line. A world line after an earlier round, or a second
    // one, would break the equality.
    EXPECT_EQ(resultados, esperado + "world: ") << "one world line, after the tour's last score";
    std::ifstream rin(fichero);
    std::stringstream replay;
    replay << rin.rdbuf();
    const auto tickets = valores(replay.str(), "ticket");
    ASSERT_EQ(tickets.size(), 10u);
    EXPECT_EQ(std::count(tickets.begin(), tickets.end(), tickets.front()), 10) << "one ticket for the whole tour";
    // Counted in the database as well, since a ticket that was asked for and then dropped would
    // not show in the replay.
    EXPECT_EQ(filas("SELECT count(*) FROM tickets WHERE board = 'tour'"), 1);
    EXPECT_EQ(filas("SELECT score FROM entries WHERE board = 'tour'"), suma(valores(replay.str(), "score")));
    // The log is opened afresh because the loop above has read its stream to the end.
    std::ifstream again(salida);
    std::stringstream todo;
    todo << again.rdbuf();
    EXPECT_NE(todo.str().find("\nworld: #1\n"), std::string::npos);
}

TEST_F(Boards, AnAddressBeyondItsRateWaits)
{
    // The fixture's servers take --rate 0; a later --rate wins.
    auto s = servidor({"--serve", "--behind-proxy", "--rate", "5"});
    httplib::Client http("127.0.0.1", s->puerto());
    // Sends 20 requests in quick succession and returns how many were refused. The first address
    // in the header is the same for both clients and the last one differs, so the last one must be
    // what the server counts by.
    auto ronda = [&](const std::string& direccion) {
        int rechazadas = 0;
        std::string espera;
        for (int i = 0; i < 20; ++i) {
            auto r = http.Get("/v1/health", {{"X-Forwarded-For", "203.0.113.9, " + direccion}});
            if (r && r->status == 429) {
                ++rechazadas;
                espera = r->get_header_value("Retry-After");
            }
        }
        // A refused request must ask for a wait of one second; when none was refused, no header is
        // expected.
        EXPECT_EQ(espera, rechazadas ? "1" : "");
        return rechazadas;
    };
    // If the 20 requests took 0.4 seconds, 10 would pass from the burst and 2 from the rate,
    // leaving 8 refused. The bound of 5 leaves room for a slower machine.
    EXPECT_GE(ronda("198.51.100.1"), 5) << "a burst of 10, then 5 a second";
    // With a full burst of its own at least 10 of the 20 pass. If it shared the first client's
    // used-up allowance, nearly all would be refused.
    EXPECT_LE(ronda("198.51.100.2"), 10) << "another client keeps its own allowance";
}

// The whole service as scripts/boards runs it on one machine: its own cluster in the folder, the pids
// file, a round verified, and a second start on the same folder keeping the board.
TEST(BoardsScript, RunsTheWholeServiceAndASecondStartKeepsItsBoards)
{
    testing_support::TempFolder carpeta{"tarvexa-boards-script"};
    const auto dir = carpeta.path() / "service";
    // The cluster's own user (when the tests run as root) goes through the temporary folder.
    std::filesystem::permissions(carpeta.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    const int puerto = puertolibre();
    const std::string guion = std::string(TARVEXA_SOURCE_DIR) + "/scripts/boards";
    // Set in the test's own environment, which the script inherits when it is started below. With
    // no fixture in this test, `servidor()` here is the helper that names the program.
    setenv("TARVEXA_BOARDS_PROGRAM", servidor().c_str(), 1);
    setenv("TARVEXA_BOARDS_RESOURCES", recursos().c_str(), 1);
    auto arrancar = [&](const std::string& registro) {
        auto p = std::make_unique<Proceso>(std::vector<std::string>{"/bin/bash", guion, "--dir", dir.string(), "--port",
                                                                     std::to_string(puerto), "--verifiers", "2",
                                                                     "--allow-virtual-clock"},
                                           carpeta.path() / registro);
        // Waits up to 600 times 50 ms, about 30 seconds, reading the log again from the start each
        // time until the line with this port appears.
        for (int i = 0; i < 600; ++i) {
            std::ifstream in(carpeta.path() / registro);
            std::stringstream t;
            t << in.rdbuf();
            if (t.str().find("boards: listening on http://127.0.0.1:" + std::to_string(puerto)) != std::string::npos)
                return p;
            // A script that has already ended won't print the line any more, so the wait stops
            // early.
            if (!p->vivo())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Records the failure without leaving the lambda, which still has to return a process to
        // its caller.
        ADD_FAILURE() << "scripts/boards did not start";
        return p;
    };
    // Counts the lines of the pids file by role. The pid is read to step over it and is not used.
    auto roles = [&] {
        std::ifstream in(dir / "pids");
        std::map<std::string, int> n;
        for (std::string rol, pid; in >> rol >> pid;)
            ++n[rol];
        return n;
    };

    auto servicio = arrancar("first.log");
    // Two verifiers because the script was started with `--verifiers 2`.
    EXPECT_EQ(roles(), (std::map<std::string, int>{{"postgres", 1}, {"serve", 1}, {"verify", 2}}));
    Cliente c(puerto);
    ASSERT_EQ(c.registrar("Ana").estado, 201);
    const Valor t = c.ticket("bolas-2");
    const std::string replay = grabar(t, carpeta.path());
    EXPECT_EQ(c.terminar(*t.string_of("ticket"), replay).estado, 200);
    const auto s = c.someter(*t.string_of("ticket"), replay);
    ASSERT_EQ(s.estado, 202);
    EXPECT_EQ(c.veredicto(static_cast<long long>(s.json()->number_of("submission").value_or(0))).number_of("rank"), 1);
    servicio->senal(SIGTERM);
    EXPECT_EQ(servicio->esperar(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "pids"));
    // PostgreSQL keeps this file in its data folder while it runs, so its absence shows that the
    // cluster was shut down.
    EXPECT_FALSE(std::filesystem::exists(dir / "db" / "postmaster.pid")) << "the cluster stops with the script";

    // Same folder and same port as before, so the client `c` can go on using its address.
    servicio = arrancar("second.log");
    const auto tablero = c.obtener("/v1/boards/bolas-2").json();
    ASSERT_TRUE(tablero);
    ASSERT_EQ(tablero->field("entries")->items.size(), 1u);
    EXPECT_EQ(tablero->field("entries")->items[0].string_of("name"), "Ana");
    // SIGINT, as Ctrl+C sends it, has to end the service as cleanly as the SIGTERM of the first
    // run.
    servicio->senal(SIGINT);
    EXPECT_EQ(servicio->esperar(), 0);
}

} // namespace
