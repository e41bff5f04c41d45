/*
 * Shows the stored scores as two lists under two tabs, one of the catalogue's screens and one of
 * the stored tours, and handles moving between them. create sets the frame's measures and the list
 * width as members first, because the panels, tabs and border read them. Both panels are built at
 * once; a tab press swaps their visibility and puts the shown one back in place. Rows open detail
 * windows through the callbacks set in definicionlista. Emptying the tour ranking runs from
 * resettour through a fade to reiniciado, which reads the file again and rebuilds list and footer.
 * Both footers and the back button leave through volveralmenu.
 */
#include "results/scores.h"

#include "core/leaderboard.h"
#include "platform/app/imagesize.h"
#include "platform/runtime/log.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionscore.h"
#include "results/pantallapuntuacionsingle.h"
#include "results/scores_mundial.h"

#include <cmath>
#include <tuple>

namespace results {

namespace {

namespace detalle = pantallapuntuacionscore;

const platform::Color kBlanco{1, 1, 1, 1};
const platform::Color kBordeMarco = platform::Color::rgb(0xF4, 0xC5, 0x42, 217); // the frame picture's own edge
// The heading and footer bars have this height too, which is why the layout sums add u(35), half
// of it, to reach a bar's middle.
constexpr double kAltoFila = 70; // design units
constexpr double kFundido = 500; // ms of the tour panel's fade around a reset

using core::campo;
} // namespace

void Scores::create()
{
    const double W = this->W(), H = this->H();
    sonidogatillo_ = cargarsonido("sonidogatillo.mp3");
    auto fondo = platform::Image::create(&view(), "presentacion.png", W, H);
    fondo->set_position(W / 2, H / 2);

    anchomarco_ = u(1400);
    altomarco_ = 0.8 * H;
    xmarco_ = W / 2 - anchomarco_ / 2;
    ymarco_ = u(80);
    auto marco = platform::Image::create(&view(), "solapa_recuadro.png", anchomarco_, altomarco_);
    marco->set_anchor(0.5, 0);
    marco->set_position(W / 2, ymarco_);

    // Must be set before the panels are built: cabecera, definicionlista and pietour all work from
    // this width. The tour panel starts hidden, in step with enSingle_ starting as true.
    anchofila_ = 0.6 * W;
    construirpaneltour();
    construirpanelsingle();
    construirsolapas();
    // Inserted after the panels and the tabs so that, once opened, it lies over them. Its control
    // is centred at 0.05 W + 0.9 W / 2 = 0.5 W and at the tabs' height, which puts it between the
    // tabs at 0.2 W and 0.8 W.
    if (estado().eventos.tablasmundiales)
        view().insert(vistamundial(*this, 0.05 * W, ymarco_, 0.9 * W, altomarco_, ymarco_ - u(30)));

    if (estado().loggedIntoGC) {
        const bool apple = estado().plataforma == "Apple";
        const std::string nombre = apple ? "gamecenter" : "googleplay";
        // The button is created at the picture's own size and scaled afterwards; 120 by 120 stands
        // in when the size cannot be read. Its middle goes to u(70 - height / 4), so u(40) for a
        // height of 120.
        const auto tamano = platform::image_size(app(), nombre + "_nosel.png").value_or(platform::ImageSize{120, 120});
        auto gc = platform::Button::create(&view(), "leaderboard", nombre + "_nosel.png", nombre + "_sel.png",
                                           tamano.width, tamano.height);
        gc->xscale = u(apple ? 0.55 : 0.65);
        gc->yscale = u(0.55);
        gc->set_position(W / 2, u(kAltoFila - tamano.height / 4.0));
        gc->on_release = [this](platform::Button&) {
            platform::log_line("DENTRO");
            core::mostrargamecenter(app(), estado());
        };
    }

    // Coming back from the main menu completes the cocking sound it started.
    if (app().scenes().current_name() == "menu")
        reproducir(estado().sonidocargarretroceso);
}

void Scores::show()
{
    app().scenes().remove_others();
}

void Scores::hide()
{
    platform::log_line("Saliendo de 'scores'");
}

void Scores::destroy()
{
    platform::log_line("Destruyendo 'scores'");
}

// One press goes back one level: first an open confirmation, then a detail window of the selected
// panel, then the menu. A detail window already marked as removed is passed over, so it cannot
// swallow the press.
void Scores::on_back()
{
    for (const auto& hijo : view().children())
        if (hijo->tag == "confirmacion") {
            // Removing the child changes the list being walked, so the loop has to be left at
            // once.
            hijo->remove_self();
            return;
        }
    // An open detail window goes back to its list first.
    for (const auto& hijo : (enSingle_ ? single_ : tour_).grupo->children())
        if (auto ventana = std::dynamic_pointer_cast<detalle::VentanaDetalle>(hijo); ventana && !ventana->removed()) {
            ventana->volver();
            return;
        }
    volveralmenu();
}

void Scores::construirsolapas()
{
    const double y = ymarco_ - u(30); // standing on the frame's top edge
    solapasingle_ = platform::Image::create(&view(), "solapa_single_sel.png", u(143), u(60));
    solapasingle_->set_position(0.2 * W(), y);
    solapasingle_->tag = "solapasingle";
    solapatour_ = platform::Image::create(&view(), "solapa_tour_nosel.png", u(143), u(60));
    solapatour_->set_position(0.8 * W(), y);
    solapatour_->tag = "solapatour";
    solapasingle_->focusable = solapatour_->focusable = true;
    // Tabs act on the press, as a finger landing on them.
    solapasingle_->on_touch([this](const platform::TouchEvent& e) {
        // A press on the tab already selected changes nothing but is still consumed, like the
        // other touch phases.
        if (e.phase == platform::TouchPhase::Began && !enSingle_)
            seleccionar(true);
        return true;
    });
    solapatour_->on_touch([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began && enSingle_)
            seleccionar(false);
        return true;
    });
    // Comes last because the border is cut around the selected tab, whose position and width must
    // be known.
    bordes();
}

