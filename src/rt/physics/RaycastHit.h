#pragma once
// Results of ray casts (rt/physics/Queries.h).

#include "rt/core/GameObject.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

namespace rt::physics {

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0.0f};  // world, metres
    glm::vec3 normal{0.0f}; // world, unit length, on the surface facing the ray's origin
    float distance = 0.0f;  // metres from the ray's origin
    Ref<Collider> collider;     // the collider hit
    Ref<Rigidbody> rigidbody;   // the body it belongs to; empty for a static collider
    Ref<GameObject> gameObject; // the collider's object
};

// What a RaycastAll callback wants after seeing a hit.
enum class RayResponse {
    Continue,  // keep reporting every hit on the ray
    ClipHere,  // from now on report only hits nearer than this one (finds the closest)
    Stop,      // report nothing more
};

} // namespace rt::physics
