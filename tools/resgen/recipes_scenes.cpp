// Whole-screen pictures and level furniture: backgrounds, shelves, the score bar, time bars, masks.

#include "paint_kit.h"

#include <cmath>

namespace resgen {
namespace {

using namespace kit;

// The booth's back wall: red and cream canvas stripes under a scalloped valance with light bulbs.
void booth_wall(Canvas& c, float w, float h, bool stage_lights) {
    float stripe = w / 16;
    // The paint is a function of position, giving each point its own colour. It captures stripe
    // and h by value, so it does not depend on this function's variables staying alive.
    c.fill(rect(0, 0, w, h), [stripe, h](float x, float y) {
        int band = static_cast<int>(std::floor(x / stripe));
        Color base = band % 2 ? rgb(0xB3262A) : rgb(0xF3E3C3);
        // Folds of the canvas: each stripe is lit in its middle.
        float f = std::fmod(x, stripe) / stripe;
        float fold = 0.88f + 0.12f * std::sin(f * 3.14159f);
        // Two factors multiply: the fold goes from 0.88 at a stripe's edges to 1 in its middle,
        // and the height factor from 0.72 at the top to 1 at the bottom. A seam at the very top
        // gets about 0.63 of the base colour, the middle of a stripe at the bottom all of it.
        return shade(base, fold * (0.72f + 0.28f * (y / h)));
    });
    // Light from above, darker at the corners.
    c.fill(rect(0, 0, w, h), radial({w / 2, h * 0.15f}, w * 0.75f,
                                    {{0, rgb(0xFFF2C0, 0.18f)}, {0.6f, rgb(0x000000, 0.0f)}, {1, rgb(0x000000, 0.45f)}}));
    // Valance with scallops and bulbs.
    float vh = h * 0.1f;
    c.fill(rect(0, 0, w, vh), linear({0, 0}, {0, vh}, {{0, rgb(0x7E1B16)}, {1, kRed}}));
    int n = 12;
    float sw = w / n;
    for (int i = 0; i < n; ++i) {
        // The circle is centred on the valance's lower edge, and the rectangle keeps only the half
        // below it. The gold band painted after the loop covers the straight top of each scallop's
        // outline.
        Shape sc = intersect(circle(sw * (i + 0.5f), vh, sw / 2), rect(sw * i, vh, sw, sw / 2));
        c.fill(sc, linear({0, vh}, {0, vh + sw / 2}, {{0, kRed}, {1, kRedDark}}));
        c.stroke(sc, h * 0.004f, solid(kGold));
    }
    c.fill(rect(0, vh - h * 0.012f, w, h * 0.012f), solid(kGold));
    // Counting to 2n inclusive gives 25 bulbs, one over each scallop's middle and one over each
    // joint. The first and last are centred on the picture's edges, where the posts are painted
    // over them afterwards.
    for (int i = 0; i <= 2 * n; ++i) {
        float bx = i * w / (2 * n), by = vh * 0.45f, r = h * 0.012f;
        if (stage_lights) c.fill(circle(bx, by, r * 4), radial({bx, by}, r * 4, {{0, rgb(0xFFE9A0, 0.6f)}, {1, rgb(0xFFE9A0, 0.f)}}));
        c.fill(circle(bx, by, r), radial({bx - r * 0.3f, by - r * 0.3f}, r * 1.4f, {{0, rgb(0xFFFFF0)}, {1, rgb(0xF7C948)}}));
    }
    // Wooden posts framing the wall.
    float pw = w * 0.035f;
    for (float px : {0.f, w - pw}) {
        // Adding the post's x to the seed gives the two posts different seeds: with w = 1000 the
        // left one adds 0 and the right one 965.
        c.fill(rect(px, 0, pw, h), wood(kWoodDark, h * 0.02f, seed_of("post") + static_cast<unsigned>(px)));
        c.fill(rect(px, 0, pw, h), linear({px, 0}, {px + pw, 0}, {{0, rgb(0x000000, 0.3f)}, {0.4f, rgb(0xFFFFFF, 0.12f)}, {1, rgb(0x000000, 0.35f)}}));
    }
}

// fondobolas: the back wall of the ball and duck booth.
const RegisterRecipe booth("booth", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    booth_wall(c, w, h, true);
    // Bunting across the wall.
    for (int row = 0; row < 2; ++row) {
        float y0 = h * (0.2f + 0.05f * row);
        const int colours[] = {0xF4C542, 0x2F7FC1, 0x3FA34D, 0xFFFFFF, 0xE8584A};
        for (int i = 0; i < 20; ++i) {
            float x = w * (0.05f + 0.9f * i / 20.f), x2 = x + w * 0.9f / 20.f;
            float sag = std::sin((i + 0.5f) / 20.f * 3.14159f) * h * 0.05f;
            float yy = y0 + sag;
            // Each pennant is pulled in by 3 pixels on both sides, leaving 6 between neighbours.
            // Adding row to the colour index starts the second row one colour later, so pennants
            // above each other differ.
            c.fill(polygon({{x + 3, yy}, {x2 - 3, yy}, {(x + x2) / 2, yy + h * 0.05f}}), solid(rgb(colours[(i + row) % 5])), 1.f, 0.9f);
        }
        c.stroke(segment(w * 0.05f, y0, w * 0.95f, y0, 0), h * 0.003f, solid(rgb(0x3B1E0C, 0.7f)));
    }
    return c;
});

// A wooden shelf plank across the booth whose top edge is at y.
void shelf_plank(Canvas& c, float x0, float x1, float y, float t, unsigned seed) {
    shadow(c, rect(x0, y, x1 - x0, t), 0, t * 0.5f, t * 0.6f, 0.5f);
    c.fill(rect(x0, y, x1 - x0, t), wood(kWood, t * 0.25f, seed));
    c.fill(rect(x0, y, x1 - x0, t * 0.25f), solid(rgb(0xFFFFFF, 0.22f)));
    c.fill(rect(x0, y + t * 0.8f, x1 - x0, t * 0.2f), solid(rgb(0x000000, 0.25f)));
    c.stroke(rect(x0, y, x1 - x0, t), t * 0.1f, solid(kInk));
    for (float x : {x0 + t, x1 - t}) nail(c, x, y + t * 0.5f, t * 0.18f);
}

// The booth counter, from y down to the picture's bottom: planks with a red and gold trim.
void counter(Canvas& c, float w, float y, float h) {
    c.fill(rect(0, y, w, h - y), wood(rgb(0x9A5A2A), (h - y) * 0.04f + 4, seed_of("counter")));
    for (int i = 1; i < 8; ++i) c.fill(rect(w * i / 8.f - 2, y, 4, h - y), solid(rgb(0x3B1E0C, 0.5f)));
    float trim = (h - y) * 0.08f;
    // The cap stops the trim from growing with a long counter. With h = 606 and y = 530 the trim
    // is 6.1, under the cap of 15.2; with h = 900 and the same y it would be 29.6 and is held at
    // 22.5.
    trim = std::min(trim, h * 0.025f);
    c.fill(rect(0, y, w, trim), linear({0, y}, {0, y + trim}, {{0, kRed}, {1, kRedDark}}));
    c.fill(rect(0, y + trim, w, trim * 0.3f), solid(kGold));
    c.fill(rect(0, y, w, trim * 3), linear({0, y}, {0, y + trim * 3}, {{0, rgb(0x000000, 0.0f)}, {1, rgb(0x000000, 0.0f)}}));
    c.stroke(segment(0, y, w, y, 0), trim * 0.25f, solid(kInk));
}

// soporte rows=GY,GY,... grid=HEIGHT: the shelves of a ball level, on a design grid 822 wide and 606 high;
// a taller grid keeps the same shelves and lengthens the counter below.
const RegisterRecipe shelves("shelves", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float grid_h = ctx.num("grid", 606);
    // This one scale sets every vertical position and the plank thickness; horizontal positions
    // are fractions of w instead. To keep the shelves at the same pixels, a taller grid needs a
    // picture taller in the same ratio.
    float k = h / grid_h;          // pixels per grid unit vertically
    float s = 25.f / 6.f * 606.f / 640.f;  // peg radius in grid units
    Canvas c(ctx.w(), ctx.h());
    float t = 16 * k;
    unsigned seed = seed_of("shelf");
    for (float gy : {248.f, 336.f, 424.f}) {
        // The plank's top lies one peg diameter, 2s or about 7.9 units, below the row's own
        // coordinate. The row at 248 therefore gets its plank at 255.9 units, which is 511.8
        // pixels when k is 2. Changing s moves all three shelves.
        float y = (gy + 2 * s) * k;
        shelf_plank(c, w * 0.03f, w * 0.97f, y, t, seed++);
        // Brackets under the plank.
        for (float bx : {w * 0.12f, w * 0.5f, w * 0.88f}) {
            Shape b = polygon({{bx - t * 0.3f, y + t}, {bx + t * 0.3f, y + t}, {bx + t * 0.3f, y + t * 2.6f}});
            c.fill(b, solid(rgb(0x5A3416)));
        }
    }
    // The counter starts at a fixed 530 units, so only its length follows the grid: 76 units on
    // the default 606, 170 on a grid of 700. The lowest shelf's brackets end near 473, clear of
    // it.
    counter(c, w, 530 * k, h);
    return c;
});

