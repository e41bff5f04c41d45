// The world boards under load, on loopback only, bounded, stopping by itself: 50 players play 2,000 rounds
// for tickets, then submit them through 50 concurrent connections to one server while 4 verifiers work;
// every submission must be verified once and each board entry be its player's best. Then board reads of
// 25 rows on a board of 100,000 entries, and the verifiers' rate with 1, 2 and 4 of them.
//   build/release/bench/boards_load [PLAYERS ROUNDS_EACH]   (default 50 40)

#include "entorno.h"

#include "basedatos.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace boards_test;
using Reloj = std::chrono::steady_clock;

// Both are set in main before the tests run and are only read after that, so the player threads
// share them without a lock.
int jugadores = 50, rondas = 40;

struct Latencias {
    std::mutex m;
    std::vector<double> ms;
    void anotar(Reloj::time_point desde)
    {
        // The clock is read before the lock is taken, so waiting for another thread's sample does
        // not count as latency.
        const double t = std::chrono::duration<double, std::milli>(Reloj::now() - desde).count();
        std::lock_guard l(m);
        ms.push_back(t);
    }
    // Sorts the samples in place and takes the one at index p times their number, rounded down.
    // With 200 samples, 0.5 gives index 100; 1.0 would give 200, one past the end, and is held to
    // 199. Without samples the answer is 0.
    double percentil(double p)
    {
        std::lock_guard l(m);
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size())))];
    }
};

// A counting semaphore: n_ is the number of places left, and it does not fall below zero because
// tomar waits for a positive count under the same mutex that guards the change.
class Semaforo {
public:
    explicit Semaforo(int n) : n_(n) {}
    void tomar()
    {
        std::unique_lock l(m_);
        // The condition is tested again after every wake, so a spurious one, or a place another
        // thread took first, sends the caller back to waiting.
        cv_.wait(l, [&] { return n_ > 0; });
        --n_;
    }
    void soltar()
    {
        std::lock_guard l(m_);
        ++n_;
        cv_.notify_one();
    }

private:
    int n_;
    std::mutex m_;
    std::condition_variable cv_;
};

double segundos(Reloj::time_point desde)
{
    return std::chrono::duration<double>(Reloj::now() - desde).count();
}

