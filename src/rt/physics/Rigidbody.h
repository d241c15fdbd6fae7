#pragma once
// Rigidbody: makes its object (and the colliders on it and its children) one physics body.
//
// Every active, enabled collider on the object and its descendants belongs to the body, down to
// (not into) a descendant that has a rigidbody of its own; several colliders make one compound
// shape whose centre of mass is the volume-weighted centre of its pieces. Scale is taken from
// each collider's object when the shape is built, and the shape is built again (keeping the body's
// motion) at the next step after a collider's world scale changed: a piece that shrinks shrinks
// its collider. A body without colliders moves but touches
// nothing. Colliders without any rigidbody above them are static.
//
// The Bullet body is made lazily: at the next step, query or call on the rigidbody after it was
// enabled or changed. It is removed from the world when the rigidbody is disabled or destroyed.
// Forces and impulses need a dynamic body; on other kinds they do nothing.

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace rt::physics {

namespace detail {
struct BodyState;
}
class Collider;
class PhysicsWorld;

enum class BodyType : int32_t {
    Dynamic = 0,   // moved by forces, gravity and contacts; its object follows the body
    Kinematic = 1, // moved by its transform; pushes dynamic bodies, is not pushed
    Static = 2,    // does not move
};

enum class Space : int32_t { World = 0, Local = 1 };

// Constraint flags: one bit a locked axis (bit 0 unused), combined with |. A template's
// "constraints" field holds their sum, so these values are part of the template format.
enum RigidbodyConstraints : int32_t {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    // The kind the body simulates as: Kinematic when isKinematic is set on a dynamic body.
    BodyType bodyType() const;
    void SetBodyType(BodyType type);
    bool isKinematic() const { return bodyType() == BodyType::Kinematic; }
    void SetIsKinematic(bool kinematic);

    float mass() const { return m_mass; } // kg, > 0
    void SetMass(float kilograms);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);
    // Fractions of linear and angular speed lost per second, in [0, 1].
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    int32_t constraints() const { return m_constraints; } // RigidbodyConstraints flags
    void SetConstraints(int32_t flags);
    // Swept collision for small fast bodies (shells) so they do not pass through thin walls.
    bool continuousCollision() const { return m_continuous; }
    void SetContinuousCollision(bool on);

    // World velocity of the centre of mass, m/s, and angular velocity, rad/s. Setting them wakes
    // the body. Kept while the rigidbody is disabled and restored when it is enabled again.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& metresPerSecond);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& radiansPerSecond);
    // World centre of mass, metres (the object's position when there is no body yet).
    glm::vec3 worldCenterOfMass() const;

    // A force in newtons acting through the centre of mass during the next fixed step. Local
    // directions turn with the object (its rotation, not its scale).
    void AddForce(const glm::vec3& force, Space space = Space::World);
    // An impulse in newton-seconds through the centre of mass, applied at once.
    void AddImpulse(const glm::vec3& impulse, Space space = Space::World);
    // A world force / impulse acting at a world point (adds torque).
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    void AddImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint);
    // Torque in newton-metres during the next fixed step.
    void AddTorque(const glm::vec3& torque, Space space = Space::World);

    // Sleeping bodies are not simulated until something touches them or they are woken.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Rebuilds the shape now from the current colliders, their sizes and scales. Needed only after
    // moving a collider inside the body (or for a scale change to count before the next step); the
    // world notices additions, removals, enabling, disabling, size and scale changes by itself.
    void RefreshShape();
    // True once the body is in the world.
    bool HasBody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& v) override;

private:
    friend class PhysicsWorld;
    friend struct WorldInternals;
    // The built body, or null (inactive, or no world).
    detail::BodyState* EnsureBody() const;
    void Changed(); // a setting that needs a rebuild changed

    BodyType m_bodyType = BodyType::Dynamic;
    float m_mass = 1.0f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    int32_t m_constraints = FreezeNone;
    bool m_continuous = false;
    glm::vec3 m_velocity{0.0f};        // kept while there is no body
    glm::vec3 m_angularVelocity{0.0f}; // kept while there is no body

    std::unique_ptr<detail::BodyState> m_state;
    bool m_queued = false; // in the world's list of bodies to (re)build
};

} // namespace rt::physics

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::physics::BodyType> = 3;
