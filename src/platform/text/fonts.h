#pragma once

#include <string>
#include <vector>

// Internal to the platform: font lookup, text layout and text pictures over SDL_ttf.
struct _TTF_Font;
struct SDL_Surface;

namespace platform::fonts {

// The TrueType font for a family name at a pixel size, shared by everyone (nullptr when no font file
// exists). Family names map to installed fonts: Arial/Helvetica to Liberation Sans, text holding
// CJK characters to WenQuanYi Micro Hei; "Bold" in the name picks the bold face.
_TTF_Font* get(const std::string& family, int pixel_size, const std::string& text);

struct Size {
    double width = 0;
    double height = 0;
};

// Size of the text drawn at `size` content units; lines break at '\n' and, with wrap_width > 0, at spaces.
// The width is the widest line's, however wide the wrap.
Size measure(const std::string& family, double size, const std::string& text, double wrap_width);

// The lines of `text` in `font`: broken at '\n' and, with wrap > 0 pixels, at the last space that keeps a
// line within the wrap (a word wider than the wrap alone is cut between characters). Width is the widest
// line's; height one line skip per line when the text wraps or holds '\n', the font's height otherwise.
struct Layout {
    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
};
Layout lay_out(_TTF_Font* font, const std::string& text, int wrap);

enum class Align { Left, Center, Right };

// White text on transparent pixels, exactly lay_out()'s size, each line placed by `align`; nullptr for
// empty text or when the font cannot draw it.
SDL_Surface* render(_TTF_Font* font, const std::string& text, int wrap, Align align);

// render()'s text in `fill` colour with an `edge` coloured rim `edge_px` wide round every glyph, and the rim
// again `shadow_px` lower at half its opacity: lay_out()'s size plus edge_px on every side and shadow_px more
// at the bottom. Colours are straight RGBA bytes (r, g, b, a).
struct Rgba {
    unsigned char r = 255, g = 255, b = 255, a = 255;
};
SDL_Surface* render_outlined(_TTF_Font* font, const std::string& text, int wrap, Align align, Rgba fill, Rgba edge,
                             int edge_px, int shadow_px);

// Releases every opened font (at exit).
void shutdown();

} // namespace platform::fonts
