// Flying targets stand out from every backdrop they cross, even at the smallest size the game draws them.
// A target's picture is scaled to that size with the renderer's own bilinear filter, laid over the backdrop
// (drawn at 960 x 640) at spots across the band it flies through, and the luma of each of its opaque pixels
// is compared with the backdrop's behind it. The figure of a spot is the mean difference (0..255); the
// worst spot of every backdrop is checked, on every frame of a bird's wing cycle (the lowest mean is printed).
// The high-contrast look is measured the same way on the target as it draws it there: outlined.

#include "resource_test_support.h"

#include "platform/drawing/outline.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace {

using restest::resource_dir;

// A picture decoded to straight-alpha RGBA floats (0..1), optionally scaled with SDL's bilinear stretch.
struct Picture {
    int w = 0, h = 0;
    std::vector<float> px;
    const float* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

// `raw` (left to the caller) as straight-alpha floats, scaled to w x h when they are given.
Picture scaled(SDL_Surface* raw, int w = 0, int h = 0) {
    Picture p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    if (w > 0 && h > 0) {
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(SDL_SoftStretchLinear(s, nullptr, scaled, nullptr), 0) << SDL_GetError();
        SDL_FreeSurface(s);
        s = scaled;
    }
    p.w = s->w;
    p.h = s->h;
    p.px.resize(static_cast<std::size_t>(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const Uint32 v = static_cast<const Uint32*>(s->pixels)[static_cast<std::size_t>(y) * s->pitch / 4 + x];
            float* o = &p.px[(static_cast<std::size_t>(y) * p.w + x) * 4];
            o[0] = ((v >> 16) & 255) / 255.f;
            o[1] = ((v >> 8) & 255) / 255.f;
            o[2] = (v & 255) / 255.f;
            o[3] = (v >> 24) / 255.f;
        }
    SDL_FreeSurface(s);
    return p;
}

Picture load(const std::string& name, int w = 0, int h = 0) {
    SDL_Surface* raw = IMG_Load((resource_dir() / name).c_str());
    EXPECT_NE(raw, nullptr) << name << ": " << IMG_GetError();
    if (!raw) return {};
    Picture p = scaled(raw, w, h);
    SDL_FreeSurface(raw);
    return p;
}

double luma(const float* c) { return 255.0 * (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]); }

// Mean luma difference between the target's opaque pixels laid over the backdrop at (x0, y0) and the backdrop.
double contrast_at(const Picture& target, const Picture& back, int x0, int y0) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x) {
            const float* t = target.at(x, y);
            if (t[3] < 0.5f) continue;
            const float* b = back.at(std::clamp(x0 + x, 0, back.w - 1), std::clamp(y0 + y, 0, back.h - 1));
            float over[3];
            for (int i = 0; i < 3; ++i) over[i] = t[i] * t[3] + b[i] * (1 - t[3]);
            sum += std::abs(luma(over) - luma(b));
            ++n;
        }
    return n ? sum / n : 0;
}

struct Figure { double worst = 1e9, mean = 0; };

// Spots on a 17 x 11 grid over the band (fractions of the screen) the target flies through. The target's
// picture is `w` x `h` at each spot; what is drawn there may reach (`ox`, `oy`) beyond its top-left corner.
Figure contrast(const Picture& target, int w, int h, int ox, int oy, const Picture& back, double x0, double x1,
                double y0, double y1) {
    Figure f;
    int n = 0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 10; ++j) {
            const int cx = static_cast<int>((x0 + (x1 - x0) * i / 16) * back.w);
            const int cy = static_cast<int>((y0 + (y1 - y0) * j / 10) * back.h);
            const double c = contrast_at(target, back, cx - w / 2 + ox, cy - h / 2 + oy);
            f.worst = std::min(f.worst, c);
            f.mean += c;
            ++n;
        }
    f.mean /= n;
    return f;
}

Figure contrast(const Picture& target, const Picture& back, double x0, double x1, double y0, double y1) {
    return contrast(target, target.w, target.h, 0, 0, back, x0, x1, y0, y1);
}

