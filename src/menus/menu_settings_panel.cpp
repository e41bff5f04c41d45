/*
 * Builds the panel shared by the list screens and the option rows of the settings tree. A screen
 * calls construirpanel, fills the scroll view it returns, and then calls colocarpanel. The rows'
 * buttons all lead to elegiropcion, which keeps the marks, the game state, the settings tree and
 * the saved file in step. Leaving by key goes through pulsaratras, which runs the back button's
 * own callback, so both ways out behave alike.
 */
#include "menus/menu_settings_panel.h"

#include "core/settings.h"
#include "platform/runtime/log.h"

namespace menus {

using platform::Button;
using platform::Image;

platform::ImageSize medidaimagen(const platform::App& app, const std::string& file, platform::ImageSize porfalta)
{
    if (auto size = platform::image_size(app, file))
        return *size;
    platform::log_line("Sin medida para " + file);
    return porfalta;
}

std::shared_ptr<platform::Text> espaciador(double tamano)
{
    return platform::Text::create(nullptr, "\n", "Arial", tamano);
}

PanelLista construirpanel(core::Escena& escena, const DefinicionPanel& def)
{
    const double r = escena.estado().ratiopantalla;
    const double W = escena.W(), H = escena.H();
    PanelLista panel;

    auto fondo = Image::create(&escena.view(), "presentacion.png", W, H);
    fondo->set_position(W / 2, H / 2);

    panel.anchopanel = 0.8 * W;
    panel.grupo = platform::Group::create(&escena.view());
    // Created first, so that it lies behind the title and button, and with no height yet: that is
    // known once they are in the group.
    auto cabecera = platform::Rect::create(panel.grupo.get(), panel.anchopanel, 0);
    cabecera->set_anchor(0, 0);
    cabecera->fill = {0, 0, 0, 1};
    cabecera->alpha = 0.7;

    auto titulo = Image::create(panel.grupo.get(), def.titulo, def.anchotitulo * r, def.altotitulo * r);
    titulo->set_position(20 * r + titulo->width / 2, def.alturatitulo * titulo->height);

    const std::string normal = escena.enidioma("back_no_sel.png");
    const auto size = medidaimagen(escena.app(), normal, {180, 68});
    auto atras = Button::create(panel.grupo.get(), "back", normal, escena.enidioma("back_sel.png"), size.width,
                                size.height);
    atras->xscale = atras->yscale = r;
    // The centre is 0.7 button widths in from the right edge, which leaves 0.2 widths free: 36
    // units for a button 180 wide at r = 1.
    atras->set_position(panel.anchopanel - 0.7 * size.width * r, titulo->y);

    // Measured at this point on purpose: title and back button are already in the group, while the
    // lines and the scroll view, which would enlarge the bounds, are not.
    cabecera->height = panel.grupo->local_bounds().height() + def.margencabecera * r;
    panel.altocabecera = cabecera->height;
    // With a header 126 high and a unit of 1, the lines fall at 125 and 123 and the view starts at
    // 127; with a unit of 2, at 124, 120 and 128.
    const double unidad = def.escalarlineas ? r : 1;
    for (const double arriba : {1.0, 3.0}) {
        const double y = cabecera->height - arriba * unidad;
        platform::Line::create(panel.grupo.get(), {{0, y}, {panel.anchopanel, y}});
    }

    widgets::DefinicionScroll ds;
    ds.origeny = cabecera->height + unidad;
    ds.colorfondobase = {0, 0, 0, 0.7};
    ds.colorfondotexto = def.colorfondotexto;
    ds.colorscrollbar = {1, 1, 1, 0.75};
    ds.anchoscroll = panel.anchopanel;
    ds.altoscroll = 0.75 * H;
    ds.mascara = "circlemask2.png";
    ds.anchomascara = ds.altomascara = 200;
    panel.scrollmask = widgets::nuevoscroll(escena, ds);
    panel.grupo->insert(panel.scrollmask->grupo());

    std::weak_ptr<widgets::ScrollView> scroll = panel.scrollmask;
    // The destination is copied because def belongs to the caller; the scene is held by reference
    // and has to outlive the button. If the view is already gone, the scene change still takes
    // place.
    atras->on_release = [&escena, scroll, destino = def.destinoatras](Button&) {
        if (auto s = scroll.lock())
            s->eliminareventos();
        escena.reproducir(escena.estado().sonidocargarretroceso);
        escena.app().scenes().go_to(destino, {platform::Effect::SlideRight, 500});
    };
    return panel;
}

bool pulsaratras(platform::Group* grupo)
{
    if (!grupo)
        return false;
    // Looks at direct children and not inside nested groups, so the back button has to be inserted
    // straight into the panel's group. The first match is used.
    for (const auto& hijo : grupo->children())
        if (auto* boton = dynamic_cast<platform::Button*>(hijo.get());
            boton && boton->id == "back" && boton->on_release) {
            boton->on_release(*boton);
            return true;
        }
    return false;
}

bool pulsaratras(PanelLista& panel)
{
    return pulsaratras(panel.grupo.get());
}

void colocarpanel(core::Escena& escena, PanelLista& panel)
{
    // The 0.75 has to agree with the view height set in construirpanel. For a 960 x 640 screen and
    // a header of 126, the panel goes to x = (960 - 768) / 2 = 96 and y = (640 - 126 - 480) / 2 =
    // 17.
    panel.grupo->set_position((escena.W() - panel.anchopanel) / 2,
                              (escena.H() - panel.altocabecera - 0.75 * escena.H()) / 2);
}

std::shared_ptr<EntradaAjuste> insertaropciones(core::Escena& escena, widgets::ScrollView& scroll, std::size_t k)
{
    auto entrada = std::make_shared<EntradaAjuste>();
    entrada->entrada = k;
    const core::XmlNode* nodo = escena.estado().settings.child_at(k);
    const core::XmlNode* opciones = nodo ? nodo->child_at(2) : nullptr;
    // An entry without options still returns an object, with no marks, so the caller can store it
    // without a null check.
    if (!opciones)
        return entrada;
    const double r = escena.estado().ratiopantalla;
    const std::string actual = core::valorsetting(escena.estado().settings, k);
    const auto carpeta = [&](const std::string& file) {
        return k == core::entrada_idioma ? file : escena.enidioma(file);
    };
    std::weak_ptr<EntradaAjuste> debil = entrada;
    for (const core::XmlNode& opcion : opciones->child) {
        const std::string valor = opcion.child_at(1) ? opcion.child_at(1)->text() : "";
        const std::string imagen = carpeta(opcion.child_at(2) ? opcion.child_at(2)->text() : "");
        const std::string marca = carpeta(opcion.child_at(3) ? opcion.child_at(3)->text() : "");

        const auto size = medidaimagen(escena.app(), imagen, {560, 84});
        auto boton = Button::create(nullptr, valor, imagen, imagen, size.width, size.height);
        boton->xscale = boton->yscale = r;
        boton->on_press = [&escena, debil, valor](Button&) {
            if (auto e = debil.lock()) {
                // The old value has to be saved before elegiropcion overwrites it, or a cancel
                // would have nothing to go back to. With "1" stored, pressing "2" stores "2" at
                // once, and a cancel then writes "1" again.
                e->antesdepulsar = core::valorsetting(escena.estado().settings, e->entrada);
                elegiropcion(escena, *e, valor);
            }
        };
        boton->on_release = [&escena, debil, valor](Button&) {
            if (auto e = debil.lock())
                elegiropcion(escena, *e, valor);
        };
        // A press that turns into a scroll (or slides off) gives the choice it made back.
        boton->on_cancel = [&escena, debil, valor](Button&) {
            // When the pressed option was already the current one, there is nothing to restore and
            // the file is not rewritten.
            if (auto e = debil.lock(); e && e->antesdepulsar != valor)
                elegiropcion(escena, *e, e->antesdepulsar);
        };
        const double y = scroll.insertarcontenido(boton, "Esquina", "Izquierda", "Abajo", 50 * r, 0);

        auto imagenmarca = Image::create(nullptr, marca, size.width * r, size.height * r);
        scroll.insertarcontenido(imagenmarca, "Esquina", "Izquierda", "Fijo", 50 * r, y);
        imagenmarca->visible = valor == actual;
        imagenmarca->tag = "marca:" + std::to_string(k) + ":" + valor;
        entrada->marcas.emplace_back(valor, imagenmarca);
    }
    return entrada;
}

// The setter and the save run inside the loop, on the option that matches. A value that matches no
// option hides every mark and changes neither the game state nor the file.
void elegiropcion(core::Escena& escena, EntradaAjuste& entrada, const std::string& valor)
{
    core::GameState& estado = escena.estado();
    if (entrada.entrada == core::entrada_dificultad)
        platform::log_line("Dentro del boton: " + valor);
    for (const auto& [opcion, marca] : entrada.marcas) {
        if (opcion != valor) {
            marca->visible = false;
            continue;
        }
        marca->visible = true;
        // Difficulty, sound and vibration reach their setters as numbers, the pause side and the
        // language as text; the tree below stores the text in each case.
        switch (entrada.entrada) {
        case core::entrada_dificultad: estado.actualizar_dificultad(core::anumero(valor)); break;
        case core::entrada_sonido: estado.actualizar_sonido(core::anumero(valor)); break;
        case core::entrada_vibracion: estado.actualizar_vibracion(core::anumero(valor)); break;
        case core::entrada_pospausa: estado.actualizar_pospausa(valor); break;
        case core::entrada_idioma: estado.actualizar_idioma(valor); break;
        default: break;
        }
        // The tree has to be updated before the save, which writes out what the tree holds.
        core::fijarsetting(estado.settings, entrada.entrada, valor);
        core::guardarsettings(estado.settings, escena.app().folders());
    }
}

} // namespace menus
