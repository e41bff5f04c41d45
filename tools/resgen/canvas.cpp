/*
 * Draws antialiased vector shapes into a float RGBA pixel buffer and writes the result as PNG or
 * JPEG. A Shape pairs a bounding box with a signed distance function, negative inside and positive
 * outside, and a Paint gives a colour for a point. Canvas::fill samples both at pixel centres,
 * turns the distance into coverage and blends. Paints return colours with straight alpha, but px_
 * holds them multiplied by alpha; blurring, scaling and canvas-to-canvas drawing rely on that, and
 * the export divides it out again for PNG.
 */
#include "canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <fstream>
#include <cmath>

namespace resgen {

namespace {

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Stops must be non-empty and in ascending order. A t outside their range takes the nearest end
// colour. Two stops at the same position make a hard edge: with stops at 0, 0.5, 0.5 and 1, t =
// 0.5 gives the first of the pair, and anything just above starts from the second.
Color sample_stops(const std::vector<std::pair<float, Color>>& stops, float t) {
    if (t <= stops.front().first) return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            float span = stops[i].first - stops[i - 1].first;
            float k = span > 0 ? (t - stops[i - 1].first) / span : 1.f;
            return mix(stops[i - 1].second, stops[i].second, k);
        }
    }
    return stops.back().second;
}

// Unsigned arithmetic wraps around, so negative coordinates hash as well as positive ones, and the
// same x, y and seed give the same value on each run.
unsigned hash2(int x, int y, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

} // namespace

// Takes 0xRRGGBB: 0xff8000 becomes red 1, green 128 / 255 and blue 0. The colour is not multiplied
// by alpha here.
Color rgb(int hex, float alpha) {
    return {((hex >> 16) & 255) / 255.f, ((hex >> 8) & 255) / 255.f, (hex & 255) / 255.f, alpha};
}
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color with_alpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }
// Up to 1 the factor darkens by multiplying; above 1 the excess is how far the colour moves
// towards white. So 0.5 halves the channels, 1.25 goes a quarter of the way to white, and 2 or
// more gives white. Alpha is kept.
Color shade(Color c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    float t = std::min(f - 1.f, 1.f);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// Smooth value noise in 0..1: hashes the four surrounding lattice points and interpolates between
// them. Whole-number coordinates return the lattice value itself.
float noise(float x, float y, unsigned seed) {
    // floor, not a plain cast, which would round towards zero and leave fx negative for
    // coordinates below zero.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    auto v = [&](int dx, int dy) { return (hash2(xi + dx, yi + dy, seed) & 0xffff) / 65535.f; };
    // The smoothstep weights have zero slope at 0 and 1, so neighbouring cells join without a
    // visible crease.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
    float b = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
    return a + (b - a) * sy;
}

// The box is 2 pixels larger than the circle so that the soft edge is not cut off. The other basic
// shapes keep the same margin.
Shape circle(float cx, float cy, float r) {
    return {cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2,
            [=](float x, float y) { return length(x - cx, y - cy) - r; }};
}

// The distance is an approximation, scaled by the local gradient: zero on the outline and exact
// along the axes. With rx = 10 and ry = 5, the point 20 right of the centre has k0 = 2 and k1 =
// 0.2, giving 2 * 1 / 0.2 = 10. Both radii must be non-zero.
Shape ellipse(float cx, float cy, float rx, float ry) {
    return {cx - rx - 2, cy - ry - 2, cx + rx + 2, cy + ry + 2, [=](float x, float y) {
                float px = (x - cx) / rx, py = (y - cy) / ry;
                float k0 = length(px, py);
                float k1 = length(px / rx, py / ry);
                // At the exact centre the formula would be 0 / 0; the true distance there is the
                // smaller radius.
                if (k1 == 0) return -std::min(rx, ry);
                return k0 * (k0 - 1) / k1;
            }};
}

Shape rounded_rect(float x, float y, float w, float h, float radius) {
    // A radius above half the shorter side would make hx or hy negative. A 10 by 4 box asked for
    // radius 5 gets 2.
    radius = std::min({radius, w / 2, h / 2});
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return {x - 2, y - 2, x + w + 2, y + h + 2, [=](float px, float py) {
                // Folds the point into one quadrant, measured from the inner box that remains
                // after taking off the radius. Outside that box the length term counts, inside it
                // the min term does, and subtracting the radius rounds the corners.
                float qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
                return length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
            }};
}

Shape rect(float x, float y, float w, float h) { return rounded_rect(x, y, w, h, 0); }

// Vertices may run in either direction, and the last joins back to the first. An empty list keeps
// the inverted box, so fill visits no pixels.
Shape polygon(std::vector<Vec> v) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto p : v) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0 - 2, y0 - 2, x1 + 2, y1 + 2, [v](float px, float py) {
                float d = 1e18f;
                float s = 1;
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                    float wx = px - v[i].x, wy = py - v[i].y;
                    // Projects the point onto the edge and clamps to its ends, so the nearest
                    // point is never beyond a vertex. Squared distances are compared and the root
                    // is taken once at the end.
                    float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
                    float bx = wx - ex * t, by = wy - ey * t;
                    d = std::min(d, bx * bx + by * by);
                    // Even-odd test: the sign flips for each edge that a horizontal ray from the
                    // point crosses, so an odd number of crossings means inside. The >= and < pair
                    // counts a vertex shared by two edges once, not twice.
                    bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            }};
}

