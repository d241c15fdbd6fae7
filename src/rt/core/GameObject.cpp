/*
 * Creates objects, owns their components and passes state changes on to Lifecycle. A new object is
 * linked to its parent or scene in the constructor and then handed to ObjectStore. Components
 * enter through Attach, which may run their first callbacks at once. Destroy merely files a
 * request; the flush later calls DetachComponent for a single component.
 */
#include "rt/core/GameObject.h"

#include "rt/core/Assert.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>

namespace rt {

GameObject::GameObject(std::string name, bool rect, Transform* parent, Scene* scene, bool isTemplate)
    : m_name(std::move(name)), m_isTemplate(isTemplate), m_scene(scene) {
    // The transform becomes component 0 and is linked by hand, without Attach, so Lifecycle is not
    // told of it here.
    std::unique_ptr<Transform> transform = rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
    m_transform = transform.get();
    m_transform->m_gameObject = this;
    m_components.push_back(std::move(transform));
    if (parent) {
        m_transform->m_parent = parent;
        parent->m_children.push_back(m_transform);
        // The object's own flag starts true, so its state in the hierarchy equals the parent's. A
        // root keeps the default, true.
        m_activeInHierarchy = parent->gameObject()->activeInHierarchy();
    } else if (m_scene) {
        m_scene->AddRoot(this);
    }
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the transform (first) goes last.
    while (!m_components.empty()) m_components.pop_back();
}

GameObject* GameObject::CreateImpl(std::string name, Transform* parent, bool rect) {
    Scene* scene = nullptr;
    bool isTemplate = false;
    if (parent) {
        scene = parent->gameObject()->scene();
        isTemplate = parent->gameObject()->IsTemplate();
    } else {
        scene = &SceneManager::ActiveScene();
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<GameObject> go(new GameObject(std::move(name), rect, parent, scene, isTemplate));
    return ObjectStore::Adopt(std::move(go));
}

GameObject* GameObject::Create(std::string name, Transform* parent) { return CreateImpl(std::move(name), parent, false); }
GameObject* GameObject::CreateUI(std::string name, Transform* parent) { return CreateImpl(std::move(name), parent, true); }

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(m_transform); }

void GameObject::SetActive(bool active) {
    // An unchanged flag ends here, so no callbacks run twice for repeated calls.
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    Lifecycle::RefreshActive(this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set and the list must hold the component before Lifecycle hears of it,
    // because Awake and OnEnable may run inside that call and use both.
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    Lifecycle::OnComponentAdded(raw);
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const ComponentType* type = TypeRegistry::Find(typeName);
    if (!type) return nullptr;
    std::unique_ptr<Component> component = type->create();
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::DetachComponent(Component* component) {
    GameObject* go = component->gameObject();
    auto& list = go->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    WRK_ASSERT(it != list.end(), "Component is not on its object.");
    // Taken out of the list before it is freed, so its destructor no longer finds it among the
    // object's components.
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    owned.reset();
}

void Destroy(GameObject* object) { Lifecycle::RequestDestroy(object); }
void Destroy(Component* component) { Lifecycle::RequestDestroy(component); }

} // namespace rt
