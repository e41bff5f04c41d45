// Menu furniture: sign buttons, titles, selection marks, settings options.

#include "paint_kit.h"

#include <cmath>
#include <stdexcept>

namespace resgen {
namespace {

using namespace kit;

// sign text=@key [state=pressed]: a wooden sign button.
const RegisterRecipe sign("sign", [](const Context& ctx) {
    return sign_button(ctx, ctx.text("text"), ctx.arg("state") == "pressed", ctx.num("round", 0.22f));
});

// title text=@key [align=left|center] [color=gold|cream] [pair=@key pair_w=N]: lettering alone. Labels
// shown side by side (the HUD's time and score) name each other as `pair` with the other's width, and both
// take the smaller of their two fitted sizes, so their letters match.
const RegisterRecipe title_recipe("title", [](const Context& ctx) {
    Color fill = ctx.arg("color", "gold") == "gold" ? kGold : kCream;
    int align = ctx.arg("align", "center") == "left" ? -1 : 0;
    float cap = 0;
    if (!ctx.arg("pair").empty()) {
        float pair_w = ctx.num("pair_w", 0);
        if (pair_w <= 0) throw std::runtime_error("pair needs pair_w");
        float h = static_cast<float>(ctx.h());
        cap = fit_size(ctx.text("pair"), pair_w, h, title_style(ctx, h, fill));
    }
    return title(ctx, ctx.text("text"), fill, align, cap);
});

// header text=@key: the heading of a settings entry, a lacquered ribbon across the panel.
const RegisterRecipe header("header", [](const Context& ctx) {
    int w = ctx.w(), h = ctx.h();
    Canvas c(w, h);
    float m = h * 0.1f;
    Shape band = rounded_rect(m, m, w - 2 * m, h - 2 * m, h * 0.12f);
    shadow(c, band, 0, m * 0.4f, m, 0.45f);
    c.fill(band, linear({0, m}, {0, h - m}, {{0, rgb(0x2F5D8A)}, {1, kNavy}}));
    c.stroke(grow(band, -m * 0.35f), m * 0.18f, solid(kGold));
    c.stroke(band, m * 0.25f, solid(kInk));
    for (float x : {m + h * 0.35f, w - m - h * 0.35f}) nail(c, x, h / 2.f, h * 0.07f);
    TextStyle st = sign_style(ctx, h * 0.46f, false);
    st.fill = linear({0, 0}, {0, static_cast<float>(h)}, {{0.3f, rgb(0xFFF4C0)}, {0.75f, kGold}});
    draw_text(c, ctx.text("text"), m + h * 0.6f, m, w - 2 * m - h * 1.2f, h - 2 * m, st);
    return c;
});

// mark: the selection mark drawn over the chosen option, a golden frame with a tick at the right end.
const RegisterRecipe mark("mark", [](const Context& ctx) {
    int w = ctx.w(), h = ctx.h();
    Canvas c(w, h);
    float m = h * 0.04f;
    Shape frame = rounded_rect(m, m, w - 2 * m, h - 2 * m, h * 0.2f);
    c.stroke(frame, h * 0.12f, solid(rgb(0xFFE27A, 0.35f)));
    c.stroke(frame, h * 0.06f, solid(kGold));
    float cx = w - h * 0.55f, cy = h / 2.f, r = h * 0.3f;
    c.fill(circle(cx, cy + r * 0.08f, r), solid(rgb(0x000000, 0.35f)), r * 0.3f);
    c.fill(circle(cx, cy, r), radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.5f, {{0, rgb(0x8EE07A)}, {1, rgb(0x2E7D32)}}));
    c.stroke(circle(cx, cy, r), r * 0.12f, solid(kInk));
    Shape tick = unite(segment(cx - r * 0.45f, cy + r * 0.02f, cx - r * 0.1f, cy + r * 0.38f, r * 0.12f),
                       segment(cx - r * 0.1f, cy + r * 0.38f, cx + r * 0.5f, cy - r * 0.35f, r * 0.12f));
    c.fill(tick, solid(rgb(0xFFFFFF)));
    return c;
});

// option text=@key: a settings option button, a plank with room on the right for the mark's tick.
const RegisterRecipe option("option", [](const Context& ctx) {
    int w = ctx.w(), h = ctx.h();
    Canvas c(w, h);
    float m = h * 0.1f;
    plank(c, m, m, w - 2 * m, h - 2 * m, h * 0.2f, false, seed_of(ctx.entry.name));
    nail(c, m + h * 0.3f, h / 2.f, h * 0.06f);
    TextStyle st = sign_style(ctx, h * 0.44f, false);
    st.align = -1;
    draw_text(c, ctx.text("text"), m + h * 0.6f, m, w - 2 * m - h * 1.6f, h - 2 * m, st);
    return c;
});

} // namespace
} // namespace resgen

