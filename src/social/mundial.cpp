/*
 * Ties the game's rounds to an online scores server. When a level is about to open, retener may
 * hold it while a ticket is fetched, and seguir lets it in with the ticket's seed or without one.
 * When the recorder reports the round's end, terminada builds an Envio that moves through fase_:
 * finish, replay, verdict. Requests are answered in callbacks, which compare a saved id or board
 * with the current state because the round may have changed meanwhile, while fotograma runs the
 * deadlines, retries and polling each frame. An accepted finish puts the replay on disk, so a
 * failed sending can be repeated by enviarpendientes at a later start.
 */
#include "social/mundial.h"

#include "core/tablamundial.h"
#include "core/textos.h"
#include "platform/network/crypto.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "replays/diaria.h"

#include <filesystem>

namespace social {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr auto kEsperaBillete = std::chrono::seconds(2);     // a round waits no longer for its ticket
constexpr auto kReintentoFin = std::chrono::seconds(60);      // the finish is retried this long
// Both verdict limits count from Envio::fin, the round's end, and so include the time spent on the
// finish and the replay. This one is for headless runs, the next for play in a window.
constexpr auto kEsperaVeredictoSinVentana = std::chrono::seconds(15);
constexpr auto kEsperaVeredicto = std::chrono::minutes(3);
constexpr long kPlazoPeticion = 10000; // ms for one request in the background

// Ticket expiries are wall clock times kept on disk between runs, so they are compared with the
// system clock. Waits inside one run use Reloj, which a change of the system's time does not move.
long long ahorasegundos()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

using core::campo;
// Field 2 of a catalogue entry is matched with the scene and field 1, in rondatour, with the
// screen in play. A scene that is not in the catalogue is entered without any hold.
bool esnivel(const core::GameState& estado, const std::string& escena)
{
    for (const auto& pantalla : estado.infopantallas.child)
        if (campo(pantalla, 2) == escena)
            return true;
    return false;
}

bool estour(const core::GameState& estado)
{
    return estado.modalidad.rfind("Tour-", 0) == 0;
}

// The place of the screen being entered in the catalogue, which a tour plays in order.
std::size_t rondatour(const core::GameState& estado)
{
    for (std::size_t i = 0; i < estado.infopantallas.child.size(); ++i)
        if (campo(estado.infopantallas.child[i], 1) == estado.pantallaenjuego)
            return i;
    // The catalogue's size means "not found". It is above any count of rounds an open tour can
    // hold, so seguirgira then drops the tour's ticket.
    return estado.infopantallas.child.size();
}

// The first 16 characters of a name (whole UTF-8 sequences), for the server's limit.
std::string recortar(const std::string& nombre, std::size_t caracteres)
{
    std::size_t at = 0, n = 0;
    // Each turn takes one lead byte and then its continuation bytes (10xxxxxx), so a character is
    // not cut in half. For "Peña", 5 bytes, and a limit of 3, at goes 1, 2, then 4, and "Peñ" is
    // returned.
    while (at < nombre.size() && n < caracteres) {
        ++at;
        while (at < nombre.size() && (static_cast<unsigned char>(nombre[at]) & 0xc0) == 0x80)
            ++at;
        ++n;
    }
    return nombre.substr(0, at);
}

// A refusal the server will not change its mind about (not a rate limit, not its database away).
bool definitiva(const platform::BoardsAnswer& r)
{
    // Callers give the round or the kept replay up when this is true and keep it otherwise: 404 is
    // final, while 429, 503 or no answer at all leave it for another try.
    return r.reached && r.status >= 400 && r.status < 500 && r.status != 429;
}

} // namespace

