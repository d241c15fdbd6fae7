#pragma once
// GameObject: a named node of the scene graph with one transform and its components.
//
// Objects are created in the active scene (or under a parent, in the parent's scene), or in no
// scene at all when they belong to a template. Template objects never receive life-cycle callbacks.
// Destroy() marks the object and its descendants; they are freed at the end of the frame.

#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

class Scene;
class Transform;
class RectTransform;

class GameObject final : public Object {
public:
    // A new object in the active scene, or under `parent` (and in its scene, or its template).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // The same with a RectTransform, for UI.
    static GameObject* CreateUI(std::string name, Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    Transform* transform() const { return m_transform; }
    // Null when the transform is a plain Transform.
    RectTransform* rectTransform() const;

    Scene* scene() const { return m_scene; }
    bool IsTemplate() const { return m_isTemplate; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        // Transforms are never registered types, so this is the one way one could be added.
        static_assert(!std::is_base_of_v<Transform, T>, "An object has exactly one transform, made with it.");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Adds a component of a registered type by its full or short name; nullptr when unknown.
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        }
    }
    // This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    // Internal (end-of-frame flush): removes and frees one component.
    static void DetachComponent(Component* component);

private:
    friend class Lifecycle;
    friend class LifecycleImpl;
    friend class SceneManager;
    friend class TemplateBuilder;
    friend class Transform;
    GameObject(std::string name, bool rect, Transform* parent, Scene* scene, bool isTemplate);
    static GameObject* CreateImpl(std::string name, Transform* parent, bool rect);
    void Attach(std::unique_ptr<Component> component);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_isTemplate = false;
    Scene* m_scene = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
};

// Requests destruction at the end of the frame. Destroying a GameObject also destroys its
// descendants; destroying a Transform destroys its object. Safe on already-destroyed objects.
void Destroy(GameObject* object);
void Destroy(Component* component);

} // namespace rt

#include "rt/core/Transform.h"

namespace rt {

namespace detail {
template <class T, class F>
bool WalkChildren(const Transform* t, bool includeInactive, F&& f);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    detail::WalkChildren<T>(m_transform, includeInactive, [&](T* c) { found = c; return false; });
    return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    detail::WalkChildren<T>(m_transform, includeInactive, [&](T* c) { out.push_back(c); return true; });
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent()) {
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    }
    return nullptr;
}

namespace detail {
// Calls f(component) for every T depth first; stops when f returns false. Returns false if stopped.
template <class T, class F>
bool WalkChildren(const Transform* t, bool includeInactive, F&& f) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy() && !go->IsTemplate()) return true;
    for (const auto& c : go->Components()) {
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyRequested()) {
            if (!f(typed)) return false;
        }
    }
    for (Transform* child : t->children()) {
        if (!WalkChildren<T>(child, includeInactive, f)) return false;
    }
    return true;
}
} // namespace detail

} // namespace rt
