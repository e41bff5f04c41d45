#pragma once

// How the game's modules reach each other without knowing each other: a level tells the round's course to
// whoever listens (the replays' recorder, a run that ends after its result), the result windows send records
// through the leaderboard client, and the scores browser asks the replays' store. The composition root (main,
// or a test's harness) makes the modules and connects them here.

#include "platform/display/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

class Escena;

// A level round's course. Every step has a default that does nothing.
class OyenteRonda {
public:
    virtual ~OyenteRonda() = default;
    // The level is built, at the scene's clock time, before anything is drawn from the random source.
    virtual void rondaempezada(double /*ahora*/) {}
    // Its score came, before the result window; true keeps the window away (as a replay or a demo does).
    virtual bool rondaterminada(long long /*puntos*/) { return false; }
    // The level was left without a score.
    virtual void rondaabandonada() {}
    // The round's score changed by `puntos` (a hit or a miss), as it happens.
    virtual void puntossumados(double /*puntos*/) {}
    // The level's result picture is written, with the rounded score it handed on.
    virtual void resultadocapturado(long long /*puntos*/) {}
};

// The leaderboard service's client, as the screens use it.
class ClienteClasificaciones {
public:
    virtual ~ClienteClasificaciones() = default;
    virtual void login() = 0;
    virtual bool conectado() const = 0;
    // Submits a record to a board (its row, the score).
    virtual void enviarpuntuacionmaxima(int fila, double puntuacion) = 0;
};

// The stored rankings' replays: whether an entry has one (a per-screen ranking's entry by its rank, a tour by
// its id), and watching it (the scores browser comes back after it).
class RepeticionesRanking {
public:
    virtual ~RepeticionesRanking() = default;
    virtual bool tienerepeticion(const std::string& ranking, const std::string& clave) = 0;
    virtual void verrepeticion(const std::string& ranking, const std::string& clave) = 0;
};

// Where a level hands its score and where it leaves to: the result window of the round's mode (a tour's or a
// single screen's), and the way out of the level to another scene.
class Resultados {
public:
    virtual ~Resultados() = default;
    virtual platform::GroupPtr ventana(Escena& escena, const std::string& modalidad, long long puntos,
                                       const std::string& fichero) = 0;
    virtual void salir(Escena& escena, const std::string& destino, const std::string& efecto, double ms) = 0;
};

// A row of a world board as the scores browser shows it.
struct FilaMundial {
    long long rango = 0;
    std::string nombre;
    long long puntos = 0;
};

// The world boards' client as the result window and the scores browser use it; connected only while the
// boards are on.
class TablasMundiales {
public:
    virtual ~TablasMundiales() = default;
    // The last round's world line, told to `mostrar` now and at each change ("" hides it); a later call
    // replaces the earlier one.
    virtual void lineamundial(std::function<void(const std::string& linea)> mostrar) = 0;
    // Reads a board ("bolas-2"): its rows best first, or nothing when the service cannot be reached, with the
    // player's registered name to mark their own row.
    virtual void leertabla(const std::string& tabla,
                           std::function<void(std::optional<std::vector<FilaMundial>> filas, std::string nombre)> hecho) = 0;
};

// Where the modules meet. Listeners are not owned: each leaves before it goes (OyenteRonda's users do so in
// their destructors). While no leaderboard client is connected, logging in does nothing, the service counts
// as not connected and no record is sent; while no replays' store is, no entry has a replay; while no result
// module is, a level's score opens no window.
class Eventos {
public:
    void escuchar(OyenteRonda& oyente);
    void dejardeescuchar(OyenteRonda& oyente);

    // The round's course, told to every listener in the order they came (a listener may leave meanwhile).
    void rondaempezada(double ahora);
    // True when any listener keeps the result window away; every listener hears it.
    bool rondaterminada(long long puntos);
    void rondaabandonada();
    void puntossumados(double puntos);
    void resultadocapturado(long long puntos);

    std::shared_ptr<ClienteClasificaciones> clasificaciones;
    RepeticionesRanking* repeticiones = nullptr;
    Resultados* resultados = nullptr;
    TablasMundiales* tablasmundiales = nullptr;

private:
    template <typename Paso>
    void contar(Paso paso);

    std::vector<OyenteRonda*> oyentes_;
};

// A listener of the result picture alone, for runs that end after their result and for tools: it listens
// while it lives.
class AlCapturar final : public OyenteRonda {
public:
    AlCapturar(Eventos& eventos, std::function<void(long long puntos)> hecho);
    ~AlCapturar() override;
    AlCapturar(const AlCapturar&) = delete;
    AlCapturar& operator=(const AlCapturar&) = delete;

    void resultadocapturado(long long puntos) override { hecho_(puntos); }

private:
    Eventos& eventos_;
    std::function<void(long long)> hecho_;
};

} // namespace core
