#pragma once
// A fresh runtime and physics world per test, and one-line bodies.
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/physics/BoxCollider.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Queries.h"
#include "rt/physics/Rigidbody.h"

#include <string>
#include <vector>

namespace testing_physics {

namespace ph = rt::physics;

class PhysicsTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ph::PhysicsWorld::Configure({});
    }

public:

    // A box of `size` at `position`; with a rigidbody of `type` unless static.
    static rt::GameObject* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size = glm::vec3(1.0f),
                               bool dynamic = true) {
        rt::GameObject* go = rt::GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<ph::BoxCollider>()->SetSize(size);
        if (dynamic) go->AddComponent<ph::Rigidbody>();
        return go;
    }
    // The 20 m square floor whose top face is at y = 0.
    static rt::GameObject* Ground() { return Box("Ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, false); }

    // The corners of an axis-aligned cube of edge `edge` centred on the local origin.
    static std::vector<glm::vec3> CubePointsFor(float edge) {
        const float h = edge * 0.5f;
        std::vector<glm::vec3> points;
        for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
        return points;
    }

    static ph::PhysicsWorld& World() { return ph::PhysicsWorld::Get(); }
};

} // namespace testing_physics