namespace resgen {
namespace {
using namespace kit;

void globe(Canvas& c, float cx, float cy, float r) {
    c.fill(circle(cx, cy + r * 0.08f, r), solid(rgb(0x000000, 0.35f)), r * 0.2f);
    c.fill(circle(cx, cy, r), radial({cx - r * 0.4f, cy - r * 0.4f}, r * 1.7f, {{0, rgb(0x9FD8FF)}, {1, rgb(0x1F5F9E)}}));
    Paint land = solid(rgb(0x5DBB63));
    c.fill(intersect(ellipse(cx - r * 0.35f, cy - r * 0.2f, r * 0.35f, r * 0.45f), circle(cx, cy, r)), land);
    c.fill(intersect(ellipse(cx + r * 0.45f, cy + r * 0.3f, r * 0.3f, r * 0.35f), circle(cx, cy, r)), land);
    for (float k : {-0.5f, 0.f, 0.5f}) c.stroke(intersect(ellipse(cx, cy + k * r, r, r * 0.04f), circle(cx, cy, r)), r * 0.04f, solid(rgb(0xFFFFFF, 0.5f)));
    c.stroke(ellipse(cx, cy, r * 0.45f, r), r * 0.05f, solid(rgb(0xFFFFFF, 0.5f)));
    c.stroke(circle(cx, cy, r), r * 0.08f, solid(kInk));
}

// language_title: the language screen's title, the same in every language: a globe and "Language" in a
// few scripts.
const RegisterRecipe language_title("language_title", [](const Context& ctx) {
    int w = ctx.w(), h = ctx.h();
    Canvas c(w, h);
    globe(c, h * 0.5f, h * 0.5f, h * 0.42f);
    TextStyle st = sign_style(ctx, h * 0.5f, false);
    st.fill = linear({0, 0}, {0, static_cast<float>(h)}, {{0.2f, rgb(0xFFF4C0)}, {0.8f, kGold}});
    st.align = -1;
    draw_text(c, "Language", h * 1.05f, 0, w - h * 1.1f, h * 0.66f, st);
    TextStyle small = sign_style(ctx, h * 0.26f, false);
    small.face = FontFace::Cjk;  // holds Latin, Cyrillic and Chinese glyphs alike
    small.align = -1;
    small.outline_width = 1;
    draw_text(c, "Idioma · Langue · 语言 · Язык", h * 1.05f, h * 0.6f, w - h * 1.1f, h * 0.38f, small);
    return c;
});

} // namespace
} // namespace resgen

namespace resgen {
namespace {
using namespace kit;

// banner text=@key color=green|gold|red: the difficulty banner that drops in at a level's start, a ribbon
// with folded ends.
const RegisterRecipe banner("banner", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    std::string col = ctx.arg("color", "gold");
    Color base = col == "green" ? rgb(0x2E8B57) : col == "red" ? kRed : rgb(0xD9A53A);
    float e = h * 0.9f;
    for (float side : {0.f, 1.f}) {
        float x0 = side ? w - e * 1.1f : 0, x1 = side ? w : e * 1.1f;
        float tip = side ? w : 0, in = side ? w - e * 0.35f : e * 0.35f;
        Shape end = polygon({{x0, h * 0.25f}, {x1, h * 0.25f}, {x1, h}, {x0, h}});
        end = subtract(end, polygon({{tip, h * 0.25f}, {in, h * 0.62f}, {tip, h}}));
        c.fill(end, solid(shade(base, 0.6f)));
        c.stroke(end, h * 0.03f, solid(kInk));
    }
    Shape band = rect(e * 0.6f, 0, w - e * 1.2f, h * 0.8f);
    shadow(c, band, 0, h * 0.05f, h * 0.08f, 0.45f);
    c.fill(band, linear({0, 0}, {0, h * 0.8f}, {{0, shade(base, 1.3f)}, {0.5f, base}, {1, shade(base, 0.75f)}}));
    c.stroke(grow(band, -h * 0.07f), h * 0.025f, solid(rgb(0xFFFFFF, 0.7f)));
    c.stroke(band, h * 0.035f, solid(kInk));
    TextStyle st = sign_style(ctx, h * 0.66f, false);
    st.fill = solid(kCream);
    draw_text(c, ctx.text("text"), e * 0.8f, -h * 0.02f, w - e * 1.6f, h * 0.84f, st);
    return c;
});

// line text=@key [align=left|center|right] [end=U units_w=U]: a line of lettering for the result windows;
// with `end`, right-aligned so that it stops `end` units right of the picture's centre, where the game
// writes the rank number.
const RegisterRecipe line("line", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    TextStyle st = sign_style(ctx, h * 0.62f, false);
    st.fill = solid(ctx.arg("color") == "gold" ? kGold : kCream);
    std::string align = ctx.arg("align", "center");
    st.align = align == "left" ? -1 : align == "right" ? 1 : 0;
    st.wrap = ctx.arg("wrap") == "yes";
    if (ctx.entry.args.count("end")) {
        float k = w / ctx.num("units_w", w);
        float stop = w / 2 + ctx.num("end", 0) * k - 10 * k;
        st.align = 1;
        draw_text(c, ctx.text("text"), 0, 0, stop, h, st);
    } else {
        draw_text(c, ctx.text("text"), 0, 0, w, h, st);
    }
    return c;
});

