#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding) for storing binary data as text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kits::stash {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the text must be exactly what Base64Encode produces (length a multiple of 4,
// padding only at the end, no whitespace, unused bits zero). Anything else yields nullopt.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace kits::stash
