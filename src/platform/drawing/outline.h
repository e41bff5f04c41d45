#pragma once

// The high-contrast look's outline round a picture: a dark ring outside a light one, each a silhouette of the
// picture's opaque part grown by a few pixels and filled with one colour, drawn under the picture (dark, then
// light, then the picture). The silhouettes are made once, when the picture is decoded; drawing one is one
// more blit. Each ring is at least a given thickness on screen, so that a target drawn a few pixels small
// still sits in a dark blob with a light core: one of the two always stands out from what is behind it.

#include "platform/runtime/geometry.h"

#include <optional>
#include <string>

struct SDL_Surface;

namespace platform::outline {

enum class Band { Dark, Light };

// The colour a band's silhouette is painted in.
Color color(Band band);

// How far, in the picture's own pixels, a band's silhouette reaches beyond its opaque part: a share of the
// picture's larger side (the light band half as far as the dark one), at least a pixel.
int reach(int width, int height, Band band);

// The silhouette of `picture` grown by `reach` pixels: painted in `color` (so that it is blitted as it is,
// without a colour mod, SDL's fast path), its alpha the grown coverage with a soft edge. It covers
// (w + 2 reach) x (h + 2 reach) of the picture's pixels, the picture at its centre, at half that resolution
// (rounded up), in ARGB8888. Owned by the caller; nullptr when the picture cannot be read.
SDL_Surface* silhouette(SDL_Surface* picture, int reach, Color color);

// How far (in the units `drawn` is in) a band's silhouette reaches past a side of the picture's box drawn
// `drawn` long from `pixels` of the picture: as far as its pixels reach at that scale, and at least `least`.
double margin(int reach, double drawn, int pixels, double least);

// The least thickness of a band on screen for an outline of `width` (content units): the whole of it for
// the dark band, two thirds for the light one.
double least(Band band, double width);

// The name the renderer keeps a band's silhouette of `file` under, and back.
std::string name(const std::string& file, Band band);
struct Named {
    std::string file;
    Band band;
};
std::optional<Named> parse(const std::string& name);

} // namespace platform::outline
