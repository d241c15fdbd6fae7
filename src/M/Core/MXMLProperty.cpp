/*
 * Keeps the named values of a category in an XML tree in memory and mirrors that tree to a file.
 * Get builds a store on its first request: the constructor runs LoadSource, which also decrypts,
 * then ParseDocument, and falls back to an empty tree when either yields nothing. Getters and
 * setProperty work on the children of _root, and changes reach the disk only through Flush, which
 * compares the serialized tree with _inFile, seals it if needed and swaps the new file in by
 * rename. The store map and the password are process-wide, so the password must be set before an
 * encrypted store is first requested.
 */
#include "M/Core/MXMLProperty.h"

#include "M/Core/MUtils.h"
#include "kits/stash/Aead.h"
#include "kits/stash/Pbkdf2.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

namespace M {
namespace {

constexpr size_t kSaltSize = kits::stash::SaltSize;
constexpr size_t kNonceSize = kits::stash::NonceSize;
constexpr size_t kTagSize = kits::stash::TagSize;
// Bytes in front of the ciphertext: 16 + 12 + 16 = 44. Encrypt and Decrypt both slice by these
// constants, so changing one makes existing files unreadable.
constexpr size_t kHeaderSize = kSaltSize + kNonceSize + kTagSize;
// The count these files have always been derived with (the save container uses its own).
constexpr int kPbkdf2Iterations = 100'000;
// The extra flag keeps text made only of whitespace when it is an element's sole content;
// parse_default alone would turn a stored value of one space into an empty one on reload. XML
// comments are not parsed under these options, so the first real write drops them from a
// hand-edited file.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// The document's text as Flush writes it (before any encryption).
std::string Serialize(const pugi::xml_document& doc) {
    std::ostringstream xml;
    // The same tree gives the same text here, which is what lets Flush detect changes by comparing
    // strings.
    doc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    return std::move(xml).str();
}

// Finds the first element deeper than the bound, without recursion (the walker is iterative).
struct DepthCheck : pugi::xml_tree_walker {
    bool tooDeep = false;
    // Returning false ends the traversal, so the result is carried by tooDeep. With MaxDepth 8,
    // elements at depth 0 to 7 pass and the ninth nested one, at depth 8, is refused; text nodes
    // are not counted.
    bool for_each(pugi::xml_node& node) override {
        // depth() is 0 for the root element: it is the number of elements above this one.
        if (node.type() != pugi::node_element || depth() < MXMLProperty::MaxDepth) return true;
        tooDeep = true;
        return false;
    }
};

// A function-local static is built on first use, so the map is ready even when another static
// initialiser asks for a store.
std::map<std::string, std::shared_ptr<MXMLProperty>>& Stores() {
    static std::map<std::string, std::shared_ptr<MXMLProperty>> stores;
    return stores;
}

std::string& CryptoPassword() {
    static std::string password;
    return password;
}

// clear() only resets the length and leaves the characters in the buffer, and a plain memset
// before it could be optimised away; OPENSSL_cleanse is not.
void Wipe(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

// The category is pasted into a file path, so separators and the dot names would lead out of the
// folder: "Audio" passes, "a/b" and ".." do not. The only caller is an assertion, hence
// maybe_unused for builds where that expands to nothing.
[[maybe_unused]] bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// XML element names: a letter, '_', ':' or any non-ASCII byte first; then also digits, '-', '.'.
bool IsElementName(std::string_view key) {
    // Takes unsigned char because plain char may be signed, and then a UTF-8 byte would be
    // negative and fail the 0x80 test.
    const auto isStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    // The empty test has to come first: front() and substr(1) below need at least one character.
    // "Volume.1" is accepted, "1Volume" is refused here.
    if (key.empty() || !isStart(static_cast<unsigned char>(key.front()))) return false;
    for (const char ch : key.substr(1)) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    }
    return true;
}

// The store's own file format, kept so files written before stay readable:
//   salt (16) | nonce (12) | tag (16) | ciphertext, key from the password by PBKDF2 over the salt.
// Sealing and the key derivation are the save kit's (no additional data).
std::optional<kits::stash::Key> StoreKey(const std::string& password, std::span<const std::uint8_t> salt) {
    // The salt is new for each write, so the key cannot be cached across writes: each encrypted
    // load or write pays for the full iteration count. Setting several values with flush off and
    // flushing once avoids repeating it.
    kits::stash::Key key;
    if (!kits::stash::Pbkdf2HmacSha256(password, salt, kPbkdf2Iterations, key.bytes)) return std::nullopt;
    return key;
}

// A view, not a copy: the text must outlive the returned span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The sealed text, or none when the crypto library fails.
std::optional<std::string> Encrypt(std::string_view plain, const std::string& password) {
    std::array<std::uint8_t, kSaltSize + kNonceSize> saltAndNonce{};
    // Salt and nonce are drawn together, fresh for each call. GCM breaks down if a nonce repeats
    // under the same key, so neither may be reused from the previous file.
    if (!kits::stash::RandomBytes(saltAndNonce)) return std::nullopt;
    const auto salt = std::span(saltAndNonce).first<kSaltSize>();
    const auto nonce = std::span(saltAndNonce).last<kNonceSize>();
    const std::optional<kits::stash::Key> key = StoreKey(password, salt);
    if (!key) return std::nullopt;
    std::vector<std::uint8_t> sealed; // ciphertext | tag
    if (!kits::stash::Seal(*key, nonce, {}, Bytes(plain), sealed)) return std::nullopt;
    // Seal appends the tag to the ciphertext, while the file stores it in front, so the two are
    // split here and written in swapped order. A 100-byte text becomes a file of 44 + 100 = 144
    // bytes.
    const auto tag = std::span(sealed).last<kTagSize>();
    const auto cipher = std::span(sealed).first(sealed.size() - kTagSize);
    std::string out;
    out.reserve(kHeaderSize + cipher.size());
    out.append(saltAndNonce.begin(), saltAndNonce.end());
    out.append(tag.begin(), tag.end());
    out.append(cipher.begin(), cipher.end());
    return out;
}

// The plain text of Encrypt's output, or none when it was altered or the password is wrong.
std::optional<std::string> Decrypt(std::string_view data, const std::string& password) {
    // The fixed-size slices below need a full header. Exactly 44 bytes is still allowed and means
    // an empty ciphertext.
    if (data.size() < kHeaderSize) return std::nullopt;
    const std::span<const std::uint8_t> bytes = Bytes(data);
    const std::optional<kits::stash::Key> key = StoreKey(password, bytes.first<kSaltSize>());
    if (!key) return std::nullopt;
    // Undoes the swap made by Encrypt: the ciphertext starts at byte 44 and the tag, bytes 28 to
    // 43, goes back behind it, the order in which Seal produced them.
    std::vector<std::uint8_t> sealed(bytes.begin() + kHeaderSize, bytes.end()); // ciphertext | tag
    const auto tag = bytes.subspan<kSaltSize + kNonceSize, kTagSize>();
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    std::vector<std::uint8_t> plain;
    if (kits::stash::Open(*key, bytes.subspan<kSaltSize, kNonceSize>(), {}, sealed, plain) != kits::stash::OpenOutcome::Ok) {
        return std::nullopt;
    }
    std::string text(plain.begin(), plain.end());
    // Clears the intermediate buffer before its memory is freed; the returned string holds the
    // text from here on.
    OPENSSL_cleanse(plain.data(), plain.size());
    return text;
}

} // namespace

// ---- the shared stores ------------------------------------------------------------------------

std::shared_ptr<MXMLProperty> MXMLProperty::Get(const std::string& category, TYPE type, bool isCrypto) {
    WRK_ASSERT(IsPlainName(category), "a settings category is a plain file name chosen by code");
    std::string key = category + std::string(TypeName(type));
    auto& stores = Stores();
    if (auto it = stores.find(key); it != stores.end()) return it->second;
    // The constructor does the whole load, including moving a bad file aside and writing an empty
    // one. The store enters the map only afterwards, so nothing is cached if construction throws.
    auto store = std::make_shared<MXMLProperty>(Key{}, category, type, isCrypto);
    stores.emplace(std::move(key), store);
    return store;
}

// Only the map's references are dropped; the crypto password stays set.
void MXMLProperty::ResetForTests() { Stores().clear(); }

// Open stores pick up the new password at their next actual write. A change of password alone
// rewrites nothing, because Flush compares plain text and finds it unchanged.
void MXMLProperty::SetCryptoPassword(std::string password) {
    Wipe(CryptoPassword());
    CryptoPassword() = std::move(password);
    Wipe(password);
}

// The names are part of the cache key in Get, so two types must not share one.
std::string_view MXMLProperty::TypeName(TYPE type) {
    switch (type) {
    case TYPE::RESOURCES: return "RESOURCES";
    case TYPE::PERSISTANT: return "PERSISTANT";
    case TYPE::EDITOR: return "EDITOR";
    case TYPE::TEMP: return "TEMP";
    }
    return "NONE";
}

// ---- loading ----------------------------------------------------------------------------------

MXMLProperty::MXMLProperty(Key, std::string category_, TYPE type_, bool isCrypto)
    : _category(std::move(category_)), _type(type_), _isCrypto(isCrypto) {
    std::string sourceName;
    const std::optional<std::string> text = LoadSource(sourceName);
    if (!text || !ParseDocument(*text, sourceName)) {
        // Having text here means the resource was found but refused by ParseDocument; a resource
        // that yielded no text takes the path below instead.
        if (text && _type == TYPE::RESOURCES) {
            // A resource is part of the game, not the player's: a broken one is never replaced.
            // The store serves the callers' defaults from memory for the run.
            _readOnly = true;
            _xDoc.reset();
            // setProperty appends to _root, and appending to a null node does nothing, so even a
            // read-only store needs a root for its defaults.
            _root = _xDoc.append_child("Root");
            return;
        }
        // Must run before Create, whose Flush renames a new file onto the same path.
        KeepUnreadableFile();
        Create();
    }
}

// A settings file that exists but could not be read is moved aside, never overwritten: the new
// empty document must not destroy what the player had.
void MXMLProperty::KeepUnreadableFile() const {
    if (_type == TYPE::RESOURCES) return;
    const std::filesystem::path file = TargetPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    // The first free name: an earlier backup is never replaced.
    std::filesystem::path aside = file;
    aside += ".unreadable";
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        // Starts again from the original name, otherwise the suffixes would pile up. For Audio.xml
        // the names tried are Audio.xml.unreadable, Audio.xml.unreadable-2, Audio.xml.unreadable-3
        // and so on.
        aside = file;
        aside += ".unreadable-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        rt::Log::Error("[MXMLProperty] cannot keep the unreadable file " + file.string() + " : " + ec.message());
    } else {
        rt::Log::Warning("[MXMLProperty] kept the unreadable file as " + aside.string());
    }
}