// Redraws the frame's edge for the tab selected in enSingle_. With W = 1920 and one pixel per unit
// the frame runs from 260 to 1660 and the Single tab from 312.5 to 455.5, so the top edge is drawn
// from 260 to 312.5 and from 455.5 to 1660, and the bottom one in full.
void Scores::bordes()
{
    for (const auto& linea : bordes_)
        linea->remove_self();
    bordes_.clear();
    const double grosor = u(4);
    const auto& solapa = enSingle_ ? solapasingle_ : solapatour_;
    const double izquierda = solapa->x - solapa->width / 2, derecha = solapa->x + solapa->width / 2;
    const double abajo = ymarco_ + altomarco_, fin = xmarco_ + anchomarco_;
    // The selected tab opens into the frame: its edge runs on either side of it but not under it.
    for (const auto& [desde, hasta, y] : {std::tuple{xmarco_, izquierda, ymarco_}, std::tuple{derecha, fin, ymarco_},
                                          std::tuple{xmarco_, fin, abajo}}) {
        auto linea = platform::Line::create(&view(), {{desde, y}, {hasta, y}}, grosor);
        linea->color = kBordeMarco;
        linea->tag = "bordemarco";
        bordes_.push_back(linea);
    }
}

void Scores::seleccionar(bool single)
{
    reproducir(sonidogatillo_);
    // Set before bordes is called, which reads it to find the tab to leave open.
    enSingle_ = single;
    solapasingle_->set_file(single ? "solapa_single_sel.png" : "solapa_single_nosel.png");
    solapatour_->set_file(single ? "solapa_tour_nosel.png" : "solapa_tour_sel.png");
    bordes();
    Panel& mostrado = single ? single_ : tour_;
    Panel& oculto = single ? tour_ : single_;
    mostrado.grupo->visible = true;
    oculto.grupo->visible = false;
    recolocar(mostrado);
}

void Scores::recolocar(Panel& panel)
{
    // A slide still running would go on moving the panel after x is set back to 0, so it is
    // cancelled first.
    scheduler().cancel_tweens(panel.grupo.get());
    // A copy of the children, because closing a window takes it out of the group during the walk.
    const auto hijos = panel.grupo->children();
    for (const auto& hijo : hijos)
        if (auto ventana = std::dynamic_pointer_cast<detalle::VentanaDetalle>(hijo))
            ventana->cerrar();
    panel.grupo->x = 0;
}

