/*
 * Builds a panel over the score lists that pages through the world boards, with a control that
 * opens and closes it. vistamundial creates the display objects and one shared Vista, whose tables
 * come from tablasvista. Opening the panel or paging calls leer, which clears the rows, shows a
 * loading text and asks the service; the answer comes back later to mostrar. Each request takes a
 * new number from `lectura`, and an answer with an older number is dropped. Closing the panel
 * raises the number too, so a late answer cannot fill a closed panel.
 */
#include "results/scores_mundial.h"

#include "core/tablamundial.h"
#include "core/textos.h"
#include "platform/runtime/log.h"
#include "results/pantallapuntuacionsingle.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace results {

namespace {

const platform::Color kBlanco{1, 1, 1, 1};
const platform::Color kAmarillo{1, 1, 0, 1};
// Two columns of 13 give 26 places: the first 25 and one more for the player's own row.
constexpr std::size_t kFilasColumna = 13;
constexpr std::size_t kPrimeras = 25;

using core::campo;
// Today's date in UTC, such as 2031-04-09, so that the day does not depend on the device's time
// zone. The ten characters and the terminator fit the buffer.
std::string hoyutc()
{
    const std::time_t ahora = std::time(nullptr);
    std::tm t{};
    gmtime_r(&ahora, &t);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y-%m-%d", &t);
    return texto;
}

// The view's own state, shared by its controls' handlers; the service's answers reach it only while the
// scene is alive.
struct Vista : std::enable_shared_from_this<Vista> {
    core::Escena& escena;
    std::vector<TablaVista> tablas;
    std::size_t actual = 0;
    unsigned lectura = 0; // answers of an earlier read are dropped
    platform::GroupPtr panel, filas;
    std::shared_ptr<platform::Text> titulo, aviso;
    double x = 0, y = 0, ancho = 0, alto = 0;

    explicit Vista(core::Escena& e) : escena(e) {}

    std::string texto(const std::string& clave) const
    {
        return core::textoidioma(escena.app().folders(), escena.estado().idioma, clave);
    }

    std::shared_ptr<platform::Text> linea(platform::Group* padre, const std::string& contenido, double tamano)
    {
        auto t = platform::Text::create(padre, contenido, "Arial", escena.u(tamano));
        t->color = kBlanco;
        t->outline = {escena.u(2), 0, {0, 0, 0, 1}};
        return t;
    }

    void abrir(bool abierto)
    {
        panel->visible = abierto;
        if (abierto)
            leer();
        else
            ++lectura; // a read still out is no longer wanted
    }

    void mover(int paso)
    {
        const auto n = static_cast<long long>(tablas.size());
        // Signed arithmetic with a second remainder makes paging wrap both ways: with 5 tables,
        // going back from 0 gives (-1 % 5 + 5) % 5 = 4. There is no division by zero, as
        // tablasvista adds the daily and tour tables in every case.
        actual = static_cast<std::size_t>(((static_cast<long long>(actual) + paso) % n + n) % n);
        leer();
    }

    // Starts a read of the current table. The old rows go at once, so they are not seen under the
    // new title while the answer is out.
    void leer()
    {
        titulo->set_text(tablas[actual].etiqueta);
        filas->clear();
        aviso->set_text(texto("world.loading"));
        const unsigned esta = ++lectura;
        // The request holds the view weakly, so a pending answer neither keeps it alive nor
        // touches it once it is gone. After two quick page turns the first answer fails the number
        // check and only the second is drawn.
        std::weak_ptr<Vista> debil = shared_from_this();
        escena.estado().eventos.tablasmundiales->leertabla(tablas[actual].nombre,
                                    [debil, esta](std::optional<std::vector<core::FilaMundial>> leidas, std::string nombre) {
                                        auto v = debil.lock();
                                        if (v && v->lectura == esta)
                                            v->mostrar(leidas, nombre);
                                    });
    }

    // No value means the read failed, while an empty list is a board without scores; each has its
    // own text. The rows were already cleared by leer.
    void mostrar(const std::optional<std::vector<core::FilaMundial>>& leidas, const std::string& nombre)
    {
        if (!leidas) {
            aviso->set_text(texto("world.unreachable"));
            return;
        }
        // The top 25, then the player's own row when it is below them (the service adds its neighbours).
        std::vector<const core::FilaMundial*> mostradas;
        const core::FilaMundial* propia = nullptr;
        std::vector<const core::FilaMundial*> porrango;
        for (const auto& e : *leidas)
            porrango.push_back(&e);
        // Stable, so rows of equal rank keep the order the service sent them in.
        std::stable_sort(porrango.begin(), porrango.end(), [](auto* a, auto* b) { return a->rango < b->rango; });
        for (const auto* p : porrango) {
            const auto& e = *p;
            // Both limits are needed, because ties can put more than 25 rows at rank 25 or better.
            // A player's row pushed out that way is still caught by the next branch.
            if (e.rango <= static_cast<long long>(kPrimeras) && mostradas.size() < kPrimeras)
                mostradas.push_back(&e);
            else if (propia == nullptr && esjugador(e, nombre))
                propia = &e;
        }
        if (propia)
            mostradas.push_back(propia);
        aviso->set_text(mostradas.empty() ? texto("world.empty") : std::string());
        const double arriba = y + escena.u(120), paso = (alto - escena.u(150)) / static_cast<double>(kFilasColumna);
        for (std::size_t i = 0; i < mostradas.size(); ++i) {
            const auto& e = *mostradas[i];
            // Fills the first column downwards and then the second: index 12 is the last of column
            // 0, and index 14 is column 1, row 1.
            const std::size_t columna = i / kFilasColumna, fila = i % kFilasColumna;
            const double izquierda = x + escena.u(40) + static_cast<double>(columna) * ancho / 2;
            auto t = linea(filas.get(),
                           std::to_string(e.rango) + ".  " + e.nombre + "   " + formatearpuntos(e.puntos), 26);
            t->tag = esjugador(e, nombre) ? "filamundialpropia" : "filamundial";
            if (esjugador(e, nombre))
                t->color = kAmarillo;
            t->set_anchor(0, 0.5);
            t->set_position(izquierda, arriba + (static_cast<double>(fila) + 0.5) * paso);
        }
    }

