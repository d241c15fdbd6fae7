#pragma once
// Collider: a shape on an object. It belongs to the nearest active, enabled Rigidbody on its own
// object or above it; without one it is a static body of its own. Its shape takes its object's
// world scale, and follows it when that changes (from the next step). The object's layer decides
// which queries see it. Friction and bounciness of a compound body come from its first collider.

#include "rt/core/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace rt::physics {

namespace detail {
struct BodyState;
struct ShapeSlot;
}
class Rigidbody;
class PhysicsWorld;

class Collider : public Behaviour {
public:
    ~Collider() override;

    // The body this collider is part of, or null (static, disabled, or not built yet).
    Rigidbody* attachedRigidbody() const;

    float friction() const { return m_friction; } // Coulomb coefficient, >= 0
    void SetFriction(float friction);
    float bounciness() const { return m_bounciness; } // restitution, [0, 1]
    void SetBounciness(float bounciness);

    // What an exact ray test of the shape found (see CastShapeRay).
    enum class RayResult { Miss, Hit, Unsupported };
    struct ShapeRayHit {
        float distance = 0.0f;  // metres along the ray
        glm::vec3 normal{0.0f}; // outward, shape frame, unit length
    };

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& v) override;

protected:
    Collider();
    // Subclasses call this when their shape's description changed.
    void ShapeChanged();
    // Builds the Bullet shape for a collider whose object has world scale `scale` into `slot`
    // (margin in metres, see WorldSettings::collisionMargin). Returns the shape's volume in m³,
    // > 0, used to share a compound body's mass between its pieces.
    virtual float BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const = 0;
    // Sets the shape BuildShape made in `slot` to world scale `scale` in place, leaving it as
    // BuildShape would have built it for that scale (so the body keeps its contacts and the world
    // its pairs); returns its volume as BuildShape does, or a negative number when only building it
    // again can give that scale. A debris piece shrinking away asks this every step.
    virtual float RescaleShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const;
    // Where the shape's origin sits in the collider's local space (before scale).
    virtual glm::vec3 ShapeOrigin() const { return glm::vec3(0.0f); }
    // False when there is nothing to build (a hull without points).
    virtual bool HasShape() const { return true; }

    // An exact ray test against the shape BuildShape made for world scale `scale`, in the shape's
    // own frame (origin at ShapeOrigin() * scale, the object's axes, metres): the ray
    // `from` + t * `direction` (unit length) for 0 <= t < maxDistance. A ray that starts inside the
    // shape does not hit it. Shapes without an exact test answer Unsupported and the world uses
    // Bullet's general convex cast instead.
    virtual RayResult CastShapeRay(const glm::vec3& scale, const glm::vec3& from, const glm::vec3& direction,
                                   float maxDistance, ShapeRayHit& hit) const;

private:
    friend class PhysicsWorld;
    friend struct WorldInternals;
    void Detach(); // leaves its rigidbody's shape or drops its own static body

    float m_friction = 0.6f;
    float m_bounciness = 0.0f;
    std::unique_ptr<detail::ShapeSlot> m_shape;
    std::unique_ptr<detail::BodyState> m_static; // its own body while static
    glm::vec3 m_builtScale{1.0f};                // the world scale its shape was last built for
    Rigidbody* m_attached = nullptr;             // while part of that rigidbody's built shape
    bool m_queued = false;                       // in the world's list of colliders to resolve
};

} // namespace rt::physics