void Scores::cabecera(Panel& panel, const std::string& titulo, double anchotitulo)
{
    // Half a bar below 0.15 H, so the bar ends at 0.15 H + u(70), exactly where definicionlista
    // starts the list.
    const double y = 0.15 * H() + u(35);
    detalle::barra(*panel.grupo, anchofila_, u(kAltoFila), W() / 2, y, 0.59);
    auto imagen = platform::Image::create(panel.grupo.get(), enidioma(titulo), u(anchotitulo * 0.8), u(56 * 0.8));
    imagen->set_position(W() / 2, y);
}

// Settings common to both lists; `tipo` is "Single" or "Tour". The source is taken by value and
// moved into the definition, so the list owns its copy and the caller's node stays usable.
widgets::DefinicionLista Scores::definicionlista(core::XmlNode fuente, const std::string& tipo)
{
    widgets::DefinicionLista def;
    def.anchoscroll = anchofila_;
    def.altoscroll = 0.5 * H();
    def.alturaitems = kAltoFila;
    def.origenx = (W() - anchofila_) / 2;
    def.origeny = 0.15 * H() + u(kAltoFila); // the heading's bottom
    def.colorfondobase = {0, 0, 0, 0.75};
    def.fondobasedegradado = false;
    def.colorfondotexto = {1, 1, 1, 0};
    def.colorfondotextorealzado = {1, 1, 1, 0.31};
    def.colorbordeitem = {0.66, 0.66, 0.66, 1};
    def.inbox = std::move(fuente);
    def.mascara = "circlemask2.png";
    def.anchomascara = 200;
    def.altomascara = 200;
    def.tipolista = tipo;
    // A Single row carries a file name and a Tour row its whole record, so each kind of list has
    // its own callback. Both capture the scene, which volveralmenu allows for by removing the
    // lists' events before leaving.
    def.detalle.ventanasingle = [this](const std::string& fichero) { return detalle::ventanasingle(*this, fichero); };
    def.detalle.ventanatour = [this](const core::XmlNode& registro) { return detalle::ventanatour(*this, registro); };
    return def;
}

std::shared_ptr<platform::Text> Scores::textoajustado(const std::string& contenido) const
{
    const double paso = u(1), limite = 0.65 * u(kAltoFila);
    auto t = platform::Text::create(nullptr, contenido, "Arial", u(40));
    t->color = kBlanco;
    t->tag = "textofila";
    // The limit is 0.65 * 70 = 45.5 units. The second condition ends the loop for a text that
    // stays too tall, before its size can reach zero.
    while (t->height() >= limite && t->size > paso)
        t->size -= paso;
    return t;
}

