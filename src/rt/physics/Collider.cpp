/*
 * Keeps a collider's place in the physics world in step with its enabled state and its settings.
 * Enabling queues it for the world to resolve, while disabling, destroying or deleting it detaches
 * it. A changed setting passes through ShapeChanged(), which does both, so the new values take
 * effect when the queue is resolved.
 */
#include "rt/physics/Collider.h"

#include "rt/core/Reflect.h"
#include "rt/physics/Rigidbody.h"
#include "rt/physics/detail/WorldImpl.h"

#include <algorithm>

namespace rt::physics {

// The negative result tells the caller to build the shape again; subclasses that can scale in
// place override this.
float Collider::RescaleShape(detail::ShapeSlot&, const glm::vec3&, float) const { return -1.0f; }

Collider::Collider() : m_shape(std::make_unique<detail::ShapeSlot>()) {}

Collider::~Collider() { WorldInternals::Detach(CurrentImpl(), *this); }

Rigidbody* Collider::attachedRigidbody() const { return m_attached; }

void Collider::SetFriction(float friction) {
    m_friction = std::max(friction, 0.0f);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    m_bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    ShapeChanged();
}

void Collider::ShapeChanged() {
    PhysicsWorld::Impl* w = CurrentImpl();
    // A disabled collider needs nothing here, since OnEnable queues it later with its current
    // values.
    if (!w || !isActiveAndEnabled()) return;
    WorldInternals::Detach(w, *this);
    WorldInternals::QueueCollider(*w, this);
}

Collider::RayResult Collider::CastShapeRay(const glm::vec3&, const glm::vec3&, const glm::vec3&, float, ShapeRayHit&) const {
    return RayResult::Unsupported;
}

void Collider::Detach() { WorldInternals::Detach(CurrentImpl(), *this); }

void Collider::OnEnable() { WorldInternals::QueueCollider(PhysicsWorld::Get().impl(), this); }

void Collider::OnDisable() { Detach(); }

void Collider::OnDestroy() { Detach(); }

void Collider::Reflect(FieldVisitor& v) {
    const float friction = m_friction, bounciness = m_bounciness;
    v("friction", m_friction);
    v("bounciness", m_bounciness);
    // Visiting may only read the fields, so a rebuild is asked for only when a value really
    // changed.
    if (friction != m_friction || bounciness != m_bounciness) ShapeChanged();
}

} // namespace rt::physics
