#pragma once
// The physics world: one per run, over Bullet.
//
// Created on first use (the first body, or Get()). It steps once per fixed step of the frame
// (rt::FrameKey::Physics, Time::fixedDeltaTime seconds) and is cleared by rt::App::Shutdown.
// One step, in order:
//   1. body changes made since the last step are applied (new, removed, resized, retyped bodies)
//   2. transforms -> Bullet: static and kinematic bodies follow their objects; a dynamic body whose
//      object was moved by game code is teleported there; a shape whose collider's world scale
//      changed takes the new scale (a rigidbody keeps its motion; a lone hull is resized in
//      place, anything else built again; either way its contacts are found anew). Static bodies
//      nobody touched cost one look at their transforms' change stamps.
//   3. Bullet steps (no game code runs meanwhile)
//   4. Bullet -> transforms: every awake dynamic body moves its object
//   5. collision-start events gathered in the step go to the listeners (rt/physics/Collision.h)
// Main thread only.

#include "rt/physics/PhysicsSettings.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <memory>

namespace rt::physics {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    // The world, made (with the configured settings) when there is none yet.
    static PhysicsWorld& Get();
    // The world if one exists; never makes one.
    static PhysicsWorld* Find();
    // Settings for worlds made from now on; the current world takes its gravity at once.
    static void Configure(const WorldSettings& settings);
    static const WorldSettings& Settings();
    // Drops the world and every body's registration (shutdown). The next use makes a fresh world,
    // which takes in the rigidbodies and colliders still active in the loaded scenes.
    static void Clear();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances one step of `seconds` (the frame calls this; tests and benchmarks may too).
    // Not re-entrant: never call it from a collision listener.
    void Step(float seconds);
    // True while Bullet is stepping (no game code runs then).
    bool IsStepping() const;

    // Applies pending body changes now (queries and rigidbody calls do this by themselves).
    void SyncBodies();

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // Bodies in the world once pending changes are applied: all, dynamic ones (awake or asleep;
    // the fracture kit's debris budget counts these) and awake dynamic ones.
    size_t BodyCount() const;
    size_t DynamicBodyCount() const;
    size_t AwakeDynamicBodyCount() const;
    // Pairs of shapes (a compound's children count one by one) that the last step found close
    // enough to test for contact: the main share of a step's cost when many bodies are packed
    // together. Pairs of bodies that all sleep keep theirs.
    size_t ContactPairCount() const;
    // Times the broadphase trees were rebuilt whole (after a flush that made many new bodies, such
    // as a level load; never for bodies built again): for statistics and tests.
    size_t BroadphaseRebuildCount() const;
    // Bullet bodies made so far, first builds and rebuilds (a retyped body, a compound whose pieces
    // changed or were resized); a lone hull resized in place makes none: for statistics and tests.
    size_t BodyBuildCount() const;

    struct Impl; // internal to rt/physics
    Impl& impl() { return *m_impl; }

private:
    PhysicsWorld();
    std::unique_ptr<Impl> m_impl;
};

} // namespace rt::physics