// A line with round ends; hw is half its thickness. When both ends coincide, h stays 0 and the
// result is a disc of radius hw.
Shape segment(float ax, float ay, float bx, float by, float hw) {
    return {std::min(ax, bx) - hw - 2, std::min(ay, by) - hw - 2, std::max(ax, bx) + hw + 2,
            std::max(ay, by) + hw + 2, [=](float px, float py) {
                float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
                float len2 = bax * bax + bay * bay;
                float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
                return length(pax - bax * h, pay - bay * h) - hw;
            }};
}

// The band is centred on radius r and is 2 * hw thick: r = 10 and hw = 1 covers radii 9 to 11.
Shape ring(float cx, float cy, float r, float hw) {
    return {cx - r - hw - 2, cy - r - hw - 2, cx + r + hw + 2, cy + r + hw + 2,
            [=](float x, float y) { return std::abs(length(x - cx, y - cy) - r) - hw; }};
}

// The combined shapes capture copies of the distance functions, so the operands may be
// temporaries.
Shape unite(const Shape& a, const Shape& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
            [da = a.distance, db = b.distance](float x, float y) { return std::min(da(x, y), db(x, y)); }};
}
// For operands whose boxes do not meet, the resulting box is inverted and fill's loops do not run.
Shape intersect(const Shape& a, const Shape& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1),
            [da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), db(x, y)); }};
}
// Negating b's distance swaps its inside and outside. Cutting away can't enlarge a, so its box
// still fits.
Shape subtract(const Shape& a, const Shape& b) {
    return {a.x0, a.y0, a.x1, a.y1,
            [da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), -db(x, y)); }};
}
// Moves the outline outwards by that many pixels, or inwards when negative. Shrinking keeps the
// old box, which is merely larger than needed.
Shape grow(const Shape& a, float by) {
    float m = std::max(by, 0.f);
    return {a.x0 - m, a.y0 - m, a.x1 + m, a.y1 + m,
            [da = a.distance, by](float x, float y) { return da(x, y) - by; }};
}
// Positive angles turn clockwise on screen, since y grows downwards: 90 degrees takes a point 10
// right of the pivot to 10 below it.
Shape rotated(const Shape& a, float cx, float cy, float degrees) {
    float rad = degrees * 3.14159265f / 180.f, c = std::cos(rad), s = std::sin(rad);
    // Bounds: rotate the four corners.
    float xs[4] = {a.x0, a.x1, a.x1, a.x0}, ys[4] = {a.y0, a.y0, a.y1, a.y1};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        float dx = xs[i] - cx, dy = ys[i] - cy;
        float rx = cx + dx * c - dy * s, ry = cy + dx * s + dy * c;
        x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
    }
    return {x0, y0, x1, y1, [da = a.distance, cx, cy, c, s](float x, float y) {
                float dx = x - cx, dy = y - cy;
                // Turns the sample point back by the opposite angle, because the wrapped distance
                // function still expects unrotated coordinates.
                return da(cx + dx * c + dy * s, cy - dx * s + dy * c);
            }};
}
Shape translated(const Shape& a, float dx, float dy) {
    return {a.x0 + dx, a.y0 + dy, a.x1 + dx, a.y1 + dy,
            [da = a.distance, dx, dy](float x, float y) { return da(x - dx, y - dy); }};
}

