/*
 * Compares the portable math functions with the C library over swept ranges, and checks exact
 * answers, symmetries, and the limits or NaN at the edges of their domains. Sweeps feed evenly
 * spaced arguments to both sides, and a count of the doubles between the two results lets one
 * small tolerance fit values of any size. Near a zero of a function and for large powers the tests
 * use bounds that grow with the argument or the exponent instead.
 */
#include "platform/runtime/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace platform;

// How many doubles lie between a and b (0 when they are the same number).
std::uint64_t ulps(double a, double b)
{
    if (a == b)
        return 0;
    // Read as integers, the bits of positive doubles rise with the value, while those of negative
    // ones rise as the value falls. Subtracting from the minimum flips the negatives: -0.0 becomes
    // 0 and the smallest negative subnormal becomes -1, so neighbours differ by 1 across zero too.
    auto ordered = [](double d) {
        std::int64_t i;
        std::memcpy(&i, &d, sizeof i);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t x = ordered(a), y = ordered(b);
    return x > y ? static_cast<std::uint64_t>(x - y) : static_cast<std::uint64_t>(y - x);
}

// Points spread over [lo, hi], with both ends.
std::vector<double> sweep(double lo, double hi, int n)
{
    std::vector<double> v;
    // Inclusive, so n steps give n + 1 points. Multiplying before dividing lands the last one on
    // hi: sweep(-1, 1, 20011) ends at -1 + 2 * 20011 / 20011 = 1, and asin has no value beyond
    // that.
    for (int i = 0; i <= n; ++i)
        v.push_back(lo + (hi - lo) * i / n);
    return v;
}

// Against the C library, which is accurate to an ulp or so: the portable functions may differ from it in the
// last bits, never by more than a few ulps (or, near a zero of the function, a few ulps of its argument's size).
TEST(PortableMath, CloseToTheLibraryOverTheGamesRanges)
{
    struct Case {
        std::string name;
        std::function<double(double)> portable, library;
        double lo, hi;
        std::uint64_t tolerance;
    };
    // The ranges stop short of trouble: 1.5 is below tan's pole at pi/2 (about 1.571), and 700 is
    // below exp's overflow near 709.8.
    const Case cases[] = {
        {"sin", portable_sin, [](double x) { return std::sin(x); }, -60, 60, 4},
        {"cos", portable_cos, [](double x) { return std::cos(x); }, -60, 60, 4},
        {"tan", portable_tan, [](double x) { return std::tan(x); }, -1.5, 1.5, 6},
        {"atan", portable_atan, [](double x) { return std::atan(x); }, -50, 50, 4},
        {"asin", portable_asin, [](double x) { return std::asin(x); }, -1, 1, 6},
        {"exp", portable_exp, [](double x) { return std::exp(x); }, -700, 700, 4},
        {"exp2", portable_exp2, [](double x) { return std::exp2(x); }, -30, 30, 4},
        {"log", portable_log, [](double x) { return std::log(x); }, 1e-6, 1e6, 4},
    };
    for (const auto& c : cases)
        for (const double x : sweep(c.lo, c.hi, 20011)) {
            const double got = c.portable(x), want = c.library(x);
            // Where sin crosses zero, a tiny absolute error spans many ulps, so an absolute bound
            // passes instead: 5e-14 for x = 50.
            const bool near_zero = std::fabs(want) < 1e-12 && std::fabs(got - want) < 1e-15 * std::max(1.0, std::fabs(x));
            EXPECT_TRUE(ulps(got, want) <= c.tolerance || near_zero)
                << c.name << "(" << x << ") = " << got << ", the library says " << want;
        }
}

// Through the logarithm, x^y is as close as y log x is: within a few ulps of that product's size.
TEST(PortableMath, PowCloseToTheLibrary)
{
    struct Case {
        double x, lo, hi;
        bool whole;
    };
    const Case cases[] = {{1.013, 0, 400, true}, {-1.7, -300, 300, true}, {0.83, -50, 50, false}, {2, -30, 30, false},
                          {37.5, -5, 5, false}};
    for (const auto& c : cases)
        for (double y : sweep(c.lo, c.hi, 6007)) {
            // A negative base has a real power only for whole exponents, hence the rounding down
            // for -1.7.
            if (c.whole)
                y = std::floor(y);
            const double got = portable_pow(c.x, y), want = std::pow(c.x, y);
            // Relative to the result: for 300 as the exponent of -1.7, y log x is about 159, so
            // the bound is 1.5e-15 * 160 = 2.4e-13. The added 1 keeps it above zero at y = 0.
            const double bound = 1.5e-15 * (1 + std::fabs(y * std::log(std::fabs(c.x))));
            EXPECT_LE(std::fabs(got - want), bound * std::fabs(want)) << c.x << "^" << y;
        }
    for (const double x : sweep(0, 50, 5003))
        EXPECT_LE(ulps(portable_pow(x, 0.25), std::pow(x, 0.25)), 4u) << x << "^0.25";
}

TEST(PortableMath, Atan2InEveryQuadrantAndOnTheAxes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double pi = 3.14159265358979311600;
    struct Case {
        double y, x, want;
    };
    const Case cases[] = {
        {0.0, 1, 0.0},        {-0.0, 1, -0.0},     {0.0, -1, pi},          {-0.0, -1, -pi},
        {0.0, 0.0, 0.0},      {0.0, -0.0, pi},     {1, 0, pi / 2},         {-1, 0, -pi / 2},
        {inf, inf, pi / 4},   {-inf, -inf, -3 * pi / 4}, {1, inf, 0},     {1, -inf, pi},
        {inf, 5, pi / 2},     {-inf, 5, -pi / 2},
    };
    for (const auto& c : cases) {
        const double got = portable_atan2(c.y, c.x);
        EXPECT_EQ(got, c.want) << "atan2(" << c.y << ", " << c.x << ")";
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    // Angles up to 3.1 reach all four quadrants without touching the jump at pi.
    for (const double a : sweep(-3.1, 3.1, 997)) {
        const double y = std::sin(a) * 7, x = std::cos(a) * 7;
        EXPECT_LE(ulps(portable_atan2(y, x), std::atan2(y, x)), 4u) << "atan2(" << y << ", " << x << ")";
    }
    EXPECT_TRUE(std::isnan(portable_atan2(std::nan(""), 1)));
}

TEST(PortableMath, ExactWhereTheAnswerIsExact)
{
    // Every power of two a double can hold, from the smallest subnormal up; below 2^-1022 the
    // results are subnormal.
    for (int k = -1074; k <= 1023; ++k)
        EXPECT_EQ(portable_exp2(k), std::ldexp(1.0, k)) << "2^" << k;
    struct Case {
        double x, y, want;
    };
    const Case cases[] = {
        {3, 4, 81}, {-2, 3, -8}, {-2, -2, 0.25}, {10, 8, 1e8}, {0.5, 10, 1.0 / 1024}, {7, 0, 1}, {0, 3, 0},
        {0, -1, std::numeric_limits<double>::infinity()}, {1, 1e300, 1}, {4, 0.5, 2}, {16, 0.25, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portable_pow(c.x, c.y), c.want) << c.x << "^" << c.y;
    EXPECT_EQ(portable_sin(0.0), 0.0);
    EXPECT_EQ(portable_cos(0.0), 1.0);
    EXPECT_EQ(portable_exp(0.0), 1.0);
    EXPECT_EQ(portable_log(1.0), 0.0);
    EXPECT_EQ(portable_hypot(3, 4), 5);
}

TEST(PortableMath, SymmetriesHoldToTheBit)
{
    for (const double x : sweep(0, 40, 4001)) {
        EXPECT_EQ(portable_sin(-x), -portable_sin(x)) << x;
        EXPECT_EQ(portable_cos(-x), portable_cos(x)) << x;
        EXPECT_EQ(portable_atan(-x), -portable_atan(x)) << x;
        EXPECT_EQ(portable_atan2(-x, 3), -portable_atan2(x, 3)) << x;
    }
}

TEST(PortableMath, OutsideTheDomainGivesNaNOrTheLimit)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    EXPECT_TRUE(std::isnan(portable_sin(inf)));
    EXPECT_TRUE(std::isnan(portable_cos(-inf)));
    EXPECT_TRUE(std::isnan(portable_tan(nan)));
    EXPECT_TRUE(std::isnan(portable_asin(1.5)));
    EXPECT_TRUE(std::isnan(portable_log(-1)));
    EXPECT_TRUE(std::isnan(portable_pow(-2, 0.5)));
    EXPECT_EQ(portable_log(0), -inf);
    EXPECT_EQ(portable_log(inf), inf);
    // The largest double is about e^709.8 and the smallest subnormal about e^-744, so these two
    // end at infinity and 0.
    EXPECT_EQ(portable_exp(1000), inf);
    EXPECT_EQ(portable_exp(-1000), 0);
    EXPECT_EQ(portable_atan(inf), 3.14159265358979311600 / 2);
    // A subnormal argument of log is brought into range, not lost.
    EXPECT_LE(ulps(portable_log(1e-310), std::log(1e-310)), 4u);
}

// The float functions Box2D is given: the double ones rounded once, so as close as a float can be.
TEST(PortableMath, FloatFunctionsForThePhysics)
{
    for (const double d : sweep(-20, 20, 8001)) {
        // The library gets the same rounded value, so the error of this conversion is not counted
        // against the function.
        const float x = static_cast<float>(d);
        EXPECT_NEAR(portable_sinf(x), std::sin(static_cast<double>(x)), 6e-8) << x;
        EXPECT_NEAR(portable_cosf(x), std::cos(static_cast<double>(x)), 6e-8) << x;
        EXPECT_NEAR(portable_atan2f(x, 1.5f), std::atan2(static_cast<double>(x), 1.5), 2e-7) << x;
    }
}

} // namespace
