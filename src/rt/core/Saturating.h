#pragma once
// Whole-number arithmetic that stops at the ends of int32 instead of wrapping: coin totals, reward
// multiples and round counts use it, so a huge count stays the largest count and never turns negative.

#include <cstdint>
#include <limits>

namespace rt {

constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

constexpr std::int32_t SaturatingMul(std::int32_t a, std::int32_t b) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b; // |a * b| < 2^62: exact in 64 bits
    if (product > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (product < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(product);
}

} // namespace rt
