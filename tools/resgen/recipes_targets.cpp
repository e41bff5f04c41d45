// What is shot at and what shoots: balls, pegs, dust, bullet holes and the three guns.

#include "paint_kit.h"

#include <cmath>

namespace resgen {
namespace {

using namespace kit;

// bolafutbolin: the ball, exactly 2R across (it fills its square), glossy cream with a red band.
const RegisterRecipe ball("ball", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w());
    float r = w / 2, cx = r, cy = r;
    Canvas c(ctx.w(), ctx.h());
    Shape disc = circle(cx, cy, r);
    c.fill(disc, radial({cx - r * 0.35f, cy - r * 0.4f}, r * 1.7f, {{0, rgb(0xFFFFFF)}, {0.5f, rgb(0xF1E6CF)}, {1, rgb(0x9C8B6E)}}));
    Shape band = intersect(disc, unite(rotated(rect(cx - r, cy - r * 0.2f, 2 * r, r * 0.4f), cx, cy, -25), rect(0, 0, 0, 0)));
    c.fill(band, radial({cx - r * 0.35f, cy - r * 0.4f}, r * 1.7f, {{0, rgb(0xFF6B5E)}, {0.6f, kRed}, {1, kRedDark}}));
    c.fill(ellipse(cx - r * 0.35f, cy - r * 0.45f, r * 0.32f, r * 0.2f), solid(rgb(0xFFFFFF, 0.7f)), r * 0.2f);
    c.stroke(circle(cx, cy, r - r * 0.04f), r * 0.06f, solid(rgb(0x3B2A18, 0.8f)));
    return c;
});

// sombrabola: the ball's soft shadow on the wall, darkest at its middle.
const RegisterRecipe ball_shadow("ball_shadow", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    c.fill(ellipse(w * 0.55f, h * 0.56f, w * 0.3f, h * 0.32f), solid(rgb(0x000000, 0.45f)), w * 0.2f);
    return c;
});

// bolabase: a turned wooden peg seen end on.
const RegisterRecipe peg("peg", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w());
    Canvas c(ctx.w(), ctx.h());
    c.fill(circle(w / 2, w / 2, w / 2 - 0.5f), radial({w * 0.35f, w * 0.35f}, w * 0.8f, {{0, rgb(0xD9A066)}, {1, kWoodDark}}));
    c.stroke(circle(w / 2, w / 2, w / 2 - 1), 1.5f, solid(kInk));
    return c;
});

// base: the little block under a target, a plain wooden slat.
const RegisterRecipe slat("slat", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    c.fill(rounded_rect(0.5f, 0.5f, w - 1, h - 1, h * 0.2f), wood(kWood, h * 0.3f, seed_of(ctx.entry.name)));
    c.stroke(rounded_rect(0.5f, 0.5f, w - 1, h - 1, h * 0.2f), std::max(1.f, h * 0.08f), solid(kInk));
    return c;
});

// polvo: a strike mark: a dark splintered hole inside a puff of pale dust.
const RegisterRecipe dust("dust", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w());
    float cx = w / 2, r = w / 2;
    Canvas c(ctx.w(), ctx.h());
    c.fill(circle(cx, cx, r * 0.85f), solid(rgb(0xE8D8B8, 0.55f)), r * 0.5f);
    std::vector<Vec> star;
    for (int i = 0; i < 14; ++i) {
        float a = i * 3.14159f * 2 / 14, rr = (i % 2 ? 0.28f : 0.45f) * r;
        star.push_back({cx + std::cos(a) * rr, cx + std::sin(a) * rr});
    }
    c.fill(polygon(star), solid(rgb(0x2A1A0E, 0.85f)));
    c.fill(circle(cx, cx, r * 0.22f), solid(rgb(0x0A0502)));
    return c;
});

// impacto: a bullet hole in the menu's panel: a black hole with a cracked rim and radiating cracks.
const RegisterRecipe hole("hole", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    unsigned seed = seed_of(ctx.entry.name);
    Canvas c(ctx.w(), ctx.h());
    int cracks = 9;
    for (int i = 0; i < cracks; ++i) {
        float a = (i + noise(i * 1.7f, 0, seed) * 0.6f) * 6.2832f / cracks;
        float len = r * (0.7f + 0.28f * noise(i * 3.1f, 1, seed));
        float mx = cx + std::cos(a + 0.15f) * len * 0.55f, my = cy + std::sin(a + 0.15f) * len * 0.55f;
        c.fill(segment(cx, cy, mx, my, r * 0.035f), solid(rgb(0xFFFFFF, 0.75f)));
        c.fill(segment(mx, my, cx + std::cos(a) * len, cy + std::sin(a) * len, r * 0.02f), solid(rgb(0xFFFFFF, 0.6f)));
    }
    c.fill(circle(cx, cy, r * 0.36f), solid(rgb(0xDDE6EE, 0.8f)), r * 0.1f);
    c.fill(circle(cx, cy, r * 0.24f), radial({cx, cy}, r * 0.24f, {{0, rgb(0x000000)}, {0.8f, rgb(0x1A1A1A)}, {1, rgb(0x555555)}}));
    return c;
});

