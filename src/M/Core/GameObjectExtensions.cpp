/*
 * Empties a transform of its child objects and measures the world box around an object's
 * hierarchy. Both functions first copy what they will visit into a local vector, then work through
 * that copy.
 */
#include "M/Core/GameObjectExtensions.h"

#include "rt/core/Assert.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/ParticleSystem.h"

namespace Vantle::GameObjectExtensions {

void ClearChildren(rt::Transform* transform) {
    WRK_ASSERT(transform, "ClearChildren on a null transform.");
    std::vector<rt::GameObject*> children;
    children.reserve(transform->children().size());
    // The destroy requests run over this copy, so they cannot disturb the child list while it is
    // being walked.
    for (rt::Transform* child : transform->children()) children.push_back(child->gameObject());
    for (rt::GameObject* child : children) rt::Destroy(child);
}

Bounds GetGlobalBounds(const rt::GameObject* go) {
    WRK_ASSERT(go, "GetGlobalBounds on a null object.");
    // Starts as a point at the origin: one mesh spanning (2,1,0) to (3,2,1) gives (0,0,0) to
    // (3,2,1).
    Bounds bounds;
    std::vector<rt::Component*> components;
    go->GetComponentsInChildren<rt::Component>(components);
    for (rt::Component* c : components) {
        glm::vec3 lo{0.0f}, hi{0.0f};
        // The first matching branch wins, so a mesh renderer that also implements IBoundsProvider
        // is measured once, by its renderer bounds.
        if (const auto* renderer = dynamic_cast<const rt::MeshRenderer*>(c)) {
            // A renderer without a mesh draws nothing and encloses nothing.
            const rt::MeshFilter* filter = renderer->filter();
            if (!renderer->enabled() || !filter || !filter->mesh()) continue;
            const rt::Bounds world = renderer->bounds();
            bounds.Encapsulate(world.min(), world.max());
        } else if (const auto* particles = dynamic_cast<const rt::render::ParticleSystem*>(c)) {
            if (!particles->isActiveAndEnabled() || particles->particleCount() == 0) continue;
            const rt::Bounds world = particles->bounds();
            bounds.Encapsulate(world.min(), world.max());
        } else if (const auto* provider = dynamic_cast<const IBoundsProvider*>(c)) {
            // A cross-cast reaches the interface, which is no rt::Component; its return value
            // alone decides whether the box counts.
            if (provider->GetWorldBounds(lo, hi)) bounds.Encapsulate(lo, hi);
        }
    }
    return bounds;
}

} // namespace Vantle::GameObjectExtensions
