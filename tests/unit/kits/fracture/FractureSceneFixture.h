#pragma once
// A runtime with the fracture kit's scene pieces: models from an asset, a ground box, a gun aimed
// at a point, and a recorder of the game's call-backs. Global call-backs are emptied around every
// test.
#include "RuntimeFixture.h"

#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/FractureManager.h"
#include "kits/fracture/Gun.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"

#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"
#include "rt/physics/BoxCollider.h"
#include "rt/physics/PhysicsWorld.h"

#include <memory>
#include <string>

namespace kits::fracture::testing {

class FractureSceneTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        FractureCallbacks::Global() = {};
    }
    void TearDown() override {
        FractureCallbacks::Global() = {};
        RuntimeTest::TearDown();
    }

    // A model root "Model" at `position` with a RigidRoot and a Connectivity over `asset`, bound.
    Connectivity* MakeModel(std::shared_ptr<FractureAsset> asset, const glm::vec3& position = glm::vec3(0.0f)) {
        rt::GameObject* go = rt::GameObject::Create("Model");
        go->transform()->SetPosition(position);
        go->AddComponent<RigidRoot>()->SetAsset(asset);
        auto* connectivity = go->AddComponent<Connectivity>();
        EXPECT_TRUE(connectivity->Bind());
        return connectivity;
    }
    static std::shared_ptr<FractureAsset> LevelAsset(const std::string& name) {
        return rt::Resources::Load<FractureAsset>("Models/" + name);
    }

    // A 40 m × 40 m ground box whose top is y = 0.
    static void MakeGround() {
        rt::GameObject* go = rt::GameObject::Create("Ground");
        go->transform()->SetPosition({0.0f, -0.5f, 0.0f});
        go->AddComponent<rt::physics::BoxCollider>()->SetSize({40.0f, 1.0f, 40.0f});
    }

    // A gun at `from` and its target object at `at`.
    Gun* MakeGun(const glm::vec3& from, const glm::vec3& at) {
        rt::GameObject* go = rt::GameObject::Create("Gun");
        go->transform()->SetPosition(from);
        auto* gun = go->AddComponent<Gun>();
        rt::GameObject* target = rt::GameObject::Create("Target");
        target->transform()->SetPosition(at);
        gun->SetTarget(target->transform());
        return gun;
    }
    // Points the gun: from `from` toward `at`.
    static void Aim(Gun& gun, const glm::vec3& from, const glm::vec3& at) {
        gun.transform()->SetPosition(from);
        gun.target()->SetPosition(at);
    }

    static rt::physics::PhysicsWorld& World() { return rt::physics::PhysicsWorld::Get(); }
};

} // namespace kits::fracture::testing