// soporte_madera: the board along the bottom of the duck lane, with waves painted on it.
const RegisterRecipe board("board", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    c.fill(rect(0, h * 0.12f, w, h * 0.88f), wood(rgb(0x8C5428), h * 0.05f, seed_of("board")));
    // Painted water in front of the ducks.
    int waves = 14;
    Shape water = rect(0, h * 0.3f, w, h * 0.7f);
    // Each crest has a radius of 0.52 of the spacing, slightly more than half, so neighbouring
    // circles overlap and the water's top edge has no breaks.
    for (int i = 0; i < waves; ++i) water = unite(water, circle(w * (i + 0.5f) / waves, h * 0.32f, w / waves * 0.52f));
    water = intersect(water, rect(0, 0, w, h * 0.86f));
    c.fill(water, linear({0, 0}, {0, h}, {{0, rgb(0x4FB3E8)}, {1, rgb(0x1D5C9E)}}));
    c.stroke(water, h * 0.03f, solid(rgb(0xFFFFFF, 0.85f)));
    // The water was cut at 0.86h, where this trim begins. Painting the trim after the water's
    // white outline hides the part of that outline which spills below the cut.
    c.fill(rect(0, h * 0.86f, w, h * 0.14f), linear({0, h * 0.86f}, {0, h}, {{0, kRed}, {1, kRedDark}}));
    c.fill(rect(0, h * 0.86f, w, h * 0.025f), solid(kGold));
    return c;
});