Paint solid(Color c) {
    return [c](float, float) { return c; };
}
// Projects the point onto the line from p0 to p1, so colour is constant across it. From (0, 0) to
// (10, 0), x = 5 samples the stops at 0.5 whatever y is. When both points coincide, t is 0.
Paint linear(Vec p0, Vec p1, std::vector<std::pair<float, Color>> stops) {
    float dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = dx * dx + dy * dy;
    return [=](float x, float y) {
        float t = len2 > 0 ? ((x - p0.x) * dx + (y - p0.y) * dy) / len2 : 0.f;
        return sample_stops(stops, t);
    };
}
// Stop position 0 is the centre and 1 is at distance r, which must not be zero.
Paint radial(Vec c, float r, std::vector<std::pair<float, Color>> stops) {
    return [=](float x, float y) { return sample_stops(stops, length(x - c.x, y - c.y) / r); };
}
// Noise stretched 12 times along x makes the grain run horizontally, and it shifts the phase of
// the sine so the bands waver. The factor f lies between 0.86 and 1.06, so the base is mostly
// darkened and at most slightly lightened.
Paint wood(Color base, float scale, unsigned seed) {
    return [=](float x, float y) {
        float n = noise(x / (scale * 12), y / scale, seed);
        float rings = 0.5f + 0.5f * std::sin((y / scale + n * 6.f) * 2.2f);
        float fine = noise(x / (scale * 3), y / (scale * 0.35f), seed + 7);
        float f = 0.86f + 0.12f * rings + 0.08f * fine;
        return shade(base, f);
    };
}

// The width is widened before multiplying so that the product is not computed in int.
Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height) {
    clear({0, 0, 0, 0});
}

// Takes a straight-alpha colour and multiplies it by alpha, as px_ requires.
void Canvas::clear(Color c) {
    std::fill(px_.begin(), px_.end(), Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a});
}

// Source-over for a straight-alpha colour. Does no bounds check, so callers must clip x and y
// first. Red with alpha 0.5 at coverage 0.5 over an empty pixel gives a = 0.25 and stores (0.25,
// 0, 0, 0.25).
void Canvas::blend(int x, int y, Color c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    Color& d = px_[static_cast<std::size_t>(y) * w_ + x];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

// soft is the width of the edge ramp in pixels, at least 1 for antialiasing. Larger values give a
// blurred edge, useful for shadows and glows.
void Canvas::fill(const Shape& s, const Paint& p, float soft, float opacity) {
    soft = std::max(soft, 1.f);
    // The box is widened by soft because the ramp reaches outside the outline, then clipped to the
    // canvas, which keeps blend's indices valid.
    int x0 = std::max(0, static_cast<int>(std::floor(s.x0 - soft))), y0 = std::max(0, static_cast<int>(std::floor(s.y0 - soft)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(s.x1 + soft))), y1 = std::min(h_, static_cast<int>(std::ceil(s.y1 + soft)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = s.distance(fx, fy);
            // Coverage is 0.5 on the outline and reaches 1 at soft / 2 inside and 0 at soft / 2
            // outside. With soft = 4, a pixel 1 outside gets 0.25.
            float cov = clamp01(0.5f - d / soft);
            if (cov <= 0) continue;
            blend(x, y, p(fx, fy), cov * opacity);
        }
    }
}

// The absolute distance turns the outline into a band centred on it, half the width falling on
// either side.
void Canvas::stroke(const Shape& s, float width, const Paint& p, float opacity) {
    Shape outline{s.x0 - width, s.y0 - width, s.x1 + width, s.y1 + width,
                  [d = s.distance, hw = width / 2](float x, float y) { return std::abs(d(x, y)) - hw; }};
    fill(outline, p, 1.f, opacity);
}

// The mask is row by row and needs mw * mh entries; parts that fall off the canvas are skipped.
// The paint is sampled in canvas coordinates, so a gradient lines up with shapes filled using the
// same paint.
void Canvas::fill_mask(const std::vector<float>& mask, int mw, int mh, int ox, int oy, const Paint& p, float opacity) {
    for (int y = 0; y < mh; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < mw; ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= w_) continue;
            float cov = mask[static_cast<std::size_t>(y) * mw + x];
            if (cov > 0) blend(tx, ty, p(tx + 0.5f, ty + 0.5f), cov * opacity);
        }
    }
}

