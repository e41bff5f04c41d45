// The single-screen result window: the ranking with the new score, its storage, the blink of the share
// buttons and the way on (Repeat, Other, Menu).
#include "results/pantallapuntuacionsingle.h"
#include "results/pantallapuntuacionsingle_ventana.h"

#include "platform/runtime/log.h"

#include <cmath>

namespace results {

namespace {

const platform::Color kBlanco{1, 1, 1, 1};
const platform::Color kAmarillo{1, 1, 0, 1};

constexpr double kEsperaParpadeo = 300; // ms between two blink steps
constexpr double kFundidoParpadeo = 1000;

} // namespace

// Building is a separate step after construction because construir calls shared_from_this, which
// throws until a shared_ptr owns the object.
std::shared_ptr<VentanaSingle> VentanaSingle::crear(Modulo& resultados, core::Escena& escena, long long puntos,
                                                   const std::string& fichero)
{
    auto ventana = std::shared_ptr<VentanaSingle>(new VentanaSingle(resultados, escena));
    ventana->tag = "ventanasingle";
    ventana->construir(puntos, fichero);
    return ventana;
}

void VentanaSingle::construir(long long puntos, const std::string& fichero)
{
    core::Escena& e = escena();
    const double W = e.W(), H = e.H();
    S = puntos;
    modulo().ficherocompartir = fichero;
    // This state lives in the module and outlasts a window, so it is reset here; otherwise the
    // last round's share would make this window's Facebook button look already sent.
    modulo().estadofacebook = std::string(kNoEnviado);
    sonidogatillo_ = e.cargarsonido("sonidogatillo.mp3");

    // Read before the new score is placed: clasificarpuntuacion compares against these rows and
    // then passes the same table to the write.
    cargadas = leerpuntuaciones(e.app().folders(), fichero);
    // One reading of the date serves both the text of the new row and the stored entry, so the two
    // agree even if midnight passes in between.
    fecha_ = fechalocal();
    hoy = textofecha(fecha_);

    barra(0.75 * W, e.u(80), e.u(109), 0.58);
    auto titulo = platform::Image::create(this, e.enidioma("ranking.png"), e.u(827 * 0.7), e.u(82 * 0.7));
    titulo->set_position(W / 2, e.u(109));

    lineamundial();

    botonescompartir(0.28 * W);
    // Each badge sits over its button in the same group, so it shares the group's fade-in. Its own
    // alpha stays 0 until the blink raises it.
    for (auto* badge : {&badgetwitter, &badgefacebook}) {
        const auto& boton = badge == &badgetwitter ? botontwitter : botonfacebook;
        *badge = platform::Image::create(grupocompartir.get(), "extrapoints.png", e.u(307 * 0.4), e.u(70 * 0.6));
        (*badge)->set_position(boton->x, boton->y);
        (*badge)->alpha = 0;
        (*badge)->tag = badge == &badgetwitter ? "badgetwitter" : "badgefacebook";
    }

    lista(0.125 * W, 0.75 * W, 0.57);
    // The first placing passes true, which hands the game state to the write and asks for the
    // replay to be kept. Needs the list created just above.
    clasificarpuntuacion(fichero, true);

    std::weak_ptr<VentanaSingle> yo = std::static_pointer_cast<VentanaSingle>(shared_from_this());
    // Starts the first blink step after 750 ms; from then on parpadeo restarts itself.
    e.scheduler().timer(750, [yo](const platform::TimerEvent&) {
        if (auto v = yo.lock())
            v->parpadeo();
    }, 1, shared_from_this());

    // The footer's centre is the list's 150 plus its half-screen height, plus 50, half the height
    // of this bar.
    const double ypie = e.u(200) + 0.5 * H, anchopie = 0.75 * W;
    barra(anchopie, e.u(100), ypie, 0.57);
    auto repetir = boton(*this, "repeat", e.enidioma("repeat_nosel.png"), e.enidioma("repeat_sel.png"),
                         W / 2 - anchopie / 3, ypie);
    auto otra = boton(*this, "other", e.enidioma("other_nosel.png"), e.enidioma("other_sel.png"), W / 2, ypie);
    auto menu = boton(*this, "menu", e.enidioma("menu_muycorto_nosel.png"), e.enidioma("menu_muycorto_sel.png"),
                      W / 2 + anchopie / 3, ypie);
    repetir->on_release = [yo](platform::Button&) {
        // The references captured by the action come from v, which stays locked until pie has
        // returned.
        if (auto v = yo.lock())
            v->pie([&e = v->escena(), &m = v->resultados()] {
                m.mostrarpatrocinadores(e, "pantalla_transicion", "fade", 300);
            });
    };
    otra->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock())
            v->pie([v] { v->otra(); });
    };
    menu->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock())
            v->pie([&e = v->escena(), &m = v->resultados()] { m.mostrarpatrocinadores(e, "menu_play", "fade", 1000); });
    };
}

