#pragma once
// A seeded 48-bit linear congruential generator: the same seed always yields the same draws,
// on every platform. Not for anything that must be unpredictable.

#include <cstdint>

namespace M {

class MRandom {
public:
    static constexpr std::int64_t LARGE_PRIME = 25214903917;
    static constexpr std::int64_t SMALL_PRIME = 11;

    explicit MRandom(std::int64_t seed);

    // The top `bits` (1 to 32) of the next state; for 32 bits read as signed.
    std::int32_t next(int bits);
    // Any 32-bit value.
    std::int32_t nextInt();
    // Uniform in [0, n). Throws std::invalid_argument ("n must be positive") for n <= 0.
    std::int32_t nextInt(std::int32_t n);
    bool nextBool();
    // Uniform in [0, 1), in steps of 2^-24.
    float nextFloat();

private:
    static constexpr std::uint64_t kMask = (std::uint64_t{1} << 48) - 1;
    std::int64_t _seed; // always in [0, 2^48)
};

} // namespace M
