#pragma once

#include <functional>
#include <string>
#include <vector>

// A small vector painter: shapes are signed distance functions (negative inside, in pixels), filled with a
// paint that may vary across the picture. Pixels are premultiplied RGBA floats.
namespace resgen {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color rgb(int hex, float alpha = 1.f);          // 0xRRGGBB
Color mix(Color a, Color b, float t);
Color with_alpha(Color c, float alpha);
Color shade(Color c, float factor);            // factor < 1 darkens, > 1 lightens towards white

struct Vec { float x = 0, y = 0; };

struct Shape {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // bounds outside which the shape is empty
    std::function<float(float, float)> distance;
};

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape rounded_rect(float x, float y, float w, float h, float radius);
Shape rect(float x, float y, float w, float h);
Shape polygon(std::vector<Vec> points);
Shape segment(float ax, float ay, float bx, float by, float half_width);
Shape ring(float cx, float cy, float r, float half_width);

Shape unite(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape grow(const Shape& a, float by);           // positive grows, negative shrinks
Shape rotated(const Shape& a, float cx, float cy, float degrees);
Shape translated(const Shape& a, float dx, float dy);

using Paint = std::function<Color(float, float)>;
Paint solid(Color c);
// Colour stops along the segment p0-p1 (positions 0..1, ascending).
Paint linear(Vec p0, Vec p1, std::vector<std::pair<float, Color>> stops);
Paint radial(Vec centre, float radius, std::vector<std::pair<float, Color>> stops);
// Wood: a base colour with grain running along x, deterministic from the seed.
Paint wood(Color base, float grain_scale, unsigned seed);

float noise(float x, float y, unsigned seed);  // smooth value noise in 0..1

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    void clear(Color c);
    // Fills the shape; `soft` widens the antialiased edge (for shadows and glows), in pixels.
    void fill(const Shape& s, const Paint& p, float soft = 1.f, float opacity = 1.f);
    void stroke(const Shape& s, float width, const Paint& p, float opacity = 1.f);
    // Coverage mask of the same size as `mask_w` x `mask_h` placed at (x, y), painted with `p`.
    void fill_mask(const std::vector<float>& mask, int mask_w, int mask_h, int x, int y, const Paint& p,
                   float opacity = 1.f);
    void draw(const Canvas& src, float x, float y, float opacity = 1.f);
    // Draws src scaled to w x h at (x, y), bilinear.
    void draw_scaled(const Canvas& src, float x, float y, float w, float h, float opacity = 1.f);
    Canvas scaled(int w, int h) const;
    Canvas flipped_vertically() const;
    void blur(float radius);
    // Multiplies alpha by a shape's coverage (keeps what is inside).
    void clip(const Shape& s);

    Color get(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    const std::vector<Color>& pixels() const { return px_; }

    bool save_png(const std::string& path) const;
    bool save_jpg(const std::string& path, int quality) const;

private:
    void blend(int x, int y, Color c, float coverage);
    int w_, h_;
    std::vector<Color> px_;
};

} // namespace resgen