// Adds one ranking row of rank, score and date. The rank goes in below the existing content and
// yields the y at which the other two are fixed. centro is written only for the new row, so the
// caller's value survives all the others.
void VentanaSingle::fila(const std::string& rango, const std::string& fecha, long long valor, bool nueva,
                         double& centro)
{
    core::Escena& e = escena();
    const double ancho = scroll->anchoscroll();
    auto texto = [&](const std::string& contenido) {
        auto t = platform::Text::create(nullptr, contenido, "Arial", e.u(40));
        t->color = nueva ? kAmarillo : kBlanco;
        t->align = platform::TextAlign::Right;
        t->tag = nueva ? "filanueva" : "fila";
        return t;
    };
    // Each text is right-aligned in its box: its left edge is the box's right edge minus its width.
    auto posicion = texto(rango);
    const double y = scroll->insertarcontenido(posicion, "Esquina", "Izquierda", "Abajo",
                                               e.u(30) + 0.075 * e.W() - posicion->width(), e.u(10));
    auto puntos = texto(formatearpuntos(static_cast<double>(valor)));
    scroll->insertarcontenido(puntos, "Esquina", "Izquierda", "Fijo", 0.4125 * e.W() - puntos->width(), y);
    auto dia = texto(fecha);
    scroll->insertarcontenido(dia, "Esquina", "Izquierda", "Fijo", ancho - e.u(30) - dia->width(), y);
    if (nueva)
        centro = y;
}

// Places S in the loaded table, shows the rows and stores the result. Leaves the rank in p, which
// reclasificar later needs to remove the same row.
void VentanaSingle::clasificarpuntuacion(const std::string& fichero, bool enviar)
{
    core::Escena& e = escena();
    double centro = 0;
    bool colocada = false;
    int ultimo = 0;
    for (const auto& entrada : cargadas.entradas) {
        int r = static_cast<int>(core::anumero(entrada.orden));
        const double v = core::anumero(entrada.valor);
        // Equal scores let the new one in first. With 900, 500, 500 and 200 stored and S at 500,
        // the new row takes rank 2 and the old ones become 1, 3, 4 and 5.
        if (!colocada && v <= static_cast<double>(S)) {
            p = r;
            fila(std::to_string(p), hoy, S, true, centro);
            colocada = true;
        }
        // Once the new score is in, each stored row moves down one rank.
        if (colocada)
            ++r;
        // The row pushed past the last rank is not shown.
        if (r <= kMaximoRanking)
            fila(std::to_string(r), entrada.fecha, std::llround(v), false, centro);
        ultimo = r;
    }
    // Reached when every stored score beats S, or when none is stored; an empty table leaves
    // ultimo at 0, so the new score gets rank 1.
    if (!colocada) {
        p = ultimo + 1;
        // A full table gives a rank past the limit: a picture takes the place of the row, and the
        // list is positioned on it instead.
        if (p > kMaximoRanking) {
            auto fuera = platform::Image::create(nullptr, e.enidioma("text_outoftop_single.png"), e.u(742), e.u(88));
            fuera->tag = "fueradeltop";
            centro = scroll->insertarcontenido(fuera, "Esquina", "Izquierda", "Abajo", e.u(10), e.u(10));
        } else {
            fila(std::to_string(p), hoy, S, true, centro);
        }
    }
    scroll->posicionarcontenido(centro, 750);
    // The score is stored first; then the round's replay is kept for the row it took (the first time), or
    // the row's replay follows it (a bonus moved it), and the replays index is written last.
    core::GameState& estado = e.estado();
    // The first placing asks the game for a replay name and remembers it in repeticion_. A later
    // placing returns the remembered one, so the row keeps its replay without a second request.
    const RepeticionFila repeticion = [this, &estado, enviar, &fichero](int rango, const std::string& propuesto) {
        if (!enviar)
            return repeticion_;
        core::PuntuacionGuardada guardada;
        guardada.ranking = fichero;
        guardada.rango = rango;
        guardada.propuesto = propuesto;
        repeticion_ = estado.eventos.puntuacionguardada(guardada);
        return repeticion_;
    };
    // The first placing goes through the write even when it misses the table, as the game state
    // travels with that call. A later one writes only if it ranks, and passes null for the state.
    if (p <= kMaximoRanking || enviar)
        escribirpuntuaciones(e.app().folders(), cargadas, p, Operacion::Insertar, S, enviar ? &e.estado() : nullptr,
                             fecha_, repeticion);
}

