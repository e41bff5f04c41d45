// Ducks, birds, plates and cans, and the outdoor backgrounds they fly over.

#include "paint_kit.h"

#include <cmath>

namespace resgen {
namespace {

using namespace kit;

// The duck's shape in duck units about its centre, traced on the hit profile the game judges shots on
// (17 columns of 10 units: how far the duck reaches above and below its centre). It faces right.
constexpr float kBelow[17] = {6, 13, 17, 20, 28, 35, 37, 39, 39, 39, 37, 37, 35, 33, 22, 0, 0};
constexpr float kAbove[17] = {-4, -8, -8, -9, -11, -14, -17, -19, -19, -18, -27, -36, -39, -36, -23, -19, -18};

// The outline runs through each column's reach at the column's middle; where the reach jumps by more than
// a column can bridge (under the bill) it turns within 2 units of the border. One round of corner cutting
// then softens it. Each edge of the profile is thus matched within a few units.
void profile_edge(std::vector<Vec>& pts, const float* reach, bool forward) {
    for (int i = 0; i < 17; ++i) {
        int c = forward ? i : 16 - i;
        float x = (c - 8) * 10.f;
        if (c == (forward ? 0 : 16)) pts.push_back({forward ? -84.f : 84.f, reach[c]});
        pts.push_back({x, reach[c]});
        int next = forward ? c + 1 : c - 1;
        if (next < 0 || next > 16) {
            pts.push_back({forward ? 84.f : -84.f, reach[c]});
        } else if (std::abs(reach[next] - reach[c]) > 12) {
            float border = x + (forward ? 5.f : -5.f);
            pts.push_back({border - (forward ? 2.f : -2.f), reach[c]});
            pts.push_back({border + (forward ? 2.f : -2.f), reach[next]});
        }
    }
}

std::vector<Vec> duck_outline() {
    std::vector<Vec> pts;
    profile_edge(pts, kAbove, true);
    pts.push_back({85.5f, -9});  // bill tip
    profile_edge(pts, kBelow, false);
    pts.push_back({-85.5f, 1});  // tail tip
    std::vector<Vec> cut;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Vec a = pts[i], b = pts[(i + 1) % pts.size()];
        cut.push_back({a.x * 0.8f + b.x * 0.2f, a.y * 0.8f + b.y * 0.2f});
        cut.push_back({a.x * 0.2f + b.x * 0.8f, a.y * 0.2f + b.y * 0.8f});
    }
    return cut;
}

// Draws the duck at (cx, cy) with scale sx (negative mirrors) and sy, in pixels per duck unit.
void duck(Canvas& c, float cx, float cy, float sx, float sy, float hit) {
    auto P = [&](float x, float y) { return Vec{cx + x * sx, cy + y * sy}; };
    std::vector<Vec> out;
    for (Vec p : duck_outline()) out.push_back(P(p.x, p.y));
    Shape body = polygon(out);
    float k = std::abs(sy);
    Color yellow = mix(rgb(0xFFD83A), rgb(0xE8A317), hit);
    c.fill(body, linear(P(0, -39), P(0, 39), {{0, shade(yellow, 1.2f)}, {0.6f, yellow}, {1, rgb(0xD08A12)}}));
    // Beak.
    // Bill: the two right columns, as far as the outline reaches there.
    Shape bill = intersect(body, rect(std::min(P(63, 0).x, P(86, 0).x), cy - 20 * k, std::abs(P(86, 0).x - P(63, 0).x), 21 * k));
    c.fill(bill, solid(rgb(0xF26B1D)));
    c.fill(segment(P(64, -8).x, P(64, -8).y, P(82, -9).x, P(82, -9).y, 0.8f * k), solid(rgb(0x9A3A0A)));
    // Wing.
    c.fill(polygon({P(-55, -2), P(-5, -14), P(25, -2), P(5, 18), P(-40, 16)}), solid(shade(yellow, 0.82f)));
    c.stroke(polygon({P(-55, -2), P(-5, -14), P(25, -2), P(5, 18), P(-40, 16)}), std::max(1.f, 1.5f * k), solid(rgb(0xB36F0E)));
    // Eye: open, or crossed out once hit.
    Vec e = P(46, -27);
    if (hit > 0.5f) {
        c.fill(segment(e.x - 4 * k, e.y - 4 * k, e.x + 4 * k, e.y + 4 * k, 1.3f * k), solid(kInk));
        c.fill(segment(e.x - 4 * k, e.y + 4 * k, e.x + 4 * k, e.y - 4 * k, 1.3f * k), solid(kInk));
    } else {
        c.fill(circle(e.x, e.y, 5 * k), solid(rgb(0xFFFFFF)));
        c.fill(circle(e.x + std::copysign(1.5f, sx) * k, e.y, 2.8f * k), solid(kInk));
    }
    // A red target ring on the centre, exactly the dead-centre circle of 10 units.
    if (std::abs(sx) > 0.25f * k) {
        c.fill(ellipse(cx, cy, 10 * std::abs(sx), 10 * std::abs(sy)), solid(kRed));
        c.fill(ellipse(cx, cy, 6 * std::abs(sx), 6 * std::abs(sy)), solid(rgb(0xFFFFFF)));
        c.fill(ellipse(cx, cy, 2.5f * std::abs(sx), 2.5f * std::abs(sy)), solid(kRed));
    }
    c.stroke(body, std::max(1.2f, 2.f * k), solid(kInk));
}

// duck frame=N side=yes: a frame of the duck sprite. Frames 1-8 (body hit): the duck tips back, seen
// flattening as it falls away from the shooter. Side frames 1-15: a full turn about the stick.
const RegisterRecipe duck_frame("duck", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float k = w / 180.f;
    int frame = static_cast<int>(ctx.num("frame", 1));
    Canvas c(ctx.w(), ctx.h());
    if (ctx.arg("side") == "yes") {
        float angle = frame / 15.f * 6.2832f;
        float sx = std::cos(angle) * k;
        if (std::abs(sx) < 0.08f * k) sx = std::copysign(0.08f * k, sx);
        // The turn ends as it began: the duck is still in play after a side hit.
        duck(c, w / 2, h / 2, sx, k, frame > 1 && frame < 15 ? 1.f : 0.f);
    } else {
        float t = (frame - 1) / 7.f;
        float sy = k * (1 - 0.85f * t);
        // Tipping back about the stick: the duck's foot stays on the stick.
        duck(c, w / 2, h / 2 + 39 * (k - sy), k, sy, t > 0 ? 1.f : 0.f);
    }
    return c;
});

