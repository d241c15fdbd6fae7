#pragma once
// ResourceCache: loads a resource by path once and hands out the same object on every later
// request, so a template read from the resources is shared by all its copies.
//
//   rt::GameObject* shell = ResourceCache::Load<rt::GameObject>("Prefabs/Effects/Shell"); // template root
//   MainUI* ui            = ResourceCache::Load<MainUI>("Prefabs/UI/MainUI");     // root's component
//   auto text             = ResourceCache::Load<rt::TextAsset>("MXMLProperty/MUIManager");
//
// Results by type:
//   rt::GameObject        the template's root object (the template is kept alive by the cache)
//   a component type      that component on the template's root, or nullptr when it has none
//   an rt::Asset type     std::shared_ptr to the asset
// The first request for a path loads it (templates as rt::Prefab, assets as their own type) and
// keeps the entry, also when nothing was found; then it logs the warning
// "[ResourceCache] Load() load fail : <path>" once. Later requests return the entry without
// loading or warning until UnLoad(path). Asking for a path cached as another kind (a template
// asked for as a text, a text as a template) throws ResourceCache::CastError (a std::bad_cast).
// App::Shutdown forgets every entry. Main thread only.

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

class ResourceCache {
public:
    // A cached object requested as a type it does not have.
    class CastError : public std::bad_cast {
    public:
        explicit CastError(std::string message) : m_message(std::move(message)) {}
        const char* what() const noexcept override { return m_message.c_str(); }

    private:
        std::string m_message;
    };

    template <class T>
    using Result = std::conditional_t<std::is_base_of_v<rt::Asset, T>, std::shared_ptr<T>, T*>;

    template <class T>
    static Result<T> Load(std::string_view path) {
        if constexpr (std::is_same_v<T, rt::GameObject>) {
            const std::shared_ptr<rt::Prefab> prefab = LoadAs<rt::Prefab>(path, "a template");
            return prefab ? prefab->root() : nullptr;
        } else if constexpr (std::is_base_of_v<rt::Component, T>) {
            const std::shared_ptr<rt::Prefab> prefab = LoadAs<rt::Prefab>(path, "a template");
            rt::GameObject* root = prefab ? prefab->root() : nullptr;
            return root ? root->GetComponent<T>() : nullptr;
        } else {
            static_assert(std::is_base_of_v<rt::Asset, T>, "ResourceCache loads templates, their components and assets.");
            return LoadAs<T>(path, typeid(T).name());
        }
    }

    // Forgets the entry of `path`; the next Load asks the runtime's resources again.
    static void UnLoad(std::string_view path);

    // Number of entries, found or not.
    static size_t Count();
    // Forgets every entry (tests; App::Shutdown does the same).
    static void ResetForTests();

private:
    template <class A>
    static std::shared_ptr<A> LoadAs(std::string_view path, const char* wanted) {
        std::shared_ptr<rt::Asset> entry = Entry(typeid(A), path);
        if (!entry) return nullptr;
        std::shared_ptr<A> typed = std::dynamic_pointer_cast<A>(entry);
        if (!typed) ThrowCastError(path, wanted);
        return typed;
    }

    // The cached asset of `path`, loading it as `type` on the first request.
    static std::shared_ptr<rt::Asset> Entry(std::type_index type, std::string_view path);
    [[noreturn]] static void ThrowCastError(std::string_view path, const char* wanted);
};
