// The high-contrast look is a picture-only change: in every level scene it outlines the targets, rings the
// sight and marks the time bar, leaves every other object where the normal look has it, and a built-in
// player's round scores the same in both looks.

#include "support/harness.h"

#include "core/escritorio.h"
#include "levels/autoplay.h"
#include "levels/nivel.h"
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::DisplayObject;

struct Ronda {
    std::optional<long long> puntos; // the score handed to the result window
    int objetivos = 0;               // target pictures seen 12 s in
    int contorneados = 0;            // of them, outlined
    bool anillo = false, marcas = false;
    std::vector<std::string> arbol; // every other object 12 s in: what it is, shows and where
    std::string comun;              // the dump of what every look shows alike, 12 s in
};

// What the display tree holds, object by object, leaving out the high-contrast look's own marks.
void describir(const DisplayObject& o, std::vector<std::string>& out)
{
    if (o.tag == "anillomira" || o.tag == "marcatiempo")
        return;
    std::ostringstream linea;
    const platform::Bounds b = o.content_bounds();
    linea << o.kind() << ' ' << o.tag << ' ' << b.x_min << ',' << b.y_min << ',' << b.x_max << ',' << b.y_max << ' '
          << o.visible << ' ' << o.alpha;
    if (const auto* imagen = platform::display_cast<platform::Image>(&o))
        linea << ' ' << imagen->file();
    if (const auto* sprite = platform::display_cast<platform::Sprite>(&o))
        linea << ' ' << sprite->current_file();
    out.push_back(linea.str());
    if (const auto* grupo = platform::display_cast<platform::Group>(&o))
        for (const auto& hijo : grupo->children())
            describir(*hijo, out);
}

// Plays a whole round of `escena` with the built-in player in one look.
Ronda jugar(const std::string& escena, const std::string& contraste)
{
    testing_support::Harness h;
    h.state().sonido = 0;
    h.state().modalidad = "Single-Seleccionar";
    EXPECT_TRUE(core::fijarpreferencia(h.state(), core::kPrefContraste, contraste));
    h.go_to(escena);
    h.frames(1);
    auto* nivel = dynamic_cast<levels::Nivel*>(h.app().scenes().current());
    EXPECT_NE(nivel, nullptr);
    if (!nivel)
        return {};
    Ronda r;
    nivel->usarventana([&r](core::Escena&, const std::string&, long long puntos, const std::string&) {
        r.puntos = puntos;
        return platform::Group::create();
    });
    auto jugador = levels::instalarautojugador(h.app(), {0.8, 7});
    h.run_ms(12000);
    const std::set<std::string> dianas = {"bola", "plato", "lata", "pato", "pajaro"};
    for (const DisplayObject* o : h.find([&](const DisplayObject& d) { return dianas.count(d.tag) != 0; })) {
        ++r.objetivos;
        const auto* imagen = platform::display_cast<platform::Image>(o);
        const auto* sprite = platform::display_cast<platform::Sprite>(o);
        r.contorneados += (imagen && imagen->outline > 0) || (sprite && sprite->outline > 0);
    }
    r.anillo = !h.find([](const DisplayObject& d) { return d.tag == "anillomira"; }).empty();
    r.marcas = !h.find([](const DisplayObject& d) { return d.tag == "marcatiempo"; }).empty();
    describir(h.app().stage().root(), r.arbol);
    r.comun = h.app().stage().dump_json(false);
    for (int f = 0; f < 80 * 60 && !r.puntos; ++f)
        h.frames(1);
    return r;
}

class Contraste : public ::testing::TestWithParam<const char*> {};

TEST_P(Contraste, OutlinesEveryTargetRingsTheSightMarksTheBarAndScoresTheSame)
{
    const Ronda normal = jugar(GetParam(), "normal"), alto = jugar(GetParam(), "high");
    ASSERT_TRUE(normal.puntos.has_value());
    ASSERT_TRUE(alto.puntos.has_value());
    EXPECT_GT(*normal.puntos, 0);
    EXPECT_EQ(*alto.puntos, *normal.puntos);
    ASSERT_GT(normal.objetivos, 0);
    EXPECT_EQ(alto.objetivos, normal.objetivos);
    EXPECT_EQ(normal.contorneados, 0);
    EXPECT_EQ(alto.contorneados, alto.objetivos);
    EXPECT_FALSE(normal.anillo || normal.marcas);
    EXPECT_TRUE(alto.anillo && alto.marcas);
    // Beside its own marks, the same objects in the same places showing the same pictures.
    ASSERT_EQ(alto.arbol.size(), normal.arbol.size());
    for (std::size_t i = 0; i < alto.arbol.size(); ++i)
        EXPECT_EQ(alto.arbol[i], normal.arbol[i]) << i;
    // What replays digest is the same in both looks: a round replays as recorded in either.
    EXPECT_EQ(alto.comun, normal.comun);
}

INSTANTIATE_TEST_SUITE_P(Escenas, Contraste,
                         ::testing::Values("bolas", "bolas_moviles", "bolas_moviles_aleatorias", "patos", "bolas_cielo",
                                           "bolas_flotantes", "latas_platos", "pajaros_cielo", "pajaros_bosque"));

} // namespace
