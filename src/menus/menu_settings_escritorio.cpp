/*
 * Adds the desktop preferences to the settings list and handles their choice. insertarescritorio
 * builds, for each option, an entry holding its key and marks; a button's release passes that
 * entry to elegirescritorio, which stores the value and then updates the marks. The caller has to
 * keep the returned entries, since the buttons hold weak pointers to them.
 */
#include "menus/menu_settings_escritorio.h"

#include "core/escritorio.h"
#include "menus/menu_settings_panel.h"

namespace menus {

void elegirescritorio(core::Escena& escena, EntradaEscritorio& entrada, const std::string& valor)
{
    // When the preference is not accepted, the marks stay as they were and go on showing the
    // previous value.
    if (!core::fijarpreferencia(escena.estado(), entrada.clave, valor))
        return;
    for (const auto& [v, marca] : entrada.marcas)
        marca->visible = v == valor;
}

std::vector<std::shared_ptr<EntradaEscritorio>> insertarescritorio(core::Escena& escena, widgets::ScrollView& scroll)
{
    const double r = escena.estado().ratiopantalla;
    std::vector<std::shared_ptr<EntradaEscritorio>> entradas;
    // Drawn as the five entries above are: a ribbon heading, then one plank per choice with the golden
    // mark over the current one.
    for (const core::OpcionEscritorio& opcion : core::opcionesescritorio()) {
        auto entrada = std::make_shared<EntradaEscritorio>();
        entrada->clave = opcion.clave;
        auto cabecera = platform::Image::create(nullptr, escena.enidioma(opcion.cabecera), 727 * r, 102 * r);
        cabecera->tag = "escritorio:" + opcion.clave;
        scroll.insertarcontenido(cabecera, "Esquina", "Izquierda", "Abajo", 0, 60 * r);
        scroll.insertarcontenido(espaciador(20 * r), "Esquina", "Izquierda", "Abajo", 0, 0);
        const std::string actual = core::preferencia(escena.estado(), opcion.clave);
        // Weak, so that a button does not keep its entry alive; once the entry is gone, a release
        // does nothing.
        std::weak_ptr<EntradaEscritorio> debil = entrada;
        for (const auto& v : opcion.valores) {
            const std::string imagen = escena.enidioma(v.imagen);
            const auto size = medidaimagen(escena.app(), imagen, {560, 84});
            auto fila = platform::Button::create(nullptr, v.valor, imagen, imagen, size.width, size.height);
            fila->xscale = fila->yscale = r;
            fila->tag = "escritorio:" + opcion.clave + ":" + v.valor;
            // Chooses on release, as the option buttons above do; a press that becomes a scroll is cancelled
            // and chooses nothing.
            fila->on_release = [&escena, debil, valor = v.valor](platform::Button&) {
                if (auto en = debil.lock())
                    elegirescritorio(escena, *en, valor);
            };
            const double y = scroll.insertarcontenido(fila, "Esquina", "Izquierda", "Abajo", 50 * r, 0);
            // The button has its pixel size and a scale of r, while the mark gets the product as
            // its size, so both cover the same area: 560 x 84 at r = 1.5 is 840 x 126.
            auto marca = platform::Image::create(nullptr, escena.enidioma("opcion_marca.png"), size.width * r,
                                                 size.height * r);
            // "Fijo" with the y returned for the button lays the mark on that same row.
            scroll.insertarcontenido(marca, "Esquina", "Izquierda", "Fijo", 50 * r, y);
            // If the stored value matches none of the choices, no mark is shown.
            marca->visible = v.valor == actual;
            marca->tag = "marca:" + opcion.clave + ":" + v.valor;
            entrada->marcas.emplace_back(v.valor, marca);
        }
        entradas.push_back(entrada);
    }
    return entradas;
}

} // namespace menus