// Seconds until no submission is left queued or being verified (at most `limite`).
double vaciar(const std::string& uri, Reloj::time_point desde, double limite)
{
    // Polls on a connection of its own. The time runs from `desde` and not from this call, so
    // whatever the caller did since then is part of the figure, and the 20 ms pause is its
    // resolution. Running over the limit gives -1, which callers tell from a real time by asking
    // for more than 0.
    boards::Conexion c(uri);
    while (c.ejecutar("SELECT count(*) FROM submissions WHERE status IN ('queued', 'verifying')").entero(0, 0) > 0) {
        if (segundos(desde) > limite)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return segundos(desde);
}

// Whether a verifier has started and is waiting for submissions (its log says so), waiting up to 30 s.
bool arrancado(Servidor& v)
{
    // 1500 turns of 20 ms make up the 30 s. The log is read before the process is checked, so a
    // verifier that has died ends the wait early.
    for (int i = 0; i < 1500; ++i) {
        if (v.registro().find("verifier: waiting for submissions") != std::string::npos)
            return true;
        if (!v.proceso().vivo())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// CPU seconds (user and system) a process has used so far, from /proc.
double cpudeproceso(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string linea;
    std::getline(in, linea);
    // The second field is the command's name in parentheses and may itself hold spaces or
    // parentheses, so fields are counted from the last ')'. A process that is gone gives an empty
    // line, and so 0.
    const auto fin = linea.rfind(')');
    if (fin == std::string::npos)
        return 0;
    // Skipping the parenthesis and the space after it makes the first word read field 3, which is
    // why the count below starts at 3.
    std::istringstream campos(linea.substr(fin + 2));
    std::string campo;
    double ticks = 0;
    for (int i = 3; campos >> campo && i <= 15; ++i)
        if (i == 14 || i == 15) // utime, stime
            ticks += std::stod(campo);
    // The kernel counts in clock ticks: 250 ticks at 100 a second are 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The phases build on one another: the replays recorded while playing are what the players submit,
// and the rows those submissions leave are queued again for the verifiers' rate. The bulk board
// sits in between on 'aguilas-2', which no player plays, so the last check can leave it out by
// name.
TEST(BoardsLoad, PlayersSubmitAndVerifiersKeepUp)
{
    testing_support::TempFolder carpeta{"tarvexa-boards-load"};
    Cluster cluster;
    ASSERT_TRUE(cluster.arrancar());
    const std::string uri = cluster.nuevabase();
    // 64 threads are more than the 50 connections of a default run; a larger PLAYERS argument can
    // reverse that and change what the latencies show.
    Servidor servidor(uri, {"--serve", "--threads", "64", "--rate", "0", "--allow-virtual-clock"}, carpeta.path());
    ASSERT_TRUE(servidor.listo()) << servidor.registro();
    const int puerto = servidor.puerto();

    // Rounds for tickets: each player asks, plays (the built game, eight at a time) and finishes.
    struct Jugada {
        std::string ticket, replay;
    };
    std::vector<Cliente> clientes;
    for (int i = 0; i < jugadores; ++i) {
        // Every client is registered before a thread starts. The threads keep references into this
        // vector, so it must not grow once they run.
        clientes.emplace_back(puerto);
        ASSERT_EQ(clientes.back().registrar("Load" + std::to_string(i)).estado, 201);
    }
    // Sized for all players beforehand: each thread appends to its own inner vector alone, so no
    // lock is needed.
    std::vector<std::vector<Jugada>> jugadas(static_cast<std::size_t>(jugadores));
    Latencias tickets;
    Semaforo juegos(8);
    const auto inicio = Reloj::now();
    {
        std::vector<std::thread> hilos;
        for (int i = 0; i < jugadores; ++i)
            hilos.emplace_back([&, i] {
                Cliente& c = clientes[static_cast<std::size_t>(i)];
                // A player stays on one board for all rounds, even numbers on one and odd on the
                // other. The checks below depend on it: they expect as many entries as players,
                // and compare an entry with the best of all its player's submissions without
                // looking at the board.
                const std::string tablero = i % 2 ? "bolas-2" : "patos_clasicos-2";
                // Two seconds in the past, so the first sleep_until returns at once. The 40
                // default rounds then take a player at least 39 pauses of 1.1 s, about 43 s.
                auto ultimo = Reloj::now() - std::chrono::seconds(2);
                for (int r = 0; r < rondas; ++r) {
                    std::this_thread::sleep_until(ultimo + std::chrono::milliseconds(1100)); // a ticket a second
                    ultimo = Reloj::now();
                    const auto t0 = Reloj::now();
                    const auto t = c.ticket(tablero);
                    tickets.anotar(t0);
                    // Taken after the ticket's latency has been noted, so the wait for one of the
                    // eight places is not part of it.
                    juegos.tomar();
                    // One folder per player is enough, because a player's rounds run one after
                    // another, while games running side by side belong to different players.
                    const auto carpetajugada = carpeta.path() / ("p" + std::to_string(i));
                    std::filesystem::create_directories(carpetajugada);
                    std::string replay = grabar(t, carpetajugada);
                    juegos.soltar();
                    const std::string id = t.string_of("ticket").value_or("");
                    // EXPECT and not ASSERT: inside this lambda ASSERT would merely end the
                    // player's own thread, leaving fewer replays than the totals count on.
                    EXPECT_EQ(c.terminar(id, replay).estado, 200);
                    jugadas[static_cast<std::size_t>(i)].push_back({id, std::move(replay)});
                }
            });
        // The threads must be joined before the block ends, since destroying a std::thread that is
        // still joinable terminates the program.
        for (auto& h : hilos)
            h.join();
    }
    const double jugado = segundos(inicio);

    // The submissions, through one keep-alive connection per player, with 4 verifiers at work.
    std::vector<std::unique_ptr<Servidor>> verificadores;
    // These are not waited for, unlike the ones in the rate runs below, so their starting time can
    // show in the drain figure.
    for (int k = 0; k < 4; ++k)
        verificadores.push_back(std::make_unique<Servidor>(uri, std::vector<std::string>{"--verify", "--allow-virtual-clock"}, carpeta.path()));
    Latencias envios;
    std::atomic<int> aceptadas{0};
    std::mutex fallos_m;
    std::map<std::string, int> fallos; // answers other than 202, and failed connections
    const auto envio = Reloj::now();
    {
        std::vector<std::thread> hilos;
        for (int i = 0; i < jugadores; ++i)
            hilos.emplace_back([&, i] {
                Cliente& c = clientes[static_cast<std::size_t>(i)];
                httplib::Client http("127.0.0.1", puerto);
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true); // as libcurl does: the body is not held back behind the headers
                for (const auto& j : jugadas[static_cast<std::size_t>(i)]) {
                    // Time, nonce and signature are prepared before t0, which keeps the cost of
                    // signing out of the submission latency.
                    const std::string tiempo = std::to_string(std::time(nullptr));
                    const std::string nonce = boards::base64(boards::aleatoriobytes(16));
                    // The signature covers method, path, replay, time and nonce, so the request
                    // below must carry exactly these values.
                    const std::string firma = boards::base64(
                        boards::firmar(c.claves, boards::mensajefirmado("POST", "/v1/submissions", j.replay, tiempo, nonce)));
                    const httplib::Headers h{{"X-Tarvexa-Time", tiempo}, {"X-Tarvexa-Nonce", nonce}, {"X-Tarvexa-Signature", firma},
                                             {"X-Tarvexa-Player", std::to_string(c.id)}, {"X-Tarvexa-Ticket", j.ticket}};
                    const auto t0 = Reloj::now();
                    auto r = http.Post("/v1/submissions", h, j.replay, "text/plain");
                    envios.anotar(t0);
                    if (r && r->status == 202) {
                        ++aceptadas;
                    } else {
                        std::lock_guard l(fallos_m);
                        // A result that holds no response is a failed connection and is counted
                        // under the error's name; otherwise the HTTP status is the key, so the
                        // report has one failure per kind.
                        ++fallos[r ? std::to_string(r->status) : httplib::to_string(r.error())];
                    }
                }
            });
        for (auto& h : hilos)
            h.join();
    }
    const double enviado = segundos(envio);
    // Called once all submitters are joined: an empty queue seen earlier could just mean that the
    // verifiers had caught up with them. The 900 s include the time spent submitting.
    const double verificado = vaciar(uri, envio, 900);
    ASSERT_GT(verificado, 0) << "the queue did not drain";
    const int total = jugadores * rondas;
    EXPECT_EQ(aceptadas, total);
    for (const auto& [que, n] : fallos)
        ADD_FAILURE() << n << " submissions answered " << que;
    boards::Conexion db(uri);
    // These counts have to come before the bulk rows, which are also inserted as 'verified' and
    // would add 100,000 to them.
    EXPECT_EQ(db.ejecutar("SELECT count(*) FROM submissions WHERE status = 'verified'").entero(0, 0), total) << "none lost";
    EXPECT_EQ(db.ejecutar("SELECT count(*) FROM submissions WHERE attempts <> 1").entero(0, 0), 0) << "each verified once";
    EXPECT_EQ(db.ejecutar("SELECT count(*) FROM entries").entero(0, 0), jugadores) << "one entry per player and board";
    EXPECT_EQ(db.ejecutar("SELECT count(*) FROM entries e WHERE e.score <> (SELECT max(score) FROM submissions s "
                          "WHERE s.player_id = e.player_id)").entero(0, 0),
              0)
        << "each entry its player's best";

    // Board reads: 25 rows of a board of 100,000 entries, and a player's own row among them.
    db.ejecutar("INSERT INTO players (name, name_key, public_key) SELECT 'bulk' || g, 'bulk' || g, "
                "decode(lpad(to_hex(g), 64, '0'), 'hex') FROM generate_series(1, 100000) g");
    // The inserts follow the foreign keys: players, then tickets, submissions and entries. The
    // 'bulk' prefix of names and ticket ids lets each statement pick out the rows of the one
    // before.
    db.ejecutar("INSERT INTO tickets (id, player_id, board, screen, scene, scores_file, difficulty, seed, expires, state) "
                "SELECT 'bulk' || p.id, p.id, 'aguilas-2', 'Eagles in the Forest', 'aguilas', 'puntuacion_aguilas.xml', 2, 1, now(), 'used' "
                "FROM players p WHERE p.name LIKE 'bulk%'");
    // Multiplying by 7919, which has no factor in common with 200,000, scatters the scores without
    // repeating one among consecutive ids: player 51 gets 3869 and player 52 gets 11788. The empty
    // replay keeps these rows out of the sample that is verified again.
    db.ejecutar("INSERT INTO submissions (ticket_id, player_id, replay, sha256, status, score, verified) "
                "SELECT t.id, t.player_id, '', '', 'verified', (t.player_id * 7919) % 200000, now() - (t.player_id % 5000) * interval '1 s' "
                "FROM tickets t WHERE t.id LIKE 'bulk%'");
    db.ejecutar("INSERT INTO entries (board, player_id, score, submission_id, verified) "
                "SELECT 'aguilas-2', player_id, score, id, verified FROM submissions WHERE ticket_id LIKE 'bulk%'");
    db.ejecutar("VACUUM ANALYZE"); // as autovacuum leaves a board that has settled
    // With 100,000 different scores in ascending order, offset 50,000 is a player with 49,999
    // better ones, the middle of the board.
    const std::string medio = db.ejecutar("SELECT player_id FROM entries WHERE board = 'aguilas-2' ORDER BY score LIMIT 1 OFFSET 50000").texto(0, 0);
    Latencias lecturas, alrededor, sola;
    {
        // One reader alone first: what a read costs the database, without 49 others beside it.
        httplib::Client http("127.0.0.1", puerto);
        http.set_keep_alive(true);
        for (int k = 0; k < 200; ++k) {
            const auto t0 = Reloj::now();
            auto r = http.Get("/v1/boards/aguilas-2");
            sola.anotar(t0);
            EXPECT_TRUE(r && r->status == 200);
        }
    }
    {
        std::vector<std::thread> hilos;
        for (int i = 0; i < jugadores; ++i)
            hilos.emplace_back([&, i] {
                httplib::Client http("127.0.0.1", puerto);
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true); // as libcurl does: the body is not held back behind the headers
                // 50 players with 20 turns give 1,000 samples for each of the two kinds of read.
                for (int k = 0; k < 20; ++k) {
                    auto t0 = Reloj::now();
                    auto r = http.Get("/v1/boards/aguilas-2");
                    lecturas.anotar(t0);
                    // The comma closes the number, so a rank of 250 does not match; finding 25
                    // shows that the page reaches its last row.
                    EXPECT_TRUE(r && r->status == 200 && r->body.find("\"rank\": 25,") != std::string::npos);
                    t0 = Reloj::now();
                    r = http.Get(("/v1/boards/aguilas-2?around=" + medio).c_str());
                    alrededor.anotar(t0);
                    EXPECT_TRUE(r && r->status == 200);
                }
                (void)i;
            });
        for (auto& h : hilos)
            h.join();
    }

    // The verifiers' rate, one, two and four of them, on the same rounds queued again. The verifiers are
    // started and have connected before the rounds are queued, so that the figure is of verifying and not
    // of starting processes; their own CPU time gives the rate per verifier core.
    verificadores.clear();
    // Held to what was played, so that the number divided by the time is the number queued: 10
    // players with 5 rounds give 50.
    const int muestra = std::min(total, 300);
    std::map<int, double> ritmo, ritmocpu;
    for (const int k : {1, 2, 4}) {
        // All are started first and waited for afterwards, so their starting times overlap.
        for (int v = 0; v < k; ++v)
            verificadores.push_back(std::make_unique<Servidor>(uri, std::vector<std::string>{"--verify", "--allow-virtual-clock"}, carpeta.path()));
        for (auto& v : verificadores)
            ASSERT_TRUE(arrancado(*v)) << v->registro();
        std::vector<double> cpu0;
        // Read before anything is queued, so the CPU time spent on starting is subtracted below.
        for (auto& v : verificadores)
            cpu0.push_back(cpudeproceso(v->proceso().pid()));
        const auto t0 = Reloj::now();
        // Ordering by id picks the same rows for one, two and four verifiers, which makes the
        // rates comparable.
        db.ejecutar("UPDATE submissions SET status = 'queued', attempts = 0 WHERE id IN (SELECT id FROM submissions "
                    "WHERE replay <> '' ORDER BY id LIMIT " + std::to_string(muestra) + ")");
        // The update above has committed by itself by now, so a verifier woken by this finds the
        // rows queued.
        db.ejecutar(std::string("NOTIFY ") + boards::kAvisoCola);
        const double t = vaciar(uri, t0, 600);
        ASSERT_GT(t, 0);
        double cpu = 0;
        // Read while the processes still live: for one that is gone cpudeproceso gives 0, less
        // than its starting figure.
        for (std::size_t v = 0; v < verificadores.size(); ++v)
            cpu += cpudeproceso(verificadores[v]->proceso().pid()) - cpu0[v];
        ritmo[k] = muestra / t;
        ritmocpu[k] = cpu > 0 ? muestra / cpu : 0;
        // Without this the next turn would add its verifiers to these, and three would work where
        // two are meant.
        verificadores.clear();
    }
    EXPECT_EQ(db.ejecutar("SELECT count(*) FROM entries WHERE board <> 'aguilas-2'").entero(0, 0), jugadores) << "verified again, counted once";

    std::printf("\n| Figure | Value |\n|---|---|\n");
    std::printf("| rounds played for tickets (%d players x %d) | %d in %.1f s |\n", jugadores, rondas, total, jugado);
    std::printf("| submissions accepted, %d connections | %.0f /s (%d in %.2f s) |\n", jugadores, total / enviado, total, enviado);
    std::printf("| p99 ticket latency | %.1f ms (median %.1f) |\n", tickets.percentil(0.99), tickets.percentil(0.5));
    std::printf("| p99 submission latency | %.1f ms (median %.1f) |\n", envios.percentil(0.99), envios.percentil(0.5));
    std::printf("| p99 board read, 25 rows of 100,000, one reader | %.1f ms (median %.1f) |\n", sola.percentil(0.99), sola.percentil(0.5));
    std::printf("| p99 board read, 25 rows of 100,000, %d readers | %.1f ms (median %.1f) |\n", jugadores, lecturas.percentil(0.99), lecturas.percentil(0.5));
    std::printf("| p99 board read with around (rank ~50,000) | %.1f ms (median %.1f) |\n", alrededor.percentil(0.99), alrededor.percentil(0.5));
    std::printf("| all %d verified by 4 verifiers, from the first submission | %.1f s (%.1f /s) |\n", total, verificado, total / verificado);
    // ritmo[1] comes from the first run and is the base of the ratio: 20 /s with one verifier and
    // 30 /s with two print as 15.0 per verifier and x1.50.
    for (const auto& [k, r] : ritmo)
        std::printf("| verifications, %d verifier%s | %.1f /s (%.1f per verifier; x%.2f of one; %.1f per verifier CPU second) |\n", k,
                    k > 1 ? "s" : "", r, r / k, r / ritmo[1], ritmocpu[k]);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so the two numbers are at 1 and
    // 2 even when such flags are given. A single number is ignored.
    if (argc >= 3) {
        // atoi gives 0 for text that is no number, which is raised to 1 here like any smaller
        // value.
        jugadores = std::max(1, std::atoi(argv[1]));
        rondas = std::max(1, std::atoi(argv[2]));
    }
    return RUN_ALL_TESTS();
}
