#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The value of a numeric command-line option: the whole text is a number inside [low, high] (NaN,
// infinities, trailing text and values out of the range give nothing), so that every option refuses
// the same way.
std::optional<double> number_option(std::string_view text, double low, double high);
// The same for whole numbers.
std::optional<long long> whole_option(std::string_view text, long long low, long long high);

// Exit codes of the game: 0 a normal end (also on SIGTERM or SIGINT), 2 a usage or input error (a bad
// option, a missing resource folder, a bad script); anything else is a fault.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;

} // namespace platform
