#pragma once

// Mathematical functions that give the same bits on every build.
//
// A replay recorded by one build (GCC with glibc, clang to WebAssembly with musl, a server) is played again by
// another, so whatever feeds the simulation must round the same way everywhere. IEEE 754 makes + - * / and
// sqrt exact (correctly rounded) on every target, and floor and the sign bit are exact by nature; the C
// libraries' sin, cos, atan2, pow, exp and log are not: each library has its own approximations, and they
// differ in the last bit. These are written with those exact operations only, in a fixed order (the build
// forbids contracting a multiply and an add), so they are the same functions on every build. They are
// within a few ulps of the C libraries over the ranges the game uses; their purpose is sameness, not the
// last ulp.
//
// Header-only and free of the game's other headers, so that Box2D's own sources can be compiled with them
// in place of the C library's (platform/physics/box2d_portable_math.h).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace portable_detail {

inline double from_bits(std::uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

inline std::uint64_t to_bits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// x * 2^k, by multiplications by exact powers of two (each an exact IEEE operation).
inline double scale_by_power_of_two(double x, int k)
{
    while (k > 1023) {
        x *= from_bits(static_cast<std::uint64_t>(2046) << 52); // 2^1023
        k -= 1023;
    }
    while (k < -1022) {
        x *= from_bits(static_cast<std::uint64_t>(1) << 52); // 2^-1022
        k += 1022;
    }
    return x * from_bits(static_cast<std::uint64_t>(k + 1023) << 52);
}

// The nearest whole number, halves away from zero (exact for any double).
inline double nearest(double x)
{
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

constexpr double pi = 3.14159265358979311600e+00;
constexpr double pi_lo = 1.22464679914735317720e-16; // pi - (double)pi
constexpr double half_pi = 1.57079632679489655800e+00;
constexpr double half_pi_lo = 6.12323399573676588613e-17;
constexpr double two_over_pi = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 bits: k * part is exact for |k| < 2^20.
constexpr double half_pi_1 = 1.57079632673412561417e+00;
constexpr double half_pi_2 = 6.07710050630396597660e-11;
constexpr double half_pi_3 = 2.02226624871116645580e-21;
constexpr double ln2 = 6.93147180559945286227e-01;
constexpr double ln2_hi = 6.93147180369123816490e-01; // 32 bits: k * ln2_hi is exact for |k| < 2^20
constexpr double ln2_lo = 1.90821492927058770002e-10;
constexpr double inv_ln2 = 1.44269504088896338700e+00;
constexpr double sqrt2 = 1.41421356237309514547e+00;
constexpr double sqrt3 = 1.73205080756887719318e+00;
constexpr double sixth_pi = 5.23598775598298815658e-01;
constexpr double tan_twelfth_pi = 2.67949192431122696e-01; // tan(pi/12) = 2 - sqrt(3)

// sin and cos on [-pi/4, pi/4]: their Taylor series, to the first term under 1e-19 of the result.
inline double sin_kernel(double r)
{
    const double z = r * r;
    const double p =
        -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (-1.0 / 39916800 +
                            z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    return r + r * z * p;
}

inline double cos_kernel(double r)
{
    const double z = r * r;
    const double p =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 +
                       z * (1.0 / 479001600.0 +
                            z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0 + z * (-1.0 / 6402373705728000.0)))))));
    return 1 - z / 2 + z * z * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (about; exact reduction for |x| up to about 1e6, and still the same on
// every build beyond); returns k modulo 4.
inline int reduce_quarter_turns(double x, double& r)
{
    const double t = x * two_over_pi;
    if (!(std::fabs(t) < 2251799813685248.0)) { // 2^51 and over: t is a whole number already
        r = ((x - t * half_pi_1) - t * half_pi_2) - t * half_pi_3;
        return static_cast<int>(std::fmod(std::fabs(t), 4.0)) * (t < 0 ? 3 : 1) % 4;
    }
    // The nearest whole number (halves to even) by adding and taking away 1.5 * 2^52: two exact IEEE
    // additions, where floor would be a call into the C library on most targets.
    const double k = (t + 6755399441055744.0) - 6755399441055744.0;
    r = ((x - k * half_pi_1) - k * half_pi_2) - k * half_pi_3;
    return static_cast<int>(static_cast<long long>(k) & 3);
}

// atan on [0, tan(pi/12)]: its series, to the first term under 1e-18 of the result.
inline double atan_kernel(double u)
{
    const double z = u * u;
    double p = 1.0 / 29;
    p = -1.0 / 27 + z * p;
    p = 1.0 / 25 + z * p;
    p = -1.0 / 23 + z * p;
    p = 1.0 / 21 + z * p;
    p = -1.0 / 19 + z * p;
    p = 1.0 / 17 + z * p;
    p = -1.0 / 15 + z * p;
    p = 1.0 / 13 + z * p;
    p = -1.0 / 11 + z * p;
    p = 1.0 / 9 + z * p;
    p = -1.0 / 7 + z * p;
    p = 1.0 / 5 + z * p;
    p = -1.0 / 3 + z * p;
    return u + u * z * p;
}

// atan of a >= 0.
inline double atan_positive(double a)
{
    if (a > 9007199254740992.0) // 2^53: pi/2 to the last bit
        return half_pi;
    const bool inverted = a > 1;
    const double t = inverted ? 1 / a : a;
    double v;
    if (t > tan_twelfth_pi)
        v = sixth_pi + atan_kernel((t * sqrt3 - 1) / (t + sqrt3));
    else
        v = atan_kernel(t);
    return inverted ? (half_pi - v) + half_pi_lo : v;
}

// e^r for |r| <= ln2 / 2: the Taylor series to r^14.
inline double exp_kernel(double r)
{
    double p = 1.0 / 87178291200.0;
    p = 1.0 / 6227020800.0 + r * p;
    p = 1.0 / 479001600.0 + r * p;
    p = 1.0 / 39916800.0 + r * p;
    p = 1.0 / 3628800.0 + r * p;
    p = 1.0 / 362880.0 + r * p;
    p = 1.0 / 40320.0 + r * p;
    p = 1.0 / 5040.0 + r * p;
    p = 1.0 / 720.0 + r * p;
    p = 1.0 / 120.0 + r * p;
    p = 1.0 / 24.0 + r * p;
    p = 1.0 / 6.0 + r * p;
    p = 0.5 + r * p;
    p = 1.0 + r * p;
    return 1.0 + r * p;
}

} // namespace portable_detail