std::filesystem::path MXMLProperty::TargetPath() const {
    // Joined as strings because the constants start with a slash: the path operator / would treat
    // them as absolute and discard the base folder. lexically_normal then tidies doubled
    // separators without touching the disk.
    std::string path;
    switch (_type) {
    case TYPE::RESOURCES: path = rt::Paths::AssetsDir().string() + std::string(XMLPropertyResourcesDataPath); break;
    case TYPE::PERSISTANT: path = rt::Paths::DataDir().string() + std::string(XMLPropertyPersistantPath); break;
    case TYPE::EDITOR: path = rt::Paths::AssetsDir().string() + std::string(XMLPropertyEditorPath); break;
    case TYPE::TEMP: path = rt::Paths::AssetsDir().string() + std::string(XMLPropertyTempPath); break;
    }
    return std::filesystem::path(path + _category + std::string(XMLPropertyExtension)).lexically_normal();
}

// The raw document text (decrypted for encrypted stores), or none when there is nothing to read.
std::optional<std::string> MXMLProperty::LoadSource(std::string& sourceName) {
    std::string data;
    if (_type == TYPE::RESOURCES) {
        sourceName = "MXMLProperty/" + _category;
        const auto asset = rt::Resources::Load<rt::TextAsset>(sourceName);
        if (!asset) return std::nullopt;
        data = asset->Text();
        // Looked up only so that parse errors can name the real file; the text itself came from
        // the asset.
        const std::filesystem::path file = rt::Resources::FindFile(typeid(rt::TextAsset), sourceName);
        if (!file.empty()) _sourceFile = file.string();
    } else {
        const std::filesystem::path file = TargetPath();
        sourceName = file.string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            rt::Log::Warning("[MXMLProperty] MXMLProperty() load fail : " + sourceName + " : " +
                             (ec ? ec.message() : std::string("no such file")));
            return std::nullopt;
        }
        if (!rt::ReadFileText(file, data)) {
            rt::Log::Warning("[MXMLProperty] MXMLProperty() load fail : " + sourceName + " : cannot read");
            return std::nullopt;
        }
    }
    if (!_isCrypto) return data;
    // For the file-based types the constructor treats this like an unreadable file and moves it
    // aside, so SetCryptoPassword has to precede the first Get of an encrypted store.
    if (CryptoPassword().empty()) {
        rt::Log::Error("[MXMLProperty] MXMLProperty() no crypto password set : " + sourceName);
        return std::nullopt;
    }
    std::optional<std::string> plain = Decrypt(data, CryptoPassword());
    if (!plain) rt::Log::Error("[MXMLProperty] MXMLProperty() decrypt fail : " + sourceName);
    return plain;
}