// Whole-number positions copy pixels one to one; a fractional position is resampled and softens
// the picture slightly.
void Canvas::draw(const Canvas& src, float x, float y, float opacity) {
    draw_scaled(src, x, y, static_cast<float>(src.w_), static_cast<float>(src.h_), opacity);
}

// src must be a different canvas, as its pixels are read while this one is being written, and w
// and h must be non-zero.
void Canvas::draw_scaled(const Canvas& src, float ox, float oy, float w, float h, float opacity) {
    int x0 = std::max(0, static_cast<int>(std::floor(ox))), y0 = std::max(0, static_cast<int>(std::floor(oy)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(ox + w))), y1 = std::min(h_, static_cast<int>(std::ceil(oy + h)));
    float sx = src.w_ / w, sy = src.h_ / h;
    // Unscaled drawing at whole pixels skips interpolation.
    bool same = std::abs(sx - 1) < 1e-6f && std::abs(sy - 1) < 1e-6f && ox == std::floor(ox) && oy == std::floor(oy);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Color c;
            if (same) {
                int u = x - static_cast<int>(ox), v = y - static_cast<int>(oy);
                if (u < 0 || v < 0 || u >= src.w_ || v >= src.h_) continue;
                c = src.get(u, v);
            } else {
                // Maps pixel centre to pixel centre, hence the halves. Drawn at half size,
                // destination pixel 0 lands at u = 0.5, an even mix of source pixels 0 and 1.
                float u = (x + 0.5f - ox) * sx - 0.5f, v = (y + 0.5f - oy) * sy - 0.5f;
                int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
                float fu = u - iu, fv = v - iv;
                auto at = [&](int a, int b) {
                    // Neighbours beyond the border repeat the edge pixel, so borders do not fade
                    // out.
                    a = std::clamp(a, 0, src.w_ - 1), b = std::clamp(b, 0, src.h_ - 1);
                    return src.get(a, b);
                };
                Color c00 = at(iu, iv), c10 = at(iu + 1, iv), c01 = at(iu, iv + 1), c11 = at(iu + 1, iv + 1);
                c = mix(mix(c00, c10, fu), mix(c01, c11, fu), fv);
            }
            float a = c.a * opacity;
            if (a <= 0) continue;
            Color& d = px_[static_cast<std::size_t>(y) * w_ + x];
            // Source colours are already multiplied by alpha, so they are scaled by opacity alone.
            // Going through blend would apply alpha twice.
            d.r = c.r * opacity + d.r * (1 - a);
            d.g = c.g * opacity + d.g * (1 - a);
            d.b = c.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

// Both sizes must be positive. From 100 by 100 to 30 by 30, one halving gives 50 by 50; another
// would fall below the target, so the bilinear step does the rest.
Canvas Canvas::scaled(int w, int h) const {
    // Box-filter down by whole steps first so that large reductions stay smooth.
    const Canvas* src = this;
    Canvas tmp(1, 1);
    // Halves only while both sides allow it. For an odd size the last row or column is dropped: a
    // width of 5 becomes 2, built from columns 0 to 3.
    while (src->w_ >= 2 * w && src->h_ >= 2 * h) {
        Canvas half(src->w_ / 2, src->h_ / 2);
        for (int y = 0; y < half.h_; ++y)
            for (int x = 0; x < half.w_; ++x) {
                Color a = src->get(2 * x, 2 * y), b = src->get(2 * x + 1, 2 * y), c = src->get(2 * x, 2 * y + 1),
                      d = src->get(2 * x + 1, 2 * y + 1);
                half.px_[static_cast<std::size_t>(y) * half.w_ + x] = {(a.r + b.r + c.r + d.r) / 4, (a.g + b.g + c.g + d.g) / 4,
                                                                   (a.b + b.b + c.b + d.b) / 4, (a.a + b.a + c.a + d.a) / 4};
            }
        // The half-size picture is finished before it replaces tmp, because src may point at tmp
        // while it is being read.
        tmp = std::move(half);
        src = &tmp;
    }
    Canvas out(w, h);
    out.draw_scaled(*src, 0, 0, static_cast<float>(w), static_cast<float>(h));
    return out;
}

Canvas Canvas::flipped_vertically() const {
    Canvas out(w_, h_);
    for (int y = 0; y < h_; ++y)
        std::copy(px_.begin() + static_cast<std::size_t>(h_ - 1 - y) * w_, px_.begin() + static_cast<std::size_t>(h_ - y) * w_,
                  out.px_.begin() + static_cast<std::size_t>(y) * w_);
    return out;
}

// The result is softened even for radius 0, because the half-window is at least 1. A radius of 10
// gives r = 5, a window of 11 pixels.
void Canvas::blur(float radius) {
    // Three box passes approximate a Gaussian.
    int r = std::max(1, static_cast<int>(radius / 1.7f));
    // Rows are blurred from px_ into tmp and columns back from tmp into px_. Writing in place
    // would feed blurred values into the window.
    std::vector<Color> tmp(px_.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h_; ++y) {
            Color acc{0, 0, 0, 0};
            auto row = [&](int x) { return px_[static_cast<std::size_t>(y) * w_ + std::clamp(x, 0, w_ - 1)]; };
            // Sums the window around the first pixel. Each later step adds the pixel entering and
            // drops the one leaving, so the cost per pixel does not grow with the radius. Past the
            // border the edge pixel repeats.
            for (int x = -r; x <= r; ++x) { Color c = row(x); acc.r += c.r, acc.g += c.g, acc.b += c.b, acc.a += c.a; }
            for (int x = 0; x < w_; ++x) {
                float n = 2.f * r + 1;
                tmp[static_cast<std::size_t>(y) * w_ + x] = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
                Color in = row(x + r + 1), out = row(x - r);
                acc.r += in.r - out.r, acc.g += in.g - out.g, acc.b += in.b - out.b, acc.a += in.a - out.a;
            }
        }
        for (int x = 0; x < w_; ++x) {
            Color acc{0, 0, 0, 0};
            auto col = [&](int y) { return tmp[static_cast<std::size_t>(std::clamp(y, 0, h_ - 1)) * w_ + x]; };
            for (int y = -r; y <= r; ++y) { Color c = col(y); acc.r += c.r, acc.g += c.g, acc.b += c.b, acc.a += c.a; }
            for (int y = 0; y < h_; ++y) {
                float n = 2.f * r + 1;
                px_[static_cast<std::size_t>(y) * w_ + x] = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
                Color in = col(y + r + 1), out = col(y - r);
                acc.r += in.r - out.r, acc.g += in.g - out.g, acc.b += in.b - out.b, acc.a += in.a - out.a;
            }
        }
    }
}

