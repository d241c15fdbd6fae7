#pragma once
// Internal to rt/physics: the world's state and the operations components use to register,
// build and drop their bodies.
//
// Invariants:
// - every BodyState in `live` has its Bullet body in the Bullet world, and only those do;
// - every collider listed in a rigidbody's BodyState::children has m_attached == that rigidbody;
//   a collider that is disabled, destroyed or resized drops that rigidbody's Bullet objects first,
//   so no compound ever refers to a freed or rebuilt shape.

#include "rt/core/Object.h"
#include "rt/physics/Collider.h"
#include "rt/physics/Collision.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/detail/BulletTypes.h"
#include "rt/physics/detail/ConvexPairAlgorithm.h"

#include <memory>
#include <vector>

namespace rt::physics {

struct PhysicsWorld::Impl {
    WorldSettings settings;
    uint32_t epoch = 0;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    // The hull pairs' narrow phase (when the settings ask for it), before the dispatcher that
    // borrows it.
    std::unique_ptr<btConvexPenetrationDepthSolver> penetration;
    std::unique_ptr<detail::ConvexPairAlgorithm::CreateFunc> convexPairs;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world; // a detail::DynamicsWorld

    struct Slot {
        detail::BodyState* state = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots{1}; // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    std::vector<detail::BodyState*> live; // bodies in the Bullet world, in no particular order
    // The bodies of `live` as the step watches them. Lone static colliders (most of a level, every
    // piece of an intact model) sit in a compact list read once per step: a look at the stamp of
    // their transform and (once per run of bodies with one parent) their parent's. Everything
    // made by a rigidbody is looked at in full.
    struct StaticWatch {
        const Transform* transform = nullptr;
        uint64_t version = 0; // the transform's worldPoseVersion() when last looked at
        detail::BodyState* state = nullptr;
    };
    std::vector<StaticWatch> statics;
    std::vector<detail::BodyState*> rigidbodies;
    std::vector<Collider*> scratchColliders;
    std::vector<Rigidbody*> scratchBodies;
    std::vector<btBroadphaseProxy*> scratchProxies; // bodies resized in place this step
    std::vector<std::pair<btBroadphaseProxy*, size_t>> scratchRanks;
    std::vector<std::pair<size_t, int>> scratchStalePairs;
    size_t dynamicCount = 0;
    // Bodies given a new id (a body made for the first time, not one built again): a flush that
    // made many of them rebuilds the broadphase trees.
    size_t registered = 0;
    size_t broadphaseRebuilds = 0;
    size_t bodyBuilds = 0;

    std::vector<Ref<Rigidbody>> pendingBodies;
    std::vector<Ref<Collider>> pendingColliders;
    bool syncing = false;
    bool stepping = false; // inside Bullet's step: no game code runs
    bool inStep = false;   // anywhere inside PhysicsWorld::Step, listeners included

    struct PairKey {
        uint64_t a = 0, b = 0;
        friend bool operator==(const PairKey&, const PairKey&) = default;
        friend auto operator<=>(const PairKey&, const PairKey&) = default;
    };
    std::vector<PairKey> touching; // sorted; pairs touching at the end of the last step
    std::vector<PairKey> scratchPairs;
    // A touching manifold of the last step (a pair of compounds may have several).
    struct Touch {
        PairKey key;
        int manifold = 0;
        int point = 0; // its deepest contact
        btScalar impulse = 0;
    };
    std::vector<Touch> scratchTouches;

    struct Event {
        Collision collision;                 // as seen by the receiving side
        Ref<GameObject> targets[2];          // the receiving side's objects (second may be empty)
    };
    std::vector<Event> events;
};

// The world's hands on the components' private state.
struct WorldInternals {
    using Impl = PhysicsWorld::Impl;

    static void Register(Impl& w, detail::BodyState& state);
    static void Unregister(Impl& w, detail::BodyState& state);
    static void AddToWorld(Impl& w, detail::BodyState& state);
    static void RemoveFromWorld(Impl* w, detail::BodyState& state);

    static void QueueBody(Impl& w, Rigidbody* rb);
    static void QueueCollider(Impl& w, Collider* c);
    static void Flush(Impl& w);

    // Drops a rigidbody's Bullet objects (keeping its registration and velocities) and detaches
    // its colliders; it is rebuilt at the next flush if it is still live.
    static void Invalidate(Impl* w, Rigidbody& rb);
    // Removes a rigidbody's body for good (disable, destroy); its colliders are re-resolved.
    static void Release(Impl* w, Rigidbody& rb);
    // Drops a collider from its rigidbody or drops its own static body.
    static void Detach(Impl* w, Collider& c);

    // The collider's exact ray test at the scale its shape was built for (Collider::CastShapeRay).
    static Collider::RayResult CastShapeRay(const Collider& c, const glm::vec3& from, const glm::vec3& direction,
                                            float maxDistance, Collider::ShapeRayHit& hit) {
        return c.CastShapeRay(c.m_builtScale, from, direction, maxDistance, hit);
    }

    // The step's watches (see PhysicsWorld.cpp): static colliders following their objects, and
    // shapes built again when their objects' world scales changed.
    static void WatchStatics(Impl& w);
    static void WatchScales(Impl& w);
    static void RebuildRescaled(Impl& w);
    // Sets a lone static collider's or a one-collider rigidbody's shape to its new scale in place;
    // false when it must be built again.
    static bool RescaleStatic(Impl& w, Collider& c);
    static bool RescaleBody(Impl& w, Rigidbody& rb);
    static void DropContacts(Impl& w);

private:
    static void ResolveCollider(Impl& w, Collider& c);
    static void BuildRigidbody(Impl& w, Rigidbody& rb);
    static void BuildStatic(Impl& w, Collider& c);
    static void DropObjects(Impl* w, Rigidbody& rb);
    static void DropStatic(Impl* w, Collider& c, bool unregister);
    static Rigidbody* FindBodyFor(const Collider& c);
    static void CollectColliders(const Rigidbody& rb, Transform* t, std::vector<Collider*>& out);
};

// The current world's internals, or null.
PhysicsWorld::Impl* CurrentImpl();

} // namespace rt::physics
