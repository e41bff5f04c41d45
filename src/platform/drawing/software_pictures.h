#pragma once

// What SDL's software renderer is spared by preparing a picture once: blits limited to the parts a picture
// has ink in, and copies of a small picture turned to steps of angle, blitted upright instead of being
// filled triangle by triangle on every frame.

#include <SDL.h>

#include <vector>

namespace platform::software {

// A part of a picture to blit: `opaque` when every pixel in it is fully opaque, so that copying it gives
// what blending it would.
struct Span {
    SDL_Rect rect;
    bool opaque = false;
};

// Rectangles, in the picture's own pixels, covering every pixel of `surface` that is not fully
// transparent; empty when the whole picture should simply be blitted (no alpha, or ink nearly everywhere
// and little of it opaque). Blitting only these leaves every pixel as blitting all of it would: a
// transparent pixel blends to what is below it.
std::vector<Span> inked_spans(SDL_Surface* surface);

// Steps of a full turn for a picture of `width` x `height` pixels: enough that no corner lands more than
// about a pixel away from where the exact angle puts it. A multiple of 4, so that quarter turns are exact.
int turn_steps(int width, int height);

struct Turned {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0; // the turned copy's box; the picture's centre is at its centre
};

// `source` (width x height pixels) turned clockwise by `radians` about its centre, drawn by the renderer's
// own triangle filler into a transparent target texture. Leaves the renderer's target and clip to the
// caller to restore. An empty Turned when the renderer cannot make target textures.
Turned turn(SDL_Renderer* renderer, SDL_Texture* source, int width, int height, double radians);

} // namespace platform::software

namespace platform::software {

// `height` rows of `width` 32-bit pixels (RGB888 or ARGB8888) from `from` into `to` (the same buffer is
// allowed), each colour channel scaled by alpha / 255 and rounded to the nearest; the top byte is left
// as it is. What drawing an opaque frame with that alpha over black leaves. Split over a few threads:
// at 3840 x 2160 it is 33 MB read and written.
void darken(const void* from, int from_pitch, void* to, int to_pitch, int width, int height, Uint8 alpha);

} // namespace platform::software
