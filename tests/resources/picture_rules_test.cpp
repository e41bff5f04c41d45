// The pictures agree with the rules the game judges shots on: gun sights at the shot points, the duck over
// its hit profile, the ball two radii across, the plate and the can on their bodies, the birds facing their way
// through one wing cycle, the scroll mask's border and the colours of the time bars; the HUD's two labels
// letter alike; the info page leaves room for the buttons laid over it; the share panels dim the window
// around a card in their network's colour; the pause button is a plate under its glyph; the loading glint is
// a soft light, mostly clear.

#include "resource_test_support.h"
#include "manifest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using restest::resource_dir;

// A decoded picture as 8-bit RGBA, straight (not premultiplied) alpha.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
    int r(int x, int y) const { return at(x, y)[0]; }
    int g(int x, int y) const { return at(x, y)[1]; }
    int b(int x, int y) const { return at(x, y)[2]; }
    int a(int x, int y) const { return at(x, y)[3]; }
};

Picture load(const std::string& name) {
    Picture p;
    SDL_Surface* raw = IMG_Load((resource_dir() / name).c_str());
    EXPECT_NE(raw, nullptr) << name << ": " << IMG_GetError();
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.w = s->w;
    p.h = s->h;
    p.px.resize(static_cast<std::size_t>(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                    static_cast<std::size_t>(p.w) * 4, &p.px[static_cast<std::size_t>(y) * p.w * 4]);
    SDL_FreeSurface(s);
    return p;
}

// Hue in degrees (0..360) and saturation (0..1) of a colour.
std::pair<double, double> hue_saturation(double r, double g, double b) {
    double hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
    if (c <= 0) return {0, 0};
    double h = hi == r ? std::fmod((g - b) / c + 6, 6) : hi == g ? (b - r) / c + 2 : (r - g) / c + 4;
    return {h * 60, c / hi};
}

// The bright red of a sight dot or a bullseye (not the orange of a bill or brass seen through a glow).
bool bright_red(const Picture& p, int x, int y) {
    auto [hue, sat] = hue_saturation(p.r(x, y), p.g(x, y), p.b(x, y));
    return p.a(x, y) > 240 && p.r(x, y) > 150 && sat > 0.6 && std::abs(std::remainder(hue, 360.0)) < 10;
}

TEST(PictureRules, GunSightSitsAtTheShotPoint) {
    // The weapons table: picture size in units and the shot point relative to the picture's centre.
    struct Case { const char* file; double units_w, units_h, shot_x, shot_y; };
    const Case cases[] = {
        {"armaperdigones.png", 1257, 791, -2, -290},
        {"armasuperpuesta.png", 1272, 745, -42, -301},
        {"armaplana.png", 1242, 839, 38, -292},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture p = load(c.file);
        ASSERT_GT(p.w, 0);
        const double k = p.w / c.units_w;  // pixels per unit
        EXPECT_GE(k, 2.0) << "weapons are drawn at twice their unit size";
        EXPECT_NEAR(p.h, c.units_h * k, 1.0) << "aspect ratio of the table's size";
        // The sight's red dot: saturated red, opaque.
        double sx = 0, sy = 0;
        int n = 0, x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (bright_red(p, x, y)) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GT(n, 0) << "no red sight dot";
        EXPECT_LE((x1 - x0 + 1) / k, 12.0) << "one small dot";
        EXPECT_LE((y1 - y0 + 1) / k, 12.0) << "one small dot";
        EXPECT_NEAR(sx / n, p.w / 2.0 + c.shot_x * k, 0.5 * k);
        EXPECT_NEAR(sy / n, p.h / 2.0 + c.shot_y * k, 0.5 * k);
    }
}

// The duck's hit profile: 17 columns of 10 units, how far the duck reaches below (+) and above (-) its centre.
constexpr int kBelow[17] = {6, 13, 17, 20, 28, 35, 37, 39, 39, 39, 37, 37, 35, 33, 22, 0, 0};
constexpr int kAbove[17] = {-4, -8, -8, -9, -11, -14, -17, -19, -19, -18, -27, -36, -39, -36, -23, -19, -18};

// The game's test: column by rounding halves upward, then the column's reach.
bool in_profile(double ux, double uy) {
    int c = static_cast<int>(std::floor(9 + ux / 10 + 0.5));
    if (c < 1 || c > 17) return false;
    return (uy >= 0 && uy <= kBelow[c - 1]) || (uy <= 0 && uy >= kAbove[c - 1]);
}

// Whether every point of the square of half-side m units around (ux, uy) is inside (want true) or outside.
bool square_all(double ux, double uy, double m, bool want) {
    for (double dy = -m; dy <= m; dy += 1)
        for (double dx = -m; dx <= m; dx += 1)
            if (in_profile(ux + dx, uy + dy) != want) return false;
    return true;
}

TEST(PictureRules, DuckCoversItsHitProfile) {
    // The resting duck and the frame a side hit ends on; both are shot at with the profile.
    for (const char* file : {"pato1.png", "patolat15.png"}) {
        SCOPED_TRACE(file);
        Picture p = load(file);
        ASSERT_GT(p.w, 0);
        // One unit is one pixel of the picture (it is drawn at its own size times the duck's scale).
        EXPECT_GE(p.w, 170);
        EXPECT_GE(p.h, 78);
        int holes = 0, spill = 0, inside = 0;
        std::string first_hole, first_spill;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                double ux = x + 0.5 - p.w / 2.0, uy = y + 0.5 - p.h / 2.0;
                std::string where = std::to_string(ux) + ", " + std::to_string(uy);
                if (square_all(ux, uy, 3, true)) {
                    ++inside;
                    if (p.a(x, y) < 200 && holes++ == 0) first_hole = where;
                } else if (square_all(ux, uy, 4, false) && p.a(x, y) > 8 && spill++ == 0) {
                    first_spill = where;
                }
            }
        EXPECT_EQ(holes, 0) << "pixels left clear inside the profile, the first at unit " << first_hole;
        EXPECT_EQ(spill, 0) << "pixels drawn well outside the profile, the first at unit " << first_spill;
        EXPECT_GT(inside, 5000);
    }
}

