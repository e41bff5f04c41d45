/*
 * Checks how two edited copies of a saved file are merged against the text both started from. The
 * tests build the base, this tab's and the other tab's text, pass them through mezclar, and parse
 * the result or compare it as text. An empty optional means the merge was declined, which is the
 * expected answer for unsupported names, damaged copies and settings whose lines do not pair up.
 */
#include "results/mezcla.h"

#include "results/ficheropuntuaciones.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace results;

constexpr std::string_view kPantalla = "puntuacion_bolas.xml";

// A screen's file after these rounds, each placed as the result window places it.
std::string ranking(const std::vector<std::pair<long long, std::string>>& rondas)
{
    // The rank is worked out against the rounds placed so far, so the rounds may be listed in any
    // order.
    Puntuaciones p;
    p.fichero = std::string(kPantalla);
    for (const auto& [puntos, fecha] : rondas)
        p = conpuntuacion(p, rangopuntuacion(p, puntos), puntos, fecha);
    return textopuntuaciones(p);
}

// The scores of a merged file in rank order, checking that the ranks run 1, 2, 3 ...
std::vector<long long> valores(const std::optional<std::string>& texto)
{
    // A declined merge gives an empty list, which fails against every expected list below because
    // none of them is empty.
    std::vector<long long> v;
    if (!texto)
        return v;
    const auto p = puntuacionesdeltexto(*texto, kPantalla);
    EXPECT_TRUE(p.has_value()) << *texto;
    if (!p)
        return v;
    for (std::size_t i = 0; i < p->entradas.size(); ++i) {
        EXPECT_EQ(p->entradas[i].orden, std::to_string(i + 1));
        v.push_back(std::stoll(p->entradas[i].valor));
    }
    return v;
}

std::optional<std::string> mezclar(std::string_view nombre, const std::string& base, const std::string& ours,
                                   const std::string& theirs)
{
    // The base text fills two fields, so these tests cover only the case where both hold the same
    // text.
    return mezclarguardados({nombre, base, base, ours, theirs});
}

TEST(MezclaGuardados, RankingsKeepWhatEachTabAddedAndRemoved)
{
    std::vector<std::pair<long long, std::string>> llena;
    for (int i = 0; i < 25; ++i)
        llena.push_back({1000 + i * 10, "1/1/2026"});
    // Takes the list by value, so the shared base stays unchanged when a round is appended.
    auto con = [&](std::vector<std::pair<long long, std::string>> r, long long puntos) {
        r.push_back({puntos, "4/1/2027"});
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<long long, std::string>> base, ours, theirs;
        std::vector<long long> expected;
    };
    const std::vector<std::pair<long long, std::string>> uno{{64112, "4/1/2027"}};
    std::vector<long long> llenamas;
    for (int i = 24; i >= 0; --i)
        llenamas.push_back(1000 + i * 10);
    // 5000 and 4000 in front of 1240 ... 1000 make 27 scores; cutting to 25 drops 1010 and 1000.
    llenamas.insert(llenamas.begin(), {5000, 4000});
    llenamas.resize(25);
    const std::vector<Case> cases{
        {"two tabs each add a score", uno, con(uno, 69141), con(uno, 65010), {69141, 65010, 64112}},
        {"the same score on the same day from both tabs", uno, con(uno, 500), con(uno, 500), {64112, 500, 500}},
        {"a full ranking keeps the 25 best", llena, con(llena, 5000), con(llena, 4000), llenamas},
        {"this tab reset the ranking while the other added", uno, {}, con(uno, 70000), {70000}},
        {"nothing to add", uno, uno, con(uno, 12), {64112, 12}},
    };
    // In the equal-score case both tabs add 500 with the same date, and both must stay, while
    // 64112 from the base appears once. In the reset case 64112 must not come back, although the
    // other tab still holds it.
    for (const auto& c : cases)
        EXPECT_EQ(valores(mezclar(kPantalla, ranking(c.base), ranking(c.ours), ranking(c.theirs))), c.expected)
            << c.what;
}

TEST(MezclaGuardados, TourRankingKeepsBothTabsTours)
{
    auto tour = [](const std::string& id, const std::string& total) {
        TourGuardado t;
        t.id = id;
        t.pantallas.push_back({"Fixed Balls", "", total, total});
        t.scoretotal = total;
        t.fecha = "4/1/2027";
        return t;
    };
    const RankingTour base = contour(RankingTour{}, tour("1", "300"));
    // Both tabs give their new tour the id 2, so the id alone cannot decide that two tours are the
    // same.
    const auto ours = textorankingtour(contour(base, tour("2", "900")));
    const auto theirs = textorankingtour(contour(base, tour("2", "500")));
    const auto merged = mezclar(kRankingTour, textorankingtour(base), ours, theirs);
    ASSERT_TRUE(merged);
    const auto r = rankingtourdeltexto(*merged);
    ASSERT_TRUE(r);
    std::vector<std::string> totales, puestos;
    for (const auto& t : r->tours) {
        totales.push_back(t.scoretotal);
        puestos.push_back(t.ranking);
    }
    EXPECT_EQ(totales, (std::vector<std::string>{"900", "500", "300"}));
    EXPECT_EQ(puestos, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(r->puntuacionmaxima, "900");
}

TEST(MezclaGuardados, SettingsKeepEachTabsChangedLines)
{
    // Both value lines use the same tag, so only their position tells them apart: this tab changes
    // the first, the other tab the second.
    const std::string own = "<settings>\n<actual>2</actual>\n<actual>1</actual>\n</settings>\n";
    const std::string ours = "<settings>\n<actual>3</actual>\n<actual>1</actual>\n</settings>\n";
    const std::string theirs = "<settings>\n<actual>2</actual>\n<actual>0</actual>\n</settings>\n";
    EXPECT_EQ(mezclar("settings.xml", own, ours, theirs),
              "<settings>\n<actual>3</actual>\n<actual>0</actual>\n</settings>\n");
    // The other tab's file has another layout: lines cannot be matched, so nothing is merged.
    EXPECT_EQ(mezclar("settings.xml", own, ours, "<settings>\n</settings>\n"), std::nullopt);
}

TEST(MezclaGuardados, OtherFilesAndDamagedCopiesAreNotMerged)
{
    // The three copies are identical and well formed, so in the next two checks only the file name
    // can cause the refusal; a folder in front of a ranking's name is enough.
    const auto bueno = ranking({{10, "1/1/2026"}});
    EXPECT_EQ(mezclar("tourencurso.xml", bueno, bueno, bueno), std::nullopt);
    EXPECT_EQ(mezclar("replays/puntuacion_bolas.xml", bueno, bueno, bueno), std::nullopt);
    EXPECT_EQ(mezclar(kPantalla, bueno, bueno, "<puntuaciones><pantalla"), std::nullopt);
}

} // namespace
