#pragma once

#include "canvas.h"
#include "recipes.h"
#include "text.h"

// The game's look, shared by every recipe: painted wood, red lacquer, brass and cream lettering, as on the
// booth of a fairground shooting gallery.
namespace resgen::kit {

inline const Color kWood = rgb(0xB8733A);
inline const Color kWoodDark = rgb(0x6E3B18);
inline const Color kInk = rgb(0x2E1608);       // outlines
inline const Color kCream = rgb(0xFFF1D0);
inline const Color kGold = rgb(0xF4C542);
inline const Color kRed = rgb(0xC8372D);
inline const Color kRedDark = rgb(0x7E1B16);
inline const Color kNavy = rgb(0x1D3557);
inline const Color kGreen = rgb(0x3FA34D);

// A soft shadow of a shape, offset by (dx, dy).
void shadow(Canvas& c, const Shape& s, float dx, float dy, float blur, float opacity);
// A brass nail head.
void nail(Canvas& c, float x, float y, float r);
// A wooden plank with grain, bevel and dark outline; `lacquer` paints it red with a gold rim instead.
void plank(Canvas& c, float x, float y, float w, float h, float radius, bool lacquer, unsigned seed);
// Cream lettering with a dark outline and a soft drop shadow, fitted into the box.
TextStyle sign_style(const Context& ctx, float max_size, bool highlighted);
// A sign button: a plank with its text; `pressed` lights it up (red lacquer, golden text).
Canvas sign_button(const Context& ctx, const std::string& text, bool pressed, float radius_factor = 0.22f);
// Text alone on a transparent picture, for titles and labels; `max_size` (0: the picture's) caps its size.
Canvas title(const Context& ctx, const std::string& text, Color fill, int align, float max_size = 0);
// The lettering style of `title` for a picture of height h.
TextStyle title_style(const Context& ctx, float h, Color fill);
// A round badge (social and service buttons): a disc with a bevel and a symbol drawn by `symbol`.
Canvas round_badge(int w, int h, Color base, bool pressed, const std::function<void(Canvas&, float cx, float cy, float r)>& symbol);

unsigned seed_of(const std::string& s);

} // namespace resgen::kit
