#pragma once
// Templates (the game's prefabs) and Instantiate.
//
// A template is a tree of objects described in JSON under assets/Resources, loaded once by path
// (rt::Resources::Load<rt::Prefab>("Prefabs/Player/Player")) and never placed in a scene: its
// objects receive no life-cycle callbacks. Instantiate clones a template, or any scene object,
// with every component's serialised fields; references that point inside the cloned tree are
// remapped to the clone, references outside it are kept. The clone's components wake (Awake,
// OnEnable) after the whole tree is built and remapped.
//
// Template JSON (every key optional but "name"):
//   { "name": "Player", "id": "root", "tag": "Untagged", "layer": "Default", "active": true,
//     "transform": {"position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1]},
//     "rectTransform": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5],
//                       "anchoredPosition": [0,0], "sizeDelta": [0,0]},    (instead of "transform";
//                       it may hold "position" too, applied last: on a rect inside a rect it
//                       replaces the anchored position, as SetLocalPosition does)
//     "components": [ {"type": "Player", "id": "player", "enabled": true, "fields": {...}} ],
//     "children": [ {...object...}, {"template": "Prefabs/Weapon/Gun", "name": "Gun", ...} ] }
// Field values: numbers, booleans, strings, arrays for vectors ([x,y,z]; colours [r,g,b,a];
// rotations as Euler degrees), arrays for lists, objects for structs. A reference is "#id" (an
// object or component of this file with that "id"), "/" or "/Child/Path" (an object found from
// the root), a template path ("Prefabs/Weapon/Shell": that template's root) or null.

#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"

#include <memory>
#include <string_view>
#include <vector>

namespace rt {

class Prefab : public Asset {
public:
    ~Prefab() override;
    GameObject* root() const { return m_root.Get(); }

private:
    friend class TemplateBuilder;
    Ref<GameObject> m_root;
    std::vector<std::shared_ptr<Asset>> m_dependencies; // assets and templates its fields name
};

// The deepest nesting of objects a template may hold, its root and the objects of nested
// templates counted: a template whose tree would be deeper is refused. A template that includes
// itself, directly or through other templates (as a nested template or a field's reference), is
// refused as well.
inline constexpr int kMaxTemplateDepth = 1000;

// Builds a template from JSON text. On a fault, logs one error naming `sourceName` and where
// (byte offset for syntax, JSON pointer for content) and returns nullptr; nothing is left behind.
std::shared_ptr<Prefab> LoadTemplate(std::string_view json, std::string_view sourceName);

// Clones `original` (template or scene object) under `parent`, keeping its local position,
// rotation and scale (a rect inside a rect keeps its anchors and anchored position and is laid
// out in its new parent); without a parent the clone is a root of the active scene.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
// Places a scene file's objects: every child of the template's root becomes a root object of the
// active scene, in order, sharing one clone (references between them are remapped to the clones);
// the root itself only names the scene and is not placed. The objects wake after all are built.
std::vector<GameObject*> InstantiateSceneObjects(const Prefab& scene);
// Clones the component's object and returns the clone's corresponding component.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr);

namespace detail {
// The clone of `original`'s object tree and the clone of `component` within it.
Component* InstantiateForComponent(const Component* component, Transform* parent);
}

template <class T>
T* Instantiate(const T* component, Transform* parent) {
    return static_cast<T*>(detail::InstantiateForComponent(component, parent));
}

} // namespace rt