// fondoscore: the level's score bar, a dark lacquered strip with a gold rim.
const RegisterRecipe score_bar("score_bar", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    Shape bar = rounded_rect(h * 0.06f, h * 0.06f, w - h * 0.12f, h * 0.88f, h * 0.3f);
    c.fill(bar, linear({0, 0}, {0, h}, {{0, rgb(0x4A2A14, 0.92f)}, {1, rgb(0x1E0F06, 0.92f)}}));
    c.stroke(grow(bar, -h * 0.08f), h * 0.05f, solid(rgb(0xF4C542, 0.9f)));
    c.stroke(bar, h * 0.06f, solid(kInk));
    return c;
});

// pause_plate [state=pressed]: the level's pause button, a plate in the score bar's colours (dark wood, gold
// rim, black edge) with two cream bars; pressed, red lacquer with golden bars. It fills its picture, so that
// the whole 44 units the game shows it at read as the button and take the touch.
const RegisterRecipe pause_plate("pause_plate", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    bool pressed = ctx.arg("state") == "pressed";
    Canvas c(ctx.w(), ctx.h());
    // The margin is half of the 0.06h black edge, so an edge centred on the plate's outline just
    // reaches the picture's border: for h = 100 the margin is 3 and the edge 6 thick.
    const float m = h * 0.03f;
    Shape plate = rounded_rect(m, m, w - 2 * m, h - 2 * m, h * 0.26f);
    Color top = pressed ? rgb(0xE0483A) : rgb(0x5A3218), bottom = pressed ? kRedDark : rgb(0x1E0F06);
    c.fill(plate, linear({0, 0}, {0, h}, {{0, top}, {1, bottom}}));
    c.stroke(grow(plate, -h * 0.09f), h * 0.05f, solid(rgb(0xF4C542, 0.95f)));
    c.stroke(plate, h * 0.06f, solid(kInk));
    Color glyph = pressed ? kGold : kCream;
    for (float dx : {-0.13f, 0.13f}) {
        // Bar widths and positions follow w, heights follow h. The bars cover 0.30w to 0.44w and
        // 0.56w to 0.70w, leaving 0.12w between them.
        Shape bar = rounded_rect(w * (0.5f + dx) - w * 0.07f, h * 0.27f, w * 0.14f, h * 0.46f, w * 0.03f);
        c.fill(translated(bar, 0, h * 0.03f), solid(rgb(0x000000, 0.45f)), h * 0.03f);
        c.fill(bar, solid(glyph));
        c.stroke(bar, std::max(1.f, h * 0.02f), solid(kInk));
    }
    return c;
});

