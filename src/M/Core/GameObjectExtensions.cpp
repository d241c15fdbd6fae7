#include "M/Core/GameObjectExtensions.h"

namespace Vantle::GameObjectExtensions {

void ClearChildren(rt::Transform* transform) {
    assert(transform && "ClearChildren on a null transform.");
    std::vector<rt::GameObject*> children;
    children.reserve(transform->children().size());
    for (rt::Transform* child : transform->children()) children.push_back(child->gameObject());
    for (rt::GameObject* child : children) rt::Destroy(child);
}

Bounds GetGlobalBounds(const rt::GameObject* go) {
    assert(go && "GetGlobalBounds on a null object.");
    Bounds bounds;
    std::vector<rt::Component*> components;
    go->GetComponentsInChildren<rt::Component>(components);
    for (rt::Component* c : components) {
        const auto* provider = dynamic_cast<const IBoundsProvider*>(c);
        glm::vec3 lo{0.0f}, hi{0.0f};
        if (provider && provider->GetWorldBounds(lo, hi)) bounds.Encapsulate(lo, hi);
    }
    return bounds;
}

} // namespace Vantle::GameObjectExtensions
