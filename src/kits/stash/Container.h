#pragma once
// An encrypted container of keyed values, stored whole as one Base64 text entry in local storage.
//
// Stored form (then Base64):  magic "WSTS" | version 1 | salt 16 | nonce 12 | ciphertext | tag 16
// The 33 header bytes are the AES-256-GCM additional data, so changing any of them fails
// authentication just like changing the ciphertext. The plaintext is the values as one JSON
// object, nested at most MaxRecordDepth levels and without a doubled key (RecordShape.h); any other
// is refused as BadRecord. The key comes from the password by PBKDF2-HMAC-SHA256 over the container's salt and is
// derived once per process (KeyCache.h): on Load, for a stored container from its salt, for a new
// one (nothing stored) from a salt drawn then, so that no Save() ever waits for the slow
// derivation. Every save draws a fresh nonce.
//
// Use: construct with Settings, Load(), read and change values, Save(). Values live in memory
// until Save() writes the whole container in one storage write. A container whose Load() failed
// (anything but Ok or NotFound) refuses to save, so a save that could not be read is never
// overwritten by accident; StartEmpty() is the deliberate way to replace it.
//
// Faults are logged with "[Stash]" and the container's name. The password and key never reach
// the log or the storage. Main thread only.

#include "kits/stash/KeyCache.h"
#include "kits/stash/StashResult.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class LocalStorage;
}

namespace kits::stash {

struct Settings {
    // The container's name, also its key in the storage ("Quarrs/SaveFile.stash"). Not empty.
    std::string name;
    // The encryption password. Not empty; never logged or stored.
    std::string password;
    // PBKDF2 rounds. Containers must be read with the count they were written with; lower it only
    // in tests.
    int iterations = DefaultIterations;
    // Where the container lives; nullptr means rt::LocalStorage::Default(), looked up at each
    // Load and Save. Not owned; must outlive the container's Load and Save calls.
    rt::LocalStorage* storage = nullptr;
    // The salt a new container takes when Load() finds nothing stored, so that a key derived ahead
    // for it (KeyPlan) is the one the cache answers with. Used once; drawn at need when absent.
    std::optional<std::array<std::uint8_t, SaltSize>> newSalt;
};

// What a Load() of a container will derive its key from, found without deriving it: the stored
// container's salt, or, when nothing is stored, a salt drawn for the new one (give it to the
// container as Settings::newSalt). Deriving DeriveKey(password, salt, iterations) ahead, on any
// thread, makes the Load() itself fast.
struct KeyPlan {
    std::array<std::uint8_t, SaltSize> salt{};
    bool stored = false; // the salt is the stored container's
};
// nullopt when the storage cannot be read, what it holds is no container, or the random source
// fails: Load() then reports the fault as usual. Reads the storage; main thread only.
[[nodiscard]] std::optional<KeyPlan> PlanKey(const Settings& settings);

class Container {
public:
    explicit Container(Settings settings);

    // Reads the stored container, replacing the values in memory. Ok: the stored values are in.
    // NotFound: nothing stored, the container starts empty (a new save) with its salt drawn and
    // its key derived. StorageUnavailable: the storage failed (its message says how: read-only,
    // full, locked); the stored container may be sound. Anything else: the
    // container is empty and refuses Save() until a later Load() succeeds or StartEmpty() runs.
    // Never writes to the storage.
    Result Load();

    // Writes every value in one storage write, encrypted under a fresh nonce. Returns once the
    // write has been committed (or failed; the values in memory stay as they are either way).
    Result Save();

    // Drops the values and whatever state the last Load() left, starting a new container with a
    // new salt (its key derived now): the next Save() replaces anything stored under the name.
    void StartEmpty();

    // Ok or NotFound came from the last Load(), or StartEmpty() ran: Save() will write.
    bool CanSave() const { return m_state == State::Ready; }
    const std::string& Name() const { return m_settings.name; }

    bool Has(std::string_view key) const;
    std::vector<std::string> Keys() const;
    // True when the key was there.
    bool Remove(std::string_view key);

    // Typed reads: nullopt when the key is absent or holds another kind of value.
    std::optional<std::string> GetString(std::string_view key) const;
    std::optional<int> GetInt(std::string_view key) const; // 32-bit range only
    std::optional<bool> GetBool(std::string_view key) const;
    std::optional<nlohmann::json> GetJson(std::string_view key) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetBool(std::string_view key, bool value);
    void SetJson(std::string_view key, nlohmann::json value);

    // Any type nlohmann::json converts (records with to_json/from_json). Get yields nullopt when
    // the key is absent, and logs and yields nullopt when the stored value has the wrong shape.
    template <class T>
    std::optional<T> Get(std::string_view key) const;
    template <class T>
    void Set(std::string_view key, const T& value) {
        SetJson(key, nlohmann::json(value));
    }

private:
    enum class State { Unloaded, Ready, Failed };

    const nlohmann::json* Find(std::string_view key) const;
    rt::LocalStorage& Storage() const;
    Result Fail(Status status, std::string cause);
    // Draws the salt of a new container and derives its key into the cache; on a fault leaves
    // the salt absent for Save() to draw again.
    void PrepareNewKey();
    void LogShapeFault(std::string_view key, std::string_view what) const;

    Settings m_settings;
    State m_state = State::Unloaded;
    nlohmann::json m_values = nlohmann::json::object();
    // Drawn when a new container is first saved; read from the header on load.
    std::optional<std::array<std::uint8_t, SaltSize>> m_salt;
    std::string m_lastLogged; // the last fault logged at error level; its repeats go to debug
};

template <class T>
std::optional<T> Container::Get(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value) return std::nullopt;
    try {
        return value->get<T>();
    } catch (const nlohmann::json::exception& error) {
        LogShapeFault(key, error.what());
        return std::nullopt;
    }
}

// The stored text (Base64 of the stored form above) of `plain`, sealed with `key` (derived from
// the password over `salt`) under a fresh random nonce. Empty, with `error` saying why, when the
// random source or the crypto library fails. Container::Save writes what this returns.
std::string SealStoredForm(const Key& key, const std::array<std::uint8_t, SaltSize>& salt,
                           std::span<const std::uint8_t> plain, std::string& error);

} // namespace kits::stash