TEST(PictureRules, DuckBullseyeMarksTheDeadCentre) {
    // A dead-centre hit is a shot within 10 units of the duck's centre: the painted red ring is that circle.
    Picture p = load("pato1.png");
    ASSERT_GT(p.w, 0);
    double sx = 0, sy = 0, far = 0;
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (bright_red(p, x, y)) {
                double ux = x + 0.5 - p.w / 2.0, uy = y + 0.5 - p.h / 2.0;
                sx += ux, sy += uy, ++n;
                far = std::max(far, std::hypot(ux, uy));
            }
    ASSERT_GT(n, 0) << "no red ring";
    EXPECT_NEAR(sx / n, 0, 0.75);
    EXPECT_NEAR(sy / n, 0, 0.75);
    EXPECT_LE(far, 10.5);
    EXPECT_GE(far, 8.5);
}

TEST(PictureRules, BallIsAnOpaqueDiscTwoRadiiAcross) {
    Picture p = load("bolafutbolin.png");
    ASSERT_GT(p.w, 0);
    ASSERT_EQ(p.w, p.h);
    const double r = p.w / 2.0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            if (d <= r - 1) {
                ASSERT_EQ(p.a(x, y), 255) << "inside the disc at " << x << "," << y;
            } else if (d >= r + 0.5) {
                ASSERT_LE(p.a(x, y), 3) << "outside the disc at " << x << "," << y;
            }
        }
    // The disc touches all four edges: its widest row and column run from edge to edge.
    const int m = p.w / 2;
    for (auto [x, y] : {std::pair{0, m}, {p.w - 1, m}, {m, 0}, {m, p.h - 1}})
        EXPECT_GE(p.a(x, y), 200) << "edge pixel " << x << "," << y;
}

