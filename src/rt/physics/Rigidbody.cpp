/*
 * Holds a rigidbody's settings and drives its Bullet body through m_state. Settings live in the
 * component; most setters store the value and call Changed, which marks the body out of date and
 * queues it for the next Flush, while drag goes straight to the live body. Calls that need the
 * body itself (velocities, forces, sleep) go through EnsureBody, which flushes first and yields
 * null while the component is inactive. Enabling queues the body; disabling, destroying and
 * destructing release it.
 */
#include "rt/physics/Rigidbody.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/detail/WorldImpl.h"

#include <algorithm>

RT_REGISTER_COMPONENT(rt::physics::Rigidbody, "rt.Rigidbody");

namespace rt::physics {

using detail::Motion;
using detail::ToBt;
using detail::ToGlm;

Rigidbody::Rigidbody() = default;

// Release may already have run from OnDisable or OnDestroy, and the world may be gone by now, so
// it has to accept a repeated call and a null world.
Rigidbody::~Rigidbody() { WorldInternals::Release(CurrentImpl(), *this); }

BodyType Rigidbody::bodyType() const {
    // The kinematic flag only turns Dynamic into Kinematic; a body set to any other type keeps
    // that type whatever the flag says.
    return m_bodyType == BodyType::Dynamic && m_isKinematic ? BodyType::Kinematic : m_bodyType;
}

void Rigidbody::Changed() {
    PhysicsWorld::Impl* w = CurrentImpl();
    // Without a state or a world there is nothing to update: the new value sits in its field until
    // a body is built.
    if (!m_state || !w) return;
    WorldInternals::Invalidate(w, *this);
    // An inactive component is only invalidated, since it must not enter the world; OnEnable
    // queues it later.
    if (isActiveAndEnabled()) WorldInternals::QueueBody(*w, this);
}

void Rigidbody::SetBodyType(BodyType type) {
    if (type == m_bodyType) return;
    m_bodyType = type;
    Changed();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == m_isKinematic) return;
    m_isKinematic = kinematic;
    Changed();
}

void Rigidbody::SetMass(float kilograms) {
    WRK_ASSERT(kilograms > 0.0f, "A rigidbody's mass must be positive.");
    if (kilograms == m_mass) return;
    m_mass = kilograms;
    Changed();
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == m_useGravity) return;
    m_useGravity = use;
    Changed();
}

void Rigidbody::SetDrag(float drag) {
    m_drag = drag;
    // Only the values given to Bullet are clamped: a drag of 1.5 stays 1.5 in the field and damps
    // as 1. setDamping takes both values at once, so the angular one is passed along unchanged.
    if (m_state && m_state->body) m_state->body->setDamping(std::clamp(m_drag, 0.0f, 1.0f), std::clamp(m_angularDrag, 0.0f, 1.0f));
}

void Rigidbody::SetAngularDrag(float drag) {
    m_angularDrag = drag;
    if (m_state && m_state->body) m_state->body->setDamping(std::clamp(m_drag, 0.0f, 1.0f), std::clamp(m_angularDrag, 0.0f, 1.0f));
}

void Rigidbody::SetConstraints(int32_t flags) {
    if (flags == m_constraints) return;
    m_constraints = flags;
    Changed();
}

void Rigidbody::SetContinuousCollision(bool on) {
    if (on == m_continuous) return;
    m_continuous = on;
    Changed();
}

detail::BodyState* Rigidbody::EnsureBody() const {
    if (!isActiveAndEnabled()) return nullptr;
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    // Queued before the Flush below so that the same call can bring the body in. The cast is
    // needed because const getters such as velocity() come through here too.
    if (!m_state || !m_state->inWorld) WorldInternals::QueueBody(w, const_cast<Rigidbody*>(this));
    WorldInternals::Flush(w);
    // Looked up again after the Flush, which may have made the state. It can still be missing, so
    // callers must handle null.
    return m_state && m_state->inWorld ? m_state.get() : nullptr;
}

