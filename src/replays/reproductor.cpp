/*
 * Plays recorded rounds by feeding their input into the running game, and compares what comes out
 * with the recording. Each round passes through preparing, entering and playing, driven by two
 * hooks in every frame: the input hook sets the round up and delivers the "at" events, and the
 * frame hook counts the frame and delivers the "in" events. The score reaches puntuada through the
 * recorder, which compares it and moves on to the next round or ends. acabar gives back the hooks,
 * the input filter, the recorder and the saved game state.
 */
#include "replays/reproductor.h"

#include "core/textos.h"
#include "platform/runtime/log.h"

namespace replays {

namespace {
// A replayed round that has not come to its score this many frames after the recorded one never will.
constexpr long long margenframes = 600;

// The catalogue's entry of a round: its scene and, where screens share a scene, its name.
const core::XmlNode* entradacatalogo(const core::GameState& estado, const std::string& escena, const std::string& nombre)
{
    // Remembers the first entry with the scene, for when none also has the name. The result is
    // null only when no entry has the scene.
    const core::XmlNode* primera = nullptr;
    for (const auto& pantalla : estado.infopantallas.child)
        if (const auto* campo = pantalla.child_at(2); campo && campo->text() == escena) {
            if (const auto* n = pantalla.child_at(1); n && n->text() == nombre)
                return &pantalla;
            primera = primera ? primera : &pantalla;
        }
    return primera;
}
} // namespace

Reproductor::Reproductor(platform::App& app, core::GameState& estado, Grabadora& grabadora, Repeticion repeticion,
                         AjustesReproductor ajustes)
    : app_(app), estado_(estado), grabadora_(grabadora), repeticion_(std::move(repeticion)), ajustes_(std::move(ajustes))
{
}

Reproductor::~Reproductor()
{
    tarea_.cancel();
    // After acabar these have been given back already, and clearing them again could remove a hook
    // set by someone else since.
    if (fase_ != Fase::Parado && fase_ != Fase::Terminado) {
        app_.on_frame_input(nullptr);
        app_.set_input_filter(nullptr);
        grabadora_.recuperar();
        estado_.sincaptura = false;
    }
    if (marca_)
        marca_->remove_self();
}

void Reproductor::empezar()
{
    if (repeticion_.rondas.empty()) {
        acabar(false);
        return;
    }
    fase_ = Fase::Preparar;
    // Taken before the first round is prepared, because preparing overwrites the player's own
    // language, sound, difficulty and other settings with the recorded ones.
    guardado_ = estado_.guardarpartida();
    estado_.sincaptura = true; // no result window comes, so no result picture is drawn
    grabadora_.ceder([this](long long puntos, std::uint64_t arbol) { return puntuada(puntos, arbol); });
    app_.on_frame_input([this] { entradaframe(); });
    // In the place the built-in player would take: the round's in-frame input comes where it came.
    tarea_ = app_.on_frame([this](double) { pasoframe(); });
    app_.set_input_filter([this](const platform::InputEvent& evento) {
        // Returning false lets an event through. While the flag is set the event is one of the
        // recording's own and must reach the game.
        if (entregando_)
            return false;
        if (!ajustes_.enventana)
            return true; // a headless replay takes no other input
        const auto* toque = std::get_if<platform::TouchInput>(&evento);
        const auto* tecla = std::get_if<platform::KeyInput>(&evento);
        const auto* clic = std::get_if<platform::MouseButtonInput>(&evento);
        const auto* boton = std::get_if<platform::PadButtonInput>(&evento);
        // Only a press leaves the replay. Movements and releases, such as that of the button that
        // started it, are swallowed without ending it.
        const bool sale = (toque && toque->phase == platform::TouchPhase::Began) || (tecla && tecla->down) ||
                          (clic && clic->down) || (boton && boton->down);
        if (sale)
            acabar(true);
        return true;
    });
    if (ajustes_.enventana) {
        marca_ = platform::Text::create(app_.stage().overlay().get(),
                                        core::textoidioma(app_.folders(), estado_.idioma, ajustes_.marca),
                                        "Helvetica-Bold", 22 * estado_.ratiopantalla);
        marca_->color = {1, 1, 1, 0.85};
        marca_->set_anchor(0, 1);
        marca_->set_position(12 * estado_.ratiopantalla, app_.content_height() - 10 * estado_.ratiopantalla);
        marca_->tag = "marcarepeticion";
    }
}

void Reproductor::entradaframe()
{
    switch (fase_) {
    case Fase::Preparar: {
        const Ronda& r = ronda();
        estado_.diaria.reset(); // the recorded random state and difficulty stand for the day's
        estado_.mundial.reset(); // and for a ticket's seed
        estado_.actualizar_dificultad(r.dificultad);
        estado_.actualizar_sonido(r.sonido);
        estado_.actualizar_vibracion(r.vibracion);
        estado_.actualizar_pospausa(r.pospausa);
        estado_.apuntadoronda = r.apuntado;
        estado_.actualizar_idioma(r.idioma);
        estado_.actualizar_modalidad(r.modalidad);
        const core::XmlNode* pantalla = entradacatalogo(estado_, r.escena, r.pantalla);
        const auto* fila = pantalla ? pantalla->child_at(7) : nullptr;
        estado_.actualizar_ficheropuntuacion(r.fichero, r.pantalla, r.escena,
                                             std::string_view(fila ? fila->text() : std::string("0")));
        // This frame runs at the time the recorded level was built; the next frames take its steps.
        if (!ajustes_.relojadelante || r.inicio > app_.clock().now_ms())
            app_.clock().set_time(r.inicio);
        // For a virtual clock the list is filled with equal steps, one for each recorded frame.
        std::deque<double> pasos;
        if (r.relojreal)
            pasos.assign(r.pasos.begin(), r.pasos.end());
        else
            pasos.assign(static_cast<std::size_t>(r.frames), platform::FrameClock::frame_ms_virtual);
        app_.clock().take_steps(std::move(pasos));
        fase_ = Fase::Entrar;
        break;
    }
    case Fase::Entrar:
        // Set in the frame after preparing, just before the scene change, so that random numbers
        // drawn during the rest of the preparing frame do not shift the recorded state.
        app_.random().set_state(ronda().azar);
        frame_ = 0;
        siguiente_ = 0;
        // Must come before the delivery below, since entregar hands over events only in this
        // phase.
        fase_ = Fase::Jugar;
        app_.scenes().go_to(ronda().escena, {platform::Effect::Fade, 1000});
        // frame_ is still 0, so this delivers the "at" events of frame 1.
        entregar(false);
        break;
    case Fase::Jugar:
        entregar(false);
        break;
    default:
        break;
    }
}

void Reproductor::pasoframe()
{
    if (fase_ != Fase::Jugar)
        return;
    // Counted between the two deliveries: "at" events came before it and looked one frame ahead,
    // "in" events come after it and use the count itself.
    ++frame_;
    entregar(true);
    if (frame_ > ronda().frames + margenframes) {
        // The empty entry keeps the results in step with the rounds, one for each round reached.
        resultado_.rondas.push_back({});
        diferencia(Resultado::Diferencia::SinPuntos, "round " + std::to_string(indice_ + 1) + " (" + ronda().pantalla +
                                                         ") did not come to its score");
        acabar(false);
    }
}

void Reproductor::entregar(bool enmarco)
{
    const auto& entradas = ronda().entradas;
    // With 4 frames counted, the input hook delivers for frame 5; the frame hook then counts to 5
    // and delivers for 5 as well.
    const long long frame = enmarco ? frame_ : frame_ + 1;
    entregando_ = true;
    // An event left from an earlier frame is delivered late, not dropped. One of this frame must
    // be of the matching kind, and the loop stops at the first that does not fit, which keeps the
    // recorded order. The phase is tested each time because a delivered event can bring the score
    // and end the round.
    while (siguiente_ < entradas.size() && entradas[siguiente_].frame <= frame &&
           (entradas[siguiente_].frame < frame || entradas[siguiente_].enmarco == enmarco) && fase_ == Fase::Jugar)
        app_.deliver(entradas[siguiente_++].evento);
    entregando_ = false;
}

void Reproductor::diferencia(Resultado::Diferencia cual, const std::string& motivo)
{
    platform::log_line("replay: " + motivo);
    resultado_.codigo = 3;
    // The first difference stays as the result's reason; later ones are only logged.
    if (resultado_.diferencia == Resultado::Diferencia::Ninguna) {
        resultado_.diferencia = cual;
        resultado_.motivo = motivo;
    }
}

// Compares the score first, then the display, then the hits, and reports only the first mismatch
// of a round. A difference does not stop the replay: the remaining rounds are still played.
bool Reproductor::puntuada(long long puntos, std::uint64_t arbol)
{
    // A score that comes outside the playing phase is ignored, so it cannot advance the round
    // index a second time.
    if (fase_ != Fase::Jugar)
        return true;
    const Ronda& r = ronda();
    const std::uint64_t aciertos = grabadora_.aciertos();
    resultado_.puntos += puntos;
    resultado_.grabados += r.puntos;
    resultado_.rondas.push_back({true, puntos, arbol, aciertos});
    const std::string cual = "round " + std::to_string(indice_ + 1) + " (" + r.pantalla + ")";
    // Counted in a window too, where a different tree is not reported as a difference.
    if (arbol != r.arbol)
        ++resultado_.otrosarboles;
    // A window's replay draws its mark over the tree: only its score is compared.
    if (puntos != r.puntos) {
        diferencia(Resultado::Diferencia::Puntos, cual + " scored " + std::to_string(puntos) + ", recorded " +
                                                      std::to_string(r.puntos) + ": difference " +
                                                      std::to_string(puntos - r.puntos));
    } else if (!ajustes_.enventana && arbol != r.arbol) {
        diferencia(Resultado::Diferencia::Arbol, cual + " scored the same but its display differs (" + hex16(arbol) +
                                                     ", recorded " + hex16(r.arbol) + ")");
    } else if (!ajustes_.enventana && r.conaciertos && aciertos != r.aciertos) {
        diferencia(Resultado::Diferencia::Aciertos, cual + " scored the same but on other frames: its hits differ (" +
                                                        hex16(aciertos) + ", recorded " + hex16(r.aciertos) + ")");
    } else if (!ajustes_.enventana) {
        platform::log_line("replay: round " + std::to_string(indice_ + 1) + " as recorded (display " + hex16(arbol) + ")");
    }
    // The next round is only marked here; the following frame's input hook sets it up.
    if (++indice_ < repeticion_.rondas.size())
        fase_ = Fase::Preparar;
    else
        acabar(false);
    return true;
}

void Reproductor::acabar(bool dejada)
{
    if (fase_ == Fase::Terminado)
        return;
    // Set before anything is given back, so a second call made during the steps below returns at
    // once.
    fase_ = Fase::Terminado;
    tarea_.cancel();
    app_.on_frame_input(nullptr);
    app_.set_input_filter(nullptr);
    grabadora_.recuperar();
    estado_.sincaptura = false;
    if (marca_) {
        marca_->remove_self();
        marca_.reset();
    }
    estado_.restaurarpartida(guardado_);
    // Comes last, so the receiver finds the player's own settings restored and the hooks free.
    if (ajustes_.alterminar)
        ajustes_.alterminar(resultado_, dejada);
}

} // namespace replays
