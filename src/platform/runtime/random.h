#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The game's one source of randomness. Seeded once (--seed N), so headless runs repeat exactly.
// The generator is our own (splitmix64 seeding a xoshiro256**), so sequences do not depend on the
// standard library's distributions.
// One step of splitmix64 over the state `x`: a well-mixed 64-bit number from any seed, for deriving seeds.
std::uint64_t splitmix64(std::uint64_t& x);

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);
    // The generator's whole state, to take up a sequence exactly where it stood (a replayed round).
    using State = std::array<std::uint64_t, 4>;
    State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void set_state(const State& state) { for (int i = 0; i < 4; ++i) s_[i] = state[static_cast<std::size_t>(i)]; }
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