Mundial::Mundial(platform::App& app, core::GameState& estado, replays::Grabadora& grabadora, AjustesMundial ajustes)
    : app_(app), estado_(estado), grabadora_(grabadora), ajustes_(std::move(ajustes))
{
    // The client is built on *http_, so http_ comes first. The members are declared in the same
    // order, which destroys the client before the HttpClient it uses.
    http_ = std::make_unique<platform::HttpClient>(app_.scheduler());
    cliente_ = std::make_unique<platform::BoardsClient>(*http_, ajustes_.servidor);
    platform::log_line("World boards: on, at " + cliente_->base());
    // Needs cliente_ in place: it sets the identity on it and may send the registration right
    // away.
    cargaridentidad();
    app_.scenes().set_entry_hold([this](const std::string& escena) { return retener(escena); });
    // Once the round's score is stored, as its replay is.
    grabadora_.alterminar([this](const replays::Ronda& ronda, const replays::Grabadora::Guardada&) {
        terminada(ronda);
        return std::string();
    });
    estado_.eventos.tablasmundiales = this;
    tarea_ = app_.on_frame([this](double) { fotograma(); });
    // Holds when the key file already carried a player id for this server. Otherwise the kept
    // replays go from registrar's callback, once there is a player to send them as.
    if (registrado_)
        enviarpendientes();
}

Mundial::~Mundial()
{
    tarea_.cancel();
    app_.scenes().set_entry_hold({});
    // The slot is cleared just when it still points here, so that another object that took it over
    // stays connected.
    if (estado_.eventos.tablasmundiales == this)
        estado_.eventos.tablasmundiales = nullptr;
}

void Mundial::cargaridentidad()
{
    const auto fichero = app_.folders().root(platform::Folder::Documents) / kFicheroClave;
    std::string por;
    auto identidad = platform::read_boards_key(fichero, &por);
    // A key file that exists but cannot be read is moved aside with the reason, so that writing
    // the new pair does not destroy it. A missing file is simply a first start.
    if (!identidad && std::filesystem::exists(fichero))
        platform::set_aside_damaged(fichero, por, "a new key pair is made");
    if (!identidad) {
        const auto par = platform::ed25519_generate();
        // registrado_ and registrando_ both stay false here, and that is what makes retener let
        // every level in without a wait.
        if (par.private_key.empty()) {
            platform::log_line("World boards: no key pair can be made; every round plays offline");
            return;
        }
        identidad = platform::BoardsIdentity{par.private_key, par.public_key, {}, {}, {}};
        // The pair is kept before registering, so a registration that fails now is tried with the
        // same key at the next start. If the write fails, the pair still serves for this run.
        if (platform::write_boards_key(fichero, *identidad))
            platform::log_line("World boards: a new key pair kept in " + fichero.string());
    }
    cliente_->set_identity(*identidad);
    // A player id counts just for the server that gave it. With another base address the keys are
    // kept but the player registers again.
    if (identidad->server == cliente_->base() && !identidad->player.empty()) {
        registrado_ = true;
        platform::log_line("World boards: playing as " + identidad->name);
    } else {
        registrar(recortar(ajustes_.jugador.empty() ? "Player" : ajustes_.jugador, 16), 0);
    }
}

void Mundial::registrar(const std::string& nombre, int intento)
{
    // Returns before registrando_ is set, so later levels are not held for a registration that
    // will not come.
    if (!platform::valid_board_name(nombre)) {
        platform::log_line("World boards: the name cannot be used there (1 to 16 printable characters); playing offline");
        return;
    }
    registrando_ = true;
    cliente_->register_player(nombre, kPlazoPeticion, [this, nombre, intento](const platform::BoardsAnswer& r, std::string id) {
        registrando_ = false;
        if (r.ok() && !id.empty()) {
            // Starts from the client's identity so that the key pair is written back together with
            // the new server, player and name.
            auto identidad = cliente_->identity();
            identidad.server = cliente_->base();
            identidad.player = id;
            identidad.name = nombre;
            cliente_->set_identity(identidad);
            platform::write_boards_key(app_.folders().root(platform::Folder::Documents) / kFicheroClave, identidad);
            registrado_ = true;
            platform::log_line("World boards: registered as " + nombre);
            // A level may have been held while the registration was out. Its ticket is asked for
            // now, with what is left of the same 2 s.
            if (pidiendo_)
                pedirbillete();
            enviarpendientes();
            return;
        }
        // intento picks the digits. With a key whose hex starts a1b2c3d4e5f6, "Player" is followed
        // by "Player-a1b2", "Player-c3d4" and "Player-e5f6"; a fourth 409 comes with intento at 3
        // and ends in offline play.
        if (r.reached && r.status == 409 && intento < 3) {
            // The name is taken: the same name with a few digits of the key, which the player's own.
            const std::string cola = "-" + platform::to_hex(cliente_->identity().public_key).substr(static_cast<std::size_t>(intento) * 4, 4);
            // The tail is 5 characters, so the name is cut to 11 and the whole stays within 16. A
            // held level keeps waiting through the retry, up to its deadline.
            registrar(recortar(ajustes_.jugador, 16 - cola.size()) + cola, intento + 1);
            return;
        }
        platform::log_line("World boards: cannot register (" + r.describe() + "); rounds play offline");
        // Lets the held level in at once instead of leaving it to the deadline.
        if (pidiendo_)
            seguir(std::nullopt, "not registered");
    });
}