// time_bar color=green|yellow|red|track: the clock bar and the groove it runs in.
const RegisterRecipe time_bar("time_bar", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    std::string kind = ctx.arg("color");
    Shape bar = rounded_rect(0, 0, w, h, h / 2);
    if (kind == "track") {
        c.fill(bar, linear({0, 0}, {0, h}, {{0, rgb(0x0E0703)}, {1, rgb(0x3A2412)}}));
        // Moving the outline in by one pixel lets the two-pixel rim lie fully inside the picture;
        // on the bar's own outline, which touches the border, half of it would be cut off.
        c.stroke(grow(bar, -1), 2, solid(rgb(0xF4C542, 0.6f)));
        return c;
    }
    int hex = kind == "green" ? 0x35C24A : kind == "yellow" ? 0xF6D32D : 0xE0312B;
    Color base = rgb(hex);
    c.fill(bar, linear({0, 0}, {0, h}, {{0, shade(base, 1.45f)}, {0.45f, base}, {1, shade(base, 0.6f)}}));
    // The gloss stops 0.4h short of each end to stay clear of the round caps, so the bar has to be
    // wider than 0.8h for the strip to have any width.
    c.fill(rounded_rect(h * 0.4f, h * 0.12f, w - h * 0.8f, h * 0.22f, h * 0.11f), solid(rgb(0xFFFFFF, 0.45f)));
    return c;
});

// circlemask: a scroll-view mask, white inside a black border of `border` pixels.
const RegisterRecipe mask("mask", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h()), b = ctx.num("border", 8);
    Canvas c(ctx.w(), ctx.h());
    c.clear(rgb(0x000000));
    // Hard pixel edges: the border is exactly `b` pixels on every side.
    for (int y = 0; y < ctx.h(); ++y)
        for (int x = 0; x < ctx.w(); ++x)
            if (x >= b && y >= b && x < w - b && y < h - b) c.fill(rect(x, y, 1, 1), solid(rgb(0xFFFFFF)), 1.f);
    return c;
});

} // namespace
} // namespace resgen

