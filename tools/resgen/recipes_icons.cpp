// Round badges and symbols: pause, sharing, service and link buttons, share state panels, small decorations.

#include "paint_kit.h"

#include <cmath>

namespace resgen {
namespace {

using namespace kit;

using Symbol = std::function<void(Canvas&, float, float, float)>;

// Offsets are fractions of r from the centre, with y growing downwards, so the glyph scales with
// its badge. For r = 100 the bars run from x -58 to -18 and from 18 to 58, leaving a gap of 36.
void pause_bars(Canvas& c, float cx, float cy, float r) {
    for (float dx : {-0.38f, 0.38f}) {
        Shape bar = rounded_rect(cx + dx * r - r * 0.2f, cy - r * 0.62f, r * 0.4f, r * 1.24f, r * 0.1f);
        c.fill(translated(bar, 0, r * 0.06f), solid(rgb(0x000000, 0.4f)), r * 0.1f);
        c.fill(bar, solid(kCream));
    }
}

void bird(Canvas& c, float cx, float cy, float r) {
    Shape body = unite(ellipse(cx, cy + r * 0.1f, r * 0.6f, r * 0.42f), circle(cx + r * 0.45f, cy - r * 0.3f, r * 0.28f));
    body = unite(body, polygon({{cx - r * 0.45f, cy}, {cx - r * 0.95f, cy - r * 0.35f}, {cx - r * 0.55f, cy + r * 0.35f}}));
    body = unite(body, polygon({{cx + r * 0.65f, cy - r * 0.38f}, {cx + r * 0.95f, cy - r * 0.42f}, {cx + r * 0.7f, cy - r * 0.2f}}));
    Shape wing = polygon({{cx - r * 0.25f, cy}, {cx + r * 0.3f, cy - r * 0.05f}, {cx - r * 0.05f, cy - r * 0.75f}});
    c.fill(body, solid(rgb(0xFFFFFF)));
    c.fill(wing, solid(rgb(0xD8ECFA)));
}

void letter(Canvas& c, float cx, float cy, float r, const char* text, FontFace face) {
    TextStyle st;
    st.face = face;
    st.max_size = r * 2.1f;
    st.fill = solid(rgb(0xFFFFFF));
    st.shadow = rgb(0x000000, 0.35f);
    st.shadow_dy = r * 0.05f;
    draw_text(c, text, cx - r * 1.2f, cy - r * 1.15f, r * 2.4f, r * 2.3f, st);
}

Shape star_shape(float cx, float cy, float r, float inner) {
    std::vector<Vec> pts;
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart,
        // starting at -90 degrees, which is straight up because y grows downwards. With r = 10 and
        // inner = 0.45 the first two points are (0, -10) and about (2.6, -3.6) from the centre.
        float a = -3.14159f / 2 + i * 3.14159f / 5, rr = i % 2 ? r * inner : r;
        pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return polygon(pts);
}

void star(Canvas& c, float cx, float cy, float r) {
    Shape s = star_shape(cx, cy, r, 0.45f);
    c.fill(translated(s, 0, r * 0.06f), solid(rgb(0x000000, 0.35f)), r * 0.1f);
    c.fill(s, radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.4f, {{0, rgb(0xFFF6B0)}, {1, rgb(0xE8A317)}}));
    c.stroke(s, r * 0.06f, solid(kInk));
}

void thumb(Canvas& c, float cx, float cy, float r) {
    Shape fist = rounded_rect(cx - r * 0.35f, cy - r * 0.15f, r * 0.95f, r * 0.85f, r * 0.2f);
    Shape up = rotated(rounded_rect(cx - r * 0.2f, cy - r * 0.85f, r * 0.36f, r * 0.85f, r * 0.18f), cx, cy, 12);
    Shape cuff = rounded_rect(cx - r * 0.8f, cy - r * 0.1f, r * 0.38f, r * 0.85f, r * 0.08f);
    c.fill(unite(fist, up), solid(rgb(0xFFFFFF)));
    c.fill(cuff, solid(rgb(0xD8E4F5)));
    for (int i = 0; i < 3; ++i)
        c.fill(segment(cx - r * 0.05f, cy + r * (0.1f + i * 0.22f), cx + r * 0.55f, cy + r * (0.1f + i * 0.22f), r * 0.025f), solid(rgb(0x3B5998, 0.5f)));
}

void gamepad(Canvas& c, float cx, float cy, float r) {
    Shape pad = unite(rounded_rect(cx - r * 0.85f, cy - r * 0.35f, r * 1.7f, r * 0.7f, r * 0.3f),
                      unite(circle(cx - r * 0.6f, cy + r * 0.25f, r * 0.32f), circle(cx + r * 0.6f, cy + r * 0.25f, r * 0.32f)));
    c.fill(pad, solid(rgb(0xFFFFFF)));
    c.fill(unite(rect(cx - r * 0.68f, cy - r * 0.06f, r * 0.4f, r * 0.12f), rect(cx - r * 0.54f, cy - r * 0.2f, r * 0.12f, r * 0.4f)), solid(rgb(0x333333)));
    c.fill(circle(cx + r * 0.45f, cy, r * 0.09f), solid(kRed));
    c.fill(circle(cx + r * 0.65f, cy - r * 0.12f, r * 0.09f), solid(kGreen));
}

void info_i(Canvas& c, float cx, float cy, float r) {
    c.fill(circle(cx, cy - r * 0.55f, r * 0.16f), solid(rgb(0xFFFFFF)));
    c.fill(rounded_rect(cx - r * 0.14f, cy - r * 0.25f, r * 0.28f, r * 0.9f, r * 0.06f), solid(rgb(0xFFFFFF)));
}

void trophy(Canvas& c, float cx, float cy, float r) {
    // Cutting the circle with a rectangle that starts at its centre height leaves the lower half
    // as the bowl. The rim added next ends at that same height, so the two meet without a gap.
    Shape cup = intersect(circle(cx, cy - r * 0.45f, r * 0.6f), rect(cx - r, cy - r * 0.45f, 2 * r, r));
    cup = unite(cup, rect(cx - r * 0.6f, cy - r * 0.7f, r * 1.2f, r * 0.25f));
    Shape handles = unite(ring(cx - r * 0.6f, cy - r * 0.35f, r * 0.22f, r * 0.06f), ring(cx + r * 0.6f, cy - r * 0.35f, r * 0.22f, r * 0.06f));
    Shape foot = unite(rect(cx - r * 0.1f, cy + r * 0.1f, r * 0.2f, r * 0.35f), rounded_rect(cx - r * 0.4f, cy + r * 0.42f, r * 0.8f, r * 0.2f, r * 0.05f));
    Paint gold = linear({cx - r, 0}, {cx + r, 0}, {{0, rgb(0xB07A1E)}, {0.4f, rgb(0xFFF2B0)}, {1, rgb(0xB07A1E)}});
    // The parts are united so that one gradient runs across them all and the shine falls at the
    // same x on each. The foot starts at 0.1r, above the bowl's lowest point at 0.15r, which keeps
    // them joined.
    c.fill(unite(unite(cup, handles), foot), gold);
}

void play_triangle(Canvas& c, float cx, float cy, float r) {
    Shape tri = polygon({{cx - r * 0.45f, cy - r * 0.7f}, {cx + r * 0.75f, cy}, {cx - r * 0.45f, cy + r * 0.7f}});
    c.fill(tri, linear({cx - r, cy - r}, {cx + r, cy + r}, {{0, rgb(0x00D0FF)}, {0.33f, rgb(0x33DD66)}, {0.66f, rgb(0xFFD400)}, {1, rgb(0xFF3B3B)}}));
}

void envelope(Canvas& c, float cx, float cy, float r) {
    Shape body = rounded_rect(cx - r * 0.85f, cy - r * 0.55f, r * 1.7f, r * 1.1f, r * 0.1f);
    c.fill(body, solid(rgb(0xFFFFFF)));
    c.stroke(polygon({{cx - r * 0.8f, cy - r * 0.5f}, {cx + r * 0.8f, cy - r * 0.5f}, {cx, cy + r * 0.1f}}), r * 0.07f, solid(rgb(0x8899AA)));
}

// Share state overlays: sending (three dots), success (tick), failed (cross), already sent (double tick).
void state_mark(Canvas& c, float cx, float cy, float r, const std::string& state) {
    // The mark sits down and right of the symbol, not on it. Its size and offset both come from
    // the symbol radius r, so callers must pass that and not the radius of the whole badge: r =
    // 100 gives a disc of radius 55 centred 95 across and 95 down.
    float mx = cx + r * 0.95f, my = cy + r * 0.95f, mr = r * 0.55f;
    // Only "fail", "sending" and, further down, "already" are compared by name. Other values,
    // "success" and the empty string among them, end up as a green disc with a single tick, so a
    // misspelt state looks like a success.
    Color bg = state == "fail" ? kRed : state == "sending" ? rgb(0x6C7A89) : kGreen;
    c.fill(circle(mx, my + mr * 0.08f, mr), solid(rgb(0x000000, 0.4f)), mr * 0.3f);
    c.fill(circle(mx, my, mr), radial({mx - mr * 0.3f, my - mr * 0.3f}, mr * 1.5f, {{0, shade(bg, 1.4f)}, {1, bg}}));
    c.stroke(circle(mx, my, mr), mr * 0.1f, solid(rgb(0xFFFFFF)));
    Paint white = solid(rgb(0xFFFFFF));
    if (state == "sending") {
        for (int i = -1; i <= 1; ++i) c.fill(circle(mx + i * mr * 0.45f, my, mr * 0.14f), white);
    } else if (state == "fail") {
        c.fill(segment(mx - mr * 0.4f, my - mr * 0.4f, mx + mr * 0.4f, my + mr * 0.4f, mr * 0.11f), white);
        c.fill(segment(mx - mr * 0.4f, my + mr * 0.4f, mx + mr * 0.4f, my - mr * 0.4f, mr * 0.11f), white);
    } else {
        // A double tick is the same tick drawn twice, 0.2mr to either side of the centre. Its far
        // tip then lies about 0.74mr from the centre, so even with the stroke's thickness it stays
        // inside the disc.
        int ticks = state == "already" ? 2 : 1;
        for (int t = 0; t < ticks; ++t) {
            float ox = ticks == 2 ? (t ? mr * 0.2f : -mr * 0.2f) : 0;
            c.fill(segment(mx - mr * 0.45f + ox, my, mx - mr * 0.12f + ox, my + mr * 0.35f, mr * 0.1f), white);
            c.fill(segment(mx - mr * 0.12f + ox, my + mr * 0.35f, mx + mr * 0.45f + ox, my - mr * 0.35f, mr * 0.1f), white);
        }
    }
}

// Turns a recipe's symbol argument into a drawing function. The "f" needs a lambda because letter
// takes two more arguments than a Symbol allows. An unknown or empty name gets a function that
// paints nothing rather than an empty std::function, which would throw when called.
Symbol symbol_named(const std::string& name) {
    if (name == "pause") return pause_bars;
    if (name == "bird") return bird;
    if (name == "f") return [](Canvas& c, float cx, float cy, float r) { letter(c, cx, cy, r, "f", FontFace::SansBold); };
    if (name == "star") return star;
    if (name == "thumb") return thumb;
    if (name == "gamepad") return gamepad;
    if (name == "info") return info_i;
    if (name == "trophy") return trophy;
    if (name == "play") return play_triangle;
    if (name == "mail") return envelope;
    return [](Canvas&, float, float, float) {};
}

int colour_named(const std::string& name) {
    if (name == "twitter") return 0x1DA1F2;
    if (name == "facebook") return 0x3B5998;
    if (name == "green") return 0x2E8B57;
    if (name == "red") return 0xC8372D;
    if (name == "gold") return 0xD9A53A;
    if (name == "navy") return 0x1D3557;
    if (name == "purple") return 0x6A3D9A;
    return 0x8A5428;  // wood
}

// badge symbol=NAME color=NAME [state=pressed] [mark=sending|success|fail|already]: a round button.
const RegisterRecipe badge("badge", [](const Context& ctx) {
    bool pressed = ctx.arg("state") == "pressed";
    Canvas c = round_badge(ctx.w(), ctx.h(), rgb(colour_named(ctx.arg("color"))), pressed, symbol_named(ctx.arg("symbol")));
    std::string m = ctx.arg("mark");
    if (!m.empty()) {
        // This is the symbol radius that state_mark expects, worked out from the shorter side. For
        // a picture 100 pixels square r is about 27.3, so the mark's centre is 25.9 off the middle
        // and its disc ends at 40.9, still within the 50 available.
        float r = std::min(ctx.w(), ctx.h()) * 0.44f * 0.62f;
        state_mark(c, ctx.w() / 2.f, ctx.h() / 2.f, r, m);
    }
    return c;
});

// A brass cartridge standing upright, lit or dimmed: the game's "working on it" cue.
void cartridge(Canvas& c, float x, float y, float w, float h, bool lit) {
    const float opacity = lit ? 1.f : 0.3f;
    Shape shell = rounded_rect(x - w / 2, y - h / 2, w, h, w * 0.5f);
    c.fill(translated(shell, w * 0.12f, w * 0.18f), solid(rgb(0x000000, 0.35f)), w * 0.3f, opacity);
    c.fill(shell, linear({x - w / 2, 0}, {x + w / 2, 0}, {{0, rgb(0xB07A1E)}, {0.45f, rgb(0xFFF2B0)}, {1, rgb(0x8A5A12)}}), 1.f, opacity);
    c.fill(rect(x - w / 2, y + h * 0.22f, w, h * 0.06f), solid(rgb(0x6B4A12, 0.8f)), 1.f, opacity);
    // The outline is kept at 1.5 pixels or more so that it survives on small panels: a cartridge
    // 13 pixels wide would otherwise get 0.91.
    c.stroke(shell, std::max(1.5f, w * 0.07f), solid(kInk), opacity);
}

// share_panel network=twitter|facebook mark=sending|success|fail|already text=@key [hint=@key]: the panel
// laid over a result window while a share works and after it ends: a cream card with the network's badge,
// the state's mark and its words, on a dim backdrop that lets the ranking show through. The game shows it
// at its own proportions in a single window and 1.2 times wider in a tour window, so it is drawn for the
// middle of the two (sqrt 1.2 wider) and squeezed into its pixels: neither window sees it distorted by more
// than a tenth.
const RegisterRecipe share_panel("share_panel", [](const Context& ctx) {
    // The drawing is laid out on this wider canvas and scaled back to the entry's size on return.
    // For an entry 1000 wide W is 1095, so positions here must use W and not ctx.w().
    const float W = std::round(ctx.w() * std::sqrt(1.2f)), H = static_cast<float>(ctx.h());
    const float k = H / 1000.f;
    const std::string network = ctx.arg("network"), state = ctx.arg("mark");
    const Color brand = rgb(colour_named(network));
    Canvas c(static_cast<int>(W), ctx.h());

    Shape back = rounded_rect(10 * k, 10 * k, W - 20 * k, H - 20 * k, 70 * k);
    c.fill(back, radial({W / 2, H / 2}, W * 0.6f, {{0, rgb(0x0B1420, 0.8f)}, {1, rgb(0x000000, 0.62f)}}), 14 * k);
    c.stroke(grow(back, -6 * k), 5 * k, solid(rgb(0xF4C542, 0.55f)));

    const float cw = W * 0.64f, ch = H * 0.8f, cx0 = (W - cw) / 2, cy0 = (H - ch) / 2;
    Shape card = rounded_rect(cx0, cy0, cw, ch, 48 * k);
    shadow(c, card, 0, 14 * k, 26 * k, 0.55f);
    c.fill(card, linear({0, cy0}, {0, cy0 + ch}, {{0, rgb(0xFFF6DE)}, {1, rgb(0xEBD3A4)}}));
    c.stroke(grow(card, -16 * k), 6 * k, solid(kRed));
    c.stroke(card, 9 * k, solid(kInk));
    for (float nx : {cx0 + 44 * k, cx0 + cw - 44 * k})
        for (float ny : {cy0 + 44 * k, cy0 + ch - 44 * k}) nail(c, nx, ny, 11 * k);

    // The network's badge with the state's mark on its lower right, over a glow of the network's colour.
    const float bcx = W / 2, bcy = cy0 + ch * 0.3f, bs = 330 * k;
    c.fill(circle(bcx, bcy, bs * 0.62f), radial({bcx, bcy}, bs * 0.62f, {{0, with_alpha(brand, 0.35f)}, {1, with_alpha(brand, 0)}}), 1.f);
    Canvas badge = round_badge(static_cast<int>(bs), static_cast<int>(bs), brand, false,
                               symbol_named(network == "twitter" ? "bird" : "f"));
    c.draw(badge, std::round(bcx - bs / 2), std::round(bcy - bs / 2));
    // The factors 0.44 and 0.62 match those in the badge recipe, so the mark keeps the same
    // proportion to its button. It is painted on the panel after the badge has been copied there,
    // otherwise the badge would cover it.
    state_mark(c, bcx, bcy - bs * 0.44f * 0.03f, bs * 0.44f * 0.62f, state);

    TextStyle head;
    head.face = ctx.face(FontFace::SansBold);
    head.max_size = 92 * k;
    head.min_size = 24 * k;
    head.fill = solid(rgb(0x3B1E0C));
    head.shadow = rgb(0xFFFFFF, 0.6f);
    head.shadow_dy = 3 * k;
    head.wrap = true;
    head.line_spacing = 1.05f;
    // The words, then the cue or the hint under them, as one block centred in the card's lower part.
    const float tx = cx0 + 50 * k, tw = cw - 100 * k, area_top = cy0 + ch * 0.53f, area_h = ch * 0.4f;
    const std::string words = ctx.text("text");
    const std::string hint = ctx.arg("hint").empty() ? std::string() : ctx.text("hint");
    // The copy has to be taken before head may be replaced by the one-line style below: that way
    // the hint still wraps, and it shares the minimum size, shadow and line spacing of the words.
    TextStyle small = head;
    small.face = ctx.face(FontFace::Sans);
    small.max_size = 52 * k;
    small.fill = solid(rgb(0x6E3B18));
    const float gap = 28 * k, cue_h = 72 * k;
    // Height reserved below the words, gap included. While sending it is 28k + 72k = 100k for the
    // cartridges and a hint is ignored; otherwise it is the measured hint plus the gap, or 0
    // without a hint.
    const float under = state == "sending" ? gap + cue_h : hint.empty() ? 0 : gap + text_height(hint, tw, ch * 0.13f, small);
    // One line when it still reads large, rather than two lines of big letters.
    TextStyle one_line = head;
    one_line.wrap = false;
    // The words stay on one line if they fit at 60k or more, against a maximum of 92k. A text that
    // fits at 70k is kept whole, while one that would shrink to 50k wraps and can use larger
    // letters. This must precede the measuring of words_h, which depends on the chosen style.
    if (fit_size(words, tw, area_h - under, one_line) >= 60 * k) head = one_line;
    const float words_h = text_height(words, tw, area_h - under, head) + 1;
    // Half the spare height goes above the block. With H = 1000, words_h = 101 and under = 100, y
    // is 524 + (320 - 201) / 2 = 583.5; the cartridges then end at 784.5, which leaves the same
    // 59.5 below as above.
    float y = area_top + (area_h - words_h - under) / 2;
    draw_text(c, words, tx, y, tw, words_h, head);
    y += words_h + gap;
    if (state == "sending") {
        // Five cartridges, three lit: the share is on its way.
        for (int i = 0; i < 5; ++i) cartridge(c, W / 2 + (i - 2) * 58 * k, y + cue_h / 2, 26 * k, cue_h, i < 3);
    } else if (!hint.empty()) {
        draw_text(c, hint, tx, y, tw, under - gap + 1, small);
    }
    return c.scaled(ctx.w(), ctx.h());
});

// bonus text=+10.000: the share bonus badge, a gold ribbon.
const RegisterRecipe bonus("bonus", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    Shape rib = polygon({{0, h * 0.1f}, {w, h * 0.1f}, {w * 0.94f, h * 0.5f}, {w, h * 0.9f}, {0, h * 0.9f}, {w * 0.06f, h * 0.5f}});
    c.fill(rib, linear({0, 0}, {0, h}, {{0, rgb(0xFFE27A)}, {1, rgb(0xD08A12)}}));
    c.stroke(rib, h * 0.05f, solid(kInk));
    // The shared sign style is only a starting point: the colours and the zero shadow alpha must
    // be set after this call, since it returns a whole new style.
    TextStyle st = sign_style(ctx, h * 0.62f, false);
    st.fill = solid(kRedDark);
    st.outline = rgb(0xFFF6D0);
    st.shadow.a = 0;
    draw_text(c, ctx.text("text"), w * 0.08f, 0, w * 0.84f, h, st);
    return c;
});