bool MXMLProperty::ParseDocument(const std::string& text, const std::string& sourceName) {
    const auto refuse = [&](const std::string& fault) {
        rt::Log::Error("[MXMLProperty] MXMLProperty() xml error in " + sourceName + " " + fault +
                       (_sourceFile.empty() ? std::string() : " (file " + _sourceFile + ", read-only: the defaults are used)"));
        // A failed parse can leave a partial tree behind. Resetting frees it, and _root is cleared
        // too because its handle would point into the freed nodes.
        _xDoc.reset();
        _root = pugi::xml_node();
        return false;
    };
    // Checked before parsing, so an oversized text costs no tree. The bound is 1 << 20 = 1048576
    // bytes of plain text, and a document of exactly that size passes.
    if (text.size() > MaxDocumentBytes) {
        return refuse(": " + std::to_string(text.size()) + " bytes, over the bound of " + std::to_string(MaxDocumentBytes) + " bytes");
    }
    // load_buffer works on its own copy, so the caller's text may go away afterwards.
    const pugi::xml_parse_result result = _xDoc.load_buffer(text.data(), text.size(), kParseOptions);
    if (!result) return refuse("at offset " + std::to_string(result.offset) + " : " + result.description());
    DepthCheck depth;
    _xDoc.traverse(depth);
    if (depth.tooDeep) return refuse(": elements nested deeper than " + std::to_string(MaxDepth) + " elements");
    _root = _xDoc.document_element();
    // The baseline is the tree in our own formatting, not the raw text. A file that differs only
    // in indentation therefore counts as unchanged and is not rewritten by the next Flush.
    if (_root) _inFile = Serialize(_xDoc);
    return static_cast<bool>(_root);
}