// duck_stick: the painted stick that carries a duck.
const RegisterRecipe duck_stick("duck_stick", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    Shape s = rounded_rect(w * 0.1f, 0, w * 0.8f, h, w * 0.3f);
    c.fill(s, linear({0, 0}, {w, 0}, {{0, rgb(0x5A3416)}, {0.4f, rgb(0xC58A52)}, {1, rgb(0x4A2A10)}}));
    for (int i = 1; i < 10; ++i) c.fill(rect(w * 0.1f, h * i / 10.f, w * 0.8f, h * 0.02f), solid(rgb(0xC8372D, 0.7f)));
    c.stroke(s, std::max(1.f, w * 0.08f), solid(kInk));
    return c;
});

// A bird seen from the side, flying left (dir -1) or right (1); wing from -1 (down) to 1 (up). It is drawn as
// a near-black silhouette inside a thick black outline: the game shows it from a single pixel (an eagle far
// off in the forest) to 50 units, over a light sky and over mid-green trees, and a dark bird stands out from
// both at every size; the bill, the eye and the feather edges give it a shape when it comes close.
void bird(Canvas& c, float cx, float cy, float k, float dir, float wing, bool eagle, bool hit) {
    auto P = [&](float x, float y) { return Vec{cx + x * k * dir, cy + y * k}; };
    Color body = eagle ? rgb(0x2A1A0E) : rgb(0x1A130E);
    Color belly = eagle ? rgb(0x3A2614) : rgb(0x2E221A);
    const Color outline = rgb(0x050302);
    float wy = -wing * 55;
    Shape far_wing = polygon({P(-10, -4), P(20, -6), P(-5 + wing * 5, wy * 0.9f - 4), P(-30, wy * 0.8f)});
    Shape tail = polygon({P(-40, -4), P(-75, -16), P(-72, 10), P(-40, 6)});
    Shape torso = ellipse(cx, cy, 48 * k, 17 * k);
    Shape head = circle(P(42, -8).x, P(42, -8).y, 14 * k);
    Shape bill = polygon({P(52, -12), P(70, -6), P(52, -1)});
    std::vector<Vec> wingp{P(-15, -2), P(22, -4), P(10 + wing * 8, wy - 6), P(-20, wy + 4), P(-45, wy * 0.7f + 6)};
    Shape near_wing = polygon(wingp);
    // The outline first, all round the silhouette, so that every piece drawn over it keeps a dark rim.
    Shape silhouette = unite(unite(unite(far_wing, tail), unite(torso, head)), unite(bill, near_wing));
    c.fill(grow(silhouette, std::max(1.5f, 3.5f * k)), solid(outline));
    c.fill(far_wing, solid(shade(body, 0.8f)));
    c.fill(tail, solid(body));
    c.fill(torso, linear(P(0, -17), P(0, 17), {{0, body}, {1, belly}}));
    c.fill(head, solid(eagle ? rgb(0xF2EDE4) : body));
    c.fill(bill, solid(rgb(0xF2B233)));
    Vec e = P(46, -11);
    if (hit) {
        c.fill(segment(e.x - 3 * k, e.y - 3 * k, e.x + 3 * k, e.y + 3 * k, k), solid(rgb(0xFFF1D0)));
        c.fill(segment(e.x - 3 * k, e.y + 3 * k, e.x + 3 * k, e.y - 3 * k, k), solid(rgb(0xFFF1D0)));
    } else {
        c.fill(circle(e.x, e.y, 3.6f * k), solid(rgb(0xFFF1D0)));
        c.fill(circle(e.x, e.y, 2.2f * k), solid(outline));
    }
    // Near wing in front, with two feather lines a little lighter than the body.
    c.fill(near_wing, linear(P(0, 0), P(0, wy), {{0, mix(body, belly, 0.6f)}, {1, shade(body, 0.8f)}}));
    Color feather = rgb(0x5A4636);
    c.fill(segment(P(-15, -2).x, P(-15, -2).y, P(10 + wing * 8, wy - 6).x, P(10 + wing * 8, wy - 6).y, std::max(0.6f, 1.2f * k)), solid(feather));
    c.fill(segment(P(-20, -1).x, P(-20, -1).y, P(-20, wy + 4).x, P(-20, wy + 4).y, std::max(0.6f, 1.2f * k)), solid(feather));
    c.stroke(near_wing, std::max(1.f, 2.f * k), solid(outline));
    c.stroke(torso, std::max(1.f, 1.6f * k), solid(outline));
}

