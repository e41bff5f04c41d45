#include "platform/drawing/outline.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::outline {

namespace {

// Prefix of a silhouette's name: not a character a resource file's name has.
constexpr char dark_prefix[] = "\x01outline-dark:";
constexpr char light_prefix[] = "\x01outline-light:";

// The dark band reaches this share of the picture's larger side past its edge (4 u round a 50 u eagle).
constexpr double reach_share = 0.08;

// Squared distance to the nearest zero of `f` along one line of `n` values (the lower envelope of parabolas
// of Felzenszwalb and Huttenlocher), written to `d`. "far_away" is a large finite value, so that no parabola
// meets another at infinity minus infinity.
constexpr double far_away = 1e20;

void distance_line(const double* f, int n, double* d, std::vector<int>& v, std::vector<double>& z)
{
    v.assign(n, 0);
    z.assign(n + 1, 0);
    auto meet = [&](int q, int p) { return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p)); };
    int k = 0;
    z[0] = -far_away;
    z[1] = far_away;
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        while (k > 0 && s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = far_away;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

Color color(Band band)
{
    return band == Band::Dark ? Color{0.05, 0.05, 0.06, 1} : Color{0.98, 0.98, 0.94, 1};
}

int reach(int width, int height, Band band)
{
    const double dark = std::max(2.0, std::round(reach_share * std::max(width, height)));
    return band == Band::Dark ? static_cast<int>(dark) : std::max(1, static_cast<int>(std::round(dark / 2)));
}

SDL_Surface* silhouette(SDL_Surface* picture, int reach, Color color)
{
    auto byte = [](double v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const Uint32 rgb = byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
    if (!picture || reach < 0)
        return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return nullptr;
    const int w = argb->w + 2 * reach, h = argb->h + 2 * reach;
    // 0 where the picture is opaque, far away elsewhere; the margin round it is empty.
    std::vector<double> grid(static_cast<std::size_t>(w) * h, far_away);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) >= 128)
                grid[static_cast<std::size_t>(y + reach) * w + x + reach] = 0;
    }
    SDL_FreeSurface(argb);
    // Squared distances: along the columns, then along the rows of those.
    std::vector<int> v;
    std::vector<double> z, line(std::max(w, h)), out(std::max(w, h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[y] = grid[static_cast<std::size_t>(y) * w + x];
        distance_line(line.data(), h, out.data(), v, z);
        for (int y = 0; y < h; ++y)
            grid[static_cast<std::size_t>(y) * w + x] = out[y];
    }
    for (int y = 0; y < h; ++y) {
        double* row = &grid[static_cast<std::size_t>(y) * w];
        distance_line(row, w, out.data(), v, z);
        std::copy(out.begin(), out.begin() + w, row);
    }
    // A pixel's centre within the reach is covered; the last half pixel fades out.
    auto coverage = [&](int x, int y) {
        if (x >= w || y >= h)
            return 0.0;
        return std::clamp(reach + 0.5 - std::sqrt(grid[static_cast<std::size_t>(y) * w + x]), 0.0, 1.0);
    };
    // Kept at half the resolution, each pixel the mean of four: a single-colour shape loses nothing that
    // shows once it is drawn at the size of the picture, which is stored at twice that.
    const int sw = (w + 1) / 2, sh = (h + 1) / 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    for (int y = 0; y < sh; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < sw; ++x) {
            const double a = (coverage(2 * x, 2 * y) + coverage(2 * x + 1, 2 * y) + coverage(2 * x, 2 * y + 1) +
                              coverage(2 * x + 1, 2 * y + 1)) / 4;
            const auto alpha = static_cast<Uint32>(std::lround(a * 255));
            row[x] = alpha ? (alpha << 24) | rgb : 0;
        }
    }
    return s;
}

double margin(int reach, double drawn, int pixels, double least)
{
    const double scaled = pixels > 0 ? reach * drawn / pixels : 0;
    return std::max(scaled, least);
}

double least(Band band, double width)
{
    // Two thirds: a target a few pixels small shows about as much of the light blob as of the dark ring
    // round it, so that whichever stands out from the backdrop covers half of what is drawn.
    return band == Band::Dark ? width : width * 2 / 3;
}

std::string name(const std::string& file, Band band)
{
    return (band == Band::Dark ? dark_prefix : light_prefix) + file;
}

std::optional<Named> parse(const std::string& name)
{
    for (Band band : {Band::Dark, Band::Light}) {
        const std::string prefix = band == Band::Dark ? dark_prefix : light_prefix;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            return Named{name.substr(prefix.size()), band};
    }
    return std::nullopt;
}

} // namespace platform::outline