// Returns true to keep the level waiting and false to let it in now. After true, seguir must run
// to release it: from the ticket's answer, from a failed registration or from the deadline in
// fotograma.
bool Mundial::retener(const std::string& escena)
{
    if (!esnivel(estado_, escena))
        return false;
    // Cleared before any of the decisions below, so that a level let in early does not play under
    // the last round's ticket and seed.
    estado_.mundial.reset();
    billete_.reset();
    if (grabadora_.cedida())
        return false; // a replay or a demo: nobody's round
    const bool tour = estour(estado_);
    const std::size_t ronda = tour ? rondatour(estado_) : 0;
    if (ajustes_.billetedado) {
        // A ticket the player fetched: its round (or its tour) plays as given, without asking for another.
        estado_.mundial = *ajustes_.billetedado;
        platform::BoardsTicket t;
        t.id = ajustes_.billetedado->billete;
        t.seed = ajustes_.billetedado->semilla;
        // The player's settings give an id and a seed but no expiry, so one hour from now is
        // assumed. A zero would make seguirgira and enviarpendientes treat the ticket as expired.
        t.expires = ahorasegundos() + 3600;
        t.board = tour ? core::kTablaTour : std::string();
        billete_ = t;
        gira_.reset();
        // Just the first screen opens a Gira, since a tour joined later could not gather all its
        // rounds.
        if (tour && ronda == 0)
            gira_ = Gira{t, {}};
        // Used once: the next round asks for its own ticket.
        ajustes_.billetedado.reset();
        return false;
    }
    // A tour has one ticket for all its screens, so the later ones need no request and no hold.
    if (tour && ronda > 0) {
        seguirgira(ronda);
        return false;
    }
    if (tour) {
        tablapedida_ = core::kTablaTour;
    } else if (estado_.modalidad == "Single-Seleccionar" || estado_.modalidad == "Single-Aleatorio") {
        // The daily round has a difficulty and a day of its own, and both go into the choice of
        // board in place of the player's setting.
        const bool diaria = estado_.ficheropuntos == replays::kRankingDiario;
        const double dificultad = diaria && estado_.diaria ? estado_.diaria->dificultad : estado_.dificultad;
        tablapedida_ = core::tablamundial(estado_.ficheropuntos, dificultad,
                                          diaria ? replays::leerhistorial(app_.folders()).dia : std::string());
    } else {
        return false;
    }
    if (gira_) {
        // The new ticket voids the tour's on the server: the rest of that tour plays offline.
        platform::log_line(tour ? "World boards: a new tour before the last one's end; the last one is not sent"
                                : "World boards: a round between the tour's screens; that tour plays offline from here on");
        gira_.reset();
    }
    // An empty name means there is no board to ask for. While the registration is still out the
    // level is held all the same, and registrar's callback asks for the ticket.
    if (tablapedida_.empty() || (!registrado_ && !registrando_))
        return false;
    pidiendo_ = true;
    plazo_ = Reloj::now() + kEsperaBillete;
    if (registrado_)
        pedirbillete();
    return true;
}

void Mundial::seguirgira(std::size_t ronda)
{
    if (!gira_)
        return; // a tour begun offline, or before this start of the game
    // The rounds gathered must equal the place of the screen being entered: the third screen
    // (ronda 2) needs 2. Entering the second screen again after playing it gives 2 against 1, and
    // the tour loses its ticket.
    if (gira_->rondas.size() != ronda || gira_->billete.expires <= ahorasegundos()) {
        platform::log_line("World boards: the tour's screen " + std::to_string(ronda + 1) + " follows " +
                           std::to_string(gira_->rondas.size()) + " played for its ticket" +
                           (gira_->billete.expires <= ahorasegundos() ? ", which expired" : "") +
                           "; the tour plays offline");
        gira_.reset();
        return;
    }
    // Every screen of the tour plays with the same ticket id and seed. billete_ is set again
    // because terminada clears it after each screen.
    estado_.mundial = core::GameState::RondaMundial{gira_->billete.id, gira_->billete.seed};
    billete_ = gira_->billete;
}