glm::vec3 Rigidbody::velocity() const {
    const detail::BodyState* s = EnsureBody();
    return s ? ToGlm(s->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& metresPerSecond) {
    detail::BodyState* s = EnsureBody();
    if (!s) {
        // With no body the value is kept in the field, which velocity() returns for as long as
        // there is none.
        m_velocity = metresPerSecond;
        return;
    }
    if (s->motion != Motion::Dynamic) return;
    s->body->setLinearVelocity(ToBt(metresPerSecond));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect yet.
    s->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    const detail::BodyState* s = EnsureBody();
    return s ? ToGlm(s->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
    detail::BodyState* s = EnsureBody();
    if (!s) {
        m_angularVelocity = radiansPerSecond;
        return;
    }
    if (s->motion != Motion::Dynamic) return;
    s->body->setAngularVelocity(ToBt(radiansPerSecond));
    s->body->activate(true);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    const detail::BodyState* s = EnsureBody();
    // Without a body the object's own position is the answer, whatever its shape.
    return s ? ToGlm(s->body->getCenterOfMassPosition()) : transform()->position();
}

namespace {

// The body to push, or null for bodies that forces do not move.
btRigidBody* Pushable(detail::BodyState* s) {
    if (!s || s->motion != Motion::Dynamic) return nullptr;
    // Woken before the push is applied, because Bullet skips sleeping bodies. Every force, impulse
    // and torque call here relies on this.
    s->body->activate(true);
    return s->body.get();
}

} // namespace

void Rigidbody::AddForce(const glm::vec3& force, Space space) {
    if (btRigidBody* body = Pushable(EnsureBody())) {
        // Bullet sums forces and turns them into velocity during a step: 10 N on an unconstrained
        // 2 kg body over 0.02 s adds 0.1 m/s. Local forces are turned by the object's rotation;
        // its scale plays no part.
        body->applyCentralForce(ToBt(space == Space::Local ? transform()->rotation() * force : force));
    }
}

void Rigidbody::AddImpulse(const glm::vec3& impulse, Space space) {
    if (btRigidBody* body = Pushable(EnsureBody())) {
        // An impulse changes the velocity at once, without waiting for a step: 10 N s on 2 kg adds
        // 5 m/s.
        body->applyCentralImpulse(ToBt(space == Space::Local ? transform()->rotation() * impulse : impulse));
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    if (btRigidBody* body = Pushable(EnsureBody())) {
        // Bullet wants the offset from the centre of mass, not a world point. With the centre at
        // (0, 1, 0) and the point at (0, 3, 0) the offset is (0, 2, 0), so a force of (5, 0, 0)
        // also gives a torque of (0, 0, -10).
        body->applyForce(ToBt(force), ToBt(worldPoint) - body->getCenterOfMassPosition());
    }
}

void Rigidbody::AddImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint) {
    if (btRigidBody* body = Pushable(EnsureBody())) {
        body->applyImpulse(ToBt(impulse), ToBt(worldPoint) - body->getCenterOfMassPosition());
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, Space space) {
    if (btRigidBody* body = Pushable(EnsureBody())) {
        body->applyTorque(ToBt(space == Space::Local ? transform()->rotation() * torque : torque));
    }
}

void Rigidbody::Sleep() {
    detail::BodyState* s = EnsureBody();
    if (!s || s->motion != Motion::Dynamic) return;
    // Cleared first, so that the body does not resume its old motion when something wakes it.
    s->body->setLinearVelocity(btVector3(0, 0, 0));
    s->body->setAngularVelocity(btVector3(0, 0, 0));
    s->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (detail::BodyState* s = EnsureBody(); s && s->motion == Motion::Dynamic) s->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    const detail::BodyState* s = EnsureBody();
    return s && s->motion == Motion::Dynamic && s->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::RefreshShape() {
    if (!isActiveAndEnabled()) return;
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    // Invalidates even though no setting differs, then queues and flushes in that order, so the
    // rebuild is done on return rather than at the next step.
    WorldInternals::Invalidate(&w, *this);
    WorldInternals::QueueBody(w, this);
    WorldInternals::Flush(w);
}

// Not a plain lookup: for an active component it may create the world and the body.
bool Rigidbody::HasBody() const { return EnsureBody() != nullptr; }

void Rigidbody::OnEnable() { WorldInternals::QueueBody(PhysicsWorld::Get().impl(), this); }

void Rigidbody::OnDisable() { WorldInternals::Release(CurrentImpl(), *this); }

void Rigidbody::OnDestroy() { WorldInternals::Release(CurrentImpl(), *this); }

void Rigidbody::Reflect(FieldVisitor& v) {
    // The visitor may write the fields directly, past the setters, so the old values are kept to
    // tell whether the body must be rebuilt.
    const BodyType type = m_bodyType;
    const float mass = m_mass;
    const bool kinematic = m_isKinematic, gravity = m_useGravity, continuous = m_continuous;
    const int32_t constraints = m_constraints;
    v("bodyType", m_bodyType);
    v("mass", m_mass);
    v("isKinematic", m_isKinematic);
    v("useGravity", m_useGravity);
    v("drag", m_drag);
    v("angularDrag", m_angularDrag);
    v("constraints", m_constraints);
    v("continuousCollision", m_continuous);
    // Repaired before the comparison: if mass was 5 and -2 is read, it returns to 5 and causes no
    // rebuild by itself. When the old value is no good either, 1 is used.
    if (!(m_mass > 0.0f)) m_mass = mass > 0.0f ? mass : 1.0f;
    if (type != m_bodyType || mass != m_mass || kinematic != m_isKinematic || gravity != m_useGravity ||
        continuous != m_continuous || constraints != m_constraints) {
        Changed();
    }
    // Drag is not part of the comparison above. This one call pushes both drag values, as
    // m_angularDrag has already been written.
    SetDrag(m_drag);
}

} // namespace rt::physics