// bird frame=N dir=left|right [hit=yes]: one of the 66 frames of the wing cycle (frame 66 leads back into
// frame 1), or the struck bird tumbling with loose feathers.
const RegisterRecipe bird_frame("bird", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float k = w / 160.f;
    float dir = ctx.arg("dir") == "left" ? -1.f : 1.f;
    bool eagle = ctx.arg("eagle") == "yes";
    Canvas c(ctx.w(), ctx.h());
    if (ctx.arg("hit") == "yes") {
        Canvas b(ctx.w(), ctx.h());
        bird(b, w / 2, h / 2, k * 0.9f, dir, -0.6f, eagle, true);
        c.draw(b.flipped_vertically(), 0, 0);  // belly up
        for (int i = 0; i < 6; ++i) {
            float fx = w * (0.2f + 0.12f * i), fy = h * (0.15f + 0.1f * (i % 3));
            c.fill(rotated(ellipse(fx, fy, 7 * k, 2.5f * k), fx, fy, 30.f * i), solid(rgb(0xE8DCC8)));
        }
        return c;
    }
    int frame = static_cast<int>(ctx.num("frame", 1));
    float wing = std::cos((frame - 1) / 66.f * 6.2832f);
    bird(c, w / 2, h * 0.55f, k, dir, wing, eagle, false);
    return c;
});

