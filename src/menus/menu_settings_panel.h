#pragma once

// The layout shared by the list screens (screen selection, settings, language): the background, a dark
// header panel 0.8 W wide with its title and back button, two thin lines, and a scroll view below it;
// and the option rows the two settings screens build from the settings tree.

#include "core/escena.h"
#include "platform/display/display.h"
#include "platform/app/imagesize.h"
#include "widgets/libscrollView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menus {

struct DefinicionPanel {
    std::string titulo;                 // title image, with its folder
    double anchotitulo = 0, altotitulo = 0; // units, times ratiopantalla
    std::string destinoatras;           // scene the back button enters
    bool escalarlineas = true;          // the header lines and the view's gap at 1 and 3 x r, or 1 and 3 units
    double alturatitulo = 1;            // title centre below the panel's top, in title heights
    double margencabecera = 30;         // units under the title and back button, times ratiopantalla
    platform::Color colorfondotexto{0, 0, 0, 0};
};

struct PanelLista {
    platform::GroupPtr grupo;
    widgets::ScrollPtr scrollmask;
    double anchopanel = 0;
    double altocabecera = 0;
};

// Steps 1 to 6: everything but the content; the panel is placed by colocarpanel once the content is in.
PanelLista construirpanel(core::Escena& escena, const DefinicionPanel& def);
// Centres the panel horizontally and places header plus view vertically in the middle.
void colocarpanel(core::Escena& escena, PanelLista& panel);

// The Escape key and the phone's back button do what a screen's back button does: these press the button
// with the id "back" among the group's children, as a release on it would. False when there is none.
bool pulsaratras(platform::Group* grupo);
bool pulsaratras(PanelLista& panel);

// A spacer: a text holding one line break at the given font size.
std::shared_ptr<platform::Text> espaciador(double tamano);

// The option rows of one settings entry, with the mark of the current option shown.
struct EntradaAjuste {
    std::size_t entrada = 0;
    std::vector<std::pair<std::string, std::shared_ptr<platform::Image>>> marcas; // (option value, mark)
    std::string antesdepulsar; // the entry's value when the last press began
};

// Inserts entry k's option buttons and marks; pressing and releasing a button both choose its option, and
// a press that becomes a scroll restores the option chosen before it.
// Images come from the language folder for entries 1 to 4 and from the resource folder for the language.
std::shared_ptr<EntradaAjuste> insertaropciones(core::Escena& escena, widgets::ScrollView& scroll, std::size_t k);

// Chooses an option: shows its mark, hides the others, calls the entry's setter, stores the value in the
// settings tree and rewrites settings.xml.
void elegiropcion(core::Escena& escena, EntradaAjuste& entrada, const std::string& valor);

// The displayed size of a resource picture at scale r (its pixel size, or `porfalta` when it is missing).
platform::ImageSize medidaimagen(const platform::App& app, const std::string& file, platform::ImageSize porfalta);

} // namespace menus