namespace resgen {
namespace {
using namespace kit;

// Here x and y are the body's centre and s is half its length. The duck faces right and reaches
// from x - s to the beak's tip at x + 1.45s, so it needs more room on that side.
void mini_duck(Canvas& c, float x, float y, float s, Color body) {
    c.fill(ellipse(x, y, s, s * 0.55f), solid(body));
    c.fill(circle(x + s * 0.75f, y - s * 0.55f, s * 0.38f), solid(body));
    c.fill(polygon({{x + s * 1.05f, y - s * 0.6f}, {x + s * 1.45f, y - s * 0.5f}, {x + s * 1.05f, y - s * 0.38f}}), solid(rgb(0xF28C28)));
    c.fill(circle(x + s * 0.85f, y - s * 0.62f, s * 0.08f), solid(rgb(0x111111)));
    c.fill(ellipse(x - s * 0.1f, y - s * 0.05f, s * 0.5f, s * 0.25f), solid(shade(body, 0.8f)));
}

void mini_bird(Canvas& c, float x, float y, float s, Color col) {
    c.fill(ellipse(x, y, s * 0.5f, s * 0.22f), solid(col));
    c.fill(polygon({{x - s * 0.2f, y}, {x + s * 0.1f, y}, {x - s * 0.6f, y - s * 0.7f}}), solid(col));
    c.fill(polygon({{x - s * 0.1f, y}, {x + s * 0.2f, y}, {x + s * 0.5f, y - s * 0.65f}}), solid(shade(col, 1.3f)));
    c.fill(circle(x + s * 0.5f, y - s * 0.08f, s * 0.15f), solid(col));
}

void mini_can(Canvas& c, float x, float y, float s) {
    Shape body = rounded_rect(x - s * 0.35f, y - s * 0.6f, s * 0.7f, s * 1.2f, s * 0.08f);
    c.fill(body, linear({x - s * 0.35f, 0}, {x + s * 0.35f, 0}, {{0, rgb(0x8A9299)}, {0.35f, rgb(0xF2F4F5)}, {1, rgb(0x6B737A)}}));
    c.fill(rect(x - s * 0.35f, y - s * 0.3f, s * 0.7f, s * 0.6f), solid(kRed));
    c.stroke(body, s * 0.05f, solid(kInk));
}

void mini_plate(Canvas& c, float x, float y, float s) {
    c.fill(ellipse(x, y, s, s * 0.33f), linear({0, y - s * 0.3f}, {0, y + s * 0.3f}, {{0, rgb(0xFFA54A)}, {1, rgb(0xB8561A)}}));
    c.stroke(ellipse(x, y, s, s * 0.33f), s * 0.06f, solid(kInk));
}

void sky(Canvas& c, float w, float h, int top, int bottom) {
    c.fill(rect(0, 0, w, h), linear({0, 0}, {0, h}, {{0, rgb(top)}, {1, rgb(bottom)}}));
}

void clouds(Canvas& c, float w, float h, unsigned seed) {
    for (int i = 0; i < 5; ++i) {
        // Position, height and size read the noise at different coordinates, so they do not vary
        // in step. The 0.2w step spreads the five clouds over the width, with the noise only
        // nudging each one.
        float x = w * (0.1f + 0.2f * i + 0.05f * noise(i * 2.f, 0, seed)), y = h * (0.15f + 0.2f * noise(i * 3.f, 1, seed));
        float r = h * (0.06f + 0.03f * noise(i * 5.f, 2, seed));
        Shape cl = unite(unite(circle(x, y, r), circle(x + r * 1.1f, y + r * 0.2f, r * 0.8f)), circle(x - r * 1.1f, y + r * 0.25f, r * 0.7f));
        cl = unite(cl, rounded_rect(x - r * 1.8f, y, r * 3.8f, r * 0.8f, r * 0.4f));
        c.fill(cl, solid(rgb(0xFFFFFF, 0.85f)), r * 0.1f);
    }
}

void hills(Canvas& c, float w, float h, float top, int col) {
    Shape hill = rect(0, h * top + h * 0.08f, w, h);
    // The crests are 0.29w apart and 0.25w in half-width, so they overlap into one ridge. They
    // rise 0.12h from a centre at top + 0.1h, which puts the highest points 0.02h above the top
    // the caller asked for.
    for (int i = 0; i < 4; ++i) hill = unite(hill, ellipse(w * (i + 0.3f) / 3.5f, h * (top + 0.1f), w * 0.25f, h * 0.12f));
    c.fill(hill, linear({0, h * top}, {0, h}, {{0, rgb(col)}, {1, shade(rgb(col), 0.6f)}}));
}

void pine(Canvas& c, float x, float base, float hgt, Color col) {
    c.fill(rect(x - hgt * 0.04f, base - hgt * 0.15f, hgt * 0.08f, hgt * 0.15f), solid(rgb(0x4A2E16)));
    for (int i = 0; i < 3; ++i) {
        // The three tiers start at 0.12, 0.40 and 0.68 of hgt and are each 0.42 high, so every
        // tier covers the tip of the one below. The tree ends at 1.1 times hgt, slightly taller
        // than the argument says.
        float y0 = base - hgt * (0.12f + 0.28f * i), hw = hgt * (0.32f - 0.08f * i);
        c.fill(polygon({{x - hw, y0}, {x + hw, y0}, {x, y0 - hgt * 0.42f}}), solid(shade(col, 0.85f + 0.1f * i)));
    }
}

// preview kind=...: the picture on a screen's selection button and its icon: a glimpse of the level.
void draw_preview(Canvas& c, float w, float h, const std::string& kind) {
    // Seeding from the kind gives a screen's button and its icon the same seed, so their clouds,
    // trees and wood are drawn from the same values.
    unsigned seed = seed_of(kind);
    if (kind == "balls" || kind == "moving" || kind == "crazy" || kind == "ducks" || kind == "crazyducks") {
        float stripe = w / 8;
        c.fill(rect(0, 0, w, h), [stripe](float x, float) {
            return (static_cast<int>(x / stripe) % 2) ? rgb(0xB3262A) : rgb(0xF3E3C3);
        });
        c.fill(rect(0, 0, w, h), radial({w / 2, 0}, w, {{0, rgb(0x000000, 0.f)}, {1, rgb(0x000000, 0.45f)}}));
        if (kind == "ducks" || kind == "crazyducks") {
            for (int i = 0; i < 4; ++i) {
                float x = w * (0.15f + 0.24f * i), y = h * (kind == "ducks" ? 0.55f : 0.4f + 0.2f * (i % 2));
                // The stick goes before its duck so that the body covers the top end. It runs past
                // the bottom of the picture, and the water painted after the loop hides its lower
                // part.
                c.fill(rect(x - h * 0.015f, y, h * 0.03f, h), solid(rgb(0x6E3B18)));
                mini_duck(c, x, y, h * 0.1f, i % 2 ? rgb(0xF6D32D) : rgb(0xFFFFFF));
            }
            c.fill(rect(0, h * 0.78f, w, h * 0.22f), linear({0, h * 0.78f}, {0, h}, {{0, rgb(0x4FB3E8)}, {1, rgb(0x1D5C9E)}}));
        } else {
            for (int row = 0; row < 3; ++row) {
                float y = h * (0.32f + 0.22f * row);
                float dx = kind == "moving" ? (row - 1) * w * 0.06f : 0;
                // The row number stands in for time, freezing the motion at one moment: the sines
                // 0, 0.91 and -0.76 leave the first shelf level, lower the second by about 0.036h
                // and raise the third by 0.030h.
                float dy = kind == "crazy" ? std::sin(row * 2.f) * h * 0.04f : 0;
                c.fill(rect(w * 0.05f + dx, y + dy, w * 0.9f, h * 0.04f), wood(kWood, 3, seed + row));
                for (int i = 0; i < 3 + row; ++i) {
                    // Dividing by the number of balls less one puts the outer two at 0.18w and
                    // 0.82w in every row. Row 1 has four, at 0.18, 0.39, 0.61 and 0.82. Adding dx
                    // keeps them on a shifted shelf.
                    float bx = w * (0.18f + 0.64f * i / (2.f + row)) + dx, r = h * 0.055f;
                    c.fill(circle(bx, y + dy - r, r), radial({bx - r * 0.3f, y + dy - r * 1.3f}, r * 1.6f, {{0, rgb(0xFFFFFF)}, {1, rgb(0xB9A88A)}}));
                }
            }
            if (kind != "balls") {
                for (float ax : {0.12f, 0.88f}) {
                    float ay = h * 0.12f;
                    c.fill(polygon({{w * ax - h * 0.05f, ay}, {w * ax + h * 0.05f, ay}, {w * ax, ay + h * 0.06f}}), solid(kGold));
                }
            }
        }
    } else if (kind == "plates" || kind == "birds") {
        sky(c, w, h, 0x5AB4F0, 0xCDEBFA);
        clouds(c, w, h, seed);
        hills(c, w, h, 0.72f, 0x5DA83C);
        if (kind == "plates") {
            mini_plate(c, w * 0.3f, h * 0.35f, h * 0.09f);
            mini_plate(c, w * 0.62f, h * 0.25f, h * 0.08f);
            mini_plate(c, w * 0.8f, h * 0.5f, h * 0.07f);
        } else {
            mini_bird(c, w * 0.3f, h * 0.35f, h * 0.18f, rgb(0x3B2A20));
            mini_bird(c, w * 0.65f, h * 0.25f, h * 0.14f, rgb(0x3B2A20));
            mini_bird(c, w * 0.78f, h * 0.5f, h * 0.12f, rgb(0x3B2A20));
        }
    } else if (kind == "cans" || kind == "cansplates") {
        sky(c, w, h, 0xF2A65A, 0xFCE1A8);
        hills(c, w, h, 0.75f, 0xB07A3A);
        c.fill(rect(0, h * 0.8f, w, h * 0.2f), wood(kWoodDark, 4, seed));
        mini_can(c, w * 0.3f, h * 0.4f, h * 0.2f);
        mini_can(c, w * 0.6f, h * 0.28f, h * 0.17f);
        if (kind == "cansplates") mini_plate(c, w * 0.8f, h * 0.35f, h * 0.08f);
        else mini_can(c, w * 0.8f, h * 0.5f, h * 0.15f);
    } else {  // eagles in the forest
        sky(c, w, h, 0x7FB8D8, 0xE0F0E8);
        // The trunks stand at 1.02h, just below the picture, so the trees seem to grow from
        // outside it. This branch also takes any kind not named above.
        for (int i = 0; i < 9; ++i) pine(c, w * (i + 0.2f) / 8.f, h * 1.02f, h * (0.6f + 0.25f * noise(i * 1.3f, 0, seed)), rgb(0x2E6B34));
        mini_bird(c, w * 0.4f, h * 0.3f, h * 0.25f, rgb(0x5A3A1E));
        mini_bird(c, w * 0.72f, h * 0.42f, h * 0.18f, rgb(0x5A3A1E));
    }
}

// screen_button kind=... [state=pressed]: a framed picture of the level for the screen selection.
const RegisterRecipe screen_button("screen_button", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    bool pressed = ctx.arg("state") == "pressed";
    Canvas c(ctx.w(), ctx.h());
    float f = h * 0.06f;
    Shape frame = rounded_rect(f * 0.3f, f * 0.3f, w - f * 0.6f, h - f * 0.6f, f);
    // The seed comes from the entry's name rather than its kind, so the grain is tied to the entry
    // and not to the scene shown.
    c.fill(frame, pressed ? linear({0, 0}, {0, h}, {{0, rgb(0xFFE27A)}, {1, rgb(0xC8901E)}}) : wood(kWood, f * 0.6f, seed_of(ctx.entry.name)));
    c.stroke(frame, f * 0.15f, solid(kInk));
    // The scene gets a canvas of its own, so whatever runs past its edges is cut off instead of
    // covering the frame. Its size is truncated to whole pixels: w = 150 and h = 105 give f = 6.3
    // and a picture of 137 by 92, which is why the border below uses the canvas's size.
    Canvas pic(static_cast<int>(w - 2 * f), static_cast<int>(h - 2 * f));
    draw_preview(pic, static_cast<float>(pic.width()), static_cast<float>(pic.height()), ctx.arg("kind"));
    c.draw(pic, f, f);
    c.stroke(rect(f, f, static_cast<float>(pic.width()), static_cast<float>(pic.height())), f * 0.12f, solid(kInk));
    if (pressed) c.fill(rect(f, f, static_cast<float>(pic.width()), static_cast<float>(pic.height())), solid(rgb(0xFFF2B0, 0.25f)));
    return c;
});

// icon kind=...: the small picture of a screen in the scores browser.
const RegisterRecipe icon("icon", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas pic(ctx.w(), ctx.h());
    draw_preview(pic, w, h, ctx.arg("kind"));
    // The corners are cut after the whole scene is drawn, so that every layer is trimmed alike.
    // The gold border then goes on a second canvas, outside the reach of the clip, and covers the
    // cut edge.
    pic.clip(rounded_rect(0, 0, w, h, h * 0.15f));
    Canvas c(ctx.w(), ctx.h());
    c.draw(pic, 0, 0);
    c.stroke(rounded_rect(1, 1, w - 2, h - 2, h * 0.15f), 3, solid(kGold));
    return c;
});

