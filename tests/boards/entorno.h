#pragma once

// What the boards' tests start for real: a throwaway PostgreSQL cluster (initdb into a temporary folder,
// a Unix socket there, no TCP; as an unprivileged user when the tests run as root), tarvexa-boards
// processes on loopback ports, signed clients as a player's game makes them, and rounds recorded by the
// built game for a ticket.

#include "cripto.h"
#include "platform/network/json.h"

#include <httplib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace boards_test {

// Runs a shell command; its exit status.
int shell(const std::string& comando);

class Cluster {
public:
    Cluster();
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    bool arrancar();
    bool parar();
    // A fresh empty database in the cluster; its URI.
    std::string nuevabase();
    const std::filesystem::path& carpeta() const { return carpeta_; }

private:
    std::string como(const std::string& comando) const;
    std::filesystem::path carpeta_;
    std::string usuario_; // empty: the invoking user
    int bases_ = 0;
};

// A child process with its output in a log file.
class Proceso {
public:
    Proceso(const std::vector<std::string>& argumentos, const std::filesystem::path& registro);
    ~Proceso();
    Proceso(const Proceso&) = delete;
    Proceso& operator=(const Proceso&) = delete;
    void senal(int s);
    // Waits for the end; its exit status (or 128 + the signal).
    int esperar();
    bool vivo();
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    bool terminado_ = false;
    int estado_ = 0;
};

std::filesystem::path servidor();
std::filesystem::path juego();
std::filesystem::path recursos();
int puertolibre();

// tarvexa-boards with `opciones`, on a free loopback port, until destroyed; ready once it answers health.
class Servidor {
public:
    Servidor(const std::string& uri, const std::vector<std::string>& opciones, const std::filesystem::path& carpeta);
    int puerto() const { return puerto_; }
    Proceso& proceso() { return *proceso_; }
    std::string registro() const;
    bool listo();

private:
    int puerto_;
    std::filesystem::path registro_;
    std::unique_ptr<Proceso> proceso_;
};

struct Respuesta {
    int estado = 0;
    std::string cuerpo;
    std::map<std::string, std::string> cabeceras;
    std::optional<platform::JsonValue> json() const { return platform::parse_json(cuerpo); }
};

// A player's game as far as the boards see it: a key pair, signed requests, a player id once registered.
class Cliente {
public:
    explicit Cliente(int puerto);
    Respuesta registrar(const std::string& nombre);
    Respuesta firmada(const std::string& metodo, const std::string& ruta, const std::string& cuerpo,
                      const std::string& tipo = "application/json", httplib::Headers extra = {},
                      long long desfase = 0);
    Respuesta obtener(const std::string& ruta);
    // A ticket for `tablero`; fails the test when none comes.
    platform::JsonValue ticket(const std::string& tablero);
    Respuesta terminar(const std::string& ticket, const std::string& replay);
    Respuesta someter(const std::string& ticket, const std::string& replay);
    // Polls a submission until it is no longer queued (at most `segundos`).
    platform::JsonValue veredicto(long long submision, double segundos = 30);

    long long id = 0;
    boards::ParClaves claves;
    int puerto;
};

// A round played headless by the built-in player for `ticket`, on its screen and seed, as the game records it
// (for the tour's ticket, the whole tour: every screen in one replay).
std::string grabar(const platform::JsonValue& ticket, const std::filesystem::path& carpeta);

} // namespace boards_test
