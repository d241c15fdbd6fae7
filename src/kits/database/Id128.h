#pragma once
// A 128-bit id of a table, column or row, written as two 64-bit halves (first, second) and printed
// as 32 hexadecimal digits, first half first.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kits::database {

struct Id128 {
    std::uint64_t first = 0;
    std::uint64_t second = 0;

    constexpr Id128() = default;
    constexpr Id128(std::uint64_t firstHalf, std::uint64_t secondHalf) : first(firstHalf), second(secondHalf) {}

    friend constexpr bool operator==(const Id128&, const Id128&) = default;
    friend constexpr auto operator<=>(const Id128&, const Id128&) = default;

    constexpr bool IsZero() const { return first == 0 && second == 0; }
    // 32 lowercase hex digits.
    std::string ToString() const;
    // Exactly 32 hex digits, either case; nullopt for anything else.
    static std::optional<Id128> Parse(std::string_view text);
};

struct Id128Hash {
    size_t operator()(const Id128& id) const noexcept {
        // Ids are random already; mixing the halves is enough to spread them.
        return static_cast<size_t>(id.first ^ (id.second * 0x9E3779B97F4A7C15ull));
    }
};

} // namespace kits::database

template <>
struct std::hash<kits::database::Id128> : kits::database::Id128Hash {};