// presentacion: the menus' background, the booth wall with a row of painted targets along the bottom.
const RegisterRecipe menu_back("menu_back", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    booth_wall(c, w, h, true);
    float cy = h * 0.86f;
    c.fill(rect(0, cy + h * 0.04f, w, h), wood(rgb(0x9A5A2A), 8, seed_of("menu counter")));
    c.fill(rect(0, cy + h * 0.04f, w, h * 0.02f), solid(kGold));
    for (int i = 0; i < 9; ++i) {
        float x = w * (i + 0.5f) / 9, r = h * 0.07f;
        // Discs are painted from the largest down, since each covers the middle of the one before.
        // The radii are 1, 0.76, 0.52 and 0.28 of r, alternating red and white and ending with a
        // white centre.
        for (int ring_i = 0; ring_i < 4; ++ring_i)
            c.fill(circle(x, cy, r * (1 - ring_i * 0.24f)), solid(ring_i % 2 ? rgb(0xFFFFFF) : kRed));
        c.stroke(circle(x, cy, r), r * 0.06f, solid(kInk));
    }
    for (float x : {w * 0.07f, w * 0.93f}) mini_duck(c, x, h * 0.62f, h * 0.06f, rgb(0xF6D32D));
    return c;
});

} // namespace
} // namespace resgen
