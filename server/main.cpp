// tarvexa-boards: the world boards' server. Serves the HTTP API, verifies queued submissions by playing
// their replays again with the game's own simulation, or both, against one PostgreSQL database.

#include "basedatos.h"
#include "catalogo.h"
#include "cola.h"
#include "registro.h"
#include "servicio.h"
#include "verificacion.h"

#include "platform/app/app.h"
#include "platform/storage/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Printed by --help and after a mistaken option. The defaults quoted here are plain text, so they
// must be changed together with those in the settings structs.
const char* const uso =
    "usage: tarvexa-boards [--serve] [--verify] --database URI [options]\n"
    "  --serve                serve the HTTP API (plain HTTP: put TLS in front with a reverse proxy)\n"
    "  --verify               verify queued submissions (one at a time; run several processes for more)\n"
    "  --database URI         the PostgreSQL database (libpq URI or key=value string); migrated at start\n"
    "  --listen ADDR:PORT     where to serve (default 127.0.0.1:8470)\n"
    "  --allow-origin ORIGIN  answer browsers of this origin (CORS); repeatable\n"
    "  --resources DIR        the game's resource folder (default: the one the game would use)\n"
    "  --threads N            requests served at once (default 16)\n"
    "  --rate N               requests a second per client address, twice that in a burst (default 20; 0 no limit)\n"
    "  --behind-proxy         take the client's address from X-Forwarded-For (set by the reverse proxy)\n"
    "  --lease SECONDS        how long a verifier holds a job before another may take it (default 30)\n"
    "  --allow-virtual-clock  accept rounds on the virtual clock or by the built-in player (tests only)\n"
    "  --migrate              migrate the database and exit";

// An empty `recursos` means the folder is still to be looked for; main fills it in after the
// options are read.
struct Opciones {
    bool servir = false, verificar = false, migrar = false;
    std::string uri;
    boards::AjustesServicio servicio;
    boards::AjustesCola cola;
    std::filesystem::path recursos;
};

std::optional<long long> entero(const std::string& t, long long minimo, long long maximo)
{
    char* fin = nullptr;
    // strtoll reports overflow only through errno, which it never clears, so a value left by an
    // earlier call would look like a failure here. The test on *fin refuses trailing text such as
    // "12x".
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &fin, 10);
    if (t.empty() || errno != 0 || *fin != 0 || v < minimo || v > maximo)
        return std::nullopt;
    return v;
}