TEST(PictureRules, ScrollMaskHasItsEightPixelBlackBorder) {
    Picture p = load("circlemask2.png");
    ASSERT_EQ(p.w, 200);
    ASSERT_EQ(p.h, 200);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            bool border = std::min({x, y, p.w - 1 - x, p.h - 1 - y}) < 8;
            int want = border ? 0 : 255;
            ASSERT_EQ(p.a(x, y), 255) << x << "," << y;
            ASSERT_TRUE(p.r(x, y) == want && p.g(x, y) == want && p.b(x, y) == want)
                << (border ? "border" : "inside") << " pixel " << x << "," << y << " is " << p.r(x, y) << ","
                << p.g(x, y) << "," << p.b(x, y);
        }
}

TEST(PictureRules, TimeBarsAreGreenYellowAndRed) {
    struct Case { const char* file; double hue; };
    const Case cases[] = {{"tiempoverde.png", 120}, {"tiempoamarillo.png", 55}, {"tiemporojo.png", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture p = load(c.file);
        ASSERT_GT(p.w, 0);
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.a(x, y) == 255) r += p.r(x, y), g += p.g(x, y), b += p.b(x, y), ++n;
        // The bar fills its picture but for the rounded ends.
        EXPECT_GT(n, 0.9 * p.w * p.h);
        ASSERT_GT(n, 0);
        auto [hue, sat] = hue_saturation(r / n, g / n, b / n);
        double off = std::abs(std::remainder(hue - c.hue, 360.0));
        EXPECT_LE(off, 15) << "hue " << hue;
        EXPECT_GE(sat, 0.5);
    }
}

// Rows from the first to the last one holding opaque lettering, or {-1, -1} when there is none.
std::pair<int, int> ink_rows(const Picture& p) {
    int top = -1, bottom = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.a(x, y) > 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

TEST(PictureRules, TimeAndScoreLabelsLetterAtOneSize) {
    // Side by side on the score bar at one height: letters of one size start on the same row, whatever the
    // width each label is given in its language. Descenders may differ, so only the tops are compared, and
    // the heights must be close.
    for (const auto& lang : restest::manifest().languages) {
        SCOPED_TRACE(lang);
        Picture time = load(lang + "/time.png"), score = load(lang + "/score.png");
        ASSERT_GT(time.w, 0);
        ASSERT_GT(score.w, 0);
        ASSERT_EQ(time.h, score.h);
        auto [t0, t1] = ink_rows(time);
        auto [s0, s1] = ink_rows(score);
        ASSERT_GE(t0, 0) << "no lettering in time.png";
        ASSERT_GE(s0, 0) << "no lettering in score.png";
        EXPECT_LE(std::abs(t0 - s0), 2) << "tops at rows " << t0 << " and " << s0;
        double ht = t1 - t0 + 1, hs = s1 - s0 + 1;
        EXPECT_LE(std::max(ht, hs) / std::min(ht, hs), 1.35) << "heights " << ht << " and " << hs;
        EXPECT_GE(std::min(ht, hs), 0.2 * time.h) << "lettering too small to read";
    }
}

// Bounds of the pixels more opaque than `alpha`: x0, y0, x1, y1 (inclusive), or all -1 when there are none.
struct Box { int x0 = -1, y0 = -1, x1 = -1, y1 = -1; };
Box opaque_box(const Picture& p, int alpha = 128) {
    Box b;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.a(x, y) > alpha) {
                if (b.x0 < 0 || x < b.x0) b.x0 = x;
                if (b.y0 < 0) b.y0 = y;
                b.x1 = std::max(b.x1, x);
                b.y1 = y;
            }
    return b;
}

