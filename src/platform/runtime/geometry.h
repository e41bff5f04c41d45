#pragma once

#include "platform/runtime/portable_math.h"

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
};

// An axis-aligned box in content units: [x_min, x_max] x [y_min, y_max].
struct Bounds {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;

    bool empty() const { return x_max < x_min || y_max < y_min; }
    bool contains(Point p) const { return p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max; }
    double width() const { return x_max - x_min; }
    double height() const { return y_max - y_min; }
    void include(Point p)
    {
        x_min = std::min(x_min, p.x);
        y_min = std::min(y_min, p.y);
        x_max = std::max(x_max, p.x);
        y_max = std::max(y_max, p.y);
    }
    static Bounds none() { return {1, 1, 0, 0}; }
};

// A 2D affine transform: screen = M * local.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // x' = a x + c y + tx, y' = b x + d y + ty

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Inverse, or the identity when the transform is degenerate (a zero scale).
    Affine inverse() const
    {
        const double det = a * d - b * c;
        if (std::fabs(det) < 1e-12)
            return {};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate_degrees(double deg)
    {
        const double r = deg * 3.14159265358979323846 / 180.0;
        // Touches are tested through these transforms: the same bits on every build.
        const double cs = portable_cos(r), sn = portable_sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

struct Color {
    double r = 1, g = 1, b = 1, a = 1; // 0..1

    static Color rgb(int r, int g, int b, int a = 255) { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }
};

} // namespace platform
