/*
 * Checks how a rigidbody moves and how its body enters and leaves the world: free fall, rest and
 * sleep, impulses and forces, kinematic and teleported bodies, disabling, shutdown and templates.
 * Tests set up objects through the fixture, advance whole frames, then compare transforms and
 * velocities with values worked out by hand. Those values count on one fixed step of 1/60 s per
 * frame, so 60 frames make one second.
 */
#include "PhysicsFixture.h"

#include "rt/core/Template.h"

#include <cmath>

using namespace testing_physics;

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST_F(PhysicsTest, FallsOneFixedStepPerFrameUnderGravity) {
    rt::GameObject* box = Box("Box", {0.0f, 10.0f, 0.0f});
    Frames(30);
    // Semi-implicit Euler: after n steps the drop is g·dt²·n(n+1)/2.
    const float n = 30.0f;
    // For 30 steps the drop is 9.81 / 3600 * 465 = 1.267 m. The continuous formula gives 1.226 m,
    // which is well outside the tolerance, so the test pins the integration scheme as well as
    // gravity.
    EXPECT_NEAR(box->transform()->position().y, 10.0f - 9.81f * kDt * kDt * n * (n + 1.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(box->GetComponent<ph::Rigidbody>()->velocity().y, -9.81f * n * kDt, 1e-3f);
}

TEST_F(PhysicsTest, BoxComesToRestOnStaticGroundAndSleeps) {
    Ground();
    rt::GameObject* box = Box("Box", {0.0f, 3.0f, 0.0f});
    auto* rb = box->GetComponent<ph::Rigidbody>();
    EXPECT_EQ(World().BodyCount(), 2u);
    EXPECT_EQ(World().DynamicBodyCount(), 1u);

    int frames = 0;
    // The cap of 600 frames keeps a body that never settles from hanging the test; the check after
    // the loop then reports it.
    while (!rb->IsSleeping() && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(rb->IsSleeping()) << "still awake after 10 s";
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->transform()->position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(rb->velocity()), 1e-3f);
    // A sleeping body still counts as live dynamic debris, but not as awake.
    EXPECT_EQ(World().DynamicBodyCount(), 1u);
    EXPECT_EQ(World().AwakeDynamicBodyCount(), 0u);

    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_EQ(World().AwakeDynamicBodyCount(), 1u);
}

TEST_F(PhysicsTest, ImpulseInLocalAndWorldCoordinates) {
    struct Case {
        ph::Space space;
        glm::vec3 expected;
    };
    // The body is turned 90° right: its local forward (+Z) is world right (+X).
    for (const Case& c : {Case{ph::Space::Local, {1.0f, 0.0f, 0.0f}}, Case{ph::Space::World, {0.0f, 0.0f, 1.0f}}}) {
        rt::GameObject* box = Box("Box", {0.0f, 5.0f, 0.0f});
        box->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
        auto* rb = box->GetComponent<ph::Rigidbody>();
        rb->SetMass(2.0f);
        // Without gravity the impulse alone moves the box, so after 60 frames at 1 m/s it has gone
        // exactly one metre along the expected axis.
        rb->SetUseGravity(false);
        rb->AddImpulse({0.0f, 0.0f, 2.0f}, c.space); // 2 N·s on 2 kg: 1 m/s
        const glm::vec3 v = rb->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
        Frames(60);
        EXPECT_NEAR(glm::length(box->transform()->position() - (glm::vec3(0, 5, 0) + c.expected)), 0.0f, 1e-3f);
        rt::Destroy(box);
        // Destruction takes effect with the frame. Otherwise the first box, which ended at x = 1,
        // would still be there with its face against the next one at x = 0.
        Frames(1);
    }
}

TEST_F(PhysicsTest, ForceActsForOneStepAndAtPositionSpins) {
    rt::GameObject* box = Box("Box", {0.0f, 5.0f, 0.0f});
    auto* rb = box->GetComponent<ph::Rigidbody>();
    rb->SetUseGravity(false);
    rb->AddForce({60.0f, 0.0f, 0.0f}); // 60 N on 1 kg for 1/60 s: 1 m/s
    // Two frames, so a force that was kept for a second step would show up as 2 m/s.
    Frames(2);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);

    rb->SetVelocity(glm::vec3(0.0f));
    // The lever arm is 0.5 along x and the impulse points along z, so the torque is about y. The
    // linear part is the same as for a push through the centre: 1 m/s on 1 kg.
    rb->AddImpulseAtPosition({0.0f, 0.0f, 1.0f}, box->transform()->position() + glm::vec3(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    EXPECT_GT(std::abs(rb->angularVelocity().y), 0.1f);
}

TEST_F(PhysicsTest, KinematicFollowsItsTransformAndDynamicCanBeTeleported) {
    rt::GameObject* mover = Box("Mover", {0.0f, 0.0f, 0.0f});
    mover->GetComponent<ph::Rigidbody>()->SetIsKinematic(true);
    rt::GameObject* falling = Box("Falling", {10.0f, 0.0f, 0.0f});
    falling->GetComponent<ph::Rigidbody>()->SetUseGravity(false);
    Frames(1);
    // The kinematic body is not counted as dynamic, which leaves only Falling.
    EXPECT_EQ(World().DynamicBodyCount(), 1u);

    mover->transform()->SetPosition({0.0f, 0.0f, 5.0f});
    falling->transform()->SetPosition({10.0f, 0.0f, 5.0f});
    Frames(1);
    // Exact equality: the step must take over the new position, not write the body's old one back
    // to the transform.
    EXPECT_EQ(falling->transform()->position(), glm::vec3(10.0f, 0.0f, 5.0f)); // not pulled back
    for (const char* name : {"Mover", "Falling"}) {
        const float x = std::string(name) == "Mover" ? 0.0f : 10.0f;
        auto hit = ph::Raycast({x, 10.0f, 5.0f}, {0.0f, -1.0f, 0.0f});
        ASSERT_TRUE(hit.has_value()) << name;
        EXPECT_EQ(hit->gameObject->name(), name);
        // Both boxes have their top face at y = 0.5, so a ray from y = 10 travels 9.5. Hitting
        // them at z = 5 shows that the bodies moved along with the transforms.
        EXPECT_NEAR(hit->distance, 9.5f, 0.02f);
    }
}

TEST_F(PhysicsTest, DisabledRigidbodyLeavesItsCollidersStatic) {
    rt::GameObject* box = Box("Box", {0.0f, 5.0f, 0.0f});
    auto* rb = box->GetComponent<ph::Rigidbody>();
    rb->SetVelocity({0.0f, 0.0f, 3.0f});
    Frames(1);
    EXPECT_EQ(World().DynamicBodyCount(), 1u);

    rb->SetEnabled(false);
    Frames(10);
    // The collider still has a body, now a static one, so the total stays at 1 while the dynamic
    // count drops to 0.
    EXPECT_EQ(World().BodyCount(), 1u);
    EXPECT_EQ(World().DynamicBodyCount(), 0u);
    const glm::vec3 parked = box->transform()->position();
    Frames(10);
    EXPECT_EQ(box->transform()->position(), parked);

    // Enabled again it carries on with the velocity it had.
    rb->SetEnabled(true);
    // Read without a frame in between, so enabling alone has to bring the velocity back. Only z is
    // compared, since gravity also changed y before the body was disabled.
    EXPECT_NEAR(rb->velocity().z, 3.0f, 1e-3f);
    EXPECT_EQ(World().BodyCount(), 1u);
    EXPECT_EQ(World().DynamicBodyCount(), 1u);
}

TEST_F(PhysicsTest, ShutdownClearsTheWorldAndTheNextUseMakesAFreshOne) {
    Box("Box", {0.0f, 5.0f, 0.0f});
    Frames(1);
    rt::App::Shutdown();
    EXPECT_EQ(ph::PhysicsWorld::Find(), nullptr);
    rt::GameObject* again = Box("Again", {0.0f, 5.0f, 0.0f});
    Frames(1);
    // Only Again is counted: the box made before the shutdown does not come back.
    EXPECT_EQ(World().BodyCount(), 1u);
    EXPECT_LT(again->transform()->position().y, 5.0f);

    // Cleared under live objects (not at shutdown): the next world takes them back.
    Ground();
    ph::PhysicsWorld::Clear();
    Frames(1);
    // This has to come before the next World() call, which creates a world when there is none and
    // would hide the result.
    EXPECT_EQ(ph::PhysicsWorld::Find(), nullptr) << "stepping alone makes no world";
    // Again and the ground, both alive through the clearing.
    EXPECT_EQ(World().BodyCount(), 2u);
    EXPECT_EQ(again->GetComponent<ph::Rigidbody>()->HasBody(), true);
}

TEST_F(PhysicsTest, TemplatesCarryBodyFieldsAndOnlyClonesSimulate) {
    const char* json = R"({
      "name": "Shell",
      "components": [{"type": "rt.Rigidbody", "fields": {"mass": 0.25, "useGravity": false, "drag": 0.5,
                                                          "constraints": 112}}],
      "children": [{"name": "Case", "transform": {"position": [0, 0, 0.1]},
                    "components": [{"type": "ConvexHullCollider",
                                    "fields": {"points": [[0,0,0],[0.1,0,0],[0,0.1,0],[0,0,0.1]]}}]},
                   {"name": "Cap", "components": [{"type": "BoxCollider", "fields": {"size": [0.1, 0.1, 0.05]}}]}]
    })";
    std::shared_ptr<rt::Prefab> shell = rt::LoadTemplate(json, "test shell");
    ASSERT_TRUE(shell);
    EXPECT_EQ(World().BodyCount(), 0u) << "templates never simulate";

    rt::GameObject* a = rt::Instantiate(*shell);
    rt::GameObject* b = rt::Instantiate(*shell);
    b->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    auto* rb = a->GetComponent<ph::Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_FLOAT_EQ(rb->mass(), 0.25f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(rb->constraints(), ph::FreezeRotation);
    // One body per clone, not per collider: the hull and the box on the two children both belong
    // to the root's rigidbody.
    EXPECT_EQ(World().BodyCount(), 2u);
    EXPECT_EQ(a->transform()->Find("Case")->gameObject()->GetComponent<ph::ConvexHullCollider>()->attachedRigidbody(), rb);

    rb->AddImpulse({0.0f, 0.0f, 0.25f}); // 1 m/s
    Frames(60);
    // Drag 0.5 keeps half the speed per second: (1 - 0.5) / ln 2 metres in the first second.
    EXPECT_NEAR(a->transform()->position().z, 0.5f / std::log(2.0f), 0.01f);
    // The second clone shares the template but not the impulse, so it must stay where it was put.
    EXPECT_NEAR(glm::length(b->transform()->position() - glm::vec3(5.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    rt::Destroy(a);
    rt::Destroy(b);
    Frames(1);
}

} // namespace
