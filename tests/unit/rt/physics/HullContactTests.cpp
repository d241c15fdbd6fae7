// Hull pairs remember the direction that kept them apart: a pair that closes in along, across or
// at an angle to that direction must still meet, whatever the poses of the two hulls.
#include "PhysicsFixture.h"

#include "rt/core/MathUtil.h"

#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace testing_physics;

namespace {

rt::GameObject* Hull(const std::string& name, const glm::vec3& position, const glm::vec3& euler, bool dynamic) {
    rt::GameObject* go = rt::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    go->AddComponent<ph::ConvexHullCollider>()->SetPoints(PhysicsTest::CubePointsFor(0.5f));
    if (dynamic) go->AddComponent<ph::Rigidbody>()->SetUseGravity(false);
    return go;
}

struct Approach {
    const char* what;
    glm::vec3 from;        // the moving hull's start; it flies at the resting one at the origin
    glm::vec3 movingEuler; // degrees
    glm::vec3 restingEuler;
    glm::vec3 spin;        // rad/s of the moving hull
};

TEST_F(PhysicsTest, HullsClosingInMeetWhateverTheirPosesAndTheDirectionTheyLastSeparatedIn) {
    const Approach cases[] = {
        {"head-on along x", {1.5f, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"from below", {0.0f, -1.5f, 0.0f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"turned hulls along z", {0.0f, 0.0f, 1.5f}, {30, 45, 10}, {0, 20, 60}, {0, 0, 0}},
        {"diagonal, spinning", {0.9f, 0.9f, 0.9f}, {10, 70, 0}, {45, 0, 30}, {0, 6, 9}},
        {"off-centre, spinning", {1.5f, 0.3f, -0.2f}, {0, 0, 45}, {45, 45, 0}, {8, 0, 0}},
    };
    // Every case in one world, far apart.
    struct Run {
        rt::GameObject* moving;
        glm::vec3 centre;
        glm::vec3 startVelocity;
        float closest;
    };
    std::vector<Run> runs;
    for (const Approach& c : cases) {
        const glm::vec3 centre(20.0f * static_cast<float>(runs.size()), 0.0f, 0.0f);
        Hull("Resting", centre, c.restingEuler, false);
        rt::GameObject* moving = Hull("Moving", centre + c.from, c.movingEuler, true);
        auto* rb = moving->GetComponent<ph::Rigidbody>();
        const glm::vec3 velocity = -glm::normalize(c.from) * 4.0f;
        rb->SetVelocity(velocity);
        rb->SetAngularVelocity(c.spin);
        runs.push_back({moving, centre, velocity, glm::length(c.from)});
    }
    for (int step = 0; step < 60; ++step) {
        World().Step(1.0f / 60.0f);
        for (Run& run : runs) run.closest = std::min(run.closest, glm::distance(run.moving->transform()->position(), run.centre));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        // Each cube holds the ball of radius 0.25 m about its centre: apart, the centres are at
        // least 0.5 m from each other.
        EXPECT_GT(run.closest, 0.45f) << cases[i].what << ": the hulls passed into each other";
        const glm::vec3 velocity = run.moving->GetComponent<ph::Rigidbody>()->velocity();
        EXPECT_GT(glm::distance(velocity, run.startVelocity), 1.0f) << cases[i].what << ": nothing stopped the moving hull";
    }
}

} // namespace

namespace {

// A prism over a regular 48-sided polygon of radius 0.5 m, 0.3 m high along its axis (local y).
std::vector<glm::vec3> RoundPrism() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 48; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / 48.0f;
        for (const float y : {-0.15f, 0.15f}) points.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
    }
    return points;
}

// Hulls of many corners collide through a simpler hull made of their outermost corners: it lies
// inside the exact one and close to it, so pieces rest where they look to rest.
TEST_F(PhysicsTest, AManyCorneredHullRestsOnTheGroundWithinACentimetreOrTwoOfItsExactShape) {
    struct Pose {
        const char* what;
        glm::vec3 euler;
        float height; // of the centre at rest, m
        float tolerance;
    };
    const Pose poses[] = {
        {"on its end", {0, 0, 0}, 0.15f, 0.01f},
        {"on its side", {90, 0, 0}, 0.5f * std::cos(glm::pi<float>() / 48.0f), 0.02f},
    };
    Ground();
    std::vector<rt::GameObject*> prisms;
    for (const Pose& pose : poses) {
        rt::GameObject* go = rt::GameObject::Create(pose.what);
        go->transform()->SetPosition({3.0f * static_cast<float>(prisms.size()) - 3.0f, 0.8f, 0.0f});
        go->transform()->SetEulerAngles(pose.euler);
        go->AddComponent<ph::ConvexHullCollider>()->SetPoints(RoundPrism());
        go->AddComponent<ph::Rigidbody>();
        prisms.push_back(go);
    }
    for (int step = 0; step < 180; ++step) World().Step(1.0f / 60.0f);
    for (size_t i = 0; i < prisms.size(); ++i) {
        EXPECT_NEAR(prisms[i]->transform()->position().y, poses[i].height, poses[i].tolerance) << poses[i].what;
    }
}

} // namespace