void Mundial::pedirbillete()
{
    // The request gets what is left of the level's wait, not a fresh 2 s: after 1.4 s of
    // registering, about 600 ms. The floor of 1 ms covers a deadline that has just passed.
    const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(plazo_ - Reloj::now()).count();
    const std::string tabla = tablapedida_;
    cliente_->ticket(tabla, std::max<long>(static_cast<long>(quedan), 1),
                     [this, tabla](const platform::BoardsAnswer& r, std::optional<platform::BoardsTicket> t) {
                         // seguir empties tablapedida_, so an answer that arrives after the level
                         // was let in no longer matches and is dropped.
                         if (tabla != tablapedida_)
                             return;
                         seguir(std::move(t), r.describe());
                     });
}

void Mundial::seguir(std::optional<platform::BoardsTicket> billete, const std::string& por)
{
    // The answer, the deadline and a failed registration can all call this for one hold. The first
    // one wins and the others stop here, so the level is resumed once.
    if (!pidiendo_)
        return;
    pidiendo_ = false;
    tablapedida_.clear();
    // A ticket without a screen is good for whichever is played. In this and the next two checks a
    // ticket that does not fit is discarded, but the level is still resumed below.
    if (billete && !billete->screen.empty() && billete->screen != estado_.pantallaenjuego) {
        platform::log_line("World boards: the ticket is for " + billete->screen + ", not " + estado_.pantallaenjuego +
                           "; this round plays offline");
        billete.reset();
    } else if (billete && billete->board.rfind("daily-", 0) == 0 && estado_.diaria &&
               billete->difficulty != estado_.diaria->dificultad) {
        platform::log_line("World boards: the day's ticket is for another difficulty; this round plays offline");
        billete.reset();
    } else if (billete && billete->board == core::kTablaTour && billete->difficulty != estado_.dificultad) {
        platform::log_line("World boards: the tour's board is played at difficulty " +
                           platform::format_number(billete->difficulty) + "; this tour plays offline");
        billete.reset();
    } else if (!billete) {
        platform::log_line("World boards: no ticket (" + por + "); this round plays offline");
    }
    if (billete) {
        // A ticket without an expiry is given an hour, otherwise a tour would find it expired at
        // its second screen and a kept replay would be dropped as too old.
        if (billete->expires == 0)
            billete->expires = ahorasegundos() + 3600;
        // Set before the entry is resumed, so that the level finds its ticket and seed when it
        // starts.
        estado_.mundial = core::GameState::RondaMundial{billete->id, billete->seed};
        // The tour takes its copy before the ticket is moved into billete_.
        if (billete->board == core::kTablaTour)
            gira_ = Gira{*billete, {}};
        billete_ = std::move(billete);
        platform::log_line("World boards: ticket for " + billete_->board + ", seed " + std::to_string(billete_->seed));
    }
    // The answer comes in the HTTP client's frame task, in the middle of the frame's work: the level is
    // entered with the next frame's input instead, where a replay enters it, so that its first frame is
    // the replay's first frame too.
    app_.run_with_next_input([&app = app_] { app.scenes().resume_entry(); });
}

