#pragma once
// Container keys derived from passwords, kept in memory so the slow derivation runs once per
// process for each (password, salt, iteration count).
//
// Derivation: PBKDF2-HMAC-SHA256 (Pbkdf2.h), 32-byte key. The cache is indexed by a SHA-256 digest of its
// inputs, so it never holds a password; the keys themselves are wiped when dropped. Thread-safe.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace kits::stash {

constexpr int DefaultIterations = 600'000;
constexpr size_t SaltSize = 16;
constexpr size_t KeySize = 32;

// A 256-bit key; wiped when destroyed.
struct Key {
    std::array<std::uint8_t, KeySize> bytes{};
    Key() = default;
    Key(const Key& other) = default;
    Key& operator=(const Key& other) = default;
    ~Key();
};

// The key for `password` and `salt` (SaltSize bytes), derived on the first request and answered
// from the cache afterwards. nullopt when the crypto library fails (logged by the caller).
[[nodiscard]] std::optional<Key> DeriveKey(std::string_view password, std::span<const std::uint8_t> salt, int iterations);

class BrowserPbkdf2;
class Pbkdf2Slices;

// The key DeriveKey would give, derived a slice of rounds at a time (a few milliseconds of a frame
// each) and then kept in the cache, so that the DeriveKey of a Load afterwards answers at once.
// In the browser build the browser's Web Crypto derives it instead, in its own code and off the
// page's thread (the rounds in WebAssembly take ten times as long): Advance then only asks whether
// it is done, so there the frames it takes follow the clock, and the rounds are the fallback where
// the browser cannot derive it. Main thread only, like the containers that use it.
class SlicedKeyDerivation {
public:
    // Nothing runs yet; a key already cached makes it done at once.
    SlicedKeyDerivation(std::string_view password, std::span<const std::uint8_t> salt, int iterations);
    ~SlicedKeyDerivation();
    SlicedKeyDerivation(const SlicedKeyDerivation&) = delete;
    SlicedKeyDerivation& operator=(const SlicedKeyDerivation&) = delete;

    // Runs up to `rounds` more rounds; true once the key is in the cache or the derivation failed
    // (a later DeriveKey then derives, and fails, again).
    bool Advance(long long rounds);

private:
    void Keep(const Key& key) const;

    std::array<std::uint8_t, 32> m_index{};
    std::unique_ptr<Pbkdf2Slices> m_slices;   // null once done
    std::unique_ptr<BrowserPbkdf2> m_browser; // the browser's derivation while it runs
};

// Whether a SlicedKeyDerivation may hand its work to the browser (the browser build; allowed until
// told otherwise). A run whose frames never return to the page (a scenario, played in one call)
// turns it off: the browser's answer would only come once the run is over.
void AllowBrowserKeyDerivation(bool allowed);

// Forgets every cached key; the next DeriveKey derives again.
void ClearKeyCache();

// Number of derivations actually run (cache misses) since the process started.
std::uint64_t KeyDerivationCount();

} // namespace kits::stash