void Scores::construirpanelsingle()
{
    single_.grupo = platform::Group::create(&view());
    single_.grupo->tag = "panelsingle";
    cabecera(single_, "selectscreen_scores.png", 686);

    // Starts from the catalogue in memory and replaces it when pantallas.xml can be read. A file
    // that yields nothing or fails to parse leaves the loaded one in use, so the list can be drawn
    // either way.
    core::XmlNode catalogo = estado().infopantallas;
    try {
        if (auto leido = core::XmlParser().loadFile("pantallas.xml", app().folders()))
            catalogo = std::move(*leido);
    } catch (const core::XmlParseError& error) {
        platform::log_line(std::string("pantallas.xml: ") + error.what() + "; the loaded catalogue is listed");
    }
    const std::size_t pantallas = catalogo.child.size();
    auto grupo = widgets::nuevolist(*this, definicionlista(catalogo, "Single"));
    single_.grupo->insert(grupo);
    single_.lista = widgets::capaitems(*grupo);
    widgets::ListView& lista = *single_.lista;

    const double alto = std::floor(u(kAltoFila));
    // The virtual item stands for the height of all the screens, while real rows are built for
    // just the first itemsbuffer entries. With u(70) = 52.5 a row is floored to 52, and 20 screens
    // give 1040.
    widgets::DefinicionItem espaciador;
    espaciador.itemvirtual = true;
    espaciador.altoitem = alto * static_cast<double>(pantallas);
    lista.nuevoitem(espaciador);
    for (std::size_t i = 1; i <= lista.itemsbuffer; ++i) {
        const core::XmlNode& entrada = *catalogo.child_at(i);
        widgets::DefinicionItem fila;
        fila.altoitem = alto;
        // The text the detail callback needs to open this screen's ranking; the visible name comes
        // from field 1 and the icon from field 8.
        fila.parametro1pantalladetalle = campo(entrada, 3);
        lista.nuevoitem(fila);
        lista.insertarcontenido(0, textoajustado(campo(entrada, 1)), "Centrado", "Izquierda", alto, anchofila_ / 3);
        auto icono = platform::Image::create(nullptr, campo(entrada, 8), u(kAltoFila * 1.4), u(kAltoFila * 0.8));
        icono->tag = "iconopantalla";
        lista.insertarcontenido(0, icono, "Centrado", "Izquierda", alto, anchofila_ / 10);
    }
    // The bar is replaced once the items are in, so that it is made for the list's final content.
    lista.removeScrollBar();
    lista.addScrollBar(1, 1, 1);

    // Heading top, heading height, list height and half a bar: the footer's middle, with its bar
    // touching the list's lower end.
    const double ypie = 0.15 * H() + u(kAltoFila) + 0.5 * H() + u(35);
    detalle::barra(*single_.grupo, anchofila_, u(kAltoFila), W() / 2, ypie, 0.59);
    single_.menu = detalle::boton(*this, *single_.grupo, "menu", enidioma("menu_corto_nosel.png"),
                                  enidioma("menu_corto_sel.png"), W() / 2, ypie);
    single_.menu->on_release = [this](platform::Button&) { volveralmenu(); };
}

void Scores::construirpaneltour()
{
    tour_.grupo = platform::Group::create(&view());
    tour_.grupo->tag = "paneltour";
    tour_.grupo->visible = false;
    cabecera(tour_, "selectscore.png", 692);
    // The list goes in right after the heading; reiniciado later puts the new list at the position
    // the old one held.
    listatours(tour_.grupo->num_children());
    const double ypie = 0.15 * H() + u(kAltoFila) + 0.5 * H() + u(35);
    detalle::barra(*tour_.grupo, anchofila_, u(kAltoFila), W() / 2, ypie, 0.59);
    tour_.menu = detalle::boton(*this, *tour_.grupo, "menu", enidioma("menu_corto_nosel.png"),
                                enidioma("menu_corto_sel.png"), W() / 2, ypie);
    tour_.menu->on_release = [this](platform::Button&) { volveralmenu(); };
    // Needs the menu button, whose height it reuses, and haytours_, which listatours has just set.
    pietour();
}

void Scores::listatours(std::size_t indice)
{
    // Read once, through the score module: it seeds a missing or empty file, sets a damaged one aside, and
    // keeps the best 25 as the file ranks them (a longer file is not a ranking the game wrote).
    core::XmlNode ranking;
    leerrankingtour(app().folders(), &ranking);
    const std::size_t tours = ranking.child.size();
    auto grupo = widgets::nuevolist(*this, definicionlista(ranking, "Tour"));
    tour_.grupo->insert_at(indice, grupo);
    tour_.lista = widgets::capaitems(*grupo);
    widgets::ListView& lista = *tour_.lista;

    // Cleared on each build and set again by the first row made, so after a reset the footer
    // follows the new list and not the old one.
    haytours_ = false;
    const double alto = std::floor(u(kAltoFila));
    widgets::DefinicionItem espaciador;
    espaciador.itemvirtual = true;
    espaciador.altoitem = (alto + 2) * static_cast<double>(tours);
    lista.nuevoitem(espaciador);
    for (std::size_t i = 1; i <= lista.itemsbuffer; ++i) {
        // Read from the list's own copy of the ranking, the one its definition holds.
        const core::XmlNode& registro = *lista.definicion().inbox.child_at(i);
        widgets::DefinicionItem fila;
        fila.altoitem = alto;
        fila.parametro1pantalladetalle = registro;
        lista.nuevoitem(fila);
        // Right-aligned: each text ends at its column's right edge.
        const struct {
            std::string texto;
            double fin; // fraction of the list's width
        } columnas[] = {
            {formatearpuntos(core::apuntos(campo(registro, 4))), 0.15},
            {formatearpuntos(core::apuntos(campo(registro, 3))), 1 - 1 / 2.2},
            {campo(registro, 5), 1 - 1.0 / 30},
        };
        for (const auto& c : columnas) {
            auto t = textoajustado(c.texto);
            // insertarcontenido takes a left edge, so the text's width is subtracted from the
            // column's end. In a list 1152 wide the last column ends at 1152 * 29 / 30 = 1113.6,
            // and a text 200 wide starts at 913.6.
            lista.insertarcontenido(0, t, "Centrado", "Izquierda", alto, c.fin * anchofila_ - t->width());
        }
        haytours_ = true;
    }
    // An empty ranking still gets one row, holding the "no scores" picture. It carries no record
    // for a detail window.
    if (tours == 0) {
        widgets::DefinicionItem fila;
        fila.altoitem = alto;
        lista.nuevoitem(fila);
        auto nada = platform::Image::create(nullptr, enidioma("text_noscores.png"), u(534 * 0.9), u(42 * 0.9));
        nada->tag = "sinpuntuaciones";
        lista.insertarcontenido(0, nada, "Centrado", "Izquierda", alto, anchofila_ / 15);
    }
    lista.removeScrollBar();
    lista.addScrollBar(1, 1, 1);
}

