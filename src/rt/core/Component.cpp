/*
 * Forwards a component's questions to where the answers are kept: the owning object, the type
 * registry under the object's dynamic type, and Lifecycle for switching a behaviour on or off.
 */
#include "rt/core/Component.h"

#include "rt/core/GameObject.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/TypeRegistry.h"

namespace rt {

Component::~Component() = default;

// The owner is set on attachment, after construction, so a component's constructor must not call
// this.
Transform* Component::transform() const { return m_gameObject->transform(); }

std::string_view Component::TypeName() const {
    const ComponentType* type = TypeRegistry::Find(typeid(*this));
    return type ? std::string_view(type->fullName) : std::string_view{};
}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) { Lifecycle::SetBehaviourEnabled(this, enabled); }

} // namespace rt
