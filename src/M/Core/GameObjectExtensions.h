#pragma once
// Scene-object helpers of the framework (main thread only).
//
//   ClearChildren             destroy the objects of a transform's direct children
//   GetInterface(s)[InChildren]  behaviours of an object (and its active descendants) that
//                             implement an interface
//   GetGlobalBounds           one world box around what an object and its descendants draw
//
// An "interface" is an abstract class a behaviour also derives from:
//   class IDamageable { public: virtual ~IDamageable() = default; virtual void Hit(float) = 0; };
//   class Crate : public rt::Behaviour, public IDamageable { ... };
//   for (IDamageable* d : Vantle::GameObjectExtensions::GetInterfaces<IDamageable>(go)) d->Hit(1);
// Asking for a type that is not abstract is rejected at compile time with "Specified type is not
// an interface!".

#include "rt/core/Assert.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"

#include <glm/glm.hpp>

#include <type_traits>
#include <vector>

namespace Vantle {

// Implemented by components that draw something: their world-space axis-aligned box.
class IBoundsProvider {
public:
    virtual ~IBoundsProvider() = default;
    // False when there is nothing to enclose right now (no mesh, nothing emitted).
    virtual bool GetWorldBounds(glm::vec3& min, glm::vec3& max) const = 0;
};

// An axis-aligned box in world units.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    void Encapsulate(const glm::vec3& lo, const glm::vec3& hi) {
        min = glm::min(min, lo);
        max = glm::max(max, hi);
    }
};

namespace GameObjectExtensions {

// Requests the destruction of every direct child's object (freed at the end of the frame);
// the children are collected first.
void ClearChildren(rt::Transform* transform);

// The behaviours of `gObj` that implement T, in component order.
template <class T>
std::vector<T*> GetInterfaces(const rt::GameObject* gObj);
// The first of them, or nullptr.
template <class T>
T* GetInterface(const rt::GameObject* gObj);
// The same over `gObj` and its active descendants (depth first); nothing when `gObj` is inactive.
template <class T>
std::vector<T*> GetInterfacesInChildren(const rt::GameObject* gObj);
template <class T>
T* GetInterfaceInChildren(const rt::GameObject* gObj);

// Starts from an empty box at the world origin and grows it around the world bounds of every
// renderer (an enabled MeshRenderer with a mesh, a particle system with live particles, or an
// IBoundsProvider component) of `go` and its active descendants; the result always contains the
// origin.
Bounds GetGlobalBounds(const rt::GameObject* go);

// ---- implementation ----

namespace detail {
template <class T>
void CollectInterfaces(const rt::GameObject* go, std::vector<T*>& out) {
    for (const auto& c : go->Components()) {
        if (c->IsDestroyRequested()) continue;
        if (auto* behaviour = dynamic_cast<rt::Behaviour*>(c.get())) {
            if (T* found = dynamic_cast<T*>(behaviour)) out.push_back(found);
        }
    }
}
} // namespace detail

template <class T>
std::vector<T*> GetInterfaces(const rt::GameObject* gObj) {
    static_assert(std::is_abstract_v<T>, "Specified type is not an interface!");
    WRK_ASSERT(gObj, "GetInterfaces on a null object.");
    std::vector<T*> out;
    detail::CollectInterfaces(gObj, out);
    return out;
}

template <class T>
T* GetInterface(const rt::GameObject* gObj) {
    static_assert(std::is_abstract_v<T>, "Specified type is not an interface!");
    const std::vector<T*> all = GetInterfaces<T>(gObj);
    return all.empty() ? nullptr : all.front();
}

template <class T>
std::vector<T*> GetInterfacesInChildren(const rt::GameObject* gObj) {
    static_assert(std::is_abstract_v<T>, "Specified type is not an interface!");
    WRK_ASSERT(gObj, "GetInterfacesInChildren on a null object.");
    std::vector<rt::Behaviour*> behaviours;
    gObj->GetComponentsInChildren<rt::Behaviour>(behaviours);
    std::vector<T*> out;
    for (rt::Behaviour* b : behaviours) {
        if (T* found = dynamic_cast<T*>(b)) out.push_back(found);
    }
    return out;
}

template <class T>
T* GetInterfaceInChildren(const rt::GameObject* gObj) {
    static_assert(std::is_abstract_v<T>, "Specified type is not an interface!");
    const std::vector<T*> all = GetInterfacesInChildren<T>(gObj);
    return all.empty() ? nullptr : all.front();
}

} // namespace GameObjectExtensions
} // namespace Vantle
