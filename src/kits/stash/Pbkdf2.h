#pragma once
// PBKDF2-HMAC-SHA256 (RFC 8018) with the HMAC's inner and outer states computed once per call
// instead of once per round. OpenSSL's PKCS5_PBKDF2_HMAC re-keys the HMAC through its provider
// layer every round, which makes 600,000 rounds take several times longer for the same result.
//
// Pbkdf2Slices runs the same derivation a number of rounds at a time, so that a slow derivation
// can be spread over frames; its bytes are exactly the one-shot call's.

#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kits::stash {

// Fills `out` (any length) with the derived bytes. False when the crypto library fails.
[[nodiscard]] bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                                    std::span<std::uint8_t> out);

class Pbkdf2Slices {
public:
    // Prepares the derivation of `length` bytes; no rounds run yet.
    Pbkdf2Slices(std::string_view password, std::span<const std::uint8_t> salt, int iterations, size_t length);
    ~Pbkdf2Slices();
    Pbkdf2Slices(const Pbkdf2Slices&) = delete;
    Pbkdf2Slices& operator=(const Pbkdf2Slices&) = delete;

    // Runs up to `rounds` more rounds (≥ 1). True once every byte is derived (or the derivation
    // failed: see failed()); further calls do nothing.
    bool Advance(long long rounds);
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }
    // The derived bytes once done and not failed.
    std::span<const std::uint8_t> bytes() const { return m_out; }

private:
    bool Hmac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);
    bool StartBlock();

    SHA256_CTX m_inner{}, m_outer{}, m_context{};
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> m_u{}, m_t{};
    std::vector<std::uint8_t> m_salt, m_out;
    size_t m_length = 0;
    int m_iterations = 0;
    int m_round = 0;          // rounds of the current block done
    std::uint32_t m_block = 0; // the current block, from 1; 0 before the first
    bool m_done = false, m_failed = false;
};

} // namespace kits::stash
