#pragma once
// PBKDF2-HMAC-SHA256 (RFC 8018) with the HMAC's inner and outer states computed once per call
// instead of once per round. OpenSSL's PKCS5_PBKDF2_HMAC re-keys the HMAC through its provider
// layer every round, which makes 600,000 rounds take several times longer for the same result.

#include <cstdint>
#include <span>
#include <string_view>

namespace kits::stash {

// Fills `out` (any length) with the derived bytes. False when the crypto library fails.
[[nodiscard]] bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                      std::span<std::uint8_t> out);

} // namespace kits::stash