TEST(PictureRules, PlateAndCansFillTheirBodies) {
    // The plate is drawn 3R x R and is exactly as wide as its picture; a can's picture (at the can's scale) holds
    // its body, the box of 70 x 134 units about its centre, with a narrow rim for the outline.
    struct Case { const char* file; double body_w, body_h, slack; };
    const Case cases[] = {{"plato.png", 150, 50, 3}, {"lata.png", 70, 134, 3}, {"latatocada.png", 70, 134, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture p = load(c.file);
        ASSERT_GT(p.w, 0);
        Box b = opaque_box(p);
        ASSERT_GE(b.x0, 0) << "nothing drawn";
        const double w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        EXPECT_NEAR(w, c.body_w, c.slack);
        EXPECT_LE(h, c.body_h + c.slack);
        EXPECT_GE(h, c.body_h * 0.8);
        EXPECT_NEAR((b.x0 + b.x1 + 1) / 2.0, p.w / 2.0, c.slack) << "centred";
    }
    Picture plate = load("plato.png");
    EXPECT_NEAR(static_cast<double>(plate.w) / plate.h, 3.0, 0.01) << "3R x R";
}

// The bill's yellow: where a bird's head is.
double bill_x(const Picture& p) {
    double sx = 0;
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            auto [hue, sat] = hue_saturation(p.r(x, y), p.g(x, y), p.b(x, y));
            if (p.a(x, y) > 240 && sat > 0.6 && hue > 35 && hue < 50 && p.r(x, y) > 200) sx += x + 0.5, ++n;
        }
    return n ? sx / n : -1;
}

TEST(PictureRules, BirdsFaceTheWayTheyFly) {
    // The "izq" bird enters at the left edge and flies right; the "der" bird flies left. Struck or not.
    struct Case { const char* file; int way; };
    const Case cases[] = {{"pajaroizq1.png", 1}, {"pajaroizq34.png", 1}, {"pajarotocadoizq.png", 1},
                          {"pajaroder1.png", -1}, {"pajaroder34.png", -1}, {"pajarotocadoder.png", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture p = load(c.file);
        ASSERT_GT(p.w, 0);
        double x = bill_x(p);
        ASSERT_GE(x, 0) << "no bill";
        EXPECT_GT(c.way * (x - p.w / 2.0), p.w * 0.25) << "bill at x " << x;
    }
}

TEST(PictureRules, BirdFramesFlapOneWingCycle) {
    // How far the wing reaches up or down, as the sum of the picture's top and bottom opaque rows: least on
    // frame 1 (wing up), most half-way (wing down), back again by frame 66, one small step a frame, so that
    // 66 -> 1 (and the odd and every-third frame lists) loop without a jump.
    for (const char* side : {"pajaroizq", "pajaroder"}) {
        SCOPED_TRACE(side);
        std::vector<int> reach;
        for (int f = 1; f <= 66; ++f) {
            Picture p = load(std::string(side) + std::to_string(f) + ".png");
            ASSERT_GT(p.w, 0);
            Box b = opaque_box(p);
            reach.push_back(b.y0 + b.y1);
        }
        const int low = *std::min_element(reach.begin(), reach.end());
        const int high = *std::max_element(reach.begin(), reach.end());
        EXPECT_LE(reach[0], low + 1) << "wing up on frame 1";
        EXPECT_GE(high - low, 40) << "the wing hardly moves";
        double mid = 0;
        int n = 0;
        for (int i = 0; i < 66; ++i)
            if (reach[i] >= high - 1) mid += i + 1, ++n;
        mid /= n;
        EXPECT_NEAR(mid, 34, 3) << "wing down half-way through";
        int biggest_step = 0;
        for (int i = 0; i < 66; ++i) {
            const int next = reach[(i + 1) % 66];
            biggest_step = std::max(biggest_step, std::abs(next - reach[i]));
            if (i + 1 < mid - 2) {
                EXPECT_LE(reach[i], next + 1) << "frame " << i + 1 << " on the downstroke";
            } else if (i + 1 > mid + 2 && i + 1 < 66) {
                EXPECT_GE(reach[i], next - 1) << "frame " << i + 1 << " on the upstroke";
            }
        }
        EXPECT_LE(biggest_step, 12) << "a jump in the cycle";
        EXPECT_LE(std::abs(reach[65] - reach[0]), 4) << "frame 66 leads back into frame 1";
    }
}

// Whether any pixel of rows [from, to] is more than half opaque.
bool ink_in_rows(const Picture& p, int from, int to) {
    for (int y = std::max(0, from); y <= std::min(p.h - 1, to); ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.a(x, y) > 128) return true;
    return false;
}

TEST(PictureRules, InfoPageLeavesRoomForItsButtonsUnderTheirLines) {
    // The pages are stacked 20 units below the top of the scroll content, the first 1674 units tall, so the
    // fan-page and e-mail buttons (110 units square), centred 1674 + a and 1674 + b units down the content,
    // stand a - 20 and b - 20 units down the second page, and the credit badge (90 units tall), centred 3622
    // units down, at 1928. Each stands on a clear band with its line of text just above.
    const struct { const char* lang; int a, b; } cases[] = {
        {"spanish", 220, 580}, {"english", 220, 560}, {"chino", 225, 585}, {"indonesio", 220, 582},
        {"frances", 210, 545}, {"portugues", 250, 575}, {"italiano", 250, 580}, {"catala", 220, 560},
        {"ruso", 220, 575}, {"turco", 210, 565}, {"aleman", 240, 540},
    };
    ASSERT_EQ(std::size(cases), restest::manifest().languages.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        Picture p = load(std::string(c.lang) + "/infogame2.png");
        ASSERT_EQ(p.w, 749);
        for (auto [centre, half, above] : {std::tuple{c.a - 20, 55, 110}, std::tuple{c.b - 20, 55, 130}, std::tuple{1928, 45, 130}}) {
            EXPECT_FALSE(ink_in_rows(p, centre - half, centre + half)) << "text under the button at " << centre;
            EXPECT_TRUE(ink_in_rows(p, centre - half - above, centre - half - 1)) << "no line above the button at " << centre;
        }
    }
}

// Opaque pixels of the network's own blue: saturated, within a few degrees of its hue.
int pixels_of_hue(const Picture& p, double hue) {
    int n = 0;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2) {
            auto [h, sat] = hue_saturation(p.r(x, y), p.g(x, y), p.b(x, y));
            if (p.a(x, y) > 240 && sat > 0.4 && std::abs(h - hue) < 5) ++n;
        }
    return n;
}

