#include "M/Pool/ResourceCache.h"

#include "rt/core/App.h"
#include "rt/core/Log.h"

#include <functional>
#include <unordered_map>

namespace {

struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct CacheState {
    // Path -> loaded asset; a null entry records a path that loaded nothing.
    std::unordered_map<std::string, std::shared_ptr<rt::Asset>, PathHash, std::equal_to<>> resourceCache;
    bool shutdownHooked = false;
};

CacheState& State() {
    static CacheState state;
    if (!state.shutdownHooked) {
        state.shutdownHooked = true;
        rt::App::AddShutdownCall([] { ResourceCache::ResetForTests(); });
    }
    return state;
}

} // namespace

std::shared_ptr<rt::Asset> ResourceCache::Entry(std::type_index type, std::string_view path) {
    auto& cache = State().resourceCache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<rt::Asset> loaded = rt::Resources::LoadTyped(type, path);
    // Loading may have loaded other resources through the cache; insert only now.
    cache.emplace(std::string(path), loaded);
    if (!loaded) rt::Log::Warning("[ResourceCache] Load() load fail : " + std::string(path));
    return loaded;
}

void ResourceCache::ThrowCastError(std::string_view path, const char* wanted) {
    throw CastError("[ResourceCache] Load() : " + std::string(path) + " is cached as another type than " + wanted);
}

void ResourceCache::UnLoad(std::string_view path) {
    auto& cache = State().resourceCache;
    auto it = cache.find(path);
    if (it == cache.end()) return;
    // Freeing a template destroys its objects; do it after the table is consistent again.
    std::shared_ptr<rt::Asset> released = std::move(it->second);
    cache.erase(it);
}

size_t ResourceCache::Count() { return State().resourceCache.size(); }

void ResourceCache::ResetForTests() {
    decltype(CacheState::resourceCache) released;
    released.swap(State().resourceCache);
}
