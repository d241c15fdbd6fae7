#pragma once
// AES-256-GCM sealing of one message with additional authenticated data (OpenSSL EVP).

#include "kits/stash/KeyCache.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kits::stash {

constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;

enum class OpenOutcome {
    Ok,
    AuthenticationFailed, // wrong key, or ciphertext, tag or additional data changed
    CryptoFault,          // the crypto library failed
};

// Encrypts `plaintext` and appends ciphertext then the 16-byte tag to `out`. False on a crypto
// library fault (`out` may then hold a partial message and must be dropped).
[[nodiscard]] bool Seal(const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> additional,
          std::span<const std::uint8_t> plaintext, std::vector<std::uint8_t>& out);

// Decrypts `sealed` (ciphertext then tag, at least TagSize bytes) into `plaintext`. Nothing of an
// unauthenticated message is returned: `plaintext` is cleared unless the outcome is Ok.
[[nodiscard]] OpenOutcome Open(const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> additional,
                 std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plaintext);

// Fills `out` from the system's cryptographic random source. False when it fails.
[[nodiscard]] bool RandomBytes(std::span<std::uint8_t> out);

} // namespace kits::stash
