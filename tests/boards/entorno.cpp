/*
 * Drives real programs from the tests through two routes: shell command lines for PostgreSQL and
 * the game, and posix_spawn for the board server, whose pid must stay at hand. A Cluster has to be
 * started with arrancar before nuevabase can create a database; the string that returns goes to
 * Servidor, and listo must succeed before a Cliente talks to its port. A Cliente then asks for a
 * ticket, grabar turns it into replay text, terminar and someter send that, and veredicto polls
 * the outcome. Failures are mostly recorded as gtest expectations and execution continues, so
 * callers may still receive empty values.
 */
#include "entorno.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Handed to posix_spawn so that children inherit the tests' environment.
extern char** environ;

namespace boards_test {

namespace fs = std::filesystem;

int shell(const std::string& comando)
{
    // system gives a wait status, not an exit code: exit 3 must be unpacked to 3. A shell that did
    // not exit normally yields 128, so comparing with 0 still reads as failure.
    const int r = std::system(comando.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : 128;
}

namespace {
// Quotes a value as one shell word. A single quote cannot be escaped inside single quotes, so each
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string comillas(const std::string& s)
{
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string pgbin(const std::string& programa)
{
    // The first installed version in this order wins, so 15 is preferred even beside a newer one.
    // With none found the bare name is returned and the shell searches PATH.
    for (const char* v : {"15", "16", "17", "14", "13"}) {
        const fs::path p = fs::path("/usr/lib/postgresql") / v / "bin" / programa;
        if (fs::exists(p))
            return p.string();
    }
    return programa;
}
} // namespace

Cluster::Cluster()
{
    std::string plantilla = "/tmp/tarvexa-pg-XXXXXX";
    // mkdtemp replaces the X's in the buffer itself, so carpeta_ can only be set afterwards.
    if (!mkdtemp(plantilla.data()))
        ADD_FAILURE() << "no temporary folder";
    carpeta_ = plantilla;
    if (geteuid() == 0) {
        // PostgreSQL refuses root: the cluster runs as the boards' own unprivileged user, as scripts/boards does.
        usuario_ = "tarvexa-boards";
        shell("id -u " + usuario_ + " >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent "
              "--shell /usr/sbin/nologin " + usuario_ + " 2>/dev/null; true");
        // mkdtemp leaves the folder open to its owner alone; without this change of owner the
        // unprivileged user could not create the cluster in it.
        shell("chown " + usuario_ + " " + comillas(carpeta_.string()));
    }
}

Cluster::~Cluster()
{
    parar();
    std::error_code ec;
    fs::remove_all(carpeta_, ec);
}

// Prefixes the command with a change of user when one is set. Redirections in the command are
// still handled by the outer shell, so those log files are opened by the invoking user.
std::string Cluster::como(const std::string& comando) const
{
    return usuario_.empty() ? comando : "runuser -u " + usuario_ + " -- " + comando;
}

bool Cluster::arrancar()
{
    const std::string datos = comillas((carpeta_ / "db").string());
    // PG_VERSION marks a folder that already went through initdb, so arrancar after parar restarts
    // the same cluster with its databases intact.
    if (!fs::exists(carpeta_ / "db" / "PG_VERSION") &&
        shell(como(pgbin("initdb") + " -D " + datos + " -U tarvexa --auth=trust -E UTF8 --locale=C.UTF-8 >" +
                   comillas((carpeta_ / "initdb.log").string()) + " 2>&1")) != 0)
        return false;
    // With -w the call returns once the server accepts connections or the start has failed. The
    // socket goes in the cluster's own folder, and fsync is off because the data need not survive
    // a crash.
    return shell(como(pgbin("pg_ctl") + " -D " + datos + " -l " + comillas((carpeta_ / "postgres.log").string()) +
                      " -w -s -o \"-c listen_addresses='' -k " + carpeta_.string() + " -c fsync=off\" start")) == 0;
}

bool Cluster::parar()
{
    // No pid file means nothing to stop, which lets the destructor call this after an explicit
    // parar or a failed start. Fast mode ends open sessions instead of waiting for clients to
    // leave.
    if (!fs::exists(carpeta_ / "db" / "postmaster.pid"))
        return true;
    return shell(como(pgbin("pg_ctl") + " -D " + comillas((carpeta_ / "db").string()) + " -m fast -w -s stop")) == 0;
}

std::string Cluster::nuevabase()
{
    const std::string nombre = "boards" + std::to_string(++bases_);
    EXPECT_EQ(shell(como(pgbin("createdb") + " -h " + comillas(carpeta_.string()) + " -U tarvexa " + nombre)), 0);
    // libpq takes a host that begins with a slash as a socket directory, so this connects without
    // TCP.
    return "host=" + carpeta_.string() + " user=tarvexa dbname=" + nombre;
}

Proceso::Proceso(const std::vector<std::string>& argumentos, const fs::path& registro)
{
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, registro.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of descriptor 1: actions run in order, and stderr is to share the log
    // just opened.
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    std::vector<char*> argv;
    // argv borrows the characters of argumentos, which must not be empty; posix_spawn does no PATH
    // search, so the first entry has to be a path.
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&acciones);
}

Proceso::~Proceso()
{
    if (pid_ > 0 && !terminado_) {
        // Waiting after the kill reaps the child, so no zombie is left behind.
        kill(pid_, SIGKILL);
        esperar();
    }
}

void Proceso::senal(int s)
{
    // Once the child is reaped its pid may be given to another process, so no signal is sent after
    // that.
    if (pid_ > 0 && !terminado_)
        kill(pid_, s);
}

// Reaps the child at most once and keeps the status for later calls. Exit 2 gives 2, SIGKILL gives
// 128 + 9 = 137, and a failed spawn gives -1.
int Proceso::esperar()
{
    if (pid_ <= 0)
        return -1;
    if (!terminado_) {
        int st = 0;
        waitpid(pid_, &st, 0);
        terminado_ = true;
        estado_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    return estado_;
}

bool Proceso::vivo()
{
    if (pid_ <= 0 || terminado_)
        return false;
    int st = 0;
    // WNOHANG returns 0 while the child runs. When it has ended this call reaps it, so the status
    // is stored here for esperar.
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        terminado_ = true;
        estado_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    return true;
}

fs::path servidor()
{
    return TARVEXA_BOARDS_SERVER;
}
fs::path juego()
{
    return TARVEXA_GAME;
}
fs::path recursos()
{
    return TARVEXA_RESOURCE_DIR;
}

int puertolibre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, which asks the kernel to pick a free one; getsockname
    // reads back which, and closing the socket leaves it for the server to bind.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

Servidor::Servidor(const std::string& uri, const std::vector<std::string>& opciones, const fs::path& carpeta)
    : puerto_(puertolibre())
{
    // Shared by all instances, so servers started in the same folder get separate logs.
    static int numero = 0;
    registro_ = carpeta / ("server" + std::to_string(++numero) + ".log");
    std::vector<std::string> args{servidor().string(), "--database", uri, "--resources", recursos().string(),
                                  "--listen", "127.0.0.1:" + std::to_string(puerto_)};
    args.insert(args.end(), opciones.begin(), opciones.end());
    proceso_ = std::make_unique<Proceso>(args, registro_);
}

bool Servidor::listo()
{
    httplib::Client c("127.0.0.1", puerto_);
    // Up to 300 tries with 20 ms pauses, about 6 seconds plus request time; a server that dies
    // while starting ends the wait early.
    for (int i = 0; i < 300; ++i) {
        if (auto r = c.Get("/v1/health"); r && r->status == 200)
            return true;
        if (!proceso_->vivo())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string Servidor::registro() const
{
    std::ifstream in(registro_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Cliente::Cliente(int p) : claves(boards::nuevasclaves()), puerto(p) {}

namespace {
Respuesta convertir(const httplib::Result& r)
{
    Respuesta out;
    // A request with no HTTP answer keeps estado at 0, which no real status equals.
    if (!r)
        return out;
    out.estado = r->status;
    out.cuerpo = r->body;
    for (const auto& [k, v] : r->headers)
        out.cabeceras[k] = v;
    return out;
}
} // namespace

// Signs with the current time shifted by desfase seconds (-600 is ten minutes ago) and a fresh
// nonce, so repeating a body gives a different signed message. metodo only enters that message;
// the request sent is a POST.
Respuesta Cliente::firmada(const std::string& metodo, const std::string& ruta, const std::string& cuerpo,
                           const std::string& tipo, httplib::Headers extra, long long desfase)
{
    const std::string tiempo = std::to_string(static_cast<long long>(std::time(nullptr)) + desfase);
    const std::string nonce = boards::base64(boards::aleatoriobytes(16));
    const std::string firma = boards::base64(boards::firmar(claves, boards::mensajefirmado(metodo, ruta, cuerpo, tiempo, nonce)));
    extra.emplace("X-Tarvexa-Time", tiempo);
    extra.emplace("X-Tarvexa-Nonce", nonce);
    extra.emplace("X-Tarvexa-Signature", firma);
    // An id of 0 means not registered yet, so registrar's first request goes out without a player
    // header.
    if (id)
        extra.emplace("X-Tarvexa-Player", std::to_string(id));
    httplib::Client c("127.0.0.1", puerto);
    c.set_read_timeout(20, 0);
    return convertir(c.Post(ruta.c_str(), extra, cuerpo, tipo.c_str()));
}

Respuesta Cliente::registrar(const std::string& nombre)
{
    const std::string cuerpo = "{\"name\": " + platform::json_quote(nombre) + ", \"public_key\": " +
                               platform::json_quote(boards::base64(claves.publica)) + "}";
    Respuesta r = firmada("POST", "/v1/players", cuerpo);
    // The id is taken from either success status; after a refusal the previous one stays.
    if (r.estado == 201 || r.estado == 200)
        if (auto j = r.json())
            id = static_cast<long long>(j->number_of("player").value_or(0));
    return r;
}

Respuesta Cliente::obtener(const std::string& ruta)
{
    httplib::Client c("127.0.0.1", puerto);
    return convertir(c.Get(ruta.c_str()));
}

platform::JsonValue Cliente::ticket(const std::string& tablero)
{
    // As the game does: a 429 is waited out for its Retry-After, a few times at most.
    Respuesta r;
    for (int intento = 0; intento < 5; ++intento) {
        r = firmada("POST", "/v1/tickets", "{\"board\": " + platform::json_quote(tablero) + "}");
        if (r.estado != 429)
            break;
        // A missing Retry-After reads as an empty string, which atoi turns into 0, so the next try
        // follows at once.
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(r.cabeceras["Retry-After"].c_str())));
    }
    EXPECT_EQ(r.estado, 201) << r.cuerpo;
    auto j = r.json();
    return j ? *j : platform::JsonValue{};
}

// Sends only the hash of the replay; the text itself goes with someter, so both need the same
// bytes.
Respuesta Cliente::terminar(const std::string& ticket, const std::string& replay)
{
    return firmada("POST", "/v1/tickets/" + ticket + "/finish",
                   "{\"replay_sha256\": " + platform::json_quote(boards::sha256hex(replay)) + "}");
}

Respuesta Cliente::someter(const std::string& ticket, const std::string& replay)
{
    return firmada("POST", "/v1/submissions", replay, "text/plain", {{"X-Tarvexa-Ticket", ticket}});
}

platform::JsonValue Cliente::veredicto(long long submision, double segundos)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    for (;;) {
        const Respuesta r = obtener("/v1/submissions/" + std::to_string(submision));
        auto j = r.json();
        if (r.estado == 200 && j && j->string_of("status") != "queued")
            return *j;
        // Checked after a request, so there is at least one poll even with segundos at 0. Errors
        // and unreadable answers are retried until this deadline.
        if (std::chrono::steady_clock::now() > fin) {
            ADD_FAILURE() << "submission " << submision << " still not verified: " << r.cuerpo;
            return j ? *j : platform::JsonValue{};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string grabar(const platform::JsonValue& ticket, const fs::path& carpeta)
{
    // Numbers the replay and data folder of each round, atomically so that threads can record at
    // once; a separate data folder keeps one round's saved state out of the next.
    static std::atomic<int> contador{0};
    const int numero = ++contador;
    const fs::path fichero = carpeta / ("round" + std::to_string(numero) + ".replay");
    const fs::path datos = carpeta / ("data" + std::to_string(numero));
    const auto semilla = ticket.field("seed");
    const std::string orden = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + comillas(juego().string()) +
                              " --headless --resources " + comillas(recursos().string()) + " --data-dir " +
                              comillas(datos.string()) +
                              (ticket.string_of("board") == "tour" ? std::string(" --tour")
                                                                  : " --play " + comillas(ticket.string_of("screen").value_or(""))) +
                              " --autoplay --quit-after-result --seed " + (semilla ? semilla->text : "0") +
                              " --ticket " + ticket.string_of("ticket").value_or("none") + " --record " +
                              comillas(fichero.string()) + " >" + comillas((carpeta / "game.log").string()) + " 2>&1";
    // A failed run is recorded but the file is still read; if the game wrote none, the result is
    // an empty string.
    EXPECT_EQ(shell(orden), 0) << orden;
    std::ifstream in(fichero);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace boards_test