// Returns the message for the user when something is wrong, and nothing on success. A repeated
// option replaces the earlier value, except --allow-origin, which adds to the list.
std::optional<std::string> leeropciones(int argc, char** argv, Opciones& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` past the value, so the loop does not read it as an option. It takes the next
        // argument whatever it looks like.
        auto valor = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--serve") {
            o.servir = true;
        } else if (a == "--verify") {
            o.verificar = true;
        } else if (a == "--migrate") {
            o.migrar = true;
        } else if (a == "--behind-proxy") {
            o.servicio.trasproxy = true;
        } else if (a == "--allow-virtual-clock") {
            o.cola.politica.relojvirtual = true;
        } else if (a == "--database") {
            auto v = valor();
            if (!v || v->empty())
                return "--database needs a URI";
            o.uri = *v;
        } else if (a == "--listen") {
            auto v = valor();
            const auto dos = v ? v->rfind(':') : std::string::npos;
            const auto puerto = dos != std::string::npos ? entero(v->substr(dos + 1), 1, 65535) : std::nullopt;
            if (!puerto || dos == 0)
                return "--listen needs ADDR:PORT";
            o.servicio.direccion = v->substr(0, dos);
            o.servicio.puerto = static_cast<int>(*puerto);
        } else if (a == "--allow-origin") {
            auto v = valor();
            if (!v || v->empty())
                return "--allow-origin needs an origin such as https://example.com";
            o.servicio.origenes.push_back(*v);
        } else if (a == "--resources") {
            auto v = valor();
            if (!v)
                return "--resources needs a folder";
            o.recursos = *v;
        } else if (a == "--threads" || a == "--rate" || a == "--lease") {
            auto v = valor();
            // Only the rate may be 0, which means no limit, and it may reach 1000000; threads and
            // lease seconds go from 1 to 1024.
            const auto n = v ? entero(*v, a == "--rate" ? 0 : 1, a == "--rate" ? 1000000 : 1024) : std::nullopt;
            if (!n)
                return a + " needs a whole number";
            if (a == "--threads")
                o.servicio.hilos = static_cast<int>(*n);
            else if (a == "--rate")
                o.servicio.ritmo = static_cast<double>(*n);
            else
                o.cola.arriendo = static_cast<int>(*n);
        } else if (a == "--help") {
            std::cout << uso << '\n';
            std::exit(0);
        } else {
            return "unknown option " + a;
        }
    }
    if (o.uri.empty())
        return "--database is needed";
    if (!o.servir && !o.verificar && !o.migrar)
        return "--serve, --verify or both (or --migrate)";
    // The verifier opens its own connection from its own settings. Copied after the loop, so the
    // order of the options does not matter.
    o.cola.uri = o.uri;
    return std::nullopt;
}

std::filesystem::path recursospordefecto(const char* argv0)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // /proc/self/exe names the running program even when it was found through PATH, where argv[0]
    // may hold no folder; argv[0] is only the fallback.
    fs::path ejecutable = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        ejecutable = fs::absolute(argv0, ec);
    // A build folder's server sits one folder below the game's resources; an installed one finds the game's.
    const fs::path construida = ejecutable.parent_path().parent_path() / "resources";
    if (fs::is_directory(construida, ec))
        return construida;
    return platform::Folders::default_resources(ejecutable.parent_path());
}

// The scratch folders of verifiers that are gone (killed before they could remove their own): each is
// named by its verifier's process id.
void retirarrestos(const std::filesystem::path& base)
{
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
        const std::string nombre = e.path().filename().string();
        constexpr std::string_view prefijo = "tarvexa-boards-";
        if (nombre.rfind(prefijo, 0) != 0)
            continue;
        const std::string resto = nombre.substr(prefijo.size());
        const auto guion = resto.find('-');
        // The digits must run from the start right up to the first hyphen. In
        // tarvexa-boards-4127-aB3xYz the rest is "4127-aB3xYz", where the first hyphen and the
        // first non-digit are both at 4; other names are left alone.
        if (guion == std::string::npos || guion == 0 || resto.find_first_not_of("0123456789") != guion)
            continue;
        const long pid = std::atol(resto.substr(0, guion).c_str());
        // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH proves it
        // gone: a live process of another user fails with EPERM, and its folder must stay. A pid
        // of 0 would address our own process group.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code borrado;
            // Removal is best effort; what cannot be deleted does not stop the verifier from
            // starting.
            std::filesystem::remove_all(e.path(), borrado);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Opciones o;
    if (auto error = leeropciones(argc, argv, o)) {
        std::cerr << "tarvexa-boards: " << *error << '\n' << uso << '\n';
        // Bad options or a missing catalogue end with 2, failures met later in starting up with 1.
        return 2;
    }
    if (o.recursos.empty())
        o.recursos = recursospordefecto(argv[0]);
    auto catalogo = boards::leercatalogo(o.recursos);
    if (!catalogo) {
        std::cerr << "tarvexa-boards: no screen catalogue in " << o.recursos << " (--resources)\n";
        return 2;
    }

    // Every thread is born with SIGTERM and SIGINT blocked; one thread waits for them and stops the rest.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    // A thread inherits the mask of the one that creates it, so this must stay ahead of the first
    // thread. A signal that arrives while the database is awaited stays pending until sigwait
    // takes it.
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);

    {
        int espera = 0;
        for (;;) {
            try {
                boards::Conexion c(o.uri);
                // Read before migrating, since afterwards the old version can no longer be known
                // for the log line.
                const int antes = boards::versionactual(c);
                boards::migrar(c);
                if (antes != boards::versionesquema())
                    boards::registrar("database migrated from version " + std::to_string(antes) + " to " +
                                      std::to_string(boards::versionesquema()));
                break;
            } catch (const boards::BaseAusente& e) {
                // A database starting with the server: wait for it a little while.
                if (++espera > 30) {
                    std::cerr << "tarvexa-boards: " << e.what() << '\n';
                    return 1;
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
            } catch (const std::exception& e) {
                std::cerr << "tarvexa-boards: migration failed: " << e.what() << '\n';
                return 1;
            }
        }
    }
    // The migration has run by now in every mode, so --migrate beside --serve or --verify changes
    // nothing.
    if (o.migrar && !o.servir && !o.verificar)
        return 0;

    // Where each verification makes (and removes) a documents folder and a temporary folder of its own; gone
    // when the verifier stops. Nothing there needs to outlive the process: a memory file system when there is
    // one (its writes never wait on a disk's sync), unless TMPDIR names another place. Made before any thread,
    // as TMPDIR is set to it for the game's own temporary folders.
    struct Borrada {
        std::filesystem::path carpeta;
        ~Borrada()
        {
            std::error_code ec;
            if (!carpeta.empty())
                std::filesystem::remove_all(carpeta, ec);
        }
    } scratch;
    std::filesystem::path documentos;
    std::unique_ptr<boards::Verificacion> verificacion;
    if (o.verificar) {
        std::error_code ec;
        const char* tmpdir = std::getenv("TMPDIR");
        const std::filesystem::path base = tmpdir && *tmpdir ? std::filesystem::path(tmpdir)
                                           : std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::path("/tmp");
        // Looks only in the base chosen for this run, so leftovers under another TMPDIR stay
        // there.
        retirarrestos(base);
        // mkdtemp overwrites the X's in place, hence a writable string. retirarrestos reads the
        // pid back out of this name, so prefix, pid and hyphen must change in both places
        // together.
        std::string plantilla = (base / ("tarvexa-boards-" + std::to_string(getpid()) + "-XXXXXX")).string();
        if (!mkdtemp(plantilla.data())) {
            std::cerr << "tarvexa-boards: cannot make a scratch folder in " << base << '\n';
            return 1;
        }
        documentos = plantilla;
        setenv("TMPDIR", documentos.c_str(), 1);
        scratch.carpeta = documentos;
        verificacion = std::make_unique<boards::Verificacion>(o.recursos, documentos);
        boards::registrar("verifier started (" + verificacion->version() + ", fingerprint " + verificacion->huella() +
                          (o.cola.politica.relojvirtual ? ", virtual clock allowed" : "") + ", scratch in " +
                          base.string() + ")");
    }

    // The stop flag shared by the threads: set by the signal thread or when the HTTP server ends,
    // and read by the verifier's loop.
    std::atomic<bool> parar{false};
    // Sized by the number of request threads. The verifier does not draw on it, as verificar makes
    // its own connection.
    boards::Pool pool(o.uri, static_cast<std::size_t>(o.servicio.hilos));
    std::unique_ptr<boards::Servicio> servicio;
    if (o.servir) {
        servicio = std::make_unique<boards::Servicio>(o.servicio, pool, *catalogo);
        // Opened before any std::thread of main exists, so this return leaves none unjoined;
        // destroying a joinable thread would end the process abruptly.
        if (!servicio->abrir())
            return 1;
    }
    std::thread vigia([&] {
        int s = 0;
        sigwait(&senales, &s);
        boards::registrar("signal " + std::to_string(s) + ": stopping");
        // Both steps are needed: the verifier watches the flag, while the HTTP thread is inside
        // servir and has to be told through the service.
        parar = true;
        if (servicio)
            servicio->parar();
    });

    // The HTTP server on a thread of its own; the verifier's headless game stays on the main thread, where
    // the game always runs.
    std::thread http;
    if (servicio) {
        boards::registrar("serving on " + o.servicio.direccion + ":" + std::to_string(o.servicio.puerto));
        http = std::thread([&] {
            servicio->servir();
            // If the server stops for whatever reason, the verifier in the same process stops too
            // instead of running on alone.
            parar = true;
        });
    }
    int codigo = 0;
    // Holds the main thread until `parar` is set. When only serving, the join below does the
    // waiting and the exit code stays 0.
    if (verificacion)
        codigo = boards::verificar(o.cola, *verificacion, *catalogo, parar);
    if (http.joinable())
        http.join();
    // Destroyed here on the main thread, while its scratch folder still exists.
    verificacion.reset();
    // The waiting thread ends with a signal of our own when the work ended first.
    pthread_kill(vigia.native_handle(), SIGTERM);
    vigia.join();
    return codigo;
}
