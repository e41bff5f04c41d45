#pragma once

// The world boards as the game uses them: the player's key and registration, a ticket asked for as a
// round starts (at most 2 s, otherwise the round plays offline), the round's finish and replay sent when it
// ends, its verdict for the result window and the headless log, unsent replays kept in the documents
// folder until they go or their ticket expires, and the boards read for the scores browser. Nothing here
// ever waits on the network inside a frame.

#include "core/game_state.h"
#include "core/eventos.h"
#include "platform/app/app.h"
#include "platform/network/boards.h"
#include "replays/grabadora.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace social {

struct AjustesMundial {
    std::string servidor;  // the base address (--boards URL or boards=URL)
    std::string jugador;   // the name to register under
    // A ticket the player fetched themselves (--ticket ID with --seed N): the first round carries it.
    std::optional<core::GameState::RondaMundial> billetedado;
};

// Where unsent replays wait.
inline constexpr const char* kCarpetaPendientes = "boards_pending";
inline constexpr const char* kFicheroClave = "boards_key";

class Mundial final : public core::TablasMundiales {
public:
    Mundial(platform::App& app, core::GameState& estado, replays::Grabadora& grabadora, AjustesMundial ajustes);
    ~Mundial();
    Mundial(const Mundial&) = delete;
    Mundial& operator=(const Mundial&) = delete;

    // Calls `fn` once the last round's world outcome is known or given up (at once when it was not a world
    // round): a headless run waits for it before it quits, at most 15 s.
    void alresolver(std::function<void()> fn);

    // The result line's text in the player's language ("" when the round was not played for the boards).
    std::string linea() const;

    platform::BoardsClient& cliente() { return *cliente_; }

    void lineamundial(std::function<void(const std::string&)> mostrar) override;
    void leertabla(const std::string& tabla,
                   std::function<void(std::optional<std::vector<core::FilaMundial>>, std::string)> hecho) override;

private:
    enum class Fase { Ninguna, Terminando, Enviando, Comprobando, Contada, NoContada, SinRed, Pendiente };
    struct Envio {
        std::string billete, tabla, texto, resumen;
        long long caduca = 0;
        std::chrono::steady_clock::time_point fin;
        std::string envio;
        long long rango = 0;
        std::string razon;
    };

    void cargaridentidad();
    void registrar(const std::string& nombre, int intento);
    bool retener(const std::string& escena);
    // A tour's round after its first: played for the tour's ticket when the tour's earlier rounds were.
    void seguirgira(std::size_t ronda);
    void pedirbillete();
    void seguir(std::optional<platform::BoardsTicket> billete, const std::string& por);
    void terminada(const replays::Ronda& ronda);
    void enviarfin();
    void enviarreplay();
    void comprobar();
    void resolver(Fase fase);
    void guardarpendiente(const Envio& envio);
    void quitarpendiente(const std::string& billete);
    void enviarpendientes();
    void fotograma();
    void mostrar();

    platform::App& app_;
    core::GameState& estado_;
    replays::Grabadora& grabadora_;
    AjustesMundial ajustes_;
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::BoardsClient> cliente_;
    bool registrado_ = false, registrando_ = false;
    platform::TaskHandle tarea_;

    // The ticket being asked for as a level waits to be entered.
    bool pidiendo_ = false;
    bool encurso_ = false;  // a request of the round's sending is out
    bool resuelto_ = false; // the round's outcome was told
    std::chrono::steady_clock::time_point plazo_;
    std::optional<platform::BoardsTicket> billete_; // the round being played
    // A tour played for the boards: its ticket and the rounds played for it so far, sent as one replay
    // once the last screen is played.
    struct Gira {
        platform::BoardsTicket billete;
        std::vector<replays::Ronda> rondas;
    };
    std::optional<Gira> gira_;
    std::string tablapedida_;

    std::optional<Envio> envio_;
    Fase fase_ = Fase::Ninguna;
    std::chrono::steady_clock::time_point proximo_;
    std::vector<std::function<void()>> alresolver_;
    std::function<void(const std::string&)> mostrar_;
    std::vector<std::string> pendientes_; // tickets whose replays are being sent again
};

} // namespace social