void MXMLProperty::Create() {
    // Frees all nodes, so handles taken earlier become invalid and _root must be assigned again.
    _xDoc.reset();
    _root = _xDoc.append_child("Root");
    static_cast<void>(Flush()); // a failed write is logged; the document stays in memory
}

// ---- reading ----------------------------------------------------------------------------------

pugi::xml_node MXMLProperty::FindChild(std::string_view key) const {
    if (key.empty()) return {};
    // Gives the first match. If a file holds the same key twice, reads, writes and Remove all act
    // on the first one. The copy supplies the terminating zero that a string_view need not have.
    return _root.child(std::string(key).c_str());
}

// T picks the parser at compile time, and a type other than the three tested falls to the float
// parser, so a new value type needs its own branch. `getter` only serves the message.
template <class T>
T MXMLProperty::Convert(std::string_view key, const char* getter, const char* text) const {
    T value{};
    bool ok = false;
    if constexpr (std::is_same_v<T, std::int32_t>) ok = MUtils::TryParseInt32(text, value);
    else if constexpr (std::is_same_v<T, std::int64_t>) ok = MUtils::TryParseInt64(text, value);
    else if constexpr (std::is_same_v<T, bool>) ok = MUtils::TryParseBool(text, value);
    else ok = MUtils::TryParseFloat(text, value);
    if (!ok) {
        throw std::invalid_argument("[MXMLProperty] " + std::string(getter) + "() value of " + std::string(key) +
                                    " does not convert : " + text);
    }
    return value;
}

