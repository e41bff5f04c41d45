// The launcher icon: the shelf screens' ball on a red lacquered booth plank, a bullet hole beside it and a
// gun sight over it. The ball and the hole are the game's own recipes, so the icon changes with the art.

#include "paint_kit.h"

#include <algorithm>
#include <cmath>

namespace resgen {
namespace {

using namespace kit;

// Another recipe's picture at w x h, drawn as the manifest would have it drawn.
Canvas drawn_by(const std::string& recipe, int w, int h, const Context& ctx) {
    Entry e;
    e.name = ctx.entry.name + "." + recipe;
    e.recipe = recipe;
    e.width = w;
    e.height = h;
    return recipes().at(recipe)(Context{e, "", ctx.texts});
}

// app_icon: a square icon; below 32 pixels only the plank, the ball and the sight's cross stay, as the
// rest would be a blur at that size.
const RegisterRecipe app_icon("app_icon", [](const Context& ctx) {
    const int n = std::min(ctx.w(), ctx.h());
    const float s = static_cast<float>(n);
    const bool small = n < 32;
    Canvas c(ctx.w(), ctx.h());

    // The plank fills the square but for a margin that leaves room for its shadow.
    const float m = small ? 0.5f : s * 0.04f;
    const float side = s - 2 * m;
    if (!small) shadow(c, rounded_rect(m, m + s * 0.015f, side, side, side * 0.2f), 0, s * 0.01f, s * 0.02f, 0.4f);
    plank(c, m, m, side, side, side * 0.2f, true, seed_of(ctx.entry.name));
    if (!small && n >= 64) {
        const float nr = s * 0.028f;
        for (float fx : {0.16f, 0.84f})
            for (float fy : {0.16f, 0.84f}) nail(c, m + side * fx, m + side * fy, nr);
    }

    // The ball, a little below the middle, as it sits on its shelf.
    const float cx = s * 0.5f, cy = s * (small ? 0.5f : 0.54f);
    const float r = s * (small ? 0.34f : 0.27f);
    const int d = std::max(2, static_cast<int>(std::lround(2 * r)));
    c.draw(drawn_by("ball", d, d, ctx), cx - d / 2.f, cy - d / 2.f);
    if (!small) {
        const int hole = std::max(4, static_cast<int>(std::lround(s * 0.2f)));
        c.draw(drawn_by("hole", hole, hole, ctx), s * 0.72f - hole / 2.f, s * 0.25f - hole / 2.f);
    }

    // The sight: a gold ring with a cross, dark-edged so that it reads on the ball and on the lacquer.
    const float line = std::max(1.f, s * 0.022f);
    const float ring_r = r * 1.22f, arm = r * 1.55f, gap = r * 0.35f;
    Shape cross = unite(unite(segment(cx - arm, cy, cx - gap, cy, line / 2), segment(cx + gap, cy, cx + arm, cy, line / 2)),
                        unite(segment(cx, cy - arm, cx, cy - gap, line / 2), segment(cx, cy + gap, cx, cy + arm, line / 2)));
    Shape sight = small ? cross : unite(cross, ring(cx, cy, ring_r, line / 2));
    c.fill(grow(sight, std::max(0.5f, line * 0.45f)), solid(with_alpha(kInk, 0.85f)));
    c.fill(sight, solid(kGold));
    if (!small) c.fill(circle(cx, cy, line * 0.9f), solid(kRed));
    return c;
});

} // namespace
} // namespace resgen
