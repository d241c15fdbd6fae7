#pragma once
// The framework's XML settings store: the named settings of one category in one XML document,
// read and written by key. The document's root element holds one child element per key whose
// text is the value ("<MUICameraDistance>2000</MUICameraDistance>").
//
// Stores are shared: Get returns the one store of a category and type for the whole run. A store
// loads its document once when created and keeps it in memory; every write replaces the whole
// file. Where a document lives:
//   RESOURCES   read from the text resource "MXMLProperty/<category>",
//               written to AssetsDir()/Resources/MXMLProperty/<category>.xml
//   PERSISTANT  DataDir()/M/MXMLProperty/<category>.xml
//   EDITOR      AssetsDir()/M/MXMLProperty/<category>.xml
//   TEMP        AssetsDir()/Temp/<category>.xml
// A missing document starts empty (root "Root") and is written at once. Load faults are logged
// (XML errors at error level with the document's name and byte offset, file errors at warning
// level) and the store starts empty; write faults are logged and reported by Flush's result.
// An unreadable file is moved aside to "<file>.unreadable" (then ".unreadable-2", ...; an earlier
// backup is never replaced) before the empty document is written. A RESOURCES document that is
// there but does not parse is part of the game and read-only: its one error names the file, the
// store serves the callers' defaults from memory and never writes it.
//
// Bounds: a document nests at most MaxDepth elements (the root and its keys are two) and its
// text is at most MaxDocumentBytes; a longer or deeper one is refused at load like one that does
// not parse, and Flush refuses to write one past the byte bound (logged, the file left as it was).
// Flush writes only when the document differs from what was last read or written.
//
// Encrypted stores (isCrypto): files are written as salt(16) | nonce(12) | tag(16) | ciphertext,
// AES-256-GCM with a key derived from SetCryptoPassword's password by PBKDF2-HMAC-SHA256 (100000
// iterations), and read back the same way. Without a password nothing is written.
//
// Main thread only; neither the class-wide dictionary nor the documents are guarded.

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace M {

class MXMLProperty {
    struct Key {}; // keeps construction inside Get

public:
    enum class TYPE : std::int32_t { RESOURCES = 1, PERSISTANT = 2, EDITOR = 3, TEMP = 4 };

    static constexpr std::string_view XMLPropertyResourcesDataPath = "/Resources/MXMLProperty/";
    static constexpr std::string_view XMLPropertyPersistantPath = "/M/MXMLProperty/";
    static constexpr std::string_view XMLPropertyEditorPath = "/M/MXMLProperty/";
    static constexpr std::string_view XMLPropertyTempPath = "/Temp/";
    static constexpr std::string_view XMLPropertyExtension = ".xml";
    static constexpr int MaxDepth = 8;
    static constexpr std::size_t MaxDocumentBytes = 1u << 20;

    // The store cached under category + type name ("MUIManagerRESOURCES"), created and loaded on
    // the first request. Later requests return the same store whatever their `isCrypto`.
    // `category` is a plain file name chosen by code (no folders).
    static std::shared_ptr<MXMLProperty> Get(const std::string& category, TYPE type, bool isCrypto);

    // Tests only: forgets every cached store so the next Get loads afresh. Stores already handed
    // out stay alive with their holders but are no longer shared.
    static void ResetForTests();

    // Password for encrypted stores (set per build from the key holder, never stored in the
    // clear by this class). An empty password means none.
    static void SetCryptoPassword(std::string password);

    static std::string_view TypeName(TYPE type);

    MXMLProperty(Key, std::string category, TYPE type, bool isCrypto);
    MXMLProperty(const MXMLProperty&) = delete;
    MXMLProperty& operator=(const MXMLProperty&) = delete;

    const std::string& category() const { return _category; }
    TYPE type() const { return _type; }
    // The file this store writes to.
    std::filesystem::path TargetPath() const;

    // Readers. With a default: a missing key is added with the default's text, the document is
    // written, and the default is returned. Without: a missing key gives none / 0 / false and
    // nothing changes. A stored text that does not convert throws std::invalid_argument naming
    // the key.
    std::optional<std::string> GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue);
    std::int32_t GetInt(std::string_view key) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
    std::int64_t GetLong(std::string_view key) const;
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
    bool GetBool(std::string_view key) const;
    bool GetBool(std::string_view key, bool defaultValue);
    float GetFloat(std::string_view key) const;
    float GetFloat(std::string_view key, float defaultValue);

    // Sets or adds the element `key` with the value's text; writes the document when `flush`.
    // An empty key, a null value or a key that is not an XML element name is logged and ignored.
    void setProperty(std::string_view key, std::string_view value, bool flush);
    void setProperty(std::string_view key, const char* value, bool flush);
    void setProperty(std::string_view key, const std::string& value, bool flush) {
        setProperty(key, std::string_view(value), flush);
    }
    void setProperty(std::string_view key, std::int32_t value, bool flush);
    void setProperty(std::string_view key, std::int64_t value, bool flush);
    void setProperty(std::string_view key, bool value, bool flush);
    void setProperty(std::string_view key, float value, bool flush);

    // Removes the element `key`; only when it was present and `flush` is set, writes the document.
    void Remove(std::string_view key, bool flush);

    // Names of the root's child elements, in document order.
    std::vector<std::string> getKeys() const;

    // Replaces the document by an empty root "Root" and writes it.
    void Create();

    // Writes the document to TargetPath(), replacing the file (through a temporary file, so a
    // failed write leaves the old file whole). True without writing when the document is what was
    // last read or written. False after logging when nothing was written (a write fault, a
    // document past MaxDocumentBytes); false without a word for a broken resource, never written.
    [[nodiscard]] bool Flush();

private:
    pugi::xml_node FindChild(std::string_view key) const;
    std::optional<std::string> LoadSource(std::string& sourceName);
    void KeepUnreadableFile() const;
    [[nodiscard]] bool ParseDocument(const std::string& text, const std::string& sourceName);
    template <class T>
    T Convert(std::string_view key, const char* getter, const char* text) const;

    std::string _category;
    TYPE _type;
    bool _isCrypto;
    pugi::xml_document _xDoc;
    pugi::xml_node _root;
    std::string _sourceFile; // the resource's file, for messages; empty for the other types
    std::optional<std::string> _inFile; // the document's text as last read or written; none before
    bool _readOnly = false;  // a broken resource: Flush writes nothing
};

} // namespace M