TEST(PictureRules, SharePanelsDimTheWindowAroundACentredCardOfTheirNetwork) {
    struct Network { const char* prefix; double hue, other_hue; };
    // Facebook's blue 0x3B5998 and Twitter's 0x1DA1F2.
    const Network networks[] = {{"facebook", 220.6, 202.8}, {"tweet", 202.8, 220.6}};
    const char* states[] = {"_sending.png", "_success_sent.png", "_fail_sent.png", "_already_sent.png"};
    std::map<std::uint64_t, std::string> seen;  // pixel hash: picture
    for (const std::string& lang : restest::manifest().languages) {
        for (const Network& net : networks) {
            for (const char* state : states) {
                const std::string name = lang + "/" + net.prefix + state;
                SCOPED_TRACE(name);
                Picture p = load(name);
                ASSERT_GT(p.w, 0);
                // The ranking shows through, dimmed, beside and above and below the card.
                for (auto [x, y] : {std::pair{p.w / 20, p.h / 2}, std::pair{p.w - p.w / 20, p.h / 2},
                                    std::pair{p.w / 2, p.h / 30}, std::pair{p.w / 2, p.h - p.h / 30}}) {
                    EXPECT_GT(p.a(x, y), 80) << "at " << x << "," << y;
                    EXPECT_LT(p.a(x, y), 230) << "at " << x << "," << y;
                    EXPECT_LT(p.r(x, y) + p.g(x, y) + p.b(x, y), 3 * 80) << "at " << x << "," << y;
                }
                // An opaque card across the middle row, centred, leaving the backdrop on both sides.
                int left = -1, right = -1;
                for (int x = 0; x < p.w; ++x)
                    if (p.a(x, p.h / 2) == 255) {
                        if (left < 0) left = x;
                        right = x;
                    }
                ASSERT_GE(left, 0);
                EXPECT_NEAR(left, p.w - 1 - right, p.w / 100.0);
                EXPECT_GT(right - left, p.w * 0.4);
                EXPECT_LT(right - left, p.w * 0.8);
                // The network's mark in its own blue, not the other network's.
                const int own = pixels_of_hue(p, net.hue), other = pixels_of_hue(p, net.other_hue);
                EXPECT_GT(own, p.w * p.h / 4 / 100) << own << " pixels of the network's blue";
                EXPECT_GT(own, 5 * other) << other << " pixels of the other network's blue";
                std::uint64_t hash = 1469598103934665603ull;
                for (std::uint8_t byte : p.px) hash = (hash ^ byte) * 1099511628211ull;
                // Each state reads differently in each language: no two panels are the same picture.
                auto [it, fresh] = seen.emplace(hash, name);
                EXPECT_TRUE(fresh) << "the same picture as " << it->second;
            }
        }
    }
}