// Visits the whole canvas rather than the shape's box, since pixels outside the shape have to be
// emptied. Colour is scaled along with alpha to keep px_ premultiplied.
void Canvas::clip(const Shape& s) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float cov = clamp01(0.5f - s.distance(x + 0.5f, y + 0.5f));
            Color& c = px_[static_cast<std::size_t>(y) * w_ + x];
            c.r *= cov, c.g *= cov, c.b *= cov, c.a *= cov;
        }
}

namespace {

// Converts to 8-bit RGBA with straight alpha; the caller frees the surface. A stored (0.25, 0, 0,
// 0.25) comes out as 255, 0, 0, 64.
SDL_Surface* to_surface(const std::vector<Color>& px, int w, int h, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* bytes = static_cast<unsigned char*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, which may be larger than 4 * w.
        unsigned char* row = bytes + static_cast<std::size_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            Color c = px[static_cast<std::size_t>(y) * w + x];
            float a = std::clamp(c.a, 0.f, 1.f);
            // An opaque picture keeps the premultiplied colours, which is the same as laying it
            // over black. Empty pixels use 0 to avoid dividing by zero.
            float k = opaque ? 1.f : (a > 0 ? 1.f / a : 0.f);
            auto q = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
            row[4 * x + 0] = q(c.r * k);
            row[4 * x + 1] = q(c.g * k);
            row[4 * x + 2] = q(c.b * k);
            row[4 * x + 3] = opaque ? 255 : q(a);
        }
    }
    return s;
}

