#pragma once
// How the physics world is made. Set once at start-up (PhysicsWorld::Configure) before the first
// body exists; fields left alone keep these defaults.

#include <glm/glm.hpp>

namespace rt::physics {

struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; // m/s²
    int solverIterations = 10;             // contact solver iterations per step
    // A dynamic body falls asleep after staying below both speeds for timeToSleep seconds.
    float sleepLinearSpeed = 0.8f;  // m/s
    float sleepAngularSpeed = 1.0f; // rad/s
    float timeToSleep = 2.0f;       // s
    // Collision margin of convex shapes, metres. Boxes keep their exact size; convex hulls are
    // shrunk by the margin so that hull plus margin matches the given points.
    float collisionMargin = 0.01f;
    // Two bodies count as touching (for collision-start events) once a contact point is closer
    // than this, metres.
    float contactOffset = 0.01f;
    // Pairs of convex hulls (and hulls with boxes) remember the direction that separated them in
    // the last step: a pair still apart along it skips the closest-point search, and one that is
    // not starts the search from it. Same contacts, less work for packed debris.
    bool rememberSeparation = true;
    // Convex hulls no collider uses any more that stay computed, the most recently used ones: a
    // model loaded again (a retried or replayed level) finds its hulls ready. About 2 kB each; the
    // twelve levels' models have some 3,200 pieces.
    int keptUnusedHulls = 4096;
};

} // namespace rt::physics
