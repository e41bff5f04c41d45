/*
 * Turns option text into numbers, accepting a value only when parsing used up the whole text and
 * the result lies within the inclusive bounds.
 */
#include "platform/runtime/options.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

std::optional<double> number_option(std::string_view text, double low, double high)
{
    // strtod rather than from_chars: the browser build's C++ library has no floating-point from_chars.
    const std::string whole(text);
    // strtod skips leading spaces, so " 5" would otherwise pass the end check below.
    if (whole.empty() || std::isspace(static_cast<unsigned char>(whole.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    if (end != whole.c_str() + whole.size() || !std::isfinite(value))
        return std::nullopt;
    if (!(value >= low && value <= high))
        return std::nullopt;
    return value;
}

std::optional<long long> whole_option(std::string_view text, long long low, long long high)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflowing number leaves value at 0, which could be in range, so the error must be
    // tested too.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace platform
