/*
 * Turns a resource path and a type into a shared asset: the cache is asked first, then the type's
 * extensions are tried under the resources directory, and the loader registered for the type reads
 * the file found. Loaders and cache live in one function-local state that every entry point
 * reaches through State(). Only successes are cached, so a path that failed is tried again on the
 * next request.
 */
#include "rt/core/Resources.h"

#include "rt/core/Log.h"
#include "rt/core/Paths.h"

#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace rt {
namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};

struct ResourceState {
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Asset>> cache;
    bool builtinsRegistered = false;
};

std::shared_ptr<Asset> LoadText(const std::filesystem::path& file, std::string_view) {
    std::string text;
    if (!ReadFileText(file, text)) {
        Log::Error("[Resources] cannot read " + file.string());
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::move(text));
}

ResourceState& State() {
    static ResourceState state;
    // Runs on the first access from anywhere, so the text loader is in place before a caller's
    // registration, and registering TextAsset again replaces it.
    if (!state.builtinsRegistered) {
        state.builtinsRegistered = true;
        state.loaders[typeid(TextAsset)] = {{".xml", ".txt", ".json", ".csv", ".bytes"}, &LoadText};
    }
    return state;
}

// Compares whole path components: "a/../b" is refused although it would stay inside the directory,
// while "a..b" passes.
bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::filesystem::path p(path);
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

} // namespace

bool ReadFileText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // An empty file succeeds with empty text: inserting no characters sets the fail bit on buffer,
    // not on the input stream tested below.
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    out = std::move(buffer).str();
    return true;
}

void Resources::RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    // Replaces an earlier entry for the type; assets it already loaded stay cached until they are
    // unloaded.
    State().loaders[type] = {std::move(extensions), std::move(loader)};
}

std::filesystem::path Resources::FindFile(std::type_index type, std::string_view path) {
    ResourceState& state = State();
    auto it = state.loaders.find(type);
    if (it == state.loaders.end() || !IsSafeResourcePath(path)) return {};
    const std::filesystem::path base = Paths::ResourcesDir() / std::filesystem::path(path);
    // The order of the extensions is their priority: with both a.xml and a.txt present, the text
    // loader's list yields a.xml.
    for (const std::string& ext : it->second.extensions) {
        std::filesystem::path candidate = base;
        // += appends to the file name, where / would add a directory level; a dot already in the
        // name is kept, so "v1.2" becomes "v1.2.xml".
        candidate += ext;
        // With an error code, a failed file query counts as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::shared_ptr<Asset> Resources::LoadTyped(std::type_index type, std::string_view path) {
    ResourceState& state = State();
    const auto key = std::make_pair(std::string(path), type);
    if (auto cached = state.cache.find(key); cached != state.cache.end()) return cached->second;

    auto loader = state.loaders.find(type);
    if (loader == state.loaders.end()) {
        Log::Error("[Resources] no loader registered for the type asked for " + std::string(path));
        return nullptr;
    }
    const std::filesystem::path file = FindFile(type, path);
    if (file.empty()) return nullptr;
    // Copy the loader: a loader may load other resources (a template naming a template), which
    // can rehash the tables.
    const Loader load = loader->second.loader;
    std::shared_ptr<Asset> asset = load(file, path);
    if (!asset) return nullptr;
    asset->SetResourcePath(std::string(path));
    // Looks the key up afresh, since the loader may have changed the cache meanwhile.
    state.cache[key] = asset;
    return asset;
}

void Resources::Unload(std::string_view path) {
    auto& cache = State().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        it = it->first.first == path ? cache.erase(it) : std::next(it);
    }
}

void Resources::UnloadAll() { State().cache.clear(); }

} // namespace rt
