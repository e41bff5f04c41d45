// The tour result window: the tour so far with its running total and rank, and the tour's progression
// to its next screen.
#include "results/pantallapuntuacionsingle.h"
#include "results/pantallapuntuacionsingle_ventana.h"

#include "platform/runtime/log.h"

#include <array>
#include <cmath>
#include <string_view>

namespace results {

namespace {

const platform::Color kBlanco{1, 1, 1, 1};
const platform::Color kAmarillo{1, 1, 0, 1};
const platform::Color kDorado = platform::Color::rgb(243, 227, 105);

// Where the rank number starts after the label's text, in design units from the table's middle.
struct Desplazamiento {
    std::string_view idioma;
    double completo;
    double encurso;
};
// The first entry doubles as the fallback for a language not listed, so its place matters.
constexpr std::array<Desplazamiento, 11> kDesplazamientos = {{
    {"english", 140, 196},
    {"spanish", 181, 238},
    {"chino", 100, 100},
    {"indonesio", 181, 209},
    {"frances", 188, 236},
    {"portugues", 188, 246},
    {"italiano", 216, 263},
    {"catala", 181, 238},
    {"ruso", 281, 279},
    {"turco", 156, 166},
    {"aleman", 173, 267},
}};

// For "spanish" this gives 181 when the tour is complete and 238 while it is in progress; an
// unlisted language gets 140 or 196.
double desplazamiento(const std::string& idioma, bool completo)
{
    for (const auto& d : kDesplazamientos)
        if (d.idioma == idioma)
            return completo ? d.completo : d.encurso;
    return completo ? kDesplazamientos[0].completo : kDesplazamientos[0].encurso;
}

// Rounds to the nearest whole number and prints it without decimals, which suits the tour's id,
// held as text.
std::string entero(double valor)
{
    return std::to_string(std::llround(valor));
}

} // namespace

// The shared_ptr must exist before construir runs, because the button handlers take their weak
// reference from shared_from_this.
std::shared_ptr<VentanaTour> VentanaTour::crear(Modulo& resultados, core::Escena& escena, long long puntos,
                                               const std::string& fichero)
{
    auto ventana = std::shared_ptr<VentanaTour>(new VentanaTour(resultados, escena));
    ventana->tag = "ventanatour";
    ventana->construir(puntos, fichero);
    return ventana;
}

void VentanaTour::construir(long long puntos, const std::string& fichero)
{
    core::Escena& e = escena();
    const double W = e.W(), H = e.H();
    S = puntos;
    modulo().estadofacebook = std::string(kNoEnviado);
    sonidogatillo_ = e.cargarsonido("sonidogatillo.mp3");
    // Loaded first, since the rows, the ranking entry and the move to the next screen all work on
    // this copy and save it back.
    tour = leertourencurso(e.app().folders());
    (void)fichero; // always the tour ranking, seeded when the rank line reads it

    barra(0.9 * W, e.u(80), e.u(109), 0.58);
    auto titulo = platform::Image::create(this, e.enidioma("ranking.png"), e.u(827 * 0.7), e.u(82 * 0.7));
    titulo->set_position(W / 2, e.u(109));

    lista(0.05 * W, 0.9 * W, 0.58);
    // Sets completo and ronda_ while it lists the rows. Everything below depends on them, so
    // nothing that tests completo can move above this call.
    mostrartour();
    // A round before the tour's last is kept once the tour file holds its score; the last one was handed
    // over by the ranking's write.
    if (!completo)
        repeticionguardada(0, std::string(), false);

    // The ranking write inside mostrartour has already used the finished tour's id, so raising it
    // here affects only the next tour.
    if (completo) {
        // The next tour is counted now, so a new tour started from the play menu carries the next id.
        tour.id = entero(core::anumero(tour.id) + 1);
        // A second save, because mostrartour stored the tour before its id changed.
        guardartour();
        botonescompartir(18.0 / 55.0 * W);
        // The whole tour is the world boards' round: its rank comes with the last screen.
        lineamundial();
    }

    const double ypie = e.u(200) + 0.5 * H, anchopie = 0.9 * W;
    barra(anchopie, e.u(100), ypie, 0.57);
    // Both pictures belong to the same action: after the last screen the tour already points at
    // its first one, so going on starts a new tour.
    const std::string siguientefichero = completo ? "newtour" : "next";
    auto proximo = boton(*this, "next", e.enidioma(siguientefichero + "_nosel.png"),
                         e.enidioma(siguientefichero + "_sel.png"), W / 2 - anchopie / 4, ypie);
    auto menu = boton(*this, "menu", e.enidioma("menu_corto_nosel.png"), e.enidioma("menu_corto_sel.png"),
                      W / 2 + anchopie / 4, ypie);
    std::weak_ptr<VentanaTour> yo = std::static_pointer_cast<VentanaTour>(shared_from_this());
    proximo->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock())
            v->pie([v] { v->siguiente(); });
    };
    menu->on_release = [yo](platform::Button&) {
        if (auto v = yo.lock())
            v->pie([&e = v->escena(), &m = v->resultados()] { m.mostrarpatrocinadores(e, "menu_play", "fade", 1000); });
    };
}