// plate: a clay plate seen a little from below, exactly as wide as its picture. Deep red-orange clay inside
// a heavy outline: it shrinks to a few pixels as it flies away over skies that run from blue to sunset orange,
// and a plate darker than every one of them reads at any size.
const RegisterRecipe plate("plate", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    Shape rim = ellipse(w / 2, h * 0.45f, w / 2 - 1, h * 0.42f);
    Shape dome = intersect(ellipse(w / 2, h * 0.55f, w * 0.47f, h * 0.44f), rect(0, h * 0.45f, w, h));
    c.fill(unite(rim, dome), linear({0, 0}, {0, h}, {{0, rgb(0xE2582A)}, {0.5f, rgb(0xB23A16)}, {1, rgb(0x5E1E0C)}}));
    c.stroke(ellipse(w / 2, h * 0.45f, w * 0.3f, h * 0.22f), std::max(1.f, h * 0.05f), solid(rgb(0xFF9A5A, 0.8f)));
    c.stroke(unite(rim, dome), std::max(1.f, h * 0.09f), solid(rgb(0x1A0A04)));
    return c;
});

// can [hit=yes]: a tin can with a red label; the struck one is dented and its label torn.
const RegisterRecipe can("can", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    bool hit = ctx.arg("hit") == "yes";
    Canvas c(ctx.w(), ctx.h());
    float m = w * 0.05f;
    Shape body = hit ? polygon({{m, m * 2}, {w - m, m * 3}, {w - m * 3, h * 0.5f}, {w - m, h - m}, {m * 2, h - m * 2}, {m * 4, h * 0.45f}})
                     : rounded_rect(m, m, w - 2 * m, h - 2 * m, w * 0.1f);
    c.fill(body, linear({0, 0}, {w, 0}, {{0, rgb(0x7D858C)}, {0.3f, rgb(0xF4F6F7)}, {0.6f, rgb(0xB9C0C6)}, {1, rgb(0x5E666C)}}));
    Shape label = intersect(body, rect(0, h * 0.25f, w, h * 0.5f));
    c.fill(label, linear({0, 0}, {w, 0}, {{0, kRedDark}, {0.35f, rgb(0xE8584A)}, {1, kRedDark}}));
    c.fill(intersect(body, circle(w / 2, h / 2, w * 0.2f)), solid(kGold));
    for (float y : {h * 0.12f, h * 0.88f}) c.fill(intersect(body, rect(0, y - m * 0.4f, w, m * 0.8f)), solid(rgb(0x000000, 0.25f)));
    if (hit) c.fill(circle(w * 0.55f, h * 0.4f, w * 0.09f), solid(rgb(0x111111)));
    c.stroke(body, std::max(1.f, w * 0.04f), solid(kInk));
    return c;
});

void sky_gradient(Canvas& c, float w, float h, int top, int bottom) {
    c.fill(rect(0, 0, w, h), linear({0, 0}, {0, h}, {{0, rgb(top)}, {1, rgb(bottom)}}));
}

void cloud(Canvas& c, float x, float y, float r, float alpha) {
    Shape cl = unite(unite(circle(x, y, r), circle(x + r * 1.1f, y + r * 0.25f, r * 0.8f)), circle(x - r * 1.1f, y + r * 0.3f, r * 0.7f));
    cl = unite(cl, rounded_rect(x - r * 1.8f, y + r * 0.1f, r * 3.8f, r * 0.8f, r * 0.4f));
    c.fill(translated(cl, 0, r * 0.2f), solid(rgb(0x8FA8C0, alpha * 0.4f)), r * 0.3f);
    c.fill(cl, solid(rgb(0xFFFFFF, alpha)), 2);
}

void rolling_hills(Canvas& c, float w, float h, float top, int col, unsigned seed) {
    Shape hill = rect(0, h * top + h * 0.06f, w, h);
    for (int i = 0; i < 5; ++i)
        hill = unite(hill, ellipse(w * (i + 0.2f + 0.3f * noise(i * 1.f, 0, seed)) / 4.f, h * (top + 0.08f), w * 0.22f, h * (0.06f + 0.05f * noise(i * 2.f, 1, seed))));
    c.fill(hill, linear({0, h * top}, {0, h}, {{0, rgb(col)}, {1, shade(rgb(col), 0.55f)}}));
}