TEST(PictureRules, PauseButtonIsAPlateUnderItsGlyph) {
    // Both states: the plate fills the picture to its edges (the whole button takes the touch and reads as one),
    // and the two light bars stand at its middle, flanking a dark gap between them.
    for (const char* file : {"pause.png", "pause_sel.png"}) {
        SCOPED_TRACE(file);
        Picture p = load(file);
        ASSERT_GT(p.w, 0);
        int opaque = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) opaque += p.a(x, y) > 240;
        EXPECT_GE(opaque, 0.85 * p.w * p.h) << "no plate around the glyph";
        Box b = opaque_box(p);
        EXPECT_LE(b.x0, p.w / 20);
        EXPECT_GE(b.x1, p.w - 1 - p.w / 20);
        auto luma = [&](int x, int y) { return 0.2126 * p.r(x, y) + 0.7152 * p.g(x, y) + 0.0722 * p.b(x, y); };
        const int y = p.h / 2;
        const double left = luma(static_cast<int>(p.w * 0.37), y), right = luma(static_cast<int>(p.w * 0.63), y);
        const double gap = luma(p.w / 2, y), plate = luma(p.w / 8 + 4, y);
        EXPECT_GT(left, 160);
        EXPECT_GT(right, 160);
        EXPECT_LT(gap, left - 80) << "the bars run together";
        EXPECT_LT(plate, left - 60) << "the bars do not stand out from the plate";
    }
}

TEST(PictureRules, LoadingGlintIsASoftLightAndMostlyClear) {
    // In every language: at least three quarters of the band are clear (alpha under 10 %), no pixel is more than
    // 60 % opaque and none is dark (a light over the plaque, not a second bar), and the light lies in the left
    // half, which the scene's half-width slide carries across the plaque without leaving it.
    for (const auto& lang : restest::manifest().languages) {
        SCOPED_TRACE(lang);
        Picture p = load(lang + "/loadingfondo.png");
        ASSERT_GT(p.w, 0);
        int clear = 0, most = 0;
        double lit_x = 0, lit = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const int a = p.a(x, y);
                clear += a < 26;
                most = std::max(most, a);
                if (a >= 26) {
                    EXPECT_GT(std::min({p.r(x, y), p.g(x, y), p.b(x, y)}), 200) << x << "," << y;
                    lit_x += static_cast<double>(a) * x;
                    lit += a;
                }
            }
        EXPECT_GE(clear, 0.75 * p.w * p.h);
        EXPECT_LE(most, 153);
        ASSERT_GT(lit, 0) << "no glint";
        EXPECT_LT(lit_x / lit, p.w / 2.0);
        EXPECT_GT(lit_x / lit, p.w * 0.1);
    }
}

} // namespace
