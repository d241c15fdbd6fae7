/*
 * Keeps keyed JSON values in memory and stores them as one encrypted text under one name in local
 * storage. The stored form is the Base64 of a header (magic, version, salt, nonce) followed by
 * ciphertext and tag. Load undoes these layers from the outside in and Save builds them again;
 * Save runs only in the Ready state, which a Load that found a good record or none at all, or
 * StartEmpty, brings about. Getters and setters work on memory alone, so a change is stored only
 * when a later Save returns Ok.
 */
#include "kits/stash/Container.h"

#include "kits/stash/Aead.h"
#include "kits/stash/Base64.h"
#include "kits/stash/RecordShape.h"
#include "kits/stash/WriteGate.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/device/LocalStorage.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kits::stash {
namespace {

constexpr std::uint8_t kMagic[4] = {'W', 'S', 'T', 'S'};
constexpr std::uint8_t kVersion = 1;
// Each offset builds on the one before: magic in bytes 0 to 3, version in byte 4, salt from byte
// 5, then the nonce. The header is thus SaltSize + 17 bytes. Moving a field makes data already
// stored unreadable, so a new layout needs a new version number.
constexpr size_t kVersionOffset = sizeof kMagic;
constexpr size_t kSaltOffset = kVersionOffset + 1;
constexpr size_t kNonceOffset = kSaltOffset + SaltSize;
constexpr size_t kHeaderSize = kNonceOffset + NonceSize;

// Plaintext bytes wiped when dropped: the decrypted or serialised values.
struct Plain {
    std::vector<std::uint8_t> bytes;
    Plain() = default;
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    ~Plain() {
        // OPENSSL_cleanse is not optimised away, as a plain memset just before the memory is freed
        // could be.
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// The span points into the text and owns nothing, so the text must outlive it.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ": the data folder is read-only" and the like, when the storage knows what went wrong.
std::string StorageCause(const rt::LocalStorage& storage) {
    const std::string_view plain = rt::LocalStorage::Explain(storage.LastFault());
    return plain.empty() ? std::string() : ": " + std::string(plain);
}

} // namespace

const char* StatusName(Status status) {
    switch (status) {
    case Status::Ok: return "Ok";
    case Status::NotFound: return "NotFound";
    case Status::WrongPassword: return "WrongPassword";
    case Status::Corrupt: return "Corrupt";
    case Status::BadRecord: return "BadRecord";
    case Status::StorageUnavailable: return "StorageUnavailable";
    case Status::CryptoFault: return "CryptoFault";
    case Status::NotLoaded: return "NotLoaded";
    }
    return "Unknown";
}

Container::Container(Settings settings) : m_settings(std::move(settings)) {
    WRK_ASSERT(!m_settings.name.empty(), "a container needs a name");
    WRK_ASSERT(!m_settings.password.empty(), "a container needs a password");
    WRK_ASSERT(m_settings.iterations > 0, "PBKDF2 needs at least one iteration");
}

rt::LocalStorage& Container::Storage() const {
    return m_settings.storage ? *m_settings.storage : rt::LocalStorage::Default();
}

// Logs the fault and returns it to the caller. Only the last logged text is remembered: an exact
// repeat goes to Debug, while two different faults taking turns are both logged as errors. A
// successful Save clears the memory, so the same fault counts as new afterwards.
Result Container::Fail(Status status, std::string cause) {
    Result result{status, "save container \"" + m_settings.name + "\": " + std::move(cause)};
    // The same fault again (a save retried while the storage stays locked) is logged once.
    if (result.error == m_lastLogged) {
        rt::Log::Debug("[Stash] " + result.error);
    } else {
        rt::Log::Error("[Stash] " + result.error);
        m_lastLogged = result.error;
    }
    return result;
}

Result Container::Load() {
    m_values = nlohmann::json::object();
    m_salt.reset();
    // Failed is set before anything is read, so each early return below leaves an empty container
    // that Save refuses to write over the stored one.
    m_state = State::Failed;

    rt::LocalStorage& storage = Storage();
    if (!storage.IsOpen()) return Fail(Status::StorageUnavailable, "local storage unavailable: " + storage.Error());
    std::optional<std::string> text;
    if (!storage.Read(m_settings.name, text)) {
        return Fail(Status::StorageUnavailable, "cannot read local storage " + storage.File().string() + StorageCause(storage));
    }
    // The read worked but nothing is stored under this name. That is a fresh start and not a
    // fault, so the container becomes Ready and can be saved.
    if (!text) {
        m_state = State::Ready;
        rt::Log::Debug("[Stash] save container \"" + m_settings.name + "\" not found, starting a new one");
        PrepareNewKey();
        return {Status::NotFound, {}};
    }

    const std::optional<std::vector<std::uint8_t>> sealed = Base64Decode(*text);
    if (!sealed) return Fail(Status::Corrupt, "the stored text is not Base64");
    // The shortest sealed message is a header and a tag around no ciphertext. Testing this first
    // keeps the fixed offsets and subspans below in range.
    if (sealed->size() < kHeaderSize + TagSize) {
        return Fail(Status::Corrupt, "the data is truncated (" + std::to_string(sealed->size()) + " bytes)");
    }
    const std::span<const std::uint8_t> bytes(*sealed);
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return Fail(Status::Corrupt, "bad header, not a save container");
    if (bytes[kVersionOffset] != kVersion) {
        return Fail(Status::Corrupt, "unknown format version " + std::to_string(bytes[kVersionOffset]));
    }

    // The whole header goes to Open as additional data, so the tag covers the salt and nonce too.
    // It must be byte for byte what SealStoredForm passed to Seal.
    const std::span<const std::uint8_t> header = bytes.first(kHeaderSize);
    const std::span<const std::uint8_t> salt = bytes.subspan(kSaltOffset, SaltSize);
    const std::span<const std::uint8_t> nonce = bytes.subspan(kNonceOffset, NonceSize);
    // The iteration count comes from the settings and is not stored in the header. Data saved with
    // another count yields a different key here and ends as WrongPassword.
    const std::optional<Key> key = DeriveKey(m_settings.password, salt, m_settings.iterations);
    if (!key) return Fail(Status::CryptoFault, "key derivation failed");

    Plain plain;
    switch (Open(*key, nonce, header, bytes.subspan(kHeaderSize), plain.bytes)) {
    case OpenOutcome::Ok: break;
    case OpenOutcome::AuthenticationFailed:
        return Fail(Status::WrongPassword, "cannot be read: wrong password or the data was changed");
    case OpenOutcome::CryptoFault: return Fail(Status::CryptoFault, "decryption failed in the crypto library");
    }

    if (const std::optional<std::string> fault = RecordShapeFault(plain.bytes)) {
        return Fail(Status::BadRecord, "the record is refused: " + *fault + " (stored in " + storage.File().string() + ")");
    }
    // The last argument turns exceptions off, so bad syntax gives a discarded value, tested next.
    nlohmann::json values = nlohmann::json::parse(plain.bytes.begin(), plain.bytes.end(), nullptr, false);
    if (values.is_discarded()) return Fail(Status::BadRecord, "the record is not valid JSON");
    if (!values.is_object()) return Fail(Status::BadRecord, "the record is not a JSON object of keyed values");

    // Values and salt are taken over only after every check has passed. Keeping the stored salt
    // means later saves derive the same key from the same password.
    m_values = std::move(values);
    m_salt.emplace();
    std::copy(salt.begin(), salt.end(), m_salt->begin());
    m_state = State::Ready;
    return {Status::Ok, {}};
}

Result Container::Save() {
    if (m_state != State::Ready) {
        return Fail(Status::NotLoaded, m_state == State::Unloaded
                                           ? "not saved: Load() has not run, saving would overwrite what is stored"
                                           : "not saved: the stored container could not be read, saving would overwrite it");
    }
    rt::LocalStorage& storage = Storage();
    if (!storage.IsOpen()) return Fail(Status::StorageUnavailable, "local storage unavailable: " + storage.Error());

    Plain plain;
    // dump() throws on a string that is not valid UTF-8. Nothing has been written by then, so the
    // stored container stays as it was.
    try {
        const std::string text = m_values.dump();
        const std::span<const std::uint8_t> view = AsBytes(text);
        plain.bytes.assign(view.begin(), view.end());
    } catch (const nlohmann::json::exception&) {
        return Fail(Status::BadRecord, "not saved: a value holds text that is not valid UTF-8");
    }

    // There is no salt yet when PrepareNewKey could not draw one or derive a key with it. The new
    // one is kept even if a later step fails, so a retried save uses it again.
    if (!m_salt) {
        std::array<std::uint8_t, SaltSize> salt{};
        if (!RandomBytes(salt)) return Fail(Status::CryptoFault, "not saved: the random source failed");
        m_salt = salt;
    }
    const std::optional<Key> key = DeriveKey(m_settings.password, *m_salt, m_settings.iterations);
    if (!key) return Fail(Status::CryptoFault, "not saved: key derivation failed");

    std::string error;
    const std::string stored = SealStoredForm(*key, *m_salt, plain.bytes, error);
    // Empty can only mean failure, since a sealed form holds at least the header and tag.
    if (stored.empty()) return Fail(Status::CryptoFault, "not saved: " + error);

    if (!WritePasses(m_settings.name)) return Fail(Status::StorageUnavailable, "not saved: the write was stopped before the storage");
    if (!storage.Set(m_settings.name, stored)) {
        return Fail(Status::StorageUnavailable,
                    "not saved: writing local storage " + storage.File().string() + " failed" + StorageCause(storage));
    }
    m_lastLogged.clear();
    return {Status::Ok, {}};
}

// Makes the container Ready from any state, also after a failed Load. Storage is untouched until
// the next Save, which then replaces whatever is stored there.
void Container::StartEmpty() {
    m_values = nlohmann::json::object();
    m_salt.reset();
    m_state = State::Ready;
    PrepareNewKey();
}

// Tries a derivation with a new salt before the first Save needs it. The key is dropped and only
// the salt is kept, and only if the derivation succeeded; otherwise m_salt stays empty and Save
// draws one itself.
void Container::PrepareNewKey() {
    std::array<std::uint8_t, SaltSize> salt{};
    if (m_settings.newSalt) {
        salt = *m_settings.newSalt;
        m_settings.newSalt.reset(); // a later StartEmpty() draws its own
    } else if (!RandomBytes(salt)) {
        return; // Save() draws again and reports the fault
    }
    if (!DeriveKey(m_settings.password, salt, m_settings.iterations)) return;
    m_salt = salt;
}

// The pointer leads into m_values: it is good until that entry is removed or the values are loaded
// or emptied.
const nlohmann::json* Container::Find(std::string_view key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &*found;
}

bool Container::Has(std::string_view key) const { return Find(key) != nullptr; }

// The names are copies, so a caller may Remove entries while going through the list.
std::vector<std::string> Container::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& entry : m_values.items()) keys.push_back(entry.key());
    return keys;
}