void Mundial::terminada(const replays::Ronda& ronda)
{
    // The recorded round must carry the id of the ticket in hand; a round played offline has none.
    const bool mia = billete_ && !ronda.billete.empty() && ronda.billete == billete_->id;
    estado_.mundial.reset();
    if (!mia) {
        billete_.reset();
        // envio_ and fase_ are cleared together: linea reads envio_ in the phases Contada and
        // NoContada without testing it.
        envio_.reset();
        fase_ = Fase::Ninguna;
        return;
    }
    std::vector<replays::Ronda> rondas{ronda};
    if (gira_ && gira_->billete.id == ronda.billete) {
        // A tour's round: kept until the tour's last screen, then the whole tour goes as one replay.
        gira_->rondas.push_back(ronda);
        // Before the last screen nothing is sent. gira_ keeps the ticket, and seguirgira puts it
        // back for the next screen.
        if (gira_->rondas.size() < estado_.infopantallas.child.size()) {
            billete_.reset();
            return;
        }
        rondas = std::move(gira_->rondas);
        gira_.reset();
    }
    Envio e;
    e.billete = billete_->id;
    e.tabla = billete_->board;
    e.caduca = billete_->expires;
    e.texto = replays::escribirrepeticion(replays::Repeticion{grabadora_.version(), grabadora_.huella(), std::move(rondas)});
    // The finish announces this digest and enviarreplay sends the text later, so texto must not
    // change after this line.
    e.resumen = platform::to_hex(platform::sha256(e.texto));
    e.fin = Reloj::now();
    billete_.reset();
    // Replaces an earlier round that may still be waiting for an answer. That answer will carry
    // the old ticket's id and be ignored.
    envio_ = std::move(e);
    resuelto_ = false;
    // Set before enviarfin, whose callback acts in this phase alone. If an older request still
    // holds encurso_, the call does nothing and fotograma tries again on a later frame.
    fase_ = Fase::Terminando;
    enviarfin();
}

void Mundial::enviarfin()
{
    if (!envio_ || encurso_)
        return;
    encurso_ = true;
    const std::string billete = envio_->billete;
    cliente_->finish(billete, envio_->resumen, kPlazoPeticion, [this, billete](const platform::BoardsAnswer& r) {
        encurso_ = false;
        // The round may have been replaced by a newer one, or given up by fotograma, while the
        // request was out.
        if (!envio_ || envio_->billete != billete || fase_ != Fase::Terminando)
            return;
        if (r.ok()) {
            // Written to disk before the replay is sent, so that quitting or losing the network
            // during the sending does not lose it.
            guardarpendiente(*envio_);
            fase_ = Fase::Enviando;
            enviarreplay();
        } else if (definitiva(r)) {
            envio_->razon = r.error.empty() ? "ticket" : r.error;
            resolver(Fase::NoContada);
        } else {
            // fotograma sends the finish again after 3 s, for as long as kReintentoFin allows.
            proximo_ = Reloj::now() + std::chrono::seconds(3);
        }
    });
}

void Mundial::enviarreplay()
{
    if (!envio_ || encurso_)
        return;
    encurso_ = true;
    const std::string billete = envio_->billete;
    cliente_->submit(billete, envio_->texto, 30000, [this, billete](const platform::BoardsAnswer& r, std::string id) {
        encurso_ = false;
        // When a newer round has taken envio_ over, the file of the old one stays on disk and is
        // left to enviarpendientes.
        if (!envio_ || envio_->billete != billete)
            return;
        if (r.ok() && !id.empty()) {
            quitarpendiente(billete);
            envio_->envio = id;
            fase_ = Fase::Comprobando;
            // The first verdict is asked for at the next frame's check, with no delay.
            proximo_ = Reloj::now();
        } else if (definitiva(r)) {
            quitarpendiente(billete);
            envio_->razon = r.error.empty() ? "ticket" : r.error;
            resolver(Fase::NoContada);
        } else {
            platform::log_line("World boards: the replay could not be sent (" + r.describe() + "); it goes at the next start");
            // Unlike the finish, the replay is not retried for this round: its file is already
            // kept, so the outcome is told as pending.
            resolver(Fase::Pendiente);
        }
    });
}

void Mundial::comprobar()
{
    if (!envio_ || encurso_)
        return;
    encurso_ = true;
    const std::string id = envio_->envio;
    cliente_->verdict(id, kPlazoPeticion, [this, id](const platform::BoardsAnswer&, std::optional<platform::BoardsVerdict> v) {
        encurso_ = false;
        if (!envio_ || envio_->envio != id || fase_ != Fase::Comprobando)
            return;
        if (v && v->status == "verified") {
            envio_->rango = v->rank;
            resolver(Fase::Contada);
        } else if (v && v->status == "rejected") {
            envio_->razon = v->reason.empty() ? "rejected" : v->reason;
            resolver(Fase::NoContada);
        } else {
            // No answer and a verdict still open are treated alike: ask again in 250 ms. The end
            // of the polling is fotograma's time limit.
            proximo_ = Reloj::now() + std::chrono::milliseconds(250);
        }
    });
}

