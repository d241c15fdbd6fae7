#pragma once
// Resources: assets loaded by resource path from assets/Resources.
//
// A resource path has no extension ("Prefabs/Player/Player", "MXMLProperty/MUIManager"); each asset
// type registers the file extensions it is read from. An asset is loaded once per (type, path) and
// shared by everyone who asks for it until Unload. A path that finds no file yields nullptr quietly
// (callers decide whether that is a fault); a file that exists but cannot be read is logged by its
// loader with the file name and the fault, and also yields nullptr.
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace rt {

// Base of everything Resources hands out.
class Asset {
public:
    virtual ~Asset() = default;
    // The resource path it was loaded from (empty for assets made in code).
    const std::string& ResourcePath() const { return m_resourcePath; }
    void SetResourcePath(std::string path) { m_resourcePath = std::move(path); }

private:
    std::string m_resourcePath;
};

// The raw text of a file: XML, CSV, JSON, plain text.
class TextAsset : public Asset {
public:
    explicit TextAsset(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

class Resources {
public:
    // Reads `file` (found for `resourcePath`) into an asset; returns nullptr after logging a fault.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file,
                                                        std::string_view resourcePath)>;

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadTyped(typeid(T), path));
    }

    // Loads `path` as whichever registered type finds a file first; used by the resource cache,
    // which keeps objects of any type and checks the type when they are asked for.
    static std::shared_ptr<Asset> LoadTyped(std::type_index type, std::string_view path);

    template <class T>
    static void RegisterLoader(std::vector<std::string> extensions, Loader loader) {
        RegisterLoaderTyped(typeid(T), std::move(extensions), std::move(loader));
    }
    static void RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader);

    // The file a resource path resolves to for `type`, or empty when there is none.
    static std::filesystem::path FindFile(std::type_index type, std::string_view path);

    // Forgets the cached assets of `path` (every type); holders keep theirs alive.
    static void Unload(std::string_view path);
    static void UnloadAll();
};

// Reads a whole file as bytes into `out`. False (and `out` untouched) when it cannot be read.
[[nodiscard]] bool ReadFileText(const std::filesystem::path& file, std::string& out);

} // namespace rt