std::optional<std::string> MXMLProperty::GetString(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    if (!node) return std::nullopt;
    // An element without text gives an empty string, not none: none means the key itself is
    // missing.
    return std::string(node.text().get());
}

std::string MXMLProperty::GetString(std::string_view key, std::string_view defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return node.text().get();
    // The read becomes a write of the whole file the first time a key is missing; later reads find
    // the element. If the key is not a valid element name, nothing is added and the default is
    // still returned.
    setProperty(key, defaultValue, true);
    return std::string(defaultValue);
}

std::int32_t MXMLProperty::GetInt(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    return node ? Convert<std::int32_t>(key, "GetInt", node.text().get()) : 0;
}

std::int32_t MXMLProperty::GetInt(std::string_view key, std::int32_t defaultValue) {
    // The default covers only a missing key. A stored text that does not convert throws, and the
    // bad text stays in the document.
    if (const pugi::xml_node node = FindChild(key)) return Convert<std::int32_t>(key, "GetInt", node.text().get());
    setProperty(key, defaultValue, true);
    return defaultValue;
}

// Needed for values past the 32-bit limit of 2147483647, which GetInt cannot return.
std::int64_t MXMLProperty::GetLong(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    return node ? Convert<std::int64_t>(key, "GetLong", node.text().get()) : 0;
}

std::int64_t MXMLProperty::GetLong(std::string_view key, std::int64_t defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return Convert<std::int64_t>(key, "GetLong", node.text().get());
    setProperty(key, defaultValue, true);
    return defaultValue;
}

bool MXMLProperty::GetBool(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    return node ? Convert<bool>(key, "GetBool", node.text().get()) : false;
}

bool MXMLProperty::GetBool(std::string_view key, bool defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return Convert<bool>(key, "GetBool", node.text().get());
    setProperty(key, defaultValue, true);
    return defaultValue;
}

float MXMLProperty::GetFloat(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    return node ? Convert<float>(key, "GetFloat", node.text().get()) : 0.0f;
}

float MXMLProperty::GetFloat(std::string_view key, float defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return Convert<float>(key, "GetFloat", node.text().get());
    setProperty(key, defaultValue, true);
    return defaultValue;
}

std::vector<std::string> MXMLProperty::getKeys() const {
    std::vector<std::string> keys;
    for (const pugi::xml_node child : _root.children()) {
        // A key that occurs twice in the document is listed twice.
        if (child.type() == pugi::node_element) keys.emplace_back(child.name());
    }
    return keys;
}

// ---- writing ----------------------------------------------------------------------------------

void MXMLProperty::setProperty(std::string_view key, std::string_view value, bool flush) {
    if (key.empty()) {
        rt::Log::Error("[MXMLProperty] setProperty() key is null");
        return;
    }
    // pugixml does not check names when it saves, so a bad one would produce a file that the next
    // load refuses.
    if (!IsElementName(key)) {
        rt::Log::Error("[MXMLProperty] setProperty() key is not an element name : " + std::string(key));
        return;
    }
    pugi::xml_node node = FindChild(key);
    if (!node) node = _root.append_child(std::string(key).c_str());
    // Passes the length because the view may lack a terminating zero. The node keeps its own copy,
    // so callers may hand in temporaries.
    node.text().set(value.data(), value.size());
    // Without flush the change lives only in memory. The class has no destructor that writes, so
    // it is lost unless a later Flush succeeds.
    if (flush) static_cast<void>(Flush()); // a failed write is logged; the value stays in memory
}