bool Container::Remove(std::string_view key) {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return false;
    m_values.erase(found);
    return true;
}

std::optional<std::string> Container::GetString(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<int> Container::GetInt(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    // A parsed 42 is held as unsigned but one from SetInt as signed, so both forms are handled.
    // Each is compared in its own 64-bit type before narrowing: with a 32-bit int, 3000000000 is
    // refused here and -3000000000 below, where a cast would have given a wrong number.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(number);
    }
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

std::optional<bool> Container::GetBool(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

// Returns a copy. A stored JSON null comes back as a null value, while a missing key gives
// nullopt.
std::optional<nlohmann::json> Container::GetJson(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value) return std::nullopt;
    return *value;
}

// The setters add a missing key or replace what is there, whatever type it had.
void Container::SetString(std::string_view key, std::string_view value) { m_values[std::string(key)] = std::string(value); }
void Container::SetInt(std::string_view key, int value) { m_values[std::string(key)] = value; }
void Container::SetBool(std::string_view key, bool value) { m_values[std::string(key)] = value; }
void Container::SetJson(std::string_view key, nlohmann::json value) { m_values[std::string(key)] = std::move(value); }

void Container::LogShapeFault(std::string_view key, std::string_view what) const {
    rt::Log::Error("[Stash] save container \"" + m_settings.name + "\": the value under \"" + std::string(key) +
                   "\" has the wrong shape: " + std::string(what));
}

// Finds the salt for this container's key without deriving or decrypting: the stored one if the
// header is in the known format, a random one if nothing is stored. Unreadable storage, malformed
// data or a failed random source gives nullopt. The tag is not checked, so `stored` does not say
// that the password fits.
std::optional<KeyPlan> PlanKey(const Settings& settings) {
    rt::LocalStorage& storage = settings.storage ? *settings.storage : rt::LocalStorage::Default();
    if (!storage.IsOpen()) return std::nullopt;
    std::optional<std::string> text;
    if (!storage.Read(settings.name, text)) return std::nullopt;
    KeyPlan plan;
    if (!text) {
        if (!RandomBytes(plan.salt)) return std::nullopt;
        return plan;
    }
    const std::optional<std::vector<std::uint8_t>> sealed = Base64Decode(*text);
    if (!sealed || sealed->size() < kHeaderSize + TagSize) return std::nullopt;
    if (std::memcmp(sealed->data(), kMagic, sizeof kMagic) != 0 || (*sealed)[kVersionOffset] != kVersion) return std::nullopt;
    std::copy_n(sealed->begin() + static_cast<std::ptrdiff_t>(kSaltOffset), SaltSize, plan.salt.begin());
    plan.stored = true;
    return plan;
}

// Returns the Base64 text to store, or an empty string with `error` set. Each call draws a new
// nonce because saves share one key while the salt stays, and GCM must not use a nonce twice under
// the same key.
std::string SealStoredForm(const Key& key, const std::array<std::uint8_t, SaltSize>& salt,
                           std::span<const std::uint8_t> plain, std::string& error) {
    std::vector<std::uint8_t> sealed(kHeaderSize);
    std::memcpy(sealed.data(), kMagic, sizeof kMagic);
    sealed[kVersionOffset] = kVersion;
    std::copy(salt.begin(), salt.end(), sealed.begin() + kSaltOffset);
    const std::span<std::uint8_t> nonce(sealed.data() + kNonceOffset, NonceSize);
    if (!RandomBytes(nonce)) {
        error = "the random source failed";
        return {};
    }
    // Seal appends to `sealed`, which may move its memory. The nonce and additional data are
    // therefore read from this copy and not from spans into the growing vector.
    const std::vector<std::uint8_t> header(sealed.begin(), sealed.end());
    if (!Seal(key, std::span(header).subspan(kNonceOffset, NonceSize), header, plain, sealed)) {
        error = "encryption failed in the crypto library";
        return {};
    }
    return Base64Encode(sealed);
}

} // namespace kits::stash
