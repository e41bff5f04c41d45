// Pictures the game draws at a size in units have that aspect ratio and at least one pixel a unit; the large
// ones (backgrounds, weapons, panels) two, so that they stay sharp on screens drawn at twice the unit size.

#include "resource_test_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using restest::resource_dir;

struct Size { int w = 0, h = 0; };

Size size_of(const std::string& name) {
    SDL_Surface* s = IMG_Load((resource_dir() / name).c_str());
    EXPECT_NE(s, nullptr) << name << ": " << IMG_GetError();
    if (!s) return {};
    Size z{s->w, s->h};
    SDL_FreeSurface(s);
    return z;
}

struct Case { std::string file; double units_w, units_h, pixels_per_unit; };

void check(const Case& c) {
    SCOPED_TRACE(c.file + " (" + std::to_string(c.units_w) + " x " + std::to_string(c.units_h) + " units)");
    Size s = size_of(c.file);
    ASSERT_GT(s.w, 0);
    const double kw = s.w / c.units_w, kh = s.h / c.units_h;
    EXPECT_GE(std::min(kw, kh), c.pixels_per_unit * 0.995) << s.w << " x " << s.h << " pixels";
    // One pixel of rounding on the shorter side, no more.
    EXPECT_LE(std::abs(kw - kh), 0.01 * kw + std::max(kw, kh) / std::min(s.w, s.h)) << s.w << " x " << s.h;
}

// The 960 x 640 content area the unit sizes are given for, and the shared ball geometry: radius R and peg
// radius s = R/6 with peg spacing e = 2 sqrt(R s).
constexpr double W = 960, H = 640, R = 25, S = R / 6;
const double E = 2 * std::sqrt(R * S);

TEST(UnitSizes, RootPicturesHaveTheirUnitSizes) {
    const Case cases[] = {
        {"presentacion.png", W, H, 2},
        {"fondobolas.jpg", W, H, 2},
        {"fondobolas_cielo1.jpg", W, H, 2},
        {"fondobolas_cielo2.jpg", W, H, 2},
        {"fondobolas_cielo3.jpg", W, H, 2},
        {"fondo_latas.jpg", W, H, 2},
        {"fondo_pajarosbosque.jpg", W, H, 2},
        {"soporte_madera.png", W, 0.15 * H, 2},
        {"fondoscore.png", 817, 46, 2},
        {"tiempofondo.png", 496, 17, 2},
        {"tiempoverde.png", 496, 17, 2},
        {"tiempoamarillo.png", 496, 17, 2},
        {"tiemporojo.png", 496, 17, 2},
        // The pause button, 44 units across: a thumb's touch target.
        {"pause.png", 44, 44, 2},
        {"pause_sel.png", 44, 44, 2},
        {"armaperdigones.png", 1257, 791, 2},
        {"armasuperpuesta.png", 1272, 745, 2},
        {"armaplana.png", 1242, 839, 2},
        {"solapa_recuadro.png", 1400, 0.8 * H, 2},
        // The shelves are scenery in front of the balls, kept at one pixel a unit for texture memory.
        {"soporte.png", W, H, 1},
        {"soporte_alargado.png", W, 861.0 / 606 * H, 1},
        {"bolafutbolin.png", 2 * R, 2 * R, 2},
        {"sombrabola.png", 4 * R, 3 * R, 2},
        {"bolabase.png", 2 * S, 2 * S, 2},
        {"base.png", 1.05 * (2 * E + 2 * S), 2.2 * S, 2},
        {"plato.png", 3 * R, R, 2},
        {"polvo.png", 10, 10, 2},
        {"rate_it.png", 124, 158, 2},
        {"ilike.png", 49, 42, 2},
        {"post.png", 63, 29, 2},
        {"impacto1.png", 41.4, 45.6, 2},
        {"impacto2.png", 58.8, 60, 2},
        {"info.png", 382, 62, 2},
        {"language.png", 265, 62, 2},
        {"circlemask2.png", 200, 200, 1},
        {"solapa_single_nosel.png", 143, 60, 1},
        {"solapa_tour_sel.png", 143, 60, 1},
        {"soporte_pato.png", 26, 713, 1},
        {"pato1.png", 180, 84, 1},
        {"patolat15.png", 180, 84, 1},
    };
    for (const Case& c : cases) check(c);
}

TEST(UnitSizes, LanguagePicturesHaveTheirUnitSizesInEveryLanguage) {
    const Case cases[] = {
        {"Difficulty_easy.png", 713.4, 109.8, 2},
        {"Difficulty_medium.png", 713.4, 109.8, 2},
        {"Difficulty_hard.png", 713.4, 109.8, 2},
        {"score.png", 103, 62, 2},
        {"single_en.png", 167, 64, 2},
        {"tour_en.png", 128, 52, 2},
        {"selectscreen_play.png", 674, 56, 2},
        {"settings.png", 409, 62, 2},
        {"moregames.png", 445, 91, 2},
        {"ranking.png", 827, 82, 1},
        {"text_outoftop_single.png", 742, 88, 1},
        {"text_tour_individual.png", 236, 61, 1},
        {"text_tour_total.png", 236, 61, 1},
        {"text_outoftop_tour_final.png", 861, 108, 1},
        {"text_outoftop_tour_provisional.png", 861, 108, 1},
        {"text_tour_final.png", 861, 109, 1},
        {"text_tour_provisional.png", 861, 109, 1},
        {"text_tour_ranking.png", 861, 109, 1},
        {"selectscore.png", 692, 56, 1},
        {"selectscreen_scores.png", 686, 56, 1},
        {"text_resetscores.png", 719, 187, 1},
        {"scoredetail.png", 1014, 99, 1},
        {"loading.png", 558, 83, 1},
        {"loadingfondo.png", 558, 79, 1},
        {"infogame1_ios.png", 749, 1674, 1},
        {"infogame1_android.png", 749, 1674, 1},
        {"infogame1_desktop.png", 749, 1674, 1},
        {"infogame2.png", 749, 2200, 1},
        // The share panels at their single-window size; a tour window shows them 1.2 times wider.
        {"facebook_sending.png", 0.75 * W, 0.5 * H + 180, 2},
        {"facebook_success_sent.png", 0.75 * W, 0.5 * H + 180, 2},
        {"facebook_fail_sent.png", 0.75 * W, 0.5 * H + 180, 2},
        {"facebook_already_sent.png", 0.75 * W, 0.5 * H + 180, 2},
        {"tweet_sending.png", 0.75 * W, 0.5 * H + 180, 2},
        {"tweet_success_sent.png", 0.75 * W, 0.5 * H + 180, 2},
        {"tweet_fail_sent.png", 0.75 * W, 0.5 * H + 180, 2},
        {"tweet_already_sent.png", 0.75 * W, 0.5 * H + 180, 2},
    };
    // The time label's width depends on the language.
    const std::pair<const char*, double> time_width[] = {
        {"spanish", 96}, {"english", 65}, {"chino", 65}, {"indonesio", 84}, {"frances", 83}, {"portugues", 88},
        {"italiano", 89}, {"catala", 84}, {"ruso", 88}, {"turco", 62}, {"aleman", 53},
    };
    ASSERT_EQ(std::size(time_width), restest::manifest().languages.size());
    for (const auto& [lang, width] : time_width) {
        for (const Case& c : cases) check({std::string(lang) + "/" + c.file, c.units_w, c.units_h, c.pixels_per_unit});
        check({std::string(lang) + "/time.png", width, 62, 2});
    }
}

} // namespace