// Straight-alpha `src` laid over `dst` with its top-left corner at (x, y), its colour multiplied by `tint`
// (the renderer's colour mod).
void over(Picture& dst, const Picture& src, int x, int y, const platform::Color& tint) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            if (x + i < 0 || y + j < 0 || x + i >= dst.w || y + j >= dst.h)
                continue;
            const float* s = src.at(i, j);
            float* d = &dst.px[(static_cast<std::size_t>(y + j) * dst.w + x + i) * 4];
            const float t[3] = {static_cast<float>(tint.r), static_cast<float>(tint.g), static_cast<float>(tint.b)};
            const float a = s[3] + d[3] * (1 - s[3]);
            for (int k = 0; k < 3; ++k)
                d[k] = a > 0 ? (s[k] * t[k] * s[3] + d[k] * d[3] * (1 - s[3])) / a : 0;
            d[3] = a;
        }
}

// Where the renderer puts a box reaching `margin` before a corner at a whole pixel, and how long it makes it.
int start_of(double margin) { return static_cast<int>(std::floor(-margin + 1e-6)); }
int length_of(int drawn, double margin) { return static_cast<int>(std::lround(drawn + 2 * margin)); }

// A target as the high-contrast look draws it at `w` x `h` pixels with an outline of `width` pixels: the dark
// band's silhouette, the light band's over it, the picture on top, each scaled as the renderer scales it.
// (`ox`, `oy`) is where the result starts against the picture's own top-left corner.
Picture outlined(const std::string& file, int w, int h, double width, int& ox, int& oy) {
    Picture drawn;
    SDL_Surface* raw = IMG_Load((resource_dir() / file).c_str());
    EXPECT_NE(raw, nullptr) << file << ": " << IMG_GetError();
    if (!raw) return drawn;
    using platform::outline::Band;
    bool first = true;
    for (Band band : {Band::Dark, Band::Light}) {
        const int reach = platform::outline::reach(raw->w, raw->h, band);
        SDL_Surface* grown = platform::outline::silhouette(raw, reach, platform::outline::color(band));
        const double least = platform::outline::least(band, width);
        const double mx = platform::outline::margin(reach, w, raw->w, least);
        const double my = platform::outline::margin(reach, h, raw->h, least);
        const Picture band_picture = scaled(grown, length_of(w, mx), length_of(h, my));
        SDL_FreeSurface(grown);
        if (first) {
            ox = start_of(mx);
            oy = start_of(my);
            drawn.w = band_picture.w;
            drawn.h = band_picture.h;
            drawn.px.assign(static_cast<std::size_t>(drawn.w) * drawn.h * 4, 0.f);
            first = false;
        }
        over(drawn, band_picture, start_of(mx) - ox, start_of(my) - oy, platform::Color{});
    }
    const Picture picture = scaled(raw, w, h);
    SDL_FreeSurface(raw);
    over(drawn, picture, -ox, -oy, platform::Color{});
    return drawn;
}

TEST(TargetContrast, FlyingTargetsStandOutFromEveryBackdropAtTheirSmallestSize) {
    // Sizes in pixels at 960 x 640 (one pixel a unit), as the game draws them at their smallest:
    // an eagle shows up at 2 % of its 50 x 37.5 u (it is one pixel, then grows: a few pixels until about a
    // tenth of its way); a sky bird is half its size at the far edge; a plate shrinks to a tenth of 75 x 25 u,
    // a can to half its base scale of 0.3.
    struct Case {
        const char* target; int w, h; const char* backdrop;
        double x0, x1, y0, y1;  // the band it flies through
        double least;           // the worst spot's figure may not fall below this (a little under today's)
    };
    const Case cases[] = {
        {"pajaroizq{}.png", 1, 1, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 55},
        {"pajaroder{}.png", 1, 1, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 55},
        {"pajaroizq{}.png", 5, 4, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 55},
        {"pajaroder{}.png", 5, 4, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 55},
        {"pajaroizq{}.png", 25, 19, "fondobolas_cielo1.jpg", 0.05, 0.95, 0.25, 0.75, 150},
        {"pajaroder{}.png", 25, 19, "fondobolas_cielo2.jpg", 0.05, 0.95, 0.25, 0.75, 125},
        {"plato.png", 8, 3, "fondobolas_cielo1.jpg", 0.1, 0.9, 0.1, 0.6, 95},
        {"plato.png", 8, 3, "fondobolas_cielo2.jpg", 0.1, 0.9, 0.1, 0.6, 65},
        {"plato.png", 8, 3, "fondobolas_cielo3.jpg", 0.1, 0.9, 0.1, 0.45, 55},
        {"plato.png", 8, 3, "fondo_latas.jpg", 0.1, 0.9, 0.1, 0.55, 85},
        {"lata.png", 11, 21, "fondo_latas.jpg", 0.1, 0.9, 0.1, 0.55, 70},
    };
    for (const Case& c : cases) {
        const Picture back = load(c.backdrop, 960, 640);
        ASSERT_GT(back.w, 0);
        // A bird is checked on every frame of its wing cycle; the figure is its worst frame's.
        const std::string name = c.target;
        const std::size_t series = name.find("{}");
        Figure all;
        all.mean = 1e9;
        for (int frame = 1; frame <= (series == std::string::npos ? 1 : 66); ++frame) {
            const std::string file = series == std::string::npos ? name : name.substr(0, series) + std::to_string(frame) + name.substr(series + 2);
            SCOPED_TRACE(file + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " over " + c.backdrop);
            const Picture target = load(file, c.w, c.h);
            ASSERT_GT(target.w, 0);
            const Figure f = contrast(target, back, c.x0, c.x1, c.y0, c.y1);
            EXPECT_GE(f.worst, c.least);
            all.worst = std::min(all.worst, f.worst);
            all.mean = std::min(all.mean, f.mean);
        }
        std::cout << c.target << " " << c.w << "x" << c.h << " over " << c.backdrop << ": worst spot " << all.worst
                  << ", mean " << all.mean << '\n';
    }
}

} // namespace

