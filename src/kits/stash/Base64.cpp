/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time through a
 * 24-bit group. The encoder takes 6-bit slices from the top of the group; the decoder looks each
 * character up in a reverse table built at compile time and refuses text the encoder could not
 * have produced.
 */
#include "kits/stash/Base64.h"

#include <array>

namespace kits::stash {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet keep -1, '=' included, so padding anywhere but the end fails as
// an invalid digit.
constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = MakeReverse();

} // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += "==";
    } else if (rest == 2) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be short. Its padding positions still shift the group, leaving
        // zeros there, so the bytes sit at the same offsets as in a full group.
        const size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            group <<= 6;
            if (k >= digits) continue;
            const std::int8_t value = kReverse[static_cast<unsigned char>(text[i + k])];
            if (value < 0) return std::nullopt;
            group |= static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digits == 2) {
            // "TQ==" gives group 0x4D0000 and decodes to 0x4D. "TR==" gives 0x4D1000, whose
            // leftover bits are set, so it is refused; otherwise two texts would decode to the
            // same byte.
            if ((group & 0xFFFF) != 0) return std::nullopt;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (digits == 3) {
            if ((group & 0xFF) != 0) return std::nullopt;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

} // namespace kits::stash