// Fits the footer to haytours_ and may be called repeatedly. Without tours the menu button is
// centred and the reset button goes; with them the two stand a quarter of the list's width either
// side of the centre, at 672 and 1248 for W = 1920.
void Scores::pietour()
{
    const double ypie = tour_.menu->y;
    if (!haytours_) {
        tour_.menu->x = W() / 2;
        if (tour_.reset)
            tour_.reset->remove_self();
        // Dropping the pointer as well lets a later call with tours create the button anew, since
        // a set pointer means it is already there.
        tour_.reset.reset();
        return;
    }
    tour_.menu->x = W() / 2 - anchofila_ / 4;
    if (tour_.reset)
        return;
    tour_.reset = detalle::boton(*this, *tour_.grupo, "reset", enidioma("reset_score_nosel.png"),
                                 enidioma("reset_score_sel.png"), W() / 2 + anchofila_ / 4, ypie);
    tour_.reset->on_release = [this](platform::Button&) { resettour(); };
}

// Nothing is erased until the confirmation calls back. Then the file is emptied first, so that the
// list rebuilt after the fade reads the new state.
void Scores::resettour()
{
    reproducir(sonidogatillo_);
    detalle::confirmacion(*this, [this] {
        reiniciarrankingtour(app().folders());
        tour_.lista->eliminareventos(); // its rows name tours that are gone
        platform::TweenDef fuera;
        fuera.time_ms = kFundido;
        fuera.alpha = 0;
        // The old list is replaced only when the panel has faded out, so the exchange is not seen.
        fuera.on_complete = [this] { reiniciado(); };
        scheduler().tween(tour_.grupo, fuera);
    });
}

void Scores::reiniciado()
{
    platform::Group* vieja = tour_.lista->contenedor();
    // Taken before the old list is removed, as its place is lost afterwards. The new list then
    // keeps the same drawing order below the footer; if the old one is not found, it goes to the
    // end.
    const auto indice = tour_.grupo->index_of(vieja).value_or(tour_.grupo->num_children());
    if (vieja)
        vieja->remove_self();
    listatours(indice);
    // Has to follow listatours, which decides whether there is still anything to reset.
    pietour();
    platform::TweenDef dentro;
    dentro.time_ms = kFundido;
    dentro.alpha = 1;
    scheduler().tween(tour_.grupo, dentro);
}

void Scores::volveralmenu()
{
    // The slide to the menu lasts 500 ms, and further presses of the button or the back key in
    // that time must not start a second exit.
    if (saliendo_)
        return;
    saliendo_ = true;
    single_.lista->eliminareventos();
    tour_.lista->eliminareventos();
    // This sound is held by the game state, not by the scene, which gives up its own sounds in the
    // next steps.
    reproducir(estado().sonidocargarretroceso);
    sonidogatillo_.reset();
    liberarsonidos();
    app().scenes().go_to("menu", {platform::Effect::SlideRight, 500});
}

} // namespace results