// rate_tag: the blinking "rate us" tag beside the rate button: a hanging card with five stars.
const RegisterRecipe rate_tag("rate_tag", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    // The string runs to 0.18h while the card starts at 0.16h. Drawn first, its lower end is
    // hidden under the card and leaves no gap.
    c.stroke(segment(w * 0.5f, 0, w * 0.5f, h * 0.18f, 0), w * 0.02f, solid(kInk));
    Shape card = rounded_rect(w * 0.08f, h * 0.16f, w * 0.84f, h * 0.8f, w * 0.12f);
    shadow(c, card, w * 0.03f, w * 0.04f, w * 0.06f, 0.45f);
    c.fill(card, linear({0, h * 0.16f}, {0, h}, {{0, rgb(0xFFF6D0)}, {1, rgb(0xF2D79A)}}));
    c.stroke(card, w * 0.04f, solid(kRed));
    c.fill(circle(w * 0.5f, h * 0.22f, w * 0.05f), solid(kInk));
    star(c, w * 0.5f, h * 0.5f, w * 0.3f);
    // The small stars are centred at 0.23, 0.41, 0.59 and 0.77 of the width, symmetric about the
    // middle. Each is 0.16w across, so neighbours stay 0.02w apart.
    for (int i = 0; i < 4; ++i) star(c, w * (0.23f + 0.18f * i), h * 0.82f, w * 0.08f);
    return c;
});