// gun kind=pellet|shotgun|flat sight_x=U sight_y=U units_w=U: a gun seen from behind the shooter, its front
// sight exactly at (sight_x, sight_y) units from the picture's centre.
const RegisterRecipe gun("gun", [](const Context& ctx) {
    float W = static_cast<float>(ctx.w()), H = static_cast<float>(ctx.h());
    float k = W / ctx.num("units_w", 1);       // pixels per unit
    float sx = W / 2 + ctx.num("sight_x", 0) * k, sy = H / 2 + ctx.num("sight_y", 0) * k;
    std::string kind = ctx.arg("kind");
    Canvas c(ctx.w(), ctx.h());
    float bx = W / 2 - ctx.num("sight_x", 0) * k * 0.6f;  // where the stock meets the bottom edge
    Color steel = kind == "flat" ? rgb(0x2B2F36) : kind == "shotgun" ? rgb(0x2A3440) : rgb(0x3A3F46);
    Color stock = kind == "flat" ? rgb(0x23262B) : kind == "shotgun" ? rgb(0x7A3E17) : rgb(0x9A5A2A);
    auto across = [](Color base, Vec a, Vec b) {
        return linear(a, b, {{0, shade(base, 0.55f)}, {0.35f, shade(base, 1.5f)}, {0.55f, base}, {1, shade(base, 0.45f)}});
    };
    // Stock and fore-end, widening towards the shooter.
    float ry = sy + (H - sy) * 0.55f;
    Shape stock_shape = polygon({{bx - 95 * k, ry}, {bx + 95 * k, ry}, {bx + 300 * k, H + 10}, {bx - 300 * k, H + 10}});
    shadow(c, stock_shape, 0, 10 * k, 30 * k, 0.4f);
    c.fill(stock_shape, [g = wood(stock, 14 * k, 5u), across_paint = across(stock, {bx - 300 * k, 0}, {bx + 300 * k, 0})](float x, float y) {
        Color a = g(x, y), b = across_paint(x, y);
        return mix(a, b, 0.55f);
    });
    c.stroke(stock_shape, 4 * k, solid(kInk));
    // Barrel(s) from the receiver up to the muzzle.
    float top_hw = kind == "shotgun" ? 20 * k : 15 * k, low_hw = kind == "shotgun" ? 48 * k : 40 * k;
    Shape barrel = polygon({{sx - top_hw, sy + 6 * k}, {sx + top_hw, sy + 6 * k}, {bx + low_hw, ry + 20 * k}, {bx - low_hw, ry + 20 * k}});
    c.fill(barrel, across(steel, {bx - low_hw, 0}, {bx + low_hw, 0}));
    c.stroke(barrel, 3 * k, solid(rgb(0x0A0B0D)));
    if (kind == "shotgun") {
        // The ventilated rib along the top barrel.
        c.fill(segment(sx, sy + 8 * k, bx, ry, 4 * k), solid(rgb(0xB8C2CC)));
        for (int i = 1; i < 12; ++i) {
            float t = i / 12.f;
            float x = sx + (bx - sx) * t, y = sy + (ry - sy) * t;
            c.fill(segment(x - 6 * k * (1 + t), y, x + 6 * k * (1 + t), y, 1.2f * k), solid(rgb(0x0A0B0D, 0.7f)));
        }
    } else if (kind == "flat") {
        // A flat sighting rail with slots.
        c.fill(segment(sx, sy + 8 * k, bx, ry, 7 * k), solid(rgb(0x15171A)));
        for (int i = 1; i < 14; ++i) {
            float t = i / 14.f;
            c.fill(circle(sx + (bx - sx) * t, sy + (ry - sy) * t, 3 * k * (1 + t)), solid(rgb(0x5A616B)));
        }
    }
    // Receiver with its rear sight.
    Shape receiver = rounded_rect(bx - 80 * k, ry - 40 * k, 160 * k, 120 * k, 24 * k);
    c.fill(receiver, across(kind == "shotgun" ? rgb(0x9AA4AE) : steel, {bx - 80 * k, 0}, {bx + 80 * k, 0}));
    if (kind == "shotgun") {
        for (int i = 0; i < 5; ++i)
            c.stroke(ellipse(bx + (i - 2) * 24 * k, ry + 20 * k, 14 * k, 30 * k), 1.5f * k, solid(rgb(0x4A525A, 0.8f)));
    }
    c.stroke(receiver, 3 * k, solid(rgb(0x0A0B0D)));
    Shape notch = subtract(rounded_rect(bx - 34 * k, ry - 62 * k, 68 * k, 30 * k, 6 * k), rect(bx - 7 * k, ry - 66 * k, 14 * k, 20 * k));
    c.fill(notch, solid(rgb(0x111316)));
    // Front sight: a brass bead with a red dot exactly on the shot point.
    c.fill(rounded_rect(sx - 10 * k, sy - 4 * k, 20 * k, 22 * k, 4 * k), solid(rgb(0x111316)));
    c.fill(circle(sx, sy, 11 * k), radial({sx - 4 * k, sy - 4 * k}, 14 * k, {{0, rgb(0xFFF2B0)}, {1, rgb(0xB07A1E)}}));
    c.fill(circle(sx, sy, 18 * k), radial({sx, sy}, 18 * k, {{0, rgb(0xFF3B2F, 0.6f)}, {1, rgb(0xFF3B2F, 0.f)}}));
    c.fill(circle(sx, sy, 4.5f * k), solid(rgb(0xFF2A1F)));
    return c;
});

} // namespace
} // namespace resgen
