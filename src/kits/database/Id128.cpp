/*
 * Converts 128-bit ids to and from 32 hexadecimal digits, so that Parse reads back what ToString
 * wrote.
 */
#include "kits/database/Id128.h"

namespace kits::database {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Id128::ToString() const {
    std::string text(32, '0');
    // Fills both halves from the right: i = 0 writes the lowest four bits to positions 15 and 31.
    for (int i = 0; i < 16; ++i) {
        text[15 - i] = kDigits[(first >> (4 * i)) & 0xF];
        text[31 - i] = kDigits[(second >> (4 * i)) & 0xF];
    }
    return text;
}

std::optional<Id128> Id128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    Id128 id;
    for (size_t i = 0; i < 32; ++i) {
        const int value = HexValue(text[i]);
        if (value < 0) return std::nullopt;
        std::uint64_t& half = i < 16 ? id.first : id.second;
        // The highest digit comes first: "1f" gives 1, then 1 × 16 + 15 = 31. Sixteen digits fill
        // a half exactly, so nothing is shifted out.
        half = (half << 4) | static_cast<std::uint64_t>(value);
    }
    return id;
}

} // namespace kits::database
