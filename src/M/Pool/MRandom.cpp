/*
 * Steps a 48-bit state and returns its top bits. The other draws are built on next(int), so they
 * share one sequence and the order of calls decides their results.
 */
#include "M/Pool/MRandom.h"

#include "rt/core/Assert.h"

#include <limits>
#include <stdexcept>

namespace M {

MRandom::MRandom(std::int64_t seed)
    : _seed(static_cast<std::int64_t>((static_cast<std::uint64_t>(seed) ^ static_cast<std::uint64_t>(LARGE_PRIME)) & kMask)) {}

std::int32_t MRandom::next(int bits) {
    WRK_ASSERT(bits >= 1 && bits <= 32, "MRandom draws 1 to 32 bits");
    // Computed unsigned because the product can exceed 64 bits: unsigned wrap-around is defined
    // and leaves the low 48 bits exact.
    const std::uint64_t state =
        (static_cast<std::uint64_t>(_seed) * static_cast<std::uint64_t>(LARGE_PRIME) + static_cast<std::uint64_t>(SMALL_PRIME)) & kMask;
    _seed = static_cast<std::int64_t>(state);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(state >> (48 - bits)));
}

std::int32_t MRandom::nextInt() { return next(32); }

std::int32_t MRandom::nextInt(std::int32_t n) {
    if (n <= 0) throw std::invalid_argument("n must be positive");
    if ((n & -n) == n) return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * next(31)) >> 31);
    std::int32_t bits = 0;
    std::int32_t value = 0;
    // With n = 3, 2^31 leaves remainder 2, so draws 2147483646 and 2147483647 are retried. The sum
    // is 64-bit so that it can pass the int32 maximum.
    do {
        bits = next(31);
        value = bits % n;
        // Rejects the top, partial stretch of [0, 2^31) so every value is equally likely.
    } while (static_cast<std::int64_t>(bits) - value + (n - 1) > std::numeric_limits<std::int32_t>::max());
    return value;
}

bool MRandom::nextBool() { return next(1) != 0; }

float MRandom::nextFloat() { return static_cast<float>(next(24)) * (1.0f / static_cast<float>(1 << 24)); }

} // namespace M
