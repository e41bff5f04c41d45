#pragma once

#include "canvas.h"

#include <string>

// Text drawing over SDL_ttf: fitted into boxes, wrapped, with outline and drop shadow.
namespace resgen {

enum class FontFace { Sans, SansBold, SansBoldItalic, Cjk, CjkBold };

struct TextStyle {
    FontFace face = FontFace::SansBold;
    float max_size = 48;         // pixels; the text shrinks until it fits the box
    float min_size = 8;
    Paint fill = solid(rgb(0xffffff));
    Color outline{0, 0, 0, 0};   // alpha 0: no outline
    float outline_width = 0;     // pixels
    Color shadow{0, 0, 0, 0};    // alpha 0: no shadow
    float shadow_dx = 0, shadow_dy = 2, shadow_blur = 0;
    int align = 0;               // -1 left, 0 centre, 1 right
    int valign = 0;              // -1 top, 0 middle, 1 bottom
    bool wrap = false;           // break lines at spaces (any character for CJK) to fit the width
    float line_spacing = 1.1f;
};

// The face to use for a language: `Cjk` holds the Chinese glyphs (emboldened for bold Latin faces, since the
// font has no bold of its own), everything else is Liberation Sans.
FontFace face_for(const std::string& language, FontFace latin);

// The font size `draw_text` would use for `text` in a box of w x h.
float fit_size(const std::string& text, float w, float h, const TextStyle& style);

// The height the lines of `text` take when `draw_text` fits them into a box of w x h, padding included.
float text_height(const std::string& text, float w, float h, const TextStyle& style);

// Draws `text` (lines split at '\n') inside the box. Returns the font size used.
float draw_text(Canvas& c, const std::string& text, float x, float y, float w, float h, const TextStyle& style);

// Width of a single line at a size, in pixels.
float text_width(const std::string& text, FontFace face, float size);

bool fonts_available(std::string& error);

} // namespace resgen
