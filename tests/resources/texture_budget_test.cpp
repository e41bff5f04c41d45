// The pictures one ball level holds at once, decoded at 4 bytes a pixel, stay within a phone's budget.

#include "resource_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using restest::manifest;

// Decoded bytes of a picture; a per-language picture counts at its largest language.
double decoded_bytes(const std::string& name) {
    double most = -1;
    for (const auto& out : manifest().outputs())
        if (out.entry->name == name && out.entry->is_image())
            most = std::max(most, 4.0 * out.entry->width * out.entry->height);
    EXPECT_GE(most, 0) << name << " is not a picture of the manifest";
    return std::max(most, 0.0);
}

// Everything a ball level draws: field, gun, HUD, banner, pause panel and the single-screen result window.
const std::vector<std::string> kLevelCommon = {
    "fondobolas.jpg", "bolafutbolin.png", "sombrabola.png", "bolabase.png", "base.png", "polvo.png",
    "armaperdigones.png", "fondoscore.png", "time.png", "tiempofondo.png", "tiempoverde.png",
    "tiempoamarillo.png", "tiemporojo.png", "score.png", "pause.png", "pause_sel.png", "Difficulty_medium.png",
    "resume_nosel.png", "resume_sel.png", "menu_nosel.png", "menu_sel.png", "ranking.png", "twitter_nosel.png",
    "twitter_sel.png", "facebook_nosel.png", "facebook_sel.png", "extrapoints.png", "circlemask2.png",
    "repeat_nosel.png", "repeat_sel.png", "other_nosel.png", "other_sel.png", "menu_muycorto_nosel.png",
    "menu_muycorto_sel.png", "text_outoftop_single.png",
};

TEST(TextureBudget, BallLevelsStayWithinThirtySixMegabytes) {
    struct Case { const char* level; const char* shelf; };
    const Case cases[] = {{"bolas", "soporte.png"}, {"bolas_moviles", "soporte.png"},
                          {"bolas_moviles_aleatorias", "soporte_alargado.png"}};
    for (const Case& c : cases) {
        double total = decoded_bytes(c.shelf);
        for (const auto& name : kLevelCommon) total += decoded_bytes(name);
        EXPECT_LE(total / 1e6, 36.0) << c.level;
    }
}

} // namespace
