#pragma once

#include <cstdint>

namespace platform {

// The game's one source of randomness. Seeded once (--seed N), so headless runs repeat exactly.
// The generator is our own (splitmix64 seeding a xoshiro256**), so sequences do not depend on the
// standard library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t next_u64();

    // Uniform in [0, 1).
    double uniform();

    // A whole number from a to b, both ends included, after both bounds are cut toward zero.
    // The bounds may come in either order.
    long long between(double a, double b);

private:
    std::uint64_t s_[4]{};
};

} // namespace platform