void pine_tree(Canvas& c, float x, float base, float hgt, Color col) {
    c.fill(rect(x - hgt * 0.035f, base - hgt * 0.16f, hgt * 0.07f, hgt * 0.16f), solid(rgb(0x4A2E16)));
    for (int i = 0; i < 4; ++i) {
        float y0 = base - hgt * (0.12f + 0.2f * i), hw = hgt * (0.3f - 0.06f * i);
        Shape tier = polygon({{x - hw, y0}, {x + hw, y0}, {x, y0 - hgt * 0.36f}});
        c.fill(tier, linear({x - hw, 0}, {x + hw, 0}, {{0, shade(col, 0.75f)}, {0.5f, shade(col, 1.1f)}, {1, shade(col, 0.7f)}}));
    }
}

// sky variant=1|2|3|cans|forest: the outdoor backgrounds. The ground line of each sky sits where the
// level's table puts it (a fraction of the height, `ground`).
const RegisterRecipe outdoor("outdoor", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    std::string v = ctx.arg("variant");
    float ground = ctx.num("ground", 0.85f);
    unsigned seed = seed_of(v);
    Canvas c(ctx.w(), ctx.h());
    if (v == "forest") {
        sky_gradient(c, w, h, 0x86BBD8, 0xE4F1E6);
        for (int layer = 0; layer < 3; ++layer) {
            Color col = shade(rgb(0x2E6B34), 0.7f + 0.2f * layer);
            col = mix(col, rgb(0xB8D8C8), 0.45f - 0.2f * layer);
            for (int i = 0; i < 14 - 3 * layer; ++i) {
                float x = w * (i + noise(i * 1.7f, layer, seed)) / (13.f - 3 * layer);
                pine_tree(c, x, h * (0.75f + 0.1f * layer), h * (0.35f + 0.15f * layer + 0.1f * noise(i * 3.f, layer, seed)), col);
            }
        }
        c.fill(rect(0, h * 0.93f, w, h * 0.07f), linear({0, h * 0.93f}, {0, h}, {{0, rgb(0x3E7A2E)}, {1, rgb(0x21451A)}}));
        return c;
    }
    if (v == "cans") {
        sky_gradient(c, w, h, 0xE9874A, 0xFCE4A8);
        c.fill(circle(w * 0.75f, h * 0.35f, h * 0.1f), radial({w * 0.75f, h * 0.35f}, h * 0.3f, {{0, rgb(0xFFF6D0)}, {0.33f, rgb(0xFFE08A)}, {1, rgb(0xFFE08A, 0.f)}}));
        rolling_hills(c, w, h, 0.6f, 0xB07A3A, seed);
        // A wooden fence across the yard.
        for (int i = 0; i < 20; ++i) {
            float x = w * i / 19.f;
            c.fill(rounded_rect(x - w * 0.012f, h * 0.62f, w * 0.024f, h * 0.2f, w * 0.006f), wood(rgb(0x9A6A3A), 5, seed + i));
        }
        c.fill(rect(0, h * 0.66f, w, h * 0.02f), solid(rgb(0x6E4A26)));
        c.fill(rect(0, h * 0.75f, w, h * 0.02f), solid(rgb(0x6E4A26)));
        c.fill(rect(0, h * 0.82f, w, h * 0.18f), linear({0, h * 0.82f}, {0, h}, {{0, rgb(0xC9A46A)}, {1, rgb(0x8A6A3A)}}));
        return c;
    }
    int top = v == "2" ? 0x3E8FD8 : v == "3" ? 0xF09A5A : 0x5AB4F0;
    int low = v == "2" ? 0xBFE3F8 : v == "3" ? 0xFDE2B0 : 0xD6EEFA;
    sky_gradient(c, w, h, top, low);
    for (int i = 0; i < 6; ++i)
        cloud(c, w * (0.08f + 0.17f * i + 0.05f * noise(i * 2.f, 0, seed)), h * (0.12f + 0.25f * noise(i * 3.f, 1, seed)),
              h * (0.04f + 0.03f * noise(i * 5.f, 2, seed)), v == "3" ? 0.75f : 0.9f);
    rolling_hills(c, w, h, ground - 0.12f, v == "3" ? 0x7A8F3A : 0x6DB548, seed);
    rolling_hills(c, w, h, ground - 0.04f, v == "3" ? 0x5A7A2A : 0x4C9A34, seed + 1);
    return c;
});

} // namespace
} // namespace resgen