// Moves the score by delta: takes out the old row, reads the table again and places the new total.
// The old p and S identify the row to remove, so neither may change before the removal.
void VentanaSingle::reclasificar(const std::string& fichero, long long delta)
{
    core::Escena& e = escena();
    // Rows are added below what is already there, so the old ones must go before
    // clasificarpuntuacion fills the list again.
    scroll->limpiarcontenido();
    if (p <= kMaximoRanking)
        escribirpuntuaciones(e.app().folders(), cargadas, p, Operacion::Eliminar, S, nullptr, fecha_);
    // A fresh read gives a table without the old row; otherwise the score would be ranked against
    // its own earlier value.
    cargadas = leerpuntuaciones(e.app().folders(), fichero);
    S += delta;
    clasificarpuntuacion(fichero, false);
    std::weak_ptr<VentanaSingle> yo = std::static_pointer_cast<VentanaSingle>(shared_from_this());
    // The wait equals the 750 given to the list's positioning, so the picture is requested after
    // that time rather than at once.
    e.scheduler().timer(750, [yo](const platform::TimerEvent&) {
        if (auto v = yo.lock())
            v->capturarpantalla();
    }, 1, shared_from_this());
    if (const auto foto = e.app().folders().resolve(platform::Folder::Temporary, "pantallapuntos.jpg"))
        fototweet = foto->string();
}

void VentanaSingle::capturarpantalla()
{
    // The qualified name is needed because the member hides the free function of the same name.
    results::capturarpantalla(escena());
}

// Runs one blink step: a 300 ms wait, then a 1000 ms fade whose end calls this method again, so a
// step takes about 1.3 s. The cycle ends by itself once the window is gone.
void VentanaSingle::parpadeo()
{
    std::weak_ptr<VentanaSingle> yo = std::static_pointer_cast<VentanaSingle>(shared_from_this());
    // The handle goes to the module so that mostrarpatrocinadores can cancel the wait without
    // knowing the window.
    modulo().timerparpadeo = escena().scheduler().timer(kEsperaParpadeo, [yo](const platform::TimerEvent&) {
        auto v = yo.lock();
        if (!v)
            return;
        // The phase flips on each step: in one the button fades to 0.2 as the badge rises to 1, in
        // the next the button returns to 1 and the badge to 0.
        const bool brillo = v->fasebrillo;
        v->fasebrillo = !v->fasebrillo;
        auto& planificador = v->escena().scheduler();
        // A network that is sending or has sent shows its button steadily and hides its badge.
        auto aspecto = [&](const std::string& estado, const platform::DisplayPtr& boton, const platform::DisplayPtr& badge,
                           std::function<void()> fin) {
            const bool fijo = estado == kEnviado || estado == kEnCurso;
            planificador.tween(boton, fundido(kFundidoParpadeo, fijo ? 1.0 : (brillo ? 0.2 : 1.0)));
            return planificador.tween(badge,
                                      fundido(kFundidoParpadeo, fijo ? 0.0 : (brillo ? 1.0 : 0.0), 0, std::move(fin)));
        };
        aspecto(v->estadotwitter, v->botontwitter, v->badgetwitter, {});
        // Only the Facebook badge's fade carries the restart. Giving it to both networks would
        // start two cycles per step. Its handle is kept because cancelling it breaks the chain.
        v->modulo().tweenparpadeo = aspecto(v->modulo().estadofacebook, v->botonfacebook, v->badgefacebook, [yo] {
            if (auto w = yo.lock())
                w->parpadeo();
        });
    }, 1, shared_from_this());
}

// Outside random mode the player chooses from the selection menu; in random mode another screen is
// drawn here.
void VentanaSingle::otra()
{
    core::Escena& e = escena();
    core::GameState& estado = e.estado();
    if (estado.modalidad != "Single-Aleatorio") {
        resultados().mostrarpatrocinadores(e, "menu_play_selectscreen", "fade", 1000);
        return;
    }
    const auto n = static_cast<long long>(estado.infopantallas.child.size());
    // With no screens there is nothing to draw from, and the remainder further down would divide
    // by zero.
    if (n == 0) {
        resultados().mostrarpatrocinadores(e, "menu_play", "fade", 1000);
        return;
    }
    // Positions count from 1 here, as child_at expects.
    long long k = e.app().random().between(1, static_cast<double>(n));
    const core::XmlNode* pantalla = estado.infopantallas.child_at(static_cast<std::size_t>(k));
    // Two screens on, wrapping round; with a single screen this stays on it.
    if (pantalla->child_at(1) && pantalla->child_at(1)->text() == estado.pantallaenjuego)
        k = (k - 1 + 2) % n + 1;
    // Looked up again because k may have moved. With 5 screens, a draw of 4 that hits the current
    // screen gives (4 - 1 + 2) % 5 + 1 = 1.
    pantalla = estado.infopantallas.child_at(static_cast<std::size_t>(k));
    // A field absent from the screen's node reads as an empty string.
    auto campo = [&](std::size_t i) { return pantalla->child_at(i) ? pantalla->child_at(i)->text() : std::string(); };
    const std::string tablero = campo(7);
    // The game state gets the new screen before the scene change is requested, so the next scene
    // finds it set.
    estado.actualizar_ficheropuntuacion(campo(3), campo(1), campo(2), std::string_view(tablero));
    resultados().mostrarpatrocinadores(e, "pantalla_transicion", "fade", 300);
}

} // namespace results
