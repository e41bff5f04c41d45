/*
 * Keeps the replays of finished rounds with the rankings and plays them back on screen. Each round
 * the recorder hands over is offered to the stored bests and to the day's best; the scores browser
 * asks for a replay by ranking and key, and one that is found is read, checked and played. The
 * object registers itself in the game state for as long as it lives.
 */
#include "replays/repeticiones.h"

#include "platform/runtime/log.h"
#include "replays/diaria.h"

namespace replays {

Repeticiones::Repeticiones(platform::App& app, core::GameState& estado, Grabadora& grabadora)
    : app_(app), estado_(estado), grabadora_(grabadora),
      mejores_(app.folders(), Repeticion{grabadora.version(), grabadora.huella(), {}})
{
    mejores_.conciliar();
    grabadora_.alterminar([this](const Ronda& ronda) {
        mejores_.conciliar();
        mejores_.ronda(ronda);
        guardarmejordiaria(app_.folders(), Repeticion{grabadora_.version(), grabadora_.huella(), {}}, ronda);
    });
    estado_.eventos.repeticiones = this;
}

bool Repeticiones::tienerepeticion(const std::string& ranking, const std::string& clave)
{
    // Tours are looked up by the key's text, other rankings by the key turned into a number.
    if (ranking == "puntuaciontour.xml")
        return mejores_.detour(clave).has_value();
    return mejores_.deentrada(ranking, static_cast<int>(core::anumero(clave))).has_value();
}

void Repeticiones::verrepeticion(const std::string& ranking, const std::string& clave)
{
    const auto fichero = ranking == "puntuaciontour.xml"
                             ? mejores_.detour(clave)
                             : mejores_.deentrada(ranking, static_cast<int>(core::anumero(clave)));
    if (fichero && !viendo())
        ver(*fichero, "mark.replay", [this] { app_.scenes().go_to("scores", {platform::Effect::Fade, 500}); });
}

Repeticiones::~Repeticiones()
{
    // The timer's callback uses this object, so it must not run once the object is gone.
    liberar_.cancel();
    // Another object may have registered since, and its pointer must stay.
    if (estado_.eventos.repeticiones == this)
        estado_.eventos.repeticiones = nullptr;
}

void Repeticiones::ver(Repeticion repeticion, const std::string& marca, std::function<void()> alterminar)
{
    AjustesReproductor ajustes;
    ajustes.enventana = true;
    ajustes.relojadelante = true;
    ajustes.marca = marca;
    ajustes.alterminar = [this, alterminar = std::move(alterminar)](const Resultado&, bool) {
        // The player is freed on the next frame: this runs inside its own calls.
        liberar_ = app_.scheduler().timer(0, [this, alterminar](const platform::TimerEvent&) {
            // Freeing the player destroys the settings that hold the callback, so the one called
            // next is the timer's own copy.
            reproductor_.reset();
            if (alterminar)
                alterminar();
        });
    };
    reproductor_ = std::make_unique<Reproductor>(app_, estado_, grabadora_, std::move(repeticion), std::move(ajustes));
    reproductor_->empezar();
}

bool Repeticiones::ver(const std::filesystem::path& fichero, const std::string& marca, std::function<void()> alterminar)
{
    const auto texto = platform::read_file(fichero);
    if (!texto) {
        platform::log_line("Repeticion ilegible: " + fichero.string());
        return false;
    }
    auto leido = leerrepeticion(*texto, grabadora_.version(), grabadora_.huella());
    // Damaged files and those of another version both end here: nothing is started and
    // `alterminar` is not called.
    if (auto* error = std::get_if<std::string>(&leido)) {
        platform::log_line("Repeticion " + fichero.string() + ": " + *error);
        return false;
    }
    ver(std::move(std::get<Repeticion>(leido)), marca, std::move(alterminar));
    return true;
}

} // namespace replays