inline double portable_sin(double x)
{
    if (!std::isfinite(x))
        return x - x; // NaN
    double r;
    switch (portable_detail::reduce_quarter_turns(x, r)) {
    case 0: return portable_detail::sin_kernel(r);
    case 1: return portable_detail::cos_kernel(r);
    case 2: return -portable_detail::sin_kernel(r);
    default: return -portable_detail::cos_kernel(r);
    }
}

inline double portable_cos(double x)
{
    if (!std::isfinite(x))
        return x - x;
    double r;
    switch (portable_detail::reduce_quarter_turns(x, r)) {
    case 0: return portable_detail::cos_kernel(r);
    case 1: return -portable_detail::sin_kernel(r);
    case 2: return -portable_detail::cos_kernel(r);
    default: return portable_detail::sin_kernel(r);
    }
}

inline double portable_tan(double x)
{
    if (!std::isfinite(x))
        return x - x;
    double r;
    const int quarter = portable_detail::reduce_quarter_turns(x, r);
    const double s = portable_detail::sin_kernel(r), c = portable_detail::cos_kernel(r);
    return quarter % 2 == 0 ? s / c : -c / s;
}

inline double portable_atan(double x)
{
    if (x != x)
        return x;
    const double a = portable_detail::atan_positive(std::fabs(x));
    return std::signbit(x) ? -a : a;
}

inline double portable_atan2(double y, double x)
{
    using namespace portable_detail;
    if (x != x || y != y)
        return x + y;
    const bool negative_y = std::signbit(y);
    double a;
    if (y == 0) {
        if (!std::signbit(x))
            return y; // +-0
        a = pi;
    } else if (x == 0) {
        a = half_pi;
    } else if (std::isinf(x) && std::isinf(y)) {
        a = x > 0 ? pi / 4 : 3 * pi / 4;
    } else if (std::isinf(x)) {
        a = x > 0 ? 0 : pi;
    } else if (std::isinf(y)) {
        a = half_pi;
    } else {
        const double t = atan_positive(std::fabs(y / x));
        a = x > 0 ? t : (pi - t) + pi_lo;
    }
    return negative_y ? -a : a;
}

inline double portable_asin(double x)
{
    if (x != x)
        return x;
    if (x > 1 || x < -1)
        return (x - x) / (x - x); // NaN
    return portable_atan2(x, std::sqrt((1 - x) * (1 + x)));
}

inline double portable_exp(double x)
{
    using namespace portable_detail;
    if (x != x)
        return x;
    if (x > 709.782712893384)
        return HUGE_VAL;
    if (x < -745.1332191019412)
        return 0;
    const double k = nearest(x * inv_ln2);
    const double r = (x - k * ln2_hi) - k * ln2_lo;
    return scale_by_power_of_two(exp_kernel(r), static_cast<int>(k));
}