// Lists the screens up to the one just played, records its score, points the tour at the next
// screen and saves. With stored scores of 100 for the first screen and S at 250 on the second, the
// running totals are 100 and 350, and the rank line follows the second row.
void VentanaTour::mostrartour()
{
    core::Escena& e = escena();
    const double ancho = scroll->anchoscroll();
    auto individual = platform::Image::create(nullptr, e.enidioma("text_tour_individual.png"), e.u(236), e.u(61));
    auto total = platform::Image::create(nullptr, e.enidioma("text_tour_total.png"), e.u(236), e.u(61));
    const double ycabecera = scroll->insertarcontenido(individual, "Esquina", "Izquierda", "Abajo",
                                                       ancho - 0.315 * e.W() - individual->width);
    scroll->insertarcontenido(total, "Esquina", "Izquierda", "Fijo", ancho - e.u(20) - total->width, ycabecera);

    // 1 while looking for the screen just played, 2 once it is found and its row is due a rank
    // line, 3 to stop. Screens still to come are therefore not listed.
    int fase = 1;
    acumulado = 0;
    double centro = ycabecera;
    // If no name matches, all screens are listed without a rank line and the list is positioned on
    // the header.
    for (std::size_t i = 0; i < tour.pantallas.size() && fase < 3; ++i) {
        PantallaTour& pantalla = tour.pantallas[i];
        // siguiente_nombre still holds the screen just played at this point; it moves on a few
        // lines below.
        const bool actual = fase == 1 && pantalla.nombre == tour.siguiente_nombre;
        if (actual) {
            // Counted from 0; it goes with the replay request as the round's number.
            ronda_ = i;
            // After the last screen the tour wraps to the first, ready for a new one.
            const PantallaTour& proxima = i + 1 < tour.pantallas.size() ? tour.pantallas[i + 1] : tour.pantallas.front();
            if (i + 1 == tour.pantallas.size()) {
                tour.estado = std::string(kNoIniciado);
                completo = true;
            }
            tour.siguiente_nombre = proxima.nombre;
            tour.siguiente_fic_lua = proxima.fic_lua;
            // Must be set before the running total is added up, which reads the score back from
            // this field.
            pantalla.score = std::to_string(S);
            fase = 2;
        }
        acumulado += std::llround(core::anumero(pantalla.score));
        pantalla.scoreacump = std::to_string(acumulado);
        double y = 0;
        filatour(pantalla, actual, y);
        if (fase == 2) {
            // Needs acumulado to include this round, and comes after filatour so that the line
            // lands under the new row.
            centro = lineaclasificacion();
            fase = 3;
        }
    }
    // Runs once the last score and total are in the tour, so the ranking receives them complete.
    if (completo)
        guardarranking();
    // Saves the score and the next screen even if the player leaves by the menu, so the tour can
    // go on from there.
    guardartour();
    scroll->posicionarcontenido(centro, 750);
}

// Adds a row of name, score and running total. The name goes in below the existing content and
// gives the y shared by the two numbers, whose right edges are kept by subtracting their widths.
void VentanaTour::filatour(const PantallaTour& pantalla, bool actual, double& y)
{
    core::Escena& e = escena();
    const double ancho = scroll->anchoscroll();
    auto texto = [&](const std::string& contenido, double tamano) {
        auto t = platform::Text::create(nullptr, contenido, "Arial", e.u(tamano));
        t->color = actual ? kAmarillo : kBlanco;
        t->tag = actual ? "filanueva" : "fila";
        return t;
    };
    auto nombre = texto(pantalla.nombre, 35);
    y = scroll->insertarcontenido(nombre, "Esquina", "Izquierda", "Abajo", e.u(30), e.u(10));
    auto puntos = texto(formatearpuntos(core::apuntos(pantalla.score)), 40);
    puntos->align = platform::TextAlign::Right;
    scroll->insertarcontenido(puntos, "Esquina", "Izquierda", "Fijo",
                              ancho - 0.315 * e.W() - e.u(30) - puntos->width(), y);
    auto suma = texto(formatearpuntos(core::apuntos(pantalla.scoreacump)), 40);
    suma->align = platform::TextAlign::Right;
    scroll->insertarcontenido(suma, "Esquina", "Izquierda", "Fijo", ancho - e.u(50) - suma->width(), y);
}

