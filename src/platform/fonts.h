#pragma once

#include <string>

// Internal to the platform: font lookup and text measurement over SDL_ttf.
struct _TTF_Font;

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
Size measure(const std::string& family, double size, const std::string& text, double wrap_width);

// Releases every opened font (at exit).
void shutdown();

} // namespace platform::fonts
