/*
 * Turns a password, salt and round count into a key and keeps it in one process-wide map, indexed
 * by a digest of those three inputs. DeriveKey does the whole derivation in one call.
 * SlicedKeyDerivation spreads it over repeated Advance calls, or waits for the browser's answer,
 * and files the key under the same digest, so a later DeriveKey with equal inputs finds it. The
 * map and the derivation counter share one mutex.
 */
#include "kits/stash/KeyCache.h"

#include "kits/stash/BrowserPbkdf2.h"
#include "kits/stash/Pbkdf2.h"
#include "rt/core/Assert.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace kits::stash {
namespace {

using Digest = std::array<std::uint8_t, 32>;

// A handful of containers and passwords at most; dropping them all when full keeps this simple.
constexpr size_t kMaxEntries = 16;

struct CacheState {
    std::mutex mutex;
    std::map<Digest, Key> keys;
    std::uint64_t derivations = 0;
};

CacheState& State() {
    static CacheState state;
    return state;
}

// SHA-256 of (iterations, salt, password): identifies an entry without keeping the password.
std::optional<Digest> IndexOf(std::string_view password, std::span<const std::uint8_t> salt, int iterations) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context) return std::nullopt;
    // Big-endian, so 600,000 goes in as 00 09 27 C0. Rounds and salt have fixed sizes and the
    // password comes last, so two different input sets never hash the same byte string.
    const std::uint8_t rounds[4] = {static_cast<std::uint8_t>(iterations >> 24), static_cast<std::uint8_t>(iterations >> 16),
                                    static_cast<std::uint8_t>(iterations >> 8), static_cast<std::uint8_t>(iterations)};
    Digest digest{};
    unsigned int length = 0;
    const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, rounds, sizeof rounds) == 1 &&
                    EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(context, password.data(), password.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == digest.size();
    EVP_MD_CTX_free(context);
    if (!ok) return std::nullopt;
    return digest;
}

bool g_browserAllowed = true; // main thread only, like SlicedKeyDerivation

} // namespace

// Read only when a SlicedKeyDerivation is constructed; one already waiting for the browser keeps
// waiting.
void AllowBrowserKeyDerivation(bool allowed) { g_browserAllowed = allowed; }

// OPENSSL_cleanse, unlike a plain memset before the end of a lifetime, is not optimised away. Each
// copy of a key wipes its own bytes.
Key::~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

std::optional<Key> DeriveKey(std::string_view password, std::span<const std::uint8_t> salt, int iterations) {
    WRK_ASSERT(salt.size() == SaltSize, "a container salt is SaltSize bytes");
    WRK_ASSERT(iterations > 0, "PBKDF2 needs at least one iteration");
    const std::optional<Digest> index = IndexOf(password, salt, iterations);
    if (!index) return std::nullopt;

    CacheState& state = State();
    // Held through the slow derivation too: a second thread asking for the same key waits and then
    // finds it, but requests for other keys wait as well.
    std::lock_guard lock(state.mutex);
    if (auto found = state.keys.find(*index); found != state.keys.end()) return found->second;

    Key key;
    if (!Pbkdf2HmacSha256(password, salt, iterations, key.bytes)) return std::nullopt;
    ++state.derivations;
    // With 16 keys held, a 17th empties the map and is then the only entry. Callers hold copies,
    // so their keys survive this.
    if (state.keys.size() >= kMaxEntries) state.keys.clear();
    state.keys.emplace(*index, key);
    return key;
}

SlicedKeyDerivation::SlicedKeyDerivation(std::string_view password, std::span<const std::uint8_t> salt, int iterations) {
    WRK_ASSERT(salt.size() == SaltSize, "a container salt is SaltSize bytes");
    WRK_ASSERT(iterations > 0, "PBKDF2 needs at least one iteration");
    const std::optional<Digest> index = IndexOf(password, salt, iterations);
    if (!index) return; // done: DeriveKey reports the crypto library's fault
    m_index = *index;
    CacheState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.keys.count(m_index) > 0) return;
    // Prepared even when the browser takes the work, so that the fallback can start without the
    // password, which is not kept here.
    m_slices = std::make_unique<Pbkdf2Slices>(password, salt, iterations, KeySize);
    if (!g_browserAllowed) return;
    auto browser = std::make_unique<BrowserPbkdf2>(password, salt, iterations, KeySize);
    if (browser->available()) m_browser = std::move(browser);
}

// Defined here because the header only forward-declares the two classes the unique_ptrs must
// delete.
SlicedKeyDerivation::~SlicedKeyDerivation() = default;

bool SlicedKeyDerivation::Advance(long long rounds) {
    if (!m_slices) return true;
    if (m_browser) {
        Key key;
        switch (m_browser->Poll(key.bytes)) {
        case BrowserPbkdf2::Status::Running: return false;
        case BrowserPbkdf2::Status::Done:
            Keep(key);
            m_browser.reset();
            m_slices.reset();
            return true;
        case BrowserPbkdf2::Status::Unavailable:
        // Leaves the switch, so the fallback rounds start within this same call.
        case BrowserPbkdf2::Status::Failed: m_browser.reset(); break; // the rounds below derive it
        }
    }
    if (!m_slices->Advance(rounds)) return false;
    // Advance also returns true on failure, when the bytes may be incomplete; nothing is cached
    // then.
    if (!m_slices->failed()) {
        Key key;
        std::copy(m_slices->bytes().begin(), m_slices->bytes().end(), key.bytes.begin());
        Keep(key);
    }
    m_slices.reset();
    return true;
}

void SlicedKeyDerivation::Keep(const Key& key) const {
    CacheState& state = State();
    std::lock_guard lock(state.mutex);
    ++state.derivations;
    if (state.keys.size() >= kMaxEntries) state.keys.clear();
    // Leaves an entry already there untouched, as when a DeriveKey for the same inputs finished
    // first.
    state.keys.emplace(m_index, key);
}

void ClearKeyCache() {
    CacheState& state = State();
    std::lock_guard lock(state.mutex);
    state.keys.clear();
}

std::uint64_t KeyDerivationCount() {
    CacheState& state = State();
    std::lock_guard lock(state.mutex);
    return state.derivations;
}

} // namespace kits::stash