// Ranks the running total against the stored tours at the same point, adds the label and number,
// and returns their y for the list to be positioned on. The ranking it reads stays in ranking_ for
// guardarranking.
double VentanaTour::lineaclasificacion()
{
    core::Escena& e = escena();
    const core::GameState& estado = e.estado();
    ranking_ = leerrankingtour(e.app().folders());
    const RankingTour& ranking = *ranking_;

    // Position of the screen in play, counted from 1. It stays 0 if the screen is not found; no
    // stored tour is compared then, and the rank is 1.
    std::size_t c = 0;
    for (std::size_t i = 1; i <= estado.infopantallas.child.size(); ++i) {
        const core::XmlNode* nombre = estado.infopantallas.child_at(i)->child_at(1);
        if (nombre && nombre->text() == estado.pantallaenjuego)
            c = i;
    }
    // Running totals of the stored tours after the same screen, best first (a new value goes before
    // the first one it equals or beats).
    std::vector<double> acumulados;
    for (const auto& guardado : ranking.tours) {
        // Tours with fewer screens than this have no total to compare.
        if (c == 0 || c > guardado.pantallas.size())
            continue;
        // c counts from 1 and the vector from 0, hence the minus one.
        const double v = core::anumero(guardado.pantallas[c - 1].scoreacump);
        auto sitio = acumulados.begin();
        while (sitio != acumulados.end() && v < *sitio)
            ++sitio;
        acumulados.insert(sitio, v);
    }
    // Starts as last place and holds if no stored total is equalled or beaten. Against 900, 600
    // and 400, a total of 600 ranks 2 and one of 300 ranks 4; with no stored totals the rank is 1.
    rango = static_cast<int>(acumulados.size()) + 1;
    for (std::size_t i = 0; i < acumulados.size(); ++i)
        if (static_cast<double>(acumulado) >= acumulados[i]) {
            rango = static_cast<int>(i) + 1;
            break;
        }

    const std::string tipoetiqueta = completo ? "final" : "provisional";
    // Outside the table the picture stands alone, with no number beside it.
    if (rango > kMaximoRanking) {
        auto fuera = platform::Image::create(nullptr, e.enidioma("text_outoftop_tour_" + tipoetiqueta + ".png"),
                                             e.u(861), e.u(108));
        fuera->tag = "lineaclasificacion";
        return scroll->insertarcontenido(fuera, "Esquina", "Centrado", "Abajo", 0, e.u(20));
    }
    auto etiqueta = platform::Image::create(nullptr, e.enidioma("text_tour_" + tipoetiqueta + ".png"), e.u(861),
                                            e.u(109));
    etiqueta->tag = "lineaclasificacion";
    // Two digits take more room, so label and number both shift further left. For "spanish" in
    // progress, rank 7 starts at 238 - 11 = 227 units from the middle and rank 12 at 238 - 22 =
    // 216.
    const double izquierda = rango < 10 ? 11 : 22; // design units the label moves left
    const double y = scroll->insertarcontenido(etiqueta, "Esquina", "Centrado", "Abajo", -e.u(izquierda), e.u(20));
    auto numero = platform::Text::create(nullptr, std::to_string(rango), "Arial", e.u(40));
    numero->tag = "rango";
    numero->color = kDorado;
    scroll->insertarcontenido(numero, "Esquina", "Izquierda", "Fijo",
                              scroll->anchoscroll() / 2 + e.u(desplazamiento(estado.idioma, completo) - izquierda),
                              y + e.u(3));
    return y;
}

void VentanaTour::guardarranking()
{
    // Passes true for the last round and supplies the row's rank, which is known only while the
    // ranking is being written.
    const RepeticionFila repeticion = [this](int r, const std::string& propuesto) {
        return repeticionguardada(r, propuesto, true);
    };
    // Nothing writes the ranking between the rank line's read and this: a long file is not read twice.
    if (ranking_)
        insertartour(escena().app().folders(), *ranking_, tour, &escena().estado(), fechalocal(), repeticion);
    else
        insertartour(escena().app().folders(), tour, &escena().estado(), fechalocal(), repeticion);
}

// Asks the game to keep the round's replay. Rounds before the last pass rank 0 and no proposed
// name, as they have no ranking row yet. It reads tour.id, so it has to run before construir
// raises the id.
std::string VentanaTour::repeticionguardada(int r, const std::string& propuesto, bool ultima)
{
    core::GameState& estado = escena().estado();
    core::PuntuacionGuardada guardada;
    guardada.ranking = std::string(kRankingTour);
    guardada.rango = r;
    guardada.propuesto = propuesto;
    guardada.tour = tour.id;
    guardada.ronda = ronda_;
    guardada.ultima = ultima;
    return estado.eventos.puntuacionguardada(guardada);
}

void VentanaTour::guardartour()
{
    // Qualified because this member hides the free function that does the writing.
    results::guardartour(escena().app().folders(), tour);
}

// Goes on to the screen mostrartour chose, both within a tour and from a finished one to a new
// one. The footer button and seguirtour both end here.
void VentanaTour::siguiente()
{
    core::Escena& e = escena();
    // The score file stays as it was; only the screen's name and script change.
    e.estado().actualizar_ficheropuntuacion(e.estado().ficheropuntos, tour.siguiente_nombre, tour.siguiente_fic_lua,
                                            std::string_view("1"));
    // A finished tour was marked as not started, so it is marked as started here and saved before
    // the scene change is requested.
    tour.estado = std::string(kIniciado);
    guardartour();
    resultados().mostrarpatrocinadores(e, "pantalla_transicion", "fade", 300);
}

} // namespace results
