// The low-level SHA-256 calls are deprecated in OpenSSL 3 in favour of EVP, but remain supported;
// copying a 112-byte SHA256_CTX is what lets a round cost two compressions and nothing more.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "kits/stash/Pbkdf2.h"

#include "rt/core/Assert.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace kits::stash {
namespace {

constexpr size_t kBlock = SHA256_CBLOCK;        // 64
constexpr size_t kDigest = SHA256_DIGEST_LENGTH; // 32

// Wipes what it holds when it goes out of scope.
template <class T>
struct Wiped {
    T value{};
    ~Wiped() { OPENSSL_cleanse(&value, sizeof value); }
};

} // namespace

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                      std::span<std::uint8_t> out) {
    WRK_ASSERT(iterations > 0, "PBKDF2 needs at least one iteration");

    // HMAC key block: the password, or its digest when longer than a block, zero-padded.
    Wiped<std::array<std::uint8_t, kBlock>> key;
    if (password.size() > kBlock) {
        if (!SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.value.data())) return false;
    } else {
        std::copy(password.begin(), password.end(), key.value.begin());
    }
    Wiped<std::array<std::uint8_t, kBlock>> pad;
    Wiped<SHA256_CTX> inner;
    Wiped<SHA256_CTX> outer;
    for (size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x36;
    if (SHA256_Init(&inner.value) != 1 || SHA256_Update(&inner.value, pad.value.data(), kBlock) != 1) return false;
    for (size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x5c;
    if (SHA256_Init(&outer.value) != 1 || SHA256_Update(&outer.value, pad.value.data(), kBlock) != 1) return false;

    Wiped<SHA256_CTX> context;
    Wiped<std::array<std::uint8_t, kDigest>> u;
    Wiped<std::array<std::uint8_t, kDigest>> t;
    // HMAC(key, message) from the prepared states: inner digest, then outer digest, into u.
    const auto hmac = [&](std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
        context.value = inner.value;
        if (SHA256_Update(&context.value, first.data(), first.size()) != 1 ||
            SHA256_Update(&context.value, second.data(), second.size()) != 1 ||
            SHA256_Final(u.value.data(), &context.value) != 1) {
            return false;
        }
        context.value = outer.value;
        return SHA256_Update(&context.value, u.value.data(), kDigest) == 1 && SHA256_Final(u.value.data(), &context.value) == 1;
    };

    for (std::uint32_t block = 1; !out.empty(); ++block) {
        const std::uint8_t index[4] = {static_cast<std::uint8_t>(block >> 24), static_cast<std::uint8_t>(block >> 16),
                                       static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
        if (!hmac(salt, index)) return false;
        t.value = u.value;
        for (int round = 1; round < iterations; ++round) {
            if (!hmac(u.value, {})) return false;
            for (size_t k = 0; k < kDigest; ++k) t.value[k] ^= u.value[k];
        }
        const size_t take = std::min(out.size(), kDigest);
        std::copy_n(t.value.begin(), take, out.begin());
        out = out.subspan(take);
    }
    return true;
}

} // namespace kits::stash