// PNG integers are big-endian. The cast to uint8_t keeps bytes of 0x80 and above from being
// sign-extended. The caller makes sure four bytes are there.
std::uint32_t read_u32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

void append_u32(std::string& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xff));
}

void append_chunk(std::string& out, const char* type, const std::string& data) {
    append_u32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length field: the checksum covers the type and the data but not the length,
    // and the length counts the data alone.
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    append_u32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// SDL_image writes a PNG at zlib's default level. The pictures are downloaded by every browser player, so
// the same filtered rows are deflated again at the highest level (about 8 % smaller; the pixels are the
// same). The bytes are given back as they came when they are not a PNG this understands or nothing is gained.
std::string deflated_harder(std::string png) {
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (png.compare(0, 8, signature) != 0) return png;
    std::string head, idat, tail;
    bool seen_idat = false;
    // A chunk is 12 bytes plus its data: length, type and checksum take 4 each. Chunks other than
    // IDAT are carried over whole, with their checksums, before or after the new data as they
    // stood.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = read_u32(png, at);
        if (at + 12 + length > png.size()) return png;
        const std::string type = png.substr(at + 4, 4);
        const std::string chunk = png.substr(at, 12 + length);
        if (type == "IDAT") {
            if (!tail.empty()) return png; // IDAT chunks must follow each other
            // The IDAT payloads are pieces of one zlib stream, so they are joined before
            // inflating.
            idat.append(png, at + 8, length);
            seen_idat = true;
        } else {
            (seen_idat ? tail : head) += chunk;
        }
        at += 12 + length;
    }
    if (idat.empty()) return png;

    // The rows as SDL_image filtered them.
    std::string rows;
    z_stream in{};
    if (inflateInit(&in) != Z_OK) return png;
    in.next_in = reinterpret_cast<Bytef*>(idat.data());
    in.avail_in = static_cast<uInt>(idat.size());
    char buffer[1 << 16];
    int status = Z_OK;
    // A truncated or damaged stream ends the loop with an error status instead of Z_STREAM_END,
    // and the original bytes are returned.
    while (status == Z_OK) {
        in.next_out = reinterpret_cast<Bytef*>(buffer);
        in.avail_out = sizeof buffer;
        status = inflate(&in, Z_NO_FLUSH);
        rows.append(buffer, sizeof buffer - in.avail_out);
    }
    inflateEnd(&in);
    if (status != Z_STREAM_END) return png;

    // compressBound gives the worst-case size; compress2 then replaces it with the size actually
    // used, to which the buffer is cut.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return png;
    packed.resize(packed_size);
    if (packed.size() >= idat.size()) return png;

    std::string out = signature + head;
    append_chunk(out, "IDAT", packed);
    out += tail;
    return out;
}

} // namespace

bool Canvas::save_png(const std::string& path) const {
    SDL_Surface* s = to_surface(px_, w_, h_, false);
    if (!s) return false;
    // Encoded in memory (room for the rows stored uncompressed, and more), deflated harder, written once.
    const std::size_t rows = static_cast<std::size_t>(h_) * (1 + 4 * static_cast<std::size_t>(w_));
    std::string png(rows + rows / 64 + (64 << 10), '\0');
    SDL_RWops* memory = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The 0 leaves the stream open, since its position is still needed to learn the encoded
    // length; it is closed below.
    bool ok = memory && IMG_SavePNG_RW(s, memory, 0) == 0;
    if (ok) png.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
    if (memory) SDL_RWclose(memory);
    SDL_FreeSurface(s);
    if (!ok) return false;
    png = deflated_harder(std::move(png));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A path that can't be opened leaves the stream in a failed state, so this returns false.
    // Missing folders are not created.
    return static_cast<bool>(file);
}

// JPEG has no alpha, so transparent areas come out black. Clear to an opaque colour first if
// another background is wanted.
bool Canvas::save_jpg(const std::string& path, int quality) const {
    SDL_Surface* s = to_surface(px_, w_, h_, true);
    if (!s) return false;
    bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace resgen