// description name=@key text=@key preview=KIND: a screen's card in the screen selection: its name on a
// plaque and what to do there.
const RegisterRecipe description("description", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    float m = h * 0.03f;
    Shape card = rounded_rect(m, m, w - 2 * m, h - 2 * m, h * 0.06f);
    c.fill(card, linear({0, 0}, {0, h}, {{0, rgb(0xFFF6DE)}, {1, rgb(0xEBD3A4)}}));
    c.stroke(grow(card, -m * 0.8f), m * 0.35f, solid(kRed));
    c.stroke(card, m * 0.5f, solid(kInk));
    Shape plaque = rounded_rect(m * 3, m * 3, w - 6 * m, h * 0.26f, h * 0.04f);
    c.fill(plaque, linear({0, 0}, {0, h * 0.3f}, {{0, rgb(0xE8584A)}, {1, kRedDark}}));
    c.stroke(plaque, m * 0.4f, solid(kGold));
    TextStyle name = sign_style(ctx, h * 0.13f, false);
    name.fill = solid(rgb(0xFFE9A0));
    draw_text(c, ctx.text("name"), m * 5, m * 3, w - 10 * m, h * 0.26f, name);
    TextStyle body;
    body.face = ctx.face(FontFace::SansBold);
    body.max_size = h * 0.1f;
    body.fill = solid(rgb(0x3B1E0C));
    body.wrap = true;
    body.line_spacing = 1.15f;
    draw_text(c, ctx.text("text"), m * 3.5f, h * 0.34f, w - 7 * m, h * 0.6f, body);
    return c;
});

} // namespace
} // namespace resgen

