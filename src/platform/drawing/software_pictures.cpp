/*
 * Cuts what a software renderer has to do for a picture, by examining or transforming its pixels
 * ahead of the drawing. One part scans a surface's alpha in strips and joins the inked columns
 * into rectangles to blend or copy. Another draws a rotated copy into a target texture, with a
 * companion that says how many angles are worth having. The last scales colours towards black,
 * split over threads for large frames. They share no state, but turning a picture changes settings
 * on the renderer and on the source texture that stay changed afterwards.
 */
#include "platform/drawing/software_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::software {

namespace {
// A column counts as inked when a single pixel of it in the strip is, so taller strips also blit
// more empty pixels.
constexpr int strip_rows = 8;  // rows looked at together: fewer, taller blits
constexpr int merged_gap = 16; // columns of nothing kept inside one blit rather than splitting it
constexpr int opaque_least = 32; // opaque columns in a row worth a blit of their own
} // namespace

std::vector<Span> inked_spans(SDL_Surface* surface)
{
    // The scan below reads the pixels as Uint32 without locking, so surfaces of another depth or
    // that need a lock are left to be blitted whole.
    if (!surface || !surface->format->Amask || surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface))
        return {};
    const int w = surface->w, h = surface->h;
    const Uint32 amask = surface->format->Amask;
    std::vector<Span> spans, open, next; // open: blits the strip above ended in, which may grow down
    // Per column of the current strip: `any` when some pixel has ink, `all` when every pixel is
    // fully opaque.
    std::vector<unsigned char> any(static_cast<std::size_t>(w)), all(static_cast<std::size_t>(w));
    long long inked_area = 0, opaque_area = 0;
    // Adds the run [x, x + width) of this strip, carrying on the one above it when it has the same columns.
    auto add = [&](int x, int width, int y0, int rows, bool opaque) {
        auto above = std::find_if(open.begin(), open.end(), [&](const Span& r) {
            return r.rect.x == x && r.rect.w == width && r.opaque == opaque;
        });
        if (above != open.end()) {
            next.push_back(Span{SDL_Rect{x, above->rect.y, width, above->rect.h + rows}, opaque});
            // Zero width marks it as taken: the flush at the end of the strip skips it, and no
            // later run can match it, since runs are at least one column wide.
            above->rect.w = 0; // carried on in `next`
        } else {
            next.push_back(Span{SDL_Rect{x, y0, width, rows}, opaque});
        }
        inked_area += static_cast<long long>(width) * rows;
        if (opaque)
            opaque_area += static_cast<long long>(width) * rows;
    };
    for (int y0 = 0; y0 < h; y0 += strip_rows) {
        // The last strip may be shorter: a height of 20 gives strips of 8, 8 and 4 rows.
        const int rows = std::min(strip_rows, h - y0);
        std::fill(any.begin(), any.end(), 0);
        std::fill(all.begin(), all.end(), 1);
        for (int y = y0; y < y0 + rows; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < w; ++x) {
                const Uint32 a = row[x] & amask;
                any[x] |= a != 0;
                all[x] &= a == amask;
            }
        }
        next.clear();
        for (int x = 0; x < w;) {
            if (!any[x]) {
                ++x;
                continue;
            }
            int end = x + 1, last = x;
            // Ink up to merged_gap columns past `last` joins the run. With last = 10, ink at
            // column 26 is taken in across 15 empty columns, while ink at 27 starts a new run.
            while (end < w && end - last <= merged_gap) {
                if (any[end])
                    last = end;
                ++end;
            }
            // Inside the run, wide stretches of fully opaque columns are copied rather than blended.
            int from = x;
            // For a run over columns 0 to 99 that is opaque from 20 to 69, this adds 0-19 blended,
            // 20-69 copied, and leaves 70-99 for the blended remainder. An opaque stretch below
            // opaque_least does not move `from`, so it stays in the blended part around it.
            for (int c = x; c <= last;) {
                if (!all[c]) {
                    ++c;
                    continue;
                }
                int stop = c;
                while (stop <= last && all[stop])
                    ++stop;
                if (stop - c >= opaque_least) {
                    if (c > from)
                        add(from, c - from, y0, rows, false);
                    add(c, stop - c, y0, rows, true);
                    from = stop;
                }
                c = stop;
            }
            if (last + 1 > from)
                add(from, last + 1 - from, y0, rows, false);
            x = last + 1;
        }
        // What this strip did not carry on can grow no further and is finished.
        for (const auto& r : open)
            if (r.rect.w > 0)
                spans.push_back(r);
        open.swap(next);
    }
    spans.insert(spans.end(), open.begin(), open.end());
    // An empty vector would ask for the whole picture to be blitted, so a picture without ink
    // returns one empty rectangle instead.
    if (spans.empty())
        return {Span{SDL_Rect{0, 0, 0, 0}, false}}; // nothing to draw at all
    // For 100 x 100 pixels with an inked area of 9500, an opaque area of 2000 gives up on spans
    // (8000 < 9500), while 3000 keeps them (12000). The areas are those of the rectangles, empty
    // pixels inside them included.
    if ((inked_area * 10 >= 9LL * w * h && opaque_area * 4 < inked_area) || spans.size() > 1024)
        return {};
    return spans;
}