// This overload must exist: for a string literal, C++ prefers the built-in pointer-to-bool
// conversion over building a string_view, so the bool overload would win and store a truth value.
void MXMLProperty::setProperty(std::string_view key, const char* value, bool flush) {
    if (key.empty()) {
        rt::Log::Error("[MXMLProperty] setProperty() key is null");
        return;
    }
    // Has to precede the string_view below, which would read through the null pointer to find the
    // length.
    if (value == nullptr) {
        rt::Log::Error("[MXMLProperty] setProperty() value is null");
        return;
    }
    setProperty(key, std::string_view(value), flush);
}

void MXMLProperty::setProperty(std::string_view key, std::int32_t value, bool flush) {
    setProperty(key, std::string_view(std::to_string(value)), flush);
}

void MXMLProperty::setProperty(std::string_view key, std::int64_t value, bool flush) {
    setProperty(key, std::string_view(std::to_string(value)), flush);
}

void MXMLProperty::setProperty(std::string_view key, bool value, bool flush) {
    setProperty(key, std::string_view(MUtils::FormatBool(value)), flush);
}

void MXMLProperty::setProperty(std::string_view key, float value, bool flush) {
    setProperty(key, std::string_view(MUtils::FormatFloat(value)), flush);
}

void MXMLProperty::Remove(std::string_view key, bool flush) {
    const pugi::xml_node node = FindChild(key);
    if (!node) return;
    _root.remove_child(node);
    if (flush) static_cast<void>(Flush()); // a failed write is logged; the removal stays in memory
}

bool MXMLProperty::Flush() {
    if (_readOnly) return false; // a broken resource: reported once when it was read
    const std::filesystem::path target = TargetPath();
    std::string bytes = Serialize(_xDoc);
    // Compared before encryption on purpose: a fresh salt and nonce make the sealed bytes differ
    // each time, even for the same document.
    if (bytes == _inFile) return true; // nothing changed since it was read or written
    // Measures the plain text, just as ParseDocument does after decryption, so the 44 header bytes
    // do not count.
    if (bytes.size() > MaxDocumentBytes) {
        rt::Log::Error("[MXMLProperty] Flush() not written : " + target.string() + " would be " + std::to_string(bytes.size()) +
                       " bytes, over the bound of " + std::to_string(MaxDocumentBytes) + " bytes");
        return false;
    }
    // Kept aside because `bytes` is about to be replaced by the sealed form, while _inFile must
    // hold plain text for the next comparison.
    std::string plain = bytes;
    if (_isCrypto) {
        if (CryptoPassword().empty()) {
            rt::Log::Error("[MXMLProperty] Flush() no crypto password set");
            return false;
        }
        std::optional<std::string> sealed = Encrypt(bytes, CryptoPassword());
        Wipe(bytes);
        if (!sealed) {
            rt::Log::Error("[MXMLProperty] Flush() encrypt fail : " + target.string());
            return false;
        }
        bytes = std::move(*sealed);
    }

    const auto fail = [&target](const std::string& why) {
        rt::Log::Error("[MXMLProperty] Flush() write fail : " + target.string() + " : " + why);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.message());

    // The temporary file sits beside the target, so the rename stays on one file system and can
    // replace the old file in one step.
    std::filesystem::path temp = target;
    temp += ".tmp";
    {
        // Binary mode prevents newline translation, which would corrupt ciphertext on Windows.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing pushes out the buffered bytes, so a full disk may show only now; the stream is
        // tested after it. The file must also be closed before Windows lets it be renamed.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return fail("cannot write " + temp.string());
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // Copied first, since the remove below reuses ec and would overwrite the reason.
        const std::string why = ec.message();
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    // Updated only once the rename has succeeded. After a failed write the old baseline remains,
    // so the next Flush tries again.
    _inFile = std::move(plain);
    return true;
}

} // namespace M