namespace resgen {
namespace {
using namespace kit;

struct PageWriter {
    Canvas& c;
    const Context& ctx;
    float w, k;
    float heading(const std::string& text, float y) {
        TextStyle st = sign_style(ctx, 46 * k, false);
        st.fill = linear({0, y}, {0, y + 60 * k}, {{0.2f, rgb(0xFFF4C0)}, {0.8f, kGold}});
        draw_text(c, text, 30 * k, y, w - 60 * k, 64 * k, st);
        c.fill(rect(60 * k, y + 66 * k, w - 120 * k, 3 * k), solid(rgb(0xF4C542, 0.7f)));
        return y + 84 * k;
    }
    // A paragraph: returns the y under it. Height is estimated generously and the text fitted into it.
    TextStyle body(float size, int valign) const {
        TextStyle st;
        st.face = ctx.face(FontFace::Sans);
        st.max_size = size * k;
        st.fill = solid(kCream);
        st.wrap = true;
        st.valign = valign;
        st.align = -1;
        st.line_spacing = 1.2f;
        return st;
    }
    float para(const std::string& text, float y, float height, float size = 30, int valign = -1) {
        draw_text(c, text, 40 * k, y, w - 80 * k, height * k, body(size, valign));
        return y + height * k;
    }
    // A screen's name and its description in two lines at most; the next one follows at an even gap under
    // the lines this one takes.
    float screen(const std::string& key, float y) {
        TextStyle st = sign_style(ctx, 32 * k, true);
        st.align = -1;
        draw_text(c, ctx.text_of("scr." + key + ".name"), 40 * k, y, w - 80 * k, 42 * k, st);
        const std::string desc = ctx.text_of("scr." + key + ".desc");
        para(desc, y + 42 * k, 76, 28);
        return y + 42 * k + text_height(desc, w - 80 * k, 76 * k, body(28, -1)) + 24 * k;
    }
};

// info_page page=1|2 platform=ios|android|desktop: the instruction pages of the info screen. Page 2 keeps the
// fan-page and e-mail lines at a= and b= units from its top, where the game puts those buttons.
const RegisterRecipe info_page("info_page", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float k = w / 749.f;
    Canvas c(ctx.w(), ctx.h());
    PageWriter pw{c, ctx, w, k};
    if (ctx.arg("page") == "1") {
        // A desktop's page tells the mouse, keyboard and controller instead of the fingers, in the same room.
        const std::string platform = ctx.arg("platform");
        const bool desktop = platform == "desktop";
        float y = pw.heading(ctx.text_of("info.howto.title"), 20 * k);
        y = pw.para(ctx.text_of(desktop ? "info.howto.desktop" : "info.howto"), y, 300, desktop ? 26 : 30);
        y = pw.heading(ctx.text_of("info.scoring.title"), y);
        y = pw.para(ctx.text_of("info.scoring"), y, 250);
        y = pw.para(ctx.text_of(desktop ? "info.board.desktop" : platform == "ios" ? "info.board.ios" : "info.board.android"), y, 130);
        y = pw.heading(ctx.text_of("info.screens.title"), y);
        for (const char* key : {"bolas", "bolas_moviles", "bolas_locas", "patos_clasicos", "patos_locos"}) y = pw.screen(key, y);
        (void)h;
        return c;
    }
    // The pages stand 20 units down the scroll content, so the buttons the game centres 1674 + a and 1674 + b
    // units down it (110 units square) are centred a - 20 and b - 20 units down this page. Each one's line
    // ends just above it.
    const float fan = ctx.num("a", 220) - 20, mail = ctx.num("b", 560) - 20, half = 55, gap = 8;
    pw.heading(ctx.text_of("info.contact.title"), 20 * k);
    pw.para(ctx.text_of("info.fanpage"), (fan - half - gap - 70) * k, 70, 30, 1);
    pw.para(ctx.text_of("info.email"), (mail - half - gap - 90) * k, 90, 30, 1);
    // The list of screens goes on under its own heading, so that it does not read as part of the contacts.
    float y = pw.heading(ctx.text_of("info.screens.more"), (mail + half + 20) * k);
    for (const char* key : {"platos", "latas", "latas_platos", "pajaros", "aguilas"}) y = pw.screen(key, y);
    y = pw.heading(ctx.text_of("info.tour.title"), y);
    y = pw.para(ctx.text_of("info.tour"), y, 170, 28);
    y = pw.heading(ctx.text_of("set.title"), y);
    pw.para(ctx.text_of("info.settings"), y, 170, 28);
    // The platform's credit badge (90 units tall) is centred 1928 units down this page, under this line.
    pw.para(ctx.text_of("info.credit"), 1830 * k, 60, 26);
    return c;
});

// loading_glint: the light that sweeps over the loading plaque. The scene slides this picture right by half
// its width every second and jumps it back, so the glint is one soft slanted band in the left half: it runs
// from the plaque's left third to its right third and never leaves the plaque. Everything else is clear.
const RegisterRecipe loading_glint("loading_glint", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    const float x = w * 0.25f, slant = h * 0.35f;
    auto band = [&](float half) {
        return polygon({{x - half + slant, 0}, {x + half + slant, 0}, {x + half - slant, h}, {x - half - slant, h}});
    };
    c.fill(band(w * 0.06f), solid(rgb(0xFFF6D8, 0.32f)), w * 0.07f);
    c.fill(band(w * 0.012f), solid(rgb(0xFFFFFF, 0.38f)), w * 0.015f);
    // Kept inside the plaque's rounded outline: the plaque's picture is 4 pixels taller, centred on this one.
    const float ph = h + 4, inset = ph * 0.08f;
    c.clip(rounded_rect(inset, inset - 2, w - 2 * inset, ph * 0.84f, ph * 0.25f));
    return c;
});