// 2^x: exact for whole x.
inline double portable_exp2(double x)
{
    using namespace portable_detail;
    if (x != x)
        return x;
    if (x >= 1024)
        return HUGE_VAL;
    if (x < -1075)
        return 0;
    const double k = nearest(x);
    const double f = x - k; // exact
    return scale_by_power_of_two(f == 0 ? 1.0 : exp_kernel(f * ln2), static_cast<int>(k));
}

inline double portable_log(double x)
{
    using namespace portable_detail;
    if (x != x || x == HUGE_VAL)
        return x;
    if (x < 0)
        return (x - x) / (x - x); // NaN
    if (x == 0)
        return -HUGE_VAL;
    int e = 0;
    if (x < 2.2250738585072014e-308) { // subnormal: brought into the normal range first
        x *= 18014398509481984.0;      // 2^54
        e = -54;
    }
    const std::uint64_t b = to_bits(x);
    e += static_cast<int>((b >> 52) & 0x7ff) - 1023;
    double m = from_bits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL); // [1, 2)
    if (m > sqrt2) {
        m /= 2;
        ++e;
    }
    // log(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: its series to s^23.
    const double s = (m - 1) / (m + 1);
    const double z = s * s;
    double p = 1.0 / 23;
    p = 1.0 / 21 + z * p;
    p = 1.0 / 19 + z * p;
    p = 1.0 / 17 + z * p;
    p = 1.0 / 15 + z * p;
    p = 1.0 / 13 + z * p;
    p = 1.0 / 11 + z * p;
    p = 1.0 / 9 + z * p;
    p = 1.0 / 7 + z * p;
    p = 1.0 / 5 + z * p;
    p = 1.0 / 3 + z * p;
    const double log_m = 2 * s + 2 * s * z * p;
    const double k = static_cast<double>(e);
    return k * ln2_hi + (k * ln2_lo + log_m);
}

// x^y: by repeated squaring for small whole y (exact where the product is), otherwise e^(y log x) (squaring
// doubles the error at each step, so larger powers are closer through the logarithm).
inline double portable_pow(double x, double y)
{
    if (y == 0 || x == 1)
        return 1;
    if (x != x || y != y)
        return x + y;
    if (y == std::floor(y) && std::fabs(y) <= 8) {
        double n = std::fabs(y), base = x, result = 1;
        while (n > 0) {
            const double half = std::floor(n / 2);
            if (n != 2 * half)
                result *= base;
            n = half;
            if (n > 0)
                base *= base;
        }
        return y < 0 ? 1 / result : result;
    }
    if (x == 0)
        return y > 0 ? 0.0 : HUGE_VAL;
    if (x < 0) {
        if (std::isinf(y)) // |x| below or above 1
            return portable_pow(-x, y);
        if (y != std::floor(y))
            return (x - x) / (x - x); // NaN: a negative number to a fraction
        // A whole y: even or odd decides the sign.
        const double magnitude = portable_exp(y * portable_log(-x));
        return std::fmod(y, 2) == 0 ? magnitude : -magnitude;
    }
    return portable_exp(y * portable_log(x));
}

inline double portable_hypot(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Single precision, for Box2D (a body's rotation, every step): computed in double with shorter series, whose
// error (under 1e-11) is far below a float's ulp, then rounded once to float.
namespace portable_detail {
inline double sin_kernel_short(double r)
{
    const double z = r * r;
    return r + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800)))));
}
inline double cos_kernel_short(double r)
{
    const double z = r * r;
    return 1 - z / 2 + z * z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600.0)))));
}
} // namespace portable_detail

inline float portable_sinf(float x)
{
    using namespace portable_detail;
    if (!std::isfinite(x))
        return x - x;
    double r;
    switch (reduce_quarter_turns(x, r)) {
    case 0: return static_cast<float>(sin_kernel_short(r));
    case 1: return static_cast<float>(cos_kernel_short(r));
    case 2: return static_cast<float>(-sin_kernel_short(r));
    default: return static_cast<float>(-cos_kernel_short(r));
    }
}
inline float portable_cosf(float x)
{
    using namespace portable_detail;
    if (!std::isfinite(x))
        return x - x;
    double r;
    switch (reduce_quarter_turns(x, r)) {
    case 0: return static_cast<float>(cos_kernel_short(r));
    case 1: return static_cast<float>(-sin_kernel_short(r));
    case 2: return static_cast<float>(-cos_kernel_short(r));
    default: return static_cast<float>(sin_kernel_short(r));
    }
}
inline float portable_atan2f(float y, float x)
{
    return static_cast<float>(portable_atan2(y, x));
}
inline float portable_expf(float x)
{
    return static_cast<float>(portable_exp(x));
}

} // namespace platform
