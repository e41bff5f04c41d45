#pragma once

// The boards' HTTP API: players, tickets, submissions, boards, replays and health, over one pool of
// database connections. Any number of servers may share one database.

#include "basedatos.h"
#include "catalogo.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace boards {

struct AjustesServicio {
    std::string direccion = "127.0.0.1";
    int puerto = 8470;
    std::vector<std::string> origenes; // CORS origins answered
    int hilos = 16;                    // requests served at once
    double ritmo = 20;                 // requests a second per address (twice that in a burst); 0: no limit
    std::size_t cuerpomaximo = 256 * 1024;
    // Behind a reverse proxy every request comes from the proxy: the client's address is then the last
    // one of X-Forwarded-For, which the proxy sets.
    bool trasproxy = false;
};

class Servicio {
public:
    Servicio(AjustesServicio ajustes, Pool& pool, Catalogo catalogo);
    ~Servicio();

    // Binds the address; false (logged) when it cannot.
    bool abrir();
    // Serves until parar().
    void servir();
    void parar();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A player's name as the boards accept it: 1 to 16 printable characters of valid UTF-8, no control,
// format or bidi characters, no space at either end. The message when it is not.
std::optional<std::string> nombreinvalido(std::string_view nombre);

} // namespace boards