namespace {

TEST(TargetContrast, OutlinedTargetsStandOutFromEveryBackdropInTheHighContrastLook) {
    // The smallest eagles and plates, which the normal look leaves lowest (worst spots 55.6 and 59), with the
    // outline the levels give them at 960 x 640 (3 pixels), must reach 90. A far sky bird and a can, whose
    // own colours already stand out, stay clear too: the bird above 100, the can above the normal look's 70.
    constexpr double width = 3;
    struct Case {
        const char* target; int w, h; const char* backdrop;
        double x0, x1, y0, y1;
        double least;
    };
    const Case cases[] = {
        {"pajaroizq{}.png", 1, 1, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 90},
        {"pajaroder{}.png", 1, 1, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 90},
        {"pajaroizq{}.png", 5, 4, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 90},
        {"pajaroder{}.png", 5, 4, "fondo_pajarosbosque.jpg", 0.1, 0.9, 0.25, 0.75, 90},
        {"plato.png", 8, 3, "fondobolas_cielo1.jpg", 0.1, 0.9, 0.1, 0.6, 90},
        {"plato.png", 8, 3, "fondobolas_cielo2.jpg", 0.1, 0.9, 0.1, 0.6, 90},
        {"plato.png", 8, 3, "fondobolas_cielo3.jpg", 0.1, 0.9, 0.1, 0.45, 90},
        {"plato.png", 8, 3, "fondo_latas.jpg", 0.1, 0.9, 0.1, 0.55, 90},
        {"pajaroder{}.png", 25, 19, "fondobolas_cielo2.jpg", 0.05, 0.95, 0.25, 0.75, 100},
        {"lata.png", 11, 21, "fondo_latas.jpg", 0.1, 0.9, 0.1, 0.55, 70},
    };
    for (const Case& c : cases) {
        const Picture back = load(c.backdrop, 960, 640);
        ASSERT_GT(back.w, 0);
        const std::string name = c.target;
        const std::size_t series = name.find("{}");
        double worst = 1e9;
        for (int frame = 1; frame <= (series == std::string::npos ? 1 : 66); ++frame) {
            const std::string file = series == std::string::npos ? name : name.substr(0, series) + std::to_string(frame) + name.substr(series + 2);
            SCOPED_TRACE(file + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " outlined over " + c.backdrop);
            int ox = 0, oy = 0;
            const Picture drawn = outlined(file, c.w, c.h, width, ox, oy);
            ASSERT_GT(drawn.w, c.w); // the outline reaches beyond the picture
            const Figure f = contrast(drawn, c.w, c.h, ox, oy, back, c.x0, c.x1, c.y0, c.y1);
            EXPECT_GE(f.worst, c.least);
            worst = std::min(worst, f.worst);
        }
        std::cout << c.target << " " << c.w << "x" << c.h << " outlined over " << c.backdrop << ": worst spot " << worst << '\n';
    }
}

} // namespace
