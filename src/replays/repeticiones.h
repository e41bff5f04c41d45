#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"
#include "replays/grabadora.h"
#include "replays/mejores.h"
#include "replays/reproductor.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace replays {

// The replays inside the running game: the stored rankings' replays kept as rounds end (and the day's
// best), the scores browser's way to watch them, and watching a replay on screen, which the demo uses too.
class Repeticiones final : private core::RepeticionesRanking {
public:
    Repeticiones(platform::App& app, core::GameState& estado, Grabadora& grabadora);
    ~Repeticiones() override;
    Repeticiones(const Repeticiones&) = delete;
    Repeticiones& operator=(const Repeticiones&) = delete;

    // Plays `repeticion` on screen with the mark of text key `marca` shown in the player's language; any
    // input of the player leaves it. `alterminar` is called once it ended or was left (from a frame, never
    // from inside this call).
    void ver(Repeticion repeticion, const std::string& marca, std::function<void()> alterminar);
    // The same from a replay file; false (logged) when it cannot be read or is from another version.
    bool ver(const std::filesystem::path& fichero, const std::string& marca, std::function<void()> alterminar);
    bool viendo() const { return reproductor_ && !reproductor_->terminado(); }

    MejoresRepeticiones& mejores() { return mejores_; }

private:
    // The scores browser's questions: an entry's replay (a ranking's entry by its rank, a tour by its id).
    bool tienerepeticion(const std::string& ranking, const std::string& clave) override;
    void verrepeticion(const std::string& ranking, const std::string& clave) override;

    platform::App& app_;
    core::GameState& estado_;
    Grabadora& grabadora_;
    MejoresRepeticiones mejores_;
    std::unique_ptr<Reproductor> reproductor_;
    platform::TaskHandle liberar_;
};

} // namespace replays