void Mundial::resolver(Fase fase)
{
    fase_ = fase;
    mostrar();
    // The line on screen follows each change of phase, but the log and the waiting callbacks are
    // served once per round.
    if (resuelto_)
        return;
    resuelto_ = true;
    if (app_.headless()) {
        if (fase == Fase::Contada)
            platform::log_line("world: #" + std::to_string(envio_->rango));
        else if (fase == Fase::NoContada)
            platform::log_line("world: not counted " + envio_->razon);
        else
            platform::log_line("world: pending");
    }
    // The list is moved out before the calls, so a callback that uses alresolver does not change
    // the vector being walked.
    auto esperan = std::move(alresolver_);
    alresolver_.clear();
    for (auto& fn : esperan)
        fn();
}

void Mundial::alresolver(std::function<void()> fn)
{
    // In these three phases the outcome is still open and resolver will call fn. In the others
    // nothing is left to wait for, so fn runs inside this call.
    if (fase_ == Fase::Terminando || fase_ == Fase::Enviando || fase_ == Fase::Comprobando)
        alresolver_.push_back(std::move(fn));
    else
        fn();
}

void Mundial::fotograma()
{
    const auto ahora = Reloj::now();
    if (pidiendo_ && ahora >= plazo_)
        seguir(std::nullopt, "no answer within 2 s");
    if (!envio_)
        return;
    const bool abierta = fase_ == Fase::Terminando || fase_ == Fase::Enviando || fase_ == Fase::Comprobando;
    if (abierta && ahora - envio_->fin > (app_.headless() ? kEsperaVeredictoSinVentana : kEsperaVeredicto)) {
        // Without an accepted finish no replay was kept, so the round ends as SinRed. After it,
        // the replay is on disk or with the server, and the round is merely pending.
        resolver(fase_ == Fase::Terminando ? Fase::SinRed : Fase::Pendiente);
        return;
    }
    if (fase_ == Fase::Terminando && ahora >= proximo_) {
        // Checked when a retry is due: a finish that fails 58 s after the round's end is due again
        // at 61 s and gives up instead. Headless runs do not get this far, as their 15 s run out
        // first.
        if (ahora - envio_->fin > kReintentoFin)
            resolver(Fase::SinRed);
        else
            enviarfin();
    } else if (fase_ == Fase::Comprobando && ahora >= proximo_) {
        comprobar();
    }
}

std::string Mundial::linea() const
{
    const auto texto = [this](const std::string& clave) {
        return core::textoidioma(app_.folders(), estado_.idioma, clave);
    };
    // Puts the value in place of the first "%1"; a text without one is returned unchanged.
    const auto con = [](std::string plantilla, const std::string& valor) {
        const auto at = plantilla.find("%1");
        if (at != std::string::npos)
            plantilla.replace(at, 2, valor);
        return plantilla;
    };
    switch (fase_) {
    case Fase::Ninguna: return {};
    case Fase::Terminando:
    case Fase::Enviando:
    case Fase::Comprobando: return texto("world.checking");
    case Fase::Contada: return con(texto("world.rank"), std::to_string(envio_->rango));
    case Fase::NoContada: return con(texto("world.notcounted"), envio_->razon);
    case Fase::SinRed: return texto("world.offline");
    case Fase::Pendiente: return texto("world.later");
    }
    return {};
}

void Mundial::mostrar()
{
    if (mostrar_)
        mostrar_(linea());
}

namespace {
std::filesystem::path carpetapendientes(const platform::App& app)
{
    return app.folders().root(platform::Folder::Documents) / kCarpetaPendientes;
}
} // namespace

