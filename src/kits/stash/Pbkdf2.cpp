// The low-level SHA-256 calls are deprecated in OpenSSL 3 in favour of EVP, but remain supported;
// copying a 112-byte SHA256_CTX is what lets a round cost two compressions and nothing more.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "kits/stash/Pbkdf2.h"

#include "rt/core/Assert.h"

#include <openssl/crypto.h>

#include <algorithm>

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

Pbkdf2Slices::Pbkdf2Slices(std::string_view password, std::span<const std::uint8_t> salt, int iterations, size_t length)
    : m_salt(salt.begin(), salt.end()), m_length(length), m_iterations(iterations) {
    WRK_ASSERT(iterations > 0, "PBKDF2 needs at least one iteration");
    m_out.reserve(length);
    // HMAC key block: the password, or its digest when longer than a block, zero-padded.
    Wiped<std::array<std::uint8_t, kBlock>> key;
    if (password.size() > kBlock) {
        if (!SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.value.data())) m_failed = true;
    } else {
        std::copy(password.begin(), password.end(), key.value.begin());
    }
    Wiped<std::array<std::uint8_t, kBlock>> pad;
    for (size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x36;
    if (SHA256_Init(&m_inner) != 1 || SHA256_Update(&m_inner, pad.value.data(), kBlock) != 1) m_failed = true;
    for (size_t i = 0; i < kBlock; ++i) pad.value[i] = key.value[i] ^ 0x5c;
    if (SHA256_Init(&m_outer) != 1 || SHA256_Update(&m_outer, pad.value.data(), kBlock) != 1) m_failed = true;
    m_done = m_failed || length == 0;
}

Pbkdf2Slices::~Pbkdf2Slices() {
    OPENSSL_cleanse(&m_inner, sizeof m_inner);
    OPENSSL_cleanse(&m_outer, sizeof m_outer);
    OPENSSL_cleanse(&m_context, sizeof m_context);
    OPENSSL_cleanse(m_u.data(), m_u.size());
    OPENSSL_cleanse(m_t.data(), m_t.size());
    if (!m_out.empty()) OPENSSL_cleanse(m_out.data(), m_out.size());
}

// HMAC(key, first | second) from the prepared states: inner digest, then outer digest, into m_u.
bool Pbkdf2Slices::Hmac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    m_context = m_inner;
    if (SHA256_Update(&m_context, first.data(), first.size()) != 1 || SHA256_Update(&m_context, second.data(), second.size()) != 1 ||
        SHA256_Final(m_u.data(), &m_context) != 1) {
        return false;
    }
    m_context = m_outer;
    return SHA256_Update(&m_context, m_u.data(), kDigest) == 1 && SHA256_Final(m_u.data(), &m_context) == 1;
}

// The first round of the next block: U1 = HMAC(salt | block index).
bool Pbkdf2Slices::StartBlock() {
    ++m_block;
    const std::uint8_t index[4] = {static_cast<std::uint8_t>(m_block >> 24), static_cast<std::uint8_t>(m_block >> 16),
                                   static_cast<std::uint8_t>(m_block >> 8), static_cast<std::uint8_t>(m_block)};
    if (!Hmac(m_salt, index)) return false;
    m_t = m_u;
    m_round = 1;
    return true;
}

bool Pbkdf2Slices::Advance(long long rounds) {
    while (!m_done && rounds > 0) {
        if (m_block == 0 || m_round == m_iterations) {
            if (!StartBlock()) {
                m_failed = m_done = true;
                break;
            }
            --rounds;
        }
        // The rounds work on copies in local storage: the compiler keeps them out of memory that
        // `this` might alias, which is what makes a round two compressions and nothing more.
        Wiped<SHA256_CTX> inner, outer, context;
        Wiped<std::array<std::uint8_t, kDigest>> u, t;
        inner.value = m_inner;
        outer.value = m_outer;
        u.value = m_u;
        t.value = m_t;
        bool ok = true;
        for (; m_round < m_iterations && rounds > 0; ++m_round, --rounds) {
            context.value = inner.value;
            ok = SHA256_Update(&context.value, u.value.data(), kDigest) == 1 && SHA256_Final(u.value.data(), &context.value) == 1;
            context.value = outer.value;
            ok = ok && SHA256_Update(&context.value, u.value.data(), kDigest) == 1 && SHA256_Final(u.value.data(), &context.value) == 1;
            if (!ok) break;
            for (size_t k = 0; k < kDigest; ++k) t.value[k] ^= u.value[k];
        }
        m_u = u.value;
        m_t = t.value;
        if (!ok) {
            m_failed = m_done = true;
            return true;
        }
        if (m_round == m_iterations) {
            const size_t take = std::min(m_length - m_out.size(), kDigest);
            m_out.insert(m_out.end(), m_t.begin(), m_t.begin() + static_cast<std::ptrdiff_t>(take));
            m_done = m_out.size() == m_length;
        }
    }
    return m_done;
}

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                      std::span<std::uint8_t> out) {
    Pbkdf2Slices slices(password, salt, iterations, out.size());
    while (!slices.Advance(static_cast<long long>(iterations) + 1)) {
    }
    if (slices.failed()) return false;
    std::copy(slices.bytes().begin(), slices.bytes().end(), out.begin());
    return true;
}

} // namespace kits::stash