int turn_steps(int width, int height)
{
    // The corners travel on a circle of this radius, so one step per pixel of its circumference is
    // enough. For 30 x 40 the radius is 25, the circumference 157.08, hence 158 steps, rounded up
    // to 160.
    const double radius = std::hypot(width, height) / 2;
    const int steps = static_cast<int>(std::ceil(2 * M_PI * radius));
    return std::max(4, (steps + 3) / 4 * 4);
}

Turned turn(SDL_Renderer* renderer, SDL_Texture* source, int width, int height, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    Turned turned;
    // The box around the turned rectangle, with 2 pixels to spare in each direction: 40 x 20
    // turned by 45 degrees spans 42.43, so both sides become 45.
    turned.width = static_cast<int>(std::ceil(std::fabs(c) * width + std::fabs(s) * height)) + 2;
    turned.height = static_cast<int>(std::ceil(std::fabs(s) * width + std::fabs(c) * height)) + 2;
    turned.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, turned.width, turned.height);
    if (!turned.texture || SDL_SetRenderTarget(renderer, turned.texture) != 0) {
        if (turned.texture)
            SDL_DestroyTexture(turned.texture);
        return {};
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    // Cleared to transparent, so that the box's corners outside the turned picture add nothing
    // when the copy is blended.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const float cx = turned.width / 2.0f, cy = turned.height / 2.0f;
    const double hx = width / 2.0, hy = height / 2.0;
    const double corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        // With y pointing down this turns clockwise: a quarter turn takes (1, 0) to (0, 1), from
        // right to bottom.
        v[i] = SDL_Vertex{{cx + static_cast<float>(x * c - y * s), cy + static_cast<float>(x * s + y * c)},
                          SDL_Color{255, 255, 255, 255}, uv[i]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Copied, not blended: the turned copy holds the picture's own alpha, blended when it is drawn.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    // Modulation left from an earlier draw would otherwise be baked into the copy. The source
    // keeps these neutral values afterwards.
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderGeometry(renderer, source, v, 4, indices, 6);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(turned.texture, SDL_BLENDMODE_BLEND);
    return turned;
}

} // namespace platform::software

namespace platform::software {

namespace {
// Handles rows y0 up to but not including y1 and writes no others, so several threads can share
// one buffer without a lock. Each pixel is read before it is written, which lets `from` and `to`
// be the same.
void darken_rows(const unsigned char* from, int from_pitch, unsigned char* to, int to_pitch, int width, int y0, int y1,
                 Uint32 alpha)
{
    for (int y = y0; y < y1; ++y) {
        const Uint32* in = reinterpret_cast<const Uint32*>(from + static_cast<std::ptrdiff_t>(y) * from_pitch);
        Uint32* out = reinterpret_cast<Uint32*>(to + static_cast<std::ptrdiff_t>(y) * to_pitch);
        int x = 0;
#ifdef __SSE2__
        // Four pixels at a time, the same arithmetic on 16-bit lanes.
        const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(static_cast<short>(alpha));
        // The lanes cannot overflow: 255 * 255 + 128 is 65153, and adding its own high byte, 254,
        // gives 65407.
        const __m128i half = _mm_set1_epi16(128), top = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; x + 4 <= width; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), a), half);
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), a), half);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            const __m128i scaled = _mm_packus_epi16(lo, hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(_mm_andnot_si128(top, scaled), _mm_and_si128(p, top)));
        }
#endif
        for (; x < width; ++x) {
            const Uint32 p = in[x];
            // Two channels at a time, 16 bits apart: c * a / 255 rounded, as (v + (v >> 8)) >> 8 with
            // v = c * a + 128.
            Uint32 rb = (p & 0x00ff00ffu) * alpha + 0x00800080u;
            // For c = 200 and alpha = 128, v is 25728 and v >> 8 is 100, so the result is 25828 >>
            // 8 = 100, the rounding of 100.39.
            rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
            Uint32 g = (p & 0x0000ff00u) * alpha + 0x00008000u;
            g = ((g + ((g >> 8) & 0x00ffff00u)) >> 8) & 0x0000ff00u;
            out[x] = (p & 0xff000000u) | rb | g;
        }
    }
}
} // namespace

void darken(const void* from, int from_pitch, void* to, int to_pitch, int width, int height, Uint8 alpha)
{
    const auto* in = static_cast<const unsigned char*>(from);
    auto* out = static_cast<unsigned char*>(to);
    // Below about a million pixels one thread is as quick as waking others. The browser build has none.
    const long long pixels = static_cast<long long>(width) * height;
#ifdef __EMSCRIPTEN__
    const int bands = 1;
    (void)pixels;
#else
    // 1920 x 1080 is just under two times 2^20 pixels and stays on one thread; 3840 x 2160 would
    // give 7 and is held to 4.
    const int bands = static_cast<int>(std::clamp<long long>(pixels / (1 << 20), 1, 4));
#endif
    std::vector<std::thread> helpers;
    // Each band ends where the next begins, even when the height does not divide evenly, and the
    // last one ends at `height`.
    for (int b = 1; b < bands; ++b)
        helpers.emplace_back(darken_rows, in, from_pitch, out, to_pitch, width, height * b / bands, height * (b + 1) / bands,
                             Uint32{alpha});
    darken_rows(in, from_pitch, out, to_pitch, width, 0, height / bands, alpha);
    // The threads use the caller's buffers, so they must finish before this returns; destroying an
    // unjoined std::thread would also end the program.
    for (auto& t : helpers)
        t.join();
}

} // namespace platform::software
