#include "menus/menu_settings_escritorio.h"

#include "core/escritorio.h"
#include "menus/menu_settings_panel.h"
#include "platform/display/stage.h"

namespace menus {

namespace {
// Sizes in design units (times ratiopantalla), close to the option pictures above them.
constexpr double anchofila = 560, altofila = 64, margen = 50;
const platform::Color fondofila{1, 1, 1, 0.12};
const platform::Color fondopulsado{1, 1, 1, 0.3};
} // namespace

void elegirescritorio(core::Escena& escena, EntradaEscritorio& entrada, const std::string& valor)
{
    if (!core::fijarpreferencia(escena.estado(), entrada.clave, valor))
        return;
    for (const auto& [v, marca] : entrada.marcas)
        marca->visible = v == valor;
}

std::vector<std::shared_ptr<EntradaEscritorio>> insertarescritorio(core::Escena& escena, widgets::ScrollView& scroll)
{
    const double r = escena.estado().ratiopantalla;
    std::vector<std::shared_ptr<EntradaEscritorio>> entradas;
    for (const core::OpcionEscritorio& opcion : core::opcionesescritorio()) {
        auto entrada = std::make_shared<EntradaEscritorio>();
        entrada->clave = opcion.clave;
        auto titulo = platform::Text::create(nullptr, opcion.titulo, "Arial Bold", 40 * r);
        titulo->color = {1, 1, 1, 1};
        scroll.insertarcontenido(titulo, "Esquina", "Izquierda", "Abajo", 30 * r, 60 * r);
        scroll.insertarcontenido(espaciador(20 * r), "Esquina", "Izquierda", "Abajo", 0, 0);
        const std::string actual = core::preferencia(escena.estado(), opcion.clave);
        std::weak_ptr<EntradaEscritorio> debil = entrada;
        for (const auto& v : opcion.valores) {
            auto fila = platform::Rect::create(nullptr, anchofila * r, altofila * r, 10 * r);
            fila->fill = fondofila;
            fila->focusable = true;
            fila->tag = "escritorio:" + opcion.clave + ":" + v.valor;
            platform::Rect* crudo = fila.get();
            // Chooses on release inside, as the option buttons above do; a press that becomes a scroll is
            // cancelled and chooses nothing.
            fila->on_touch([&escena, debil, crudo, valor = v.valor](const platform::TouchEvent& e) {
                auto* stage = platform::Stage::of(*crudo);
                switch (e.phase) {
                case platform::TouchPhase::Began:
                    crudo->fill = fondopulsado;
                    if (stage)
                        stage->set_focus(crudo->shared_from_this(), e.id);
                    break;
                case platform::TouchPhase::Moved:
                    break;
                case platform::TouchPhase::Ended:
                case platform::TouchPhase::Cancelled:
                    crudo->fill = fondofila;
                    if (stage)
                        stage->clear_focus(e.id);
                    if (auto en = debil.lock(); en && e.phase == platform::TouchPhase::Ended && crudo->hit_test({e.x, e.y}))
                        elegirescritorio(escena, *en, valor);
                    break;
                }
                return true;
            });
            const double y = scroll.insertarcontenido(fila, "Esquina", "Izquierda", "Abajo", margen * r, 12 * r);
            auto marca = platform::Rect::create(nullptr, 16 * r, 16 * r, 8 * r);
            marca->fill = {0.2, 0.9, 0.3, 1};
            marca->tag = "marca:" + opcion.clave + ":" + v.valor;
            scroll.insertarcontenido(marca, "Esquina", "Izquierda", "Fijo", (margen + 20) * r, y);
            marca->visible = v.valor == actual;
            auto texto = platform::Text::create(nullptr, v.etiqueta, "Arial", 26 * r);
            texto->color = {1, 1, 1, 1};
            scroll.insertarcontenido(texto, "Esquina", "Izquierda", "Fijo", (margen + 50) * r, y);
            entrada->marcas.emplace_back(v.valor, marca);
        }
        entradas.push_back(entrada);
    }
    return entradas;
}

} // namespace menus
