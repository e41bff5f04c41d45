/*
 * Paints the shared pieces that recipes combine into pictures. The shadow, nail and plank painters
 * draw onto a canvas the caller passes, later fills covering earlier ones, so call order is
 * stacking order. The sign, title and badge makers create a canvas of the picture's size, draw on
 * it and return it. Lettering builds on sign_style, so a change there also reaches titles. Sizes
 * are mostly fractions of a height or radius, with pixel floors that keep thin lines visible in
 * small pictures.
 */
#include "paint_kit.h"

#include <algorithm>
#include <cmath>

namespace resgen::kit {

// FNV-1a over the bytes, wrapping modulo 2^32, so a name gives the same seed on each run. The
// unsigned char keeps bytes above 127 from being sign-extended into the hash.
unsigned seed_of(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

void shadow(Canvas& c, const Shape& s, float dx, float dy, float blur, float opacity) {
    c.fill(translated(s, dx, dy), solid(rgb(0x000000)), std::max(1.f, blur), opacity);
}

void nail(Canvas& c, float x, float y, float r) {
    c.fill(circle(x + r * 0.15f, y + r * 0.25f, r), solid(rgb(0x000000, 0.35f)), r * 0.6f);
    c.fill(circle(x, y, r), radial({x - r * 0.35f, y - r * 0.35f}, r * 1.4f,
                                   {{0, rgb(0xFFF2B0)}, {0.45f, rgb(0xD9A53A)}, {1, rgb(0x6B4A12)}}));
    c.stroke(circle(x, y, r), std::max(1.f, r * 0.15f), solid(rgb(0x3A2608)));
}

void plank(Canvas& c, float x, float y, float w, float h, float radius, bool lacquer, unsigned seed) {
    Shape body = rounded_rect(x, y, w, h, radius);
    float line = std::max(2.f, h * 0.045f);
    if (lacquer) {
        c.fill(body, linear({0, y}, {0, y + h}, {{0, rgb(0xE8584A)}, {0.5f, kRed}, {1, kRedDark}}));
        // Grain shows faintly through the lacquer.
        c.fill(grow(body, -line), [g = wood(rgb(0xFFFFFF), h * 0.08f, seed)](float px, float py) {
            return with_alpha(g(px, py), 0.06f);
        });
        c.stroke(grow(body, -line * 1.6f), line * 0.7f, solid(kGold));
    } else {
        Paint grain = wood(kWood, h * 0.08f, seed);
        c.fill(body, [grain, y, h](float px, float py) {
            float t = (py - y) / h;
            // Darkens downwards: the factor is 1.08 at the top edge, 0.955 halfway and 0.83 at the
            // bottom.
            return shade(grain(px, py), 1.08f - 0.25f * t);
        });
        c.stroke(grow(body, -line * 1.6f), line * 0.5f, solid(rgb(0x8A5428, 0.8f)));
    }
    // Bevel: light along the top, dark along the bottom.
    c.fill(intersect(grow(body, -line), rect(x, y, w, h * 0.45f)),
           linear({0, y}, {0, y + h * 0.45f}, {{0, rgb(0xFFFFFF, 0.35f)}, {1, rgb(0xFFFFFF, 0.0f)}}));
    c.fill(intersect(grow(body, -line), rect(x, y + h * 0.8f, w, h * 0.2f)),
           linear({0, y + h * 0.8f}, {0, y + h}, {{0, rgb(0x000000, 0.0f)}, {1, rgb(0x000000, 0.25f)}}));
    // Drawn last so that the outline covers the edges of the fills and bevels.
    c.stroke(body, line, solid(kInk));
}

TextStyle sign_style(const Context& ctx, float max_size, bool highlighted) {
    TextStyle st;
    st.face = ctx.face(FontFace::SansBold);
    st.max_size = max_size;
    st.fill = solid(highlighted ? rgb(0xFFE27A) : kCream);
    st.outline = kInk;
    st.outline_width = std::max(1.f, max_size * 0.06f);
    st.shadow = rgb(0x000000, 0.45f);
    st.shadow_dy = std::max(1.f, max_size * 0.06f);
    st.shadow_blur = max_size * 0.05f;
    return st;
}

Canvas sign_button(const Context& ctx, const std::string& text, bool pressed, float radius_factor) {
    int w = ctx.w(), h = ctx.h();
    Canvas c(w, h);
    float m = std::max(2.f, h * 0.06f);
    float bx = m, by = m * 0.6f, bw = w - 2 * m, bh = h - 2 * m;
    // The shadow ignores `push`, so a pressed plank sinks towards it. At h = 100, m is 6 and the
    // plank spans 3.6 to 91.6; pressing moves it down 2.1.
    shadow(c, rounded_rect(bx, by, bw, bh, bh * radius_factor), 0, m * 0.6f, m, 0.45f);
    float push = pressed ? m * 0.35f : 0;
    plank(c, bx, by + push, bw, bh, bh * radius_factor, pressed, seed_of(ctx.entry.name));
    float nr = std::max(2.f, bh * 0.07f);
    // Nails need a long plank: each side then gives up 0.55 of the height, which at a ratio of 2.2
    // leaves half the width for text.
    bool nails = bw > bh * 2.2f;
    if (nails) {
        nail(c, bx + bh * 0.3f, by + push + bh / 2, nr);
        nail(c, bx + bw - bh * 0.3f, by + push + bh / 2, nr);
    }
    float inset = nails ? bh * 0.55f : bh * 0.15f;
    TextStyle st = sign_style(ctx, bh * 0.5f, pressed);
    draw_text(c, text, bx + inset, by + push + bh * 0.1f, bw - 2 * inset, bh * 0.8f, st);
    return c;
}

TextStyle title_style(const Context& ctx, float h, Color fill) {
    TextStyle st = sign_style(ctx, h * 0.78f, false);
    // Spans y 0 to h, matching the box `title` hands to draw_text.
    st.fill = linear({0, 0}, {0, h}, {{0.2f, shade(fill, 1.25f)}, {0.8f, fill}});
    return st;
}

Canvas title(const Context& ctx, const std::string& text, Color fill, int align, float max_size) {
    Canvas c(ctx.w(), ctx.h());
    TextStyle st = title_style(ctx, static_cast<float>(ctx.h()), fill);
    // The cap only lowers the size: at h = 100 the style starts at 78, so 50 applies and 90
    // changes nothing. min_size stays the floor.
    if (max_size > 0 && max_size < st.max_size) st.max_size = std::max(st.min_size, max_size);
    st.align = align;
    draw_text(c, text, 0, 0, static_cast<float>(ctx.w()), static_cast<float>(ctx.h()), st);
    return c;
}

Canvas round_badge(int w, int h, Color base, bool pressed,
                   const std::function<void(Canvas&, float, float, float)>& symbol) {
    Canvas c(w, h);
    float r = std::min(w, h) * 0.44f;
    float cx = w / 2.f, cy = h / 2.f - r * 0.03f;
    shadow(c, circle(cx, cy, r), 0, r * 0.06f, r * 0.12f, 0.5f);
    Color top = pressed ? shade(base, 1.35f) : shade(base, 1.15f);
    c.fill(circle(cx, cy, r), radial({cx - r * 0.3f, cy - r * 0.4f}, r * 1.6f, {{0, top}, {1, shade(base, 0.6f)}}));
    c.stroke(circle(cx, cy, r - r * 0.06f), r * 0.06f, solid(pressed ? kGold : rgb(0xFFFFFF, 0.7f)));
    c.stroke(circle(cx, cy, r), std::max(1.5f, r * 0.05f), solid(kInk));
    // Runs last, on top of the disc, with 0.62 of its radius to stay inside the rim. An empty
    // function would throw here.
    symbol(c, cx, cy, r * 0.62f);
    return c;
}

} // namespace resgen::kit
