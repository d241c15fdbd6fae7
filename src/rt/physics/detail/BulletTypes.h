#pragma once
// Internal to rt/physics: the Bullet objects behind bodies and shapes, and glm <-> Bullet
// conversions. Nothing outside src/rt/physics includes this header; Bullet types never appear in
// the layer's public headers.

#include "rt/core/Object.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace rt {
class Transform;
}

namespace rt::physics {
class Collider;
class Rigidbody;
}

namespace rt::physics::detail {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
}
inline btTransform ToBt(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// A slot in the world's body table: stable across shape rebuilds, reused with a new generation
// once the body is gone. Contact pairs are tracked by these ids, never by Bullet pointers.
struct BodyId {
    uint32_t index = 0; // 0 is never a live slot
    uint32_t generation = 0;
    uint64_t Key() const { return (static_cast<uint64_t>(index) << 32) | generation; }
    explicit operator bool() const { return index != 0; }
};

// One collider's Bullet shape, owned by the collider. A rigidbody's compound refers to it as a
// child; whoever rebuilds or frees the shape drops that compound first.
struct ShapeSlot {
    std::unique_ptr<btCollisionShape> shape;
    // What the collider built the shape from (its own data, null when it keeps none): a shape
    // made from the same source can be set to another scale in place (Collider::RescaleShape).
    const void* source = nullptr;
};

enum class Motion : uint8_t { Dynamic, Kinematic, Static };

// Everything the world knows about one body. Owned by the component the body stands for (a
// Rigidbody, or a Collider without one); the world's table points at it while it is registered.
struct BodyState {
    BodyId id;
    uint32_t worldEpoch = 0; // the world the id belongs to (ids die with their world)
    Motion motion = Motion::Static;
    Rigidbody* rigidbody = nullptr; // the owner when this is a rigidbody's body
    Collider* staticCollider = nullptr; // the owner when this is a lone collider's static body
    Transform* transform = nullptr;     // the owner's transform (valid while the owner lives)

    std::unique_ptr<btRigidBody> body;         // null until built, and after an invalidation
    std::unique_ptr<btCompoundShape> compound; // rigidbodies with colliders
    std::unique_ptr<btEmptyShape> empty;       // rigidbodies without colliders
    std::vector<Collider*> children;           // collider of each compound child (or the one collider)
    btTransform bodyFromObject = btTransform::getIdentity(); // body frame in the object's frame (centre of mass)

    // The object's world pose as last read or written by the world; a difference means someone
    // moved the object (static/kinematic: follow it; dynamic: teleport).
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The object's Transform::worldPoseVersion() when that pose was read or written: while it
    // holds, the pose is not read again (most static bodies never move).
    uint64_t syncedVersion = 0;
    // Velocities at the start of the last step (what an impact reports), world, m/s and rad/s.
    btVector3 preStepVelocity{0, 0, 0};
    btVector3 preStepAngular{0, 0, 0};
    bool activeBeforeStep = false;
    bool inWorld = false;
    // While in the world: its place in the world's list of all bodies, and in the list it is
    // watched from (lone static colliders' bodies, or rigidbodies' bodies).
    size_t liveIndex = 0;
    size_t watchIndex = 0;
    // Rigidbodies: each child collider's transform and its Transform::worldPoseVersion() when its
    // world scale was last compared with the scale its shape was built for (as `children`).
    struct ChildWatch {
        const Transform* transform = nullptr;
        uint64_t version = 0;
    };
    std::vector<ChildWatch> childWatches;
};

// The collider of a body hit at compound child `childIndex` (-1 for a body without a compound).
inline Collider* ChildCollider(const BodyState& state, int childIndex) {
    if (state.children.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(state.children.size())) return state.children[static_cast<size_t>(childIndex)];
    return state.children.front();
}

inline BodyState* StateOf(const btCollisionObject* object) {
    return object ? static_cast<BodyState*>(object->getUserPointer()) : nullptr;
}

} // namespace rt::physics::detail
