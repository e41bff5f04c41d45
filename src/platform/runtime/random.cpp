/*
 * Produces a repeatable sequence: splitmix64 spreads one seed over four state words, next_u64
 * advances them, and the other draws derive from its output. Each draw changes that state, so
 * adding or reordering calls shifts all later results.
 */
#include "platform/runtime/random.h"

#include <cmath>
#include <utility>

namespace platform {

std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {
std::uint64_t rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed)
{
    for (auto& s : s_)
        s = splitmix64(seed);
}

std::uint64_t Random::next_u64()
{
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Random::uniform()
{
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53.
    return static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
}

long long Random::between(double a, double b)
{
    long long lo = static_cast<long long>(std::trunc(a));
    long long hi = static_cast<long long>(std::trunc(b));
    if (lo > hi)
        std::swap(lo, hi);
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    if (span == 0) // the whole 64-bit range
        return static_cast<long long>(next_u64());
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    // The limit is a multiple of span: for span 6 the top four values are redrawn, so one call may
    // use several draws.
    do {
        r = next_u64();
    } while (r >= limit);
    return lo + static_cast<long long>(r % span);
}

} // namespace platform
