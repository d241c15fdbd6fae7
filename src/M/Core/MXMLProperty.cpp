#include "M/Core/MXMLProperty.h"

#include "M/Core/MUtils.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

namespace M {
namespace {

constexpr int kSaltSize = 16;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
constexpr int kPbkdf2Iterations = 100000;
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

std::map<std::string, std::shared_ptr<MXMLProperty>>& Stores() {
    static std::map<std::string, std::shared_ptr<MXMLProperty>> stores;
    return stores;
}

std::string& CryptoPassword() {
    static std::string password;
    return password;
}

void Wipe(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

[[maybe_unused]] bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// XML element names: a letter, '_', ':' or any non-ASCII byte first; then also digits, '-', '.'.
bool IsElementName(std::string_view key) {
    const auto isStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    if (key.empty() || !isStart(static_cast<unsigned char>(key.front()))) return false;
    for (const char ch : key.substr(1)) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    }
    return true;
}

bool DeriveKey(const std::string& password, const unsigned char* salt, unsigned char* key) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize,
                             kPbkdf2Iterations, EVP_sha256(), kKeySize, key) == 1;
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

// salt | nonce | tag | ciphertext, or none when OpenSSL fails.
std::optional<std::string> Encrypt(std::string_view plain, const std::string& password) {
    unsigned char salt[kSaltSize];
    unsigned char nonce[kNonceSize];
    unsigned char key[kKeySize];
    unsigned char tag[kTagSize];
    if (RAND_bytes(salt, kSaltSize) != 1 || RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
    if (!DeriveKey(password, salt, key)) return std::nullopt;

    std::string out(static_cast<std::size_t>(kSaltSize + kNonceSize + kTagSize) + plain.size(), '\0');
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kSaltSize + kNonceSize + kTagSize;
    CipherContext c;
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1 &&
        EVP_EncryptUpdate(c.ctx, cipher, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(c.ctx, cipher + written, &finalWritten) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return std::nullopt;
    out.replace(0, kSaltSize, reinterpret_cast<const char*>(salt), kSaltSize);
    out.replace(kSaltSize, kNonceSize, reinterpret_cast<const char*>(nonce), kNonceSize);
    out.replace(kSaltSize + kNonceSize, kTagSize, reinterpret_cast<const char*>(tag), kTagSize);
    return out;
}

// The plain text of Encrypt's output, or none when it was altered or the password is wrong.
std::optional<std::string> Decrypt(std::string_view data, const std::string& password) {
    constexpr std::size_t header = kSaltSize + kNonceSize + kTagSize;
    if (data.size() < header) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    unsigned char key[kKeySize];
    if (!DeriveKey(password, bytes, key)) return std::nullopt;
    unsigned char tag[kTagSize];
    std::copy(bytes + kSaltSize + kNonceSize, bytes + header, tag);

    std::string plain(data.size() - header, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext c;
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, bytes + kSaltSize) == 1 &&
        EVP_DecryptUpdate(c.ctx, out, &written, bytes + header, static_cast<int>(plain.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
        EVP_DecryptFinal_ex(c.ctx, out + written, &finalWritten) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        Wipe(plain);
        return std::nullopt;
    }
    return plain;
}

} // namespace

// ---- the shared stores ------------------------------------------------------------------------

std::shared_ptr<MXMLProperty> MXMLProperty::Get(const std::string& category, TYPE type, bool isCrypto) {
    WRK_ASSERT(IsPlainName(category), "a settings category is a plain file name chosen by code");
    std::string key = category + std::string(TypeName(type));
    auto& stores = Stores();
    if (auto it = stores.find(key); it != stores.end()) return it->second;
    auto store = std::make_shared<MXMLProperty>(Key{}, category, type, isCrypto);
    stores.emplace(std::move(key), store);
    return store;
}

void MXMLProperty::ResetForTests() { Stores().clear(); }

void MXMLProperty::SetCryptoPassword(std::string password) {
    Wipe(CryptoPassword());
    CryptoPassword() = std::move(password);
    Wipe(password);
}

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
    if (std::optional<std::string> text = LoadSource(sourceName)) ParseDocument(*text, sourceName);
    if (!_root) {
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
    std::filesystem::path aside = file;
    aside += ".unreadable";
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        rt::Log::Error("[MXMLProperty] cannot keep the unreadable file " + file.string() + " : " + ec.message());
    } else {
        rt::Log::Warning("[MXMLProperty] kept the unreadable file as " + aside.string());
    }
}

std::filesystem::path MXMLProperty::TargetPath() const {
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
std::optional<std::string> MXMLProperty::LoadSource(std::string& sourceName) const {
    std::string data;
    if (_type == TYPE::RESOURCES) {
        sourceName = "MXMLProperty/" + _category;
        const auto asset = rt::Resources::Load<rt::TextAsset>(sourceName);
        if (!asset) return std::nullopt;
        data = asset->Text();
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
    if (CryptoPassword().empty()) {
        rt::Log::Error("[MXMLProperty] MXMLProperty() no crypto password set : " + sourceName);
        return std::nullopt;
    }
    std::optional<std::string> plain = Decrypt(data, CryptoPassword());
    if (!plain) rt::Log::Error("[MXMLProperty] MXMLProperty() decrypt fail : " + sourceName);
    return plain;
}

bool MXMLProperty::ParseDocument(const std::string& text, const std::string& sourceName) {
    const pugi::xml_parse_result result = _xDoc.load_buffer(text.data(), text.size(), kParseOptions);
    if (!result) {
        rt::Log::Error("[MXMLProperty] MXMLProperty() xml error in " + sourceName + " at offset " +
                       std::to_string(result.offset) + " : " + result.description());
        _xDoc.reset();
        _root = pugi::xml_node();
        return false;
    }
    _root = _xDoc.document_element();
    return static_cast<bool>(_root);
}

void MXMLProperty::Create() {
    _xDoc.reset();
    _root = _xDoc.append_child("Root");
    Flush();
}

// ---- reading ----------------------------------------------------------------------------------

pugi::xml_node MXMLProperty::FindChild(std::string_view key) const {
    if (key.empty()) return {};
    return _root.child(std::string(key).c_str());
}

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
    return std::string(node.text().get());
}

std::string MXMLProperty::GetString(std::string_view key, std::string_view defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return node.text().get();
    setProperty(key, defaultValue, true);
    return std::string(defaultValue);
}

std::int32_t MXMLProperty::GetInt(std::string_view key) const {
    const pugi::xml_node node = FindChild(key);
    return node ? Convert<std::int32_t>(key, "GetInt", node.text().get()) : 0;
}

std::int32_t MXMLProperty::GetInt(std::string_view key, std::int32_t defaultValue) {
    if (const pugi::xml_node node = FindChild(key)) return Convert<std::int32_t>(key, "GetInt", node.text().get());
    setProperty(key, defaultValue, true);
    return defaultValue;
}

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
    if (!IsElementName(key)) {
        rt::Log::Error("[MXMLProperty] setProperty() key is not an element name : " + std::string(key));
        return;
    }
    pugi::xml_node node = FindChild(key);
    if (!node) node = _root.append_child(std::string(key).c_str());
    node.text().set(value.data(), value.size());
    if (flush) Flush();
}

void MXMLProperty::setProperty(std::string_view key, const char* value, bool flush) {
    if (key.empty()) {
        rt::Log::Error("[MXMLProperty] setProperty() key is null");
        return;
    }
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
    if (flush) Flush();
}

bool MXMLProperty::Flush() {
    const std::filesystem::path target = TargetPath();
    std::ostringstream xml;
    _xDoc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string bytes = std::move(xml).str();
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

    std::filesystem::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return fail("cannot write " + temp.string());
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        const std::string why = ec.message();
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    return true;
}

} // namespace M