// symbol_only symbol=NAME color=NAME: a symbol on a transparent picture (menu decorations).
const RegisterRecipe symbol_only("symbol_only", [](const Context& ctx) {
    float w = static_cast<float>(ctx.w()), h = static_cast<float>(ctx.h());
    Canvas c(ctx.w(), ctx.h());
    // The symbols here are matched directly and not through symbol_named; a name other than
    // "thumb" or "post" adds no paint to the canvas.
    std::string s = ctx.arg("symbol");
    if (s == "thumb") {
        Canvas t(ctx.w(), ctx.h());
        float r = std::min(w, h) * 0.5f;
        Shape bubble = rounded_rect(w * 0.04f, h * 0.04f, w * 0.92f, h * 0.92f, r * 0.35f);
        c.fill(bubble, solid(rgb(0x3B5998)));
        c.stroke(bubble, r * 0.08f, solid(rgb(0xFFFFFF)));
        thumb(c, w / 2, h / 2, r * 0.75f);
    } else if (s == "post") {
        Shape bubble = unite(rounded_rect(w * 0.03f, h * 0.05f, w * 0.94f, h * 0.7f, h * 0.25f),
                             polygon({{w * 0.2f, h * 0.7f}, {w * 0.38f, h * 0.7f}, {w * 0.16f, h * 0.97f}}));
        c.fill(bubble, solid(rgb(0xFFFFFF)));
        c.stroke(bubble, h * 0.06f, solid(rgb(0x3B5998)));
        for (int i = 0; i < 3; ++i) c.fill(circle(w * (0.3f + 0.2f * i), h * 0.4f, h * 0.08f), solid(rgb(0x3B5998)));
    }
    return c;
});

} // namespace
} // namespace resgen
