#include "PhysicsFixture.h"

using namespace testing_physics;

namespace {

// A rigidbody on a parent whose two children carry convex hulls (cubes of the given edges).
rt::GameObject* Cluster(float leftEdge, float rightEdge, const glm::vec3& at) {
    rt::GameObject* root = rt::GameObject::Create("Cluster");
    root->transform()->SetPosition(at);
    const float edges[2] = {leftEdge, rightEdge};
    const float xs[2] = {-1.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        rt::GameObject* piece = rt::GameObject::Create(i == 0 ? "Left" : "Right", root->transform());
        piece->transform()->SetLocalPosition({xs[i], 0.0f, 0.0f});
        const std::vector<glm::vec3> points = PhysicsTest::CubePointsFor(edges[i]);
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(points);
    }
    root->AddComponent<ph::Rigidbody>()->SetMass(3.0f);
    return root;
}

TEST_F(PhysicsTest, TwoHullsMakeOneBodyWithAVolumeWeightedCentreOfMass) {
    rt::GameObject* equal = Cluster(1.0f, 1.0f, {0.0f, 5.0f, 0.0f});
    rt::GameObject* unequal = Cluster(1.0f, 2.0f, {0.0f, 5.0f, 10.0f});
    auto* rb = unequal->GetComponent<ph::Rigidbody>();
    EXPECT_EQ(World().BodyCount(), 2u);
    EXPECT_EQ(World().DynamicBodyCount(), 2u);
    EXPECT_NEAR(equal->GetComponent<ph::Rigidbody>()->worldCenterOfMass().x, 0.0f, 1e-3f);
    // Volumes 1 and 8 at x = -1 and +1.
    EXPECT_NEAR(rb->worldCenterOfMass().x, 7.0f / 9.0f, 1e-2f);

    // Rays find the piece they hit and report the body it belongs to.
    for (const char* piece : {"Left", "Right"}) {
        const float x = std::string(piece) == "Left" ? -1.0f : 1.0f;
        const auto hit = ph::Raycast({x, 10.0f, 10.0f}, {0.0f, -1.0f, 0.0f});
        ASSERT_TRUE(hit.has_value()) << piece;
        EXPECT_EQ(hit->gameObject->name(), piece);
        EXPECT_EQ(hit->rigidbody.Get(), rb);
    }
}

TEST_F(PhysicsTest, CompoundFallsAndRestsLevelWithItsPiecesFollowing) {
    Ground();
    rt::GameObject* cluster = Cluster(1.0f, 1.0f, {0.0f, 2.0f, 0.0f});
    Frames(300);
    // Hull plus margin matches the points: the cubes rest on their faces.
    EXPECT_NEAR(cluster->transform()->position().y, 0.5f, 0.03f);
    const glm::vec3 left = cluster->transform()->Find("Left")->position();
    const glm::vec3 right = cluster->transform()->Find("Right")->position();
    EXPECT_NEAR(left.y, right.y, 0.01f);
    EXPECT_NEAR(glm::length(right - left), 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, PiecesJoiningAndLeavingRebuildTheCompound) {
    rt::GameObject* cluster = Cluster(1.0f, 1.0f, {0.0f, 0.0f, 0.0f});
    auto* rb = cluster->GetComponent<ph::Rigidbody>();
    rb->SetUseGravity(false);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 0.0f, 1e-3f);

    // The right piece breaks off: it leaves the compound and becomes a static body of its own.
    rt::GameObject* right = cluster->transform()->Find("Right")->gameObject();
    right->transform()->SetParent(nullptr);
    rb->RefreshShape();
    EXPECT_NEAR(rb->worldCenterOfMass().x, -1.0f, 1e-3f);
    EXPECT_EQ(World().BodyCount(), 2u);
    EXPECT_EQ(World().DynamicBodyCount(), 1u);

    // Destroying the left piece leaves a body without colliders: it still counts, hits nothing.
    rt::Destroy(cluster->transform()->Find("Left")->gameObject());
    Frames(1);
    EXPECT_EQ(World().DynamicBodyCount(), 1u);
    EXPECT_FALSE(ph::Raycast({-1.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}).has_value());
    const auto hit = ph::Raycast({1.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_FALSE(hit->rigidbody);
}

TEST_F(PhysicsTest, AnOffCentreHullTurnsAboutItsOwnCentreOfVolume) {
    // A shard whose points sit 2 m to the right of its object's origin, as cut from a model.
    std::vector<glm::vec3> points = CubePointsFor(1.0f);
    for (glm::vec3& p : points) p.x += 2.0f;
    rt::GameObject* shard = rt::GameObject::Create("Shard");
    shard->AddComponent<ph::ConvexHullCollider>()->SetPoints(points);
    auto* rb = shard->AddComponent<ph::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - glm::vec3(2.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);

    rb->SetAngularVelocity({0.0f, 3.14159265f, 0.0f}); // half a turn per second
    Frames(60);
    EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - glm::vec3(2.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    // The object's origin swung half way round the hull's centre.
    EXPECT_NEAR(glm::length(shard->transform()->position() - glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 0.02f);
    const auto hit = ph::Raycast({2.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 0.5f, 0.02f);
}

} // namespace

TEST_F(PhysicsTest, SharedHullPointsKeepEachScaleAndStaticHullsFollowAMovedAncestor) {
    const std::vector<glm::vec3> cube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                         {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
    rt::Transform* model = rt::GameObject::Create("Model")->transform();
    rt::GameObject* small = rt::GameObject::Create("Small", model);
    small->AddComponent<ph::ConvexHullCollider>()->SetPoints(cube);
    rt::GameObject* large = rt::GameObject::Create("Large", model);
    large->transform()->SetLocalPosition({0, 0, 10});
    large->transform()->SetLocalScale({4, 4, 4});
    large->AddComponent<ph::ConvexHullCollider>()->SetPoints(cube);
    ph::PhysicsWorld::Get().Step(1.0f / 60.0f);

    // Same points, separate scales: the large one is 4 m wide.
    const auto hitLarge = ph::Raycast({0, 1.5f, 20}, {0, 0, -1}, 50.0f);
    ASSERT_TRUE(hitLarge.has_value());
    EXPECT_EQ(hitLarge->gameObject.Get(), large);
    EXPECT_NEAR(hitLarge->point.z, 12.0f, 0.02f);
    EXPECT_FALSE(ph::Raycast({0, 1.5f, -5}, {0, 0, 1}, 9.0f).has_value());

    // Moving the model (not the pieces) moves their static bodies at the next step.
    model->SetPosition({0, 3, 0});
    ph::PhysicsWorld::Get().Step(1.0f / 60.0f);
    const auto hitSmall = ph::Raycast({0, 3, -5}, {0, 0, 1}, 9.0f);
    ASSERT_TRUE(hitSmall.has_value());
    EXPECT_EQ(hitSmall->gameObject.Get(), small);
    EXPECT_NEAR(hitSmall->point.z, -0.5f, 0.02f);
}

// Debris that shrinks away takes its new scale every step: a lone hull in place, a compound built
// again. The broadphase trees are rebuilt whole only for a batch of new bodies (a level's pieces),
// never for bodies resized or built again.
TEST_F(PhysicsTest, ShrinkingBodiesTakeTheirScaleWithoutRebuildingTheBroadphase) {
    Ground();
    const std::vector<glm::vec3> cube = CubePointsFor(1.0f);
    std::vector<rt::Transform*> level; // static pieces of an intact model
    for (int i = 0; i < 100; ++i) {
        rt::GameObject* piece = rt::GameObject::Create("Piece", nullptr);
        level.push_back(piece->transform());
        piece->transform()->SetPosition({static_cast<float>(i % 10) * 1.5f - 7.0f, 0.5f, static_cast<float>(i / 10) * 1.5f - 7.0f});
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(cube);
    }
    World().Step(1.0f / 60.0f);
    EXPECT_EQ(World().BroadphaseRebuildCount(), 1u); // the hundred new pieces

    std::vector<rt::GameObject*> debris;
    for (int i = 0; i < 100; ++i) {
        debris.push_back(Cluster(0.5f, 0.5f, {static_cast<float>(i % 10) * 3.0f - 14.0f, 3.0f, static_cast<float>(i / 10) * 3.0f - 14.0f}));
    }
    // And debris of one piece each: a body whose shape is the piece's hull.
    std::vector<rt::Transform*> chips;
    for (int i = 0; i < 20; ++i) {
        rt::GameObject* chip = rt::GameObject::Create("Chip");
        chip->transform()->SetPosition({static_cast<float>(i) - 10.0f, 1.0f, 9.0f});
        rt::GameObject* piece = rt::GameObject::Create("Piece", chip->transform());
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(0.5f));
        chip->AddComponent<ph::Rigidbody>();
        chips.push_back(piece->transform());
    }
    World().Step(1.0f / 60.0f);
    EXPECT_EQ(World().BroadphaseRebuildCount(), 2u); // the hundred and twenty new bodies

    const size_t builds = World().BodyBuildCount();
    for (int step = 1; step <= 10; ++step) {
        const glm::vec3 scale(1.0f - 0.05f * static_cast<float>(step));
        for (rt::GameObject* d : debris) {
            for (rt::Transform* piece : d->transform()->children()) piece->SetLocalScale(scale);
        }
        for (rt::Transform* chip : chips) chip->SetLocalScale(scale);
        for (size_t i = 0; i < 10; ++i) level[i]->SetLocalScale(scale);
        World().Step(1.0f / 60.0f);
    }
    EXPECT_EQ(World().BroadphaseRebuildCount(), 2u);
    EXPECT_EQ(World().DynamicBodyCount(), 120u);
    EXPECT_EQ(World().BodyBuildCount() - builds, 10u * 100u) << "the compounds are built again, the chips and static pieces resized in place";
    EXPECT_FALSE(ph::Raycast(level.front()->position() + glm::vec3(0.4f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 4.95f).has_value());
    const glm::vec3 chip = chips.front()->position();
    EXPECT_FALSE(ph::Raycast(chip + glm::vec3(0.2f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 4.9f).has_value());
    EXPECT_TRUE(ph::Raycast(chip + glm::vec3(0.0f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 5.0f).has_value());
    // The shapes did shrink: a ray through where a full-size piece's edge was misses it now.
    const glm::vec3 left = debris.front()->transform()->Find("Left")->position();
    EXPECT_FALSE(ph::Raycast(left + glm::vec3(0.2f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 4.9f).has_value());
    EXPECT_TRUE(ph::Raycast(left + glm::vec3(0.0f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 5.0f).has_value());
}