void Mundial::guardarpendiente(const Envio& e)
{
    const auto carpeta = carpetapendientes(app_);
    std::error_code ec;
    std::filesystem::create_directories(carpeta, ec);
    const auto replay = carpeta / (e.billete + ".replay"), caduca = carpeta / (e.billete + ".expires");
    // The expiry is written before the replay because enviarpendientes goes by the .replay files:
    // one found without its .expires reads as expiry 0 and is dropped.
    platform::replace_file_atomically(caduca, caduca.string() + ".tmp", std::to_string(e.caduca) + "\n");
    platform::replace_file_atomically(replay, replay.string() + ".tmp", e.texto);
}

void Mundial::quitarpendiente(const std::string& billete)
{
    const auto carpeta = carpetapendientes(app_);
    std::error_code ec;
    // The replay goes first: if the second removal does not happen, the .expires left alone is
    // skipped by enviarpendientes. The ec overloads keep a failure from throwing.
    std::filesystem::remove(carpeta / (billete + ".replay"), ec);
    std::filesystem::remove(carpeta / (billete + ".expires"), ec);
}

void Mundial::enviarpendientes()
{
    const auto carpeta = carpetapendientes(app_);
    std::error_code ec;
    if (!std::filesystem::is_directory(carpeta, ec))
        return;
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta, ec)) {
        const auto ruta = entrada.path();
        if (ruta.extension() != ".replay")
            continue;
        const std::string billete = ruta.stem().string();
        // The file's name becomes the ticket id in a request, so it must have a ticket's form. A
        // ticket already in pendientes_ has a request out and is not sent twice.
        if (!replays::billetevalido(billete) ||
            std::find(pendientes_.begin(), pendientes_.end(), billete) != pendientes_.end())
            continue;
        // Stays 0 when the .expires file is missing or holds no number, which the check below
        // takes as expired.
        long long caduca = 0;
        if (auto texto = platform::read_file(carpeta / (billete + ".expires")))
            caduca = std::atoll(texto->c_str());
        auto replay = platform::read_file(ruta);
        if (!replay || caduca <= ahorasegundos()) {
            platform::log_line("World boards: the replay kept for ticket " + billete + " " +
                               (replay ? "expired unsent" : "cannot be read") + "; it is dropped");
            quitarpendiente(billete);
            continue;
        }
        // Listed before the request goes out, so that the callback finds it there to remove.
        pendientes_.push_back(billete);
        cliente_->submit(billete, *replay, 30000, [this, billete](const platform::BoardsAnswer& r, std::string) {
            pendientes_.erase(std::remove(pendientes_.begin(), pendientes_.end(), billete), pendientes_.end());
            if (r.ok()) {
                platform::log_line("World boards: the replay kept for ticket " + billete + " was sent");
                // Accepted and finally refused replays both lose their files. With any other
                // answer they stay for a later start, until the ticket expires.
                quitarpendiente(billete);
            } else if (definitiva(r)) {
                platform::log_line("World boards: the replay kept for ticket " + billete + " was refused (" +
                                   r.describe() + "); it is dropped");
                quitarpendiente(billete);
            } else {
                platform::log_line("World boards: the replay kept for ticket " + billete + " is kept for later (" +
                                   r.describe() + ")");
            }
        });
    }
}

void Mundial::lineamundial(std::function<void(const std::string&)> mostrar)
{
    mostrar_ = std::move(mostrar);
    // Gives the new listener the current line at once, since the outcome may be known before it
    // asks. The parameter hides the method of the same name, hence this->.
    this->mostrar();
}

void Mundial::leertabla(const std::string& tabla,
                        std::function<void(std::optional<std::vector<core::FilaMundial>>, std::string)> hecho)
{
    // The name is taken when the board is asked for and handed back with the rows. The callback
    // holds hecho and this copy, not this object.
    const std::string nombre = cliente_->identity().name;
    cliente_->board(tabla, 25, cliente_->identity().player, kPlazoPeticion,
                    [hecho = std::move(hecho), nombre](const platform::BoardsAnswer&,
                                                       std::optional<std::vector<platform::BoardsEntry>> leidas) {
                        // Stays empty when the board could not be read, which the caller can tell
                        // from a board that was read and has no rows.
                        std::optional<std::vector<core::FilaMundial>> filas;
                        if (leidas) {
                            filas.emplace();
                            for (const auto& e : *leidas)
                                filas->push_back({e.rank, e.name, e.score});
                        }
                        hecho(std::move(filas), nombre);
                    });
}

} // namespace social
