/*
 * Follows each round from its start to its score through the game's round events, an input
 * observer and a frame hook. empezar takes a snapshot of settings and random state into ronda_,
 * the two hooks add inputs and frames to it, and terminar closes it with score and digests into
 * pendiente_, which guardada hands to the listeners. While cedida_ is set no Ronda is built, but
 * the frame count and score digest still run, so a replayed round can be compared.
 */
#include "replays/grabadora.h"

#include "core/escritorio.h"
#include "core/version.h"
#include "platform/storage/files.h"

namespace replays {

Grabadora::Grabadora(platform::App& app, core::GameState& estado)
    : app_(app), estado_(estado), version_(core::version_text())
{
    std::string pantallas;
    if (auto ruta = app_.folders().resolve(platform::Folder::Resource, "pantallas.xml"))
        pantallas = platform::read_file(*ruta).value_or("");
    huella_ = huellajuego(pantallas);

    estado_.eventos.escuchar(*this);
    observador_ = app_.add_input_observer([this](const platform::InputEvent& evento, bool enmarco) {
        if (!ronda_)
            return;
        // Input made during a frame's work belongs to the frame already counted, other input to
        // the next one: with 41 frames counted, they get 41 and 42.
        ronda_->entradas.push_back({enmarco ? ronda_->frames : ronda_->frames + 1, enmarco, evento});
        ronda_->autojugador = ronda_->autojugador || enmarco;
    });
    tarea_ = app_.on_frame([this](double) {
        if (enronda_)
            ++frameronda_;
        if (!ronda_)
            return;
        ++ronda_->frames;
        if (ronda_->relojreal)
            ronda_->pasos.push_back(app_.clock().frame_ms());
    });
}

// The hooks capture `this`, so they are taken away before the members they use are destroyed.
Grabadora::~Grabadora()
{
    tarea_.cancel();
    app_.remove_input_observer(observador_);
    estado_.eventos.dejardeescuchar(*this);
}

std::uint64_t Grabadora::resumenarbol() const
{
    // The same in every look: a round played in high contrast replays as recorded in the normal look.
    return resumen(app_.stage().scenes() ? app_.stage().dump_json(false) : std::string());
}

// From here until empezar clears tragar_, terminar answers true for a score left over from the
// replay, which keeps the result window away.
void Grabadora::recuperar()
{
    cedida_ = nullptr;
    tragar_ = true;
}

// The counters are reset before the cedida_ check because replayed rounds need them too.
void Grabadora::empezar(double ahora)
{
    ronda_.reset();
    pendiente_.reset();
    tragar_ = false;
    enronda_ = true;
    frameronda_ = 0;
    aciertos_ = kAciertosIniciales;
    if (cedida_)
        return;
    Ronda r;
    // The world round's own ticket goes first; the one set by hand is cleared either way, so it
    // can't pass to a later round.
    r.billete = estado_.mundial ? estado_.mundial->billete : std::move(ticket_);
    ticket_.clear();
    r.pantalla = estado_.pantallaenjuego;
    r.escena = estado_.ficpantallaenjuego;
    r.modalidad = estado_.modalidad;
    r.fichero = estado_.ficheropuntos;
    r.dificultad = estado_.dificultad;
    r.idioma = estado_.idioma;
    r.pospausa = estado_.pospausa;
    r.apuntado = core::apuntadopuntero(estado_) ? "pointer" : "drag";
    // Only bindings that differ from the defaults are stored. The lookup throws for a key the
    // defaults lack, so both sets must share their keys.
    const auto porfalta = platform::binding_entries(platform::Bindings::defaults());
    for (const auto& [clave, valor] : platform::binding_entries(app_.controls().bindings()))
        if (porfalta.at(clave) != valor)
            r.controles[clave] = valor;
    r.sonido = estado_.sonido;
    r.vibracion = estado_.vibracion;
    r.ancho = static_cast<int>(app_.content_width());
    r.alto = static_cast<int>(app_.content_height());
    r.azar = app_.random().state();
    r.inicio = ahora;
    r.relojreal = !app_.clock().is_virtual();
    r.dia = estado_.diaria ? estado_.diaria->dia : std::string();
    r.autojugador = autojugador_;
    ronda_ = std::move(r);
}

bool Grabadora::terminar(long long puntos)
{
    enronda_ = false;
    if (cedida_)
        return cedida_(puntos, resumenarbol());
    if (tragar_)
        return true;
    if (!ronda_)
        return false;
    Ronda r = std::move(*ronda_);
    ronda_.reset();
    r.puntos = puntos;
    r.arbol = resumenarbol();
    r.aciertos = aciertos_;
    pendiente_ = std::move(r);
    return false;
}

// pendiente_ is emptied before the listeners run, so a second call returns an empty name. Every
// listener is called, but the first non-empty name is the one returned.
std::string Grabadora::guardada(const Guardada& donde)
{
    if (!pendiente_)
        return std::string();
    const Ronda r = std::move(*pendiente_);
    pendiente_.reset();
    std::string kept;
    for (const auto& fn : oyentes_) {
        std::string nombre = fn(r, donde);
        if (kept.empty())
            kept = std::move(nombre);
    }
    return kept;
}

} // namespace replays