    // Rows carry names, not ids: the player's own row is the one under the name they registered (names
    // are unique on a server, whatever their case).
    static bool esjugador(const core::FilaMundial& e, const std::string& nombre)
    {
        // With no name registered, no row is the player's, not even one whose name is empty.
        return !nombre.empty() && e.nombre == nombre;
    }
};

// A text that acts when pressed, by touch or by the focus.
void pulsable(const std::shared_ptr<platform::Text>& t, std::function<void()> fn)
{
    // Touch acts as the finger lands, and the later phases are consumed without acting again.
    t->focusable = true;
    t->focus_press = fn;
    t->on_touch([fn](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began)
            fn();
        return true;
    });
}

} // namespace

// Lists the tables in paging order: each screen's boards by difficulty, then the day's, then the
// tour's. The date is passed in so that the daily table's name and its label agree.
std::vector<TablaVista> tablasvista(const core::GameState& estado, const platform::Folders& carpetas, const std::string& hoy)
{
    std::vector<TablaVista> tablas;
    const auto texto = [&](const std::string& clave) { return core::textoidioma(carpetas, estado.idioma, clave); };
    const char* dificultades[] = {"opt.easy", "opt.medium", "opt.hard"};
    for (const auto& pantalla : estado.infopantallas.child)
        for (int d = 1; d <= 3; ++d) {
            // An empty name means there is no board for this screen and difficulty, and the pair
            // is left out.
            const std::string nombre = core::tablamundial(campo(pantalla, 3), d, "");
            if (!nombre.empty())
                tablas.push_back({nombre, campo(pantalla, 1) + " \xc2\xb7 " + texto(dificultades[d - 1])});
        }
    std::string diaria = texto("world.daily");
    if (const auto at = diaria.find("%1"); at != std::string::npos)
        diaria.replace(at, 2, hoy);
    tablas.push_back({"daily-" + hoy, diaria});
    tablas.push_back({core::kTablaTour, texto("play.tour")});
    return tablas;
}

// Returns a group without a parent, for the caller to insert. The boards service must be present
// in the game state before the panel is opened, since leer uses it directly.
platform::GroupPtr vistamundial(core::Escena& escena, double x, double y, double ancho, double alto, double ycontrol)
{
    auto v = std::make_shared<Vista>(escena);
    v->tablas = tablasvista(escena.estado(), escena.app().folders(), hoyutc());
    v->x = x;
    v->y = y;
    v->ancho = ancho;
    v->alto = alto;
    auto raiz = platform::Group::create();
    raiz->tag = "vistamundial";

    v->panel = platform::Group::create(raiz.get());
    v->panel->tag = "panelmundial";
    // Starts closed, so nothing is asked of the service until the control is pressed.
    v->panel->visible = false;
    auto fondo = platform::Rect::create(v->panel.get(), ancho, alto, escena.u(12));
    fondo->fill = {0, 0, 0, 1};
    fondo->set_anchor(0, 0);
    fondo->set_position(x, y);
    fondo->on_touch([](const platform::TouchEvent&) { return true; }); // the lists below stay out of reach
    v->titulo = v->linea(v->panel.get(), "", 40);
    v->titulo->align = platform::TextAlign::Center;
    v->titulo->set_position(x + ancho / 2, y + escena.u(60));
    v->titulo->tag = "titulomundial";
    auto antes = v->linea(v->panel.get(), "<", 56);
    antes->set_position(x + escena.u(60), y + escena.u(60));
    antes->tag = "mundialanterior";
    auto despues = v->linea(v->panel.get(), ">", 56);
    despues->set_position(x + ancho - escena.u(60), y + escena.u(60));
    despues->tag = "mundialsiguiente";
    v->aviso = v->linea(v->panel.get(), "", 34);
    v->aviso->align = platform::TextAlign::Center;
    v->aviso->wrap_width = ancho - escena.u(120);
    v->aviso->set_position(x + ancho / 2, y + alto / 2);
    v->aviso->tag = "avisomundial";
    // Created after the background so the rows lie over it, and kept as a group of its own so that
    // leer can clear them without touching title or arrows.
    v->filas = platform::Group::create(v->panel.get());
    v->filas->tag = "filasmundiales";

    // Belongs to the root and not to the panel, so it stays visible to open the panel again.
    auto control = v->linea(raiz.get(), v->texto("world.title"), 40);
    control->align = platform::TextAlign::Center;
    control->color = kAmarillo;
    control->set_position(x + ancho / 2, ycontrol);
    control->tag = "controlmundial";

    // The control holds the view, and so it lives as long as the control's group; the others hold it weakly.
    pulsable(control, [v] { v->abrir(!v->panel->visible); });
    // The view owns the panel and the panel its arrows, so a strong pointer in an arrow's handler
    // would close a circle and nothing would be freed. The view does not hold the control, which
    // may therefore own it.
    std::weak_ptr<Vista> debil = v;
    pulsable(antes, [debil] {
        if (auto w = debil.lock())
            w->mover(-1);
    });
    pulsable(despues, [debil] {
        if (auto w = debil.lock())
            w->mover(1);
    });
    return raiz;
}

} // namespace results