// loading text=@loading: the loading plaque.
const RegisterRecipe loading("loading", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    plank(c, h * 0.08f, h * 0.08f, w - h * 0.16f, h * 0.84f, h * 0.25f, true, seed_of("loading"));
    TextStyle st = sign_style(ctx, h * 0.5f, true);
    draw_text(c, ctx.text("text"), w * 0.25f, h * 0.1f, w * 0.65f, h * 0.8f, st);
    return c;
});

// tab kind=single|tour [state=pressed]: a tab of the scores browser, drawn with pictures rather than words:
// one target for single screens, a row of three for the tour.
const RegisterRecipe tab("tab", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    bool on = ctx.arg("state") == "pressed";
    Canvas c(ctx.w(), ctx.h());
    Shape t = rounded_rect(2, 2, w - 4, h + h * 0.3f, h * 0.3f);
    t = intersect(t, rect(0, 0, w, h));
    c.fill(t, on ? linear({0, 0}, {0, h}, {{0, rgb(0xE8584A)}, {1, kRedDark}}) : linear({0, 0}, {0, h}, {{0, rgb(0x4A2A14)}, {1, rgb(0x1E0F06)}}));
    c.stroke(t, 3, solid(on ? kGold : rgb(0xBBBBBB)));
    int n = ctx.arg("kind") == "tour" ? 3 : 1;
    for (int i = 0; i < n; ++i) {
        float r = h * (n == 1 ? 0.3f : 0.2f), x = w / 2 + (i - (n - 1) / 2.f) * r * 2.4f, y = h * 0.52f;
        for (int ring_i = 0; ring_i < 3; ++ring_i) c.fill(circle(x, y, r * (1 - ring_i * 0.3f)), solid(ring_i % 2 ? rgb(0xFFFFFF) : (on ? kGold : kRed)));
        c.stroke(circle(x, y, r), 2, solid(kInk));
    }
    return c;
});

// tab_frame: the frame around the scores browser's panels.
const RegisterRecipe tab_frame("tab_frame", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    float k = w / 1400.f;  // pixels per unit
    Canvas c(ctx.w(), ctx.h());
    Shape f = rounded_rect(3 * k, 3 * k, w - 6 * k, h - 6 * k, h * 0.03f);
    c.fill(f, solid(rgb(0x000000, 0.45f)));
    c.stroke(f, 4 * k, solid(rgb(0xF4C542, 0.85f)));
    return c;
});

// wordmark name=... color=...: the maker's and the platform's buttons, a name on a lacquered plate.
const RegisterRecipe wordmark("wordmark", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    bool pressed = ctx.arg("state") == "pressed";
    Canvas c(ctx.w(), ctx.h());
    Color base = ctx.arg("color") == "blue" ? rgb(0x2F6FB5) : ctx.arg("color") == "green" ? rgb(0x2E8B57) : rgb(0x6A3D9A);
    Shape plate = rounded_rect(h * 0.06f, h * 0.06f, w - h * 0.12f, h * 0.88f, h * 0.22f);
    shadow(c, plate, 0, h * 0.04f, h * 0.06f, 0.45f);
    c.fill(plate, linear({0, 0}, {0, h}, {{0, shade(base, pressed ? 1.5f : 1.25f)}, {1, shade(base, 0.6f)}}));
    // Mosaic tiles along the left, the motif of the maker's game, on its own buttons only.
    const bool tiles = ctx.text("name").rfind("Mosaiko", 0) == 0;
    for (int i = 0; tiles && i < 4; ++i) {
        const int cols[] = {0xF4C542, 0xE8584A, 0x3FA34D, 0x4FB3E8};
        c.fill(rounded_rect(h * (0.2f + 0.3f * (i % 2)), h * (0.2f + 0.3f * (i / 2)), h * 0.26f, h * 0.26f, h * 0.04f), solid(rgb(cols[i])));
    }
    c.stroke(plate, h * 0.05f, solid(pressed ? kGold : kInk));
    TextStyle st = sign_style(ctx, h * 0.42f, pressed);
    st.face = FontFace::SansBold;
    const float left = tiles ? h * 0.85f : h * 0.25f;
    draw_text(c, ctx.text("name"), left, h * 0.1f, w - left - h * (tiles ? 0.15f : 0.25f), h * 0.8f, st);
    return c;
});

} // namespace
} // namespace resgen
