// What a desktop shows beyond a phone's screens speaks the player's language: in every language but English
// no English text of the desktop's own appears, and its pictures come from the language's own folder.

#include "support/harness.h"

#include "core/textos.h"
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::DisplayObject;
using testing_support::Harness;

const char* const kIdiomas[] = {"spanish", "chino", "indonesio", "frances", "portugues",
                                "italiano", "catala",  "ruso",      "turco",   "aleman"};

// The texts the desktop draws at run time, and the keys of those drawn into its pictures.
const char* const kTextos[] = {"daily", "mark.demo", "mark.replay"};
const char* const kEnImagenes[] = {"menu.quit", "menu.quit.confirm", "desk.aim", "desk.aim.pointer", "desk.aim.drag",
                                   "desk.music", "desk.contrast.high", "info.howto.desktop", "info.board.desktop"};

std::vector<std::string> textos(const Harness& h)
{
    std::vector<std::string> out;
    for (const DisplayObject* o : h.find([](const DisplayObject& d) { return dynamic_cast<const platform::Text*>(&d); }))
        if (testing_support::shown(*o))
            out.push_back(static_cast<const platform::Text*>(o)->text());
    return out;
}

std::vector<std::string> ficheros(const Harness& h)
{
    std::vector<std::string> out;
    for (const DisplayObject* o : h.find([](const DisplayObject& d) { return dynamic_cast<const platform::Image*>(&d) || dynamic_cast<const platform::Button*>(&d); })) {
        if (auto* i = dynamic_cast<const platform::Image*>(o))
            out.push_back(i->file());
        else
            out.push_back(static_cast<const platform::Button*>(o)->normal_file);
    }
    return out;
}

TEST(DesktopLanguages, NoEnglishTextOfTheDesktopsOwnInTheOtherLanguages)
{
    Harness ingles;
    std::set<std::string> englishes;
    for (const char* clave : kTextos)
        englishes.insert(core::textoidioma(ingles.app().folders(), "english", clave));
    for (const char* clave : kEnImagenes)
        englishes.insert(core::textoidioma(ingles.app().folders(), "english", clave));
    ASSERT_EQ(englishes.count("Daily"), 1u);

    for (const char* idioma : kIdiomas) {
        SCOPED_TRACE(idioma);
        Harness h;
        h.state().actualizar_idioma(idioma);
        // Every key has its own text in the language's file, none the English one.
        for (const char* clave : kTextos)
            EXPECT_EQ(englishes.count(core::textoidioma(h.app().folders(), idioma, clave)), 0u) << clave;
        for (const char* clave : kEnImagenes)
            EXPECT_EQ(englishes.count(core::textoidioma(h.app().folders(), idioma, clave)), 0u) << clave;

        // What the screens show: the play menu's Daily, the settings' desktop section, the Info page, the
        // main menu's Quit and its question (the demo's mark is checked in the whole game's demo run).
        std::vector<std::string> vistos, pintados;
        for (const char* escena : {"menu_play", "menu_settings", "menu_info"}) {
            h.go_to(escena);
            h.run_ms(1200);
            for (const auto& t : textos(h))
                vistos.push_back(t);
            for (const auto& f : ficheros(h))
                pintados.push_back(f);
        }
        h.go_to("menu");
        h.run_ms(3000);
        h.app().inject_key(platform::Key::Escape);
        h.frames(2);
        for (const auto& f : ficheros(h))
            pintados.push_back(f);
        for (const auto& t : vistos)
            EXPECT_EQ(englishes.count(t), 0u) << "'" << t << "' shown in English";
        // The desktop's pictures with lettering are the language's own.
        for (const char* propio : {"ajuste_apuntado.png", "ajuste_musica.png", "opcion_puntero.png", "opcion_arrastre.png",
                                   "opcion_musica_normal.png", "opcion_musica_baja.png", "ajuste_contraste.png",
                                   "opcion_contraste_normal.png", "opcion_contraste_alto.png", "infogame1_desktop.png",
                                   "menu_quit_nosel.png", "text_quit.png"}) {
            const std::string esperado = std::string(idioma) + "/" + propio;
            EXPECT_NE(std::find(pintados.begin(), pintados.end(), esperado), pintados.end()) << esperado;
            for (const auto& f : pintados)
                EXPECT_NE(f, std::string("english/") + propio);
        }
    }
}

} // namespace
