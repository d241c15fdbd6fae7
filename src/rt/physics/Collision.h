#pragma once
// Collision-start events. Contacts are gathered while the world steps and handed out after the
// step, on the main thread, to every active and enabled behaviour implementing CollisionListener
// on the objects involved: the rigidbody's object and the collider's object (once each). A pair of
// bodies reports once when it starts touching; it reports again only after it has separated.

#include "rt/core/GameObject.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

namespace rt::physics {

class Collider;
class Rigidbody;

// One collision as seen by one side ("this"); "other" is the body touched.
struct Collision {
    Ref<Collider> collider;     // the other collider
    Ref<Rigidbody> rigidbody;   // the other body; empty when it is a static collider
    Ref<GameObject> gameObject; // the other collider's object
    Ref<Collider> thisCollider; // this side's collider
    glm::vec3 point{0.0f};  // world contact point, metres
    glm::vec3 normal{0.0f}; // world, unit, from the other body towards this one
    // Velocity of the other body minus this body's at the contact point, just before the step in
    // which they met, m/s.
    glm::vec3 relativeVelocity{0.0f};
    float impulse = 0.0f; // total contact impulse the solver applied in that step, N·s
};

// Implemented by behaviours (class Door : public rt::Behaviour, public CollisionListener).
// Called after the physics step: the world may be changed freely from here (destroy objects, add
// impulses, add bodies); new bodies join at the next step.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionEnter(const Collision& collision) = 0;
};

} // namespace rt::physics
