// Rays against the exact faces of hulls and boxes at any pose and scale, and colliders that follow
// a change of their object's world scale.
#include "PhysicsFixture.h"

#include "rt/core/Layers.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>

using namespace testing_physics;

namespace {

// The six corners of an octahedron of "radius" 1 (faces not aligned with any axis).
std::vector<glm::vec3> OctahedronPoints() {
    return {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
}

rt::GameObject* Hull(const std::string& name, const std::vector<glm::vec3>& points, const glm::vec3& position,
                     const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), const glm::vec3& scale = glm::vec3(1.0f)) {
    rt::GameObject* go = rt::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<ph::ConvexHullCollider>()->SetPoints(points);
    return go;
}

// A dynamic body of two unit cubes side by side along x (a compound), each on a child object.
rt::GameObject* TwoCubeBody(const glm::vec3& position, rt::GameObject* (&halves)[2]) {
    rt::GameObject* pair = rt::GameObject::Create("Pair");
    pair->transform()->SetPosition(position);
    for (int i = 0; i < 2; ++i) {
        halves[i] = rt::GameObject::Create("Half", pair->transform());
        halves[i]->transform()->SetLocalPosition({i == 0 ? -0.5f : 0.5f, 0.0f, 0.0f});
        halves[i]->AddComponent<ph::ConvexHullCollider>()->SetPoints(PhysicsTest::CubePointsFor(1.0f));
    }
    pair->AddComponent<ph::Rigidbody>();
    return pair;
}

TEST_F(PhysicsTest, RaysMeetHullFacesExactlyAtAnyPoseAndScale) {
    const float r = std::sqrt(0.5f);
    const glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    struct Case {
        const char* label;
        std::vector<glm::vec3> points;
        glm::quat rotation;
        glm::vec3 scale;
        glm::vec3 origin; // the ray runs along +Z from here; the hull's centre is at z = 5
        std::optional<float> distance;
        glm::vec3 normal;
    };
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"unit cube", CubePointsFor(1.0f), none, glm::vec3(1.0f), {0.2f, -0.3f, 0.0f}, 4.5f, {0, 0, -1}},
        {"cube scaled 2", CubePointsFor(1.0f), none, glm::vec3(2.0f), {0.9f, 0.0f, 0.0f}, 4.0f, {0, 0, -1}},
        {"cube stretched along z", CubePointsFor(1.0f), none, {1.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 3.5f, {0, 0, -1}},
        {"beside the cube", CubePointsFor(1.0f), none, glm::vec3(1.0f), {0.6f, 0.0f, 0.0f}, std::nullopt, {}},
        {"cube turned 45 degrees", CubePointsFor(1.0f), turned, glm::vec3(1.0f), {0.1f, 0.0f, 0.0f}, 5.0f - (r - 0.1f), {r, 0, -r}},
        {"octahedron", OctahedronPoints(), none, glm::vec3(1.0f), {0.2f, 0.0f, 0.0f}, 4.2f, {}},
        {"from inside", CubePointsFor(1.0f), none, glm::vec3(1.0f), {0.0f, 0.0f, 4.9f}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        rt::GameObject* hull = Hull("Hull", c.points, {0.0f, 0.0f, 5.0f}, c.rotation, c.scale);
        const auto hit = ph::Raycast(c.origin, {0.0f, 0.0f, 1.0f}, 100.0f);
        if (!c.distance) {
            EXPECT_FALSE(hit.has_value()) << c.label;
        } else {
            ASSERT_TRUE(hit.has_value()) << c.label;
            EXPECT_NEAR(hit->distance, *c.distance - c.origin.z, 1e-4f) << c.label;
            EXPECT_NEAR(hit->point.z, *c.distance, 1e-4f) << c.label;
            EXPECT_EQ(hit->gameObject.Get(), hull) << c.label;
            if (std::string(c.label) != "octahedron") {
                EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-4f) << c.label;
            } else { // the faces with x > 0 above and below y = 0 meet on the ray: only x and z are fixed
                EXPECT_NEAR(hit->normal.z, -1.0f / std::sqrt(3.0f), 1e-3f) << c.label;
                EXPECT_NEAR(hit->normal.x, 1.0f / std::sqrt(3.0f), 1e-3f) << c.label;
            }
        }
        rt::Destroy(hull);
        Frames(1);
    }
}

TEST_F(PhysicsTest, RaysIntoACompoundFindTheNearestPieceWithinMaskAndDistance) {
    // Three hull pieces of one body in a row along +Z (faces at 4.5, 6.5, 8.5); the first on a
    // layer the default mask skips.
    rt::GameObject* root = rt::GameObject::Create("Body");
    for (int i = 0; i < 3; ++i) {
        rt::GameObject* piece = rt::GameObject::Create("Piece" + std::to_string(i), root->transform());
        piece->transform()->SetLocalPosition({0.0f, 0.0f, 5.0f + 2.0f * static_cast<float>(i)});
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(1.0f));
    }
    root->transform()->Find("Piece0")->gameObject()->SetLayer(rt::Layers::NameToLayer("Ignore Raycast"));
    auto* rb = root->AddComponent<ph::Rigidbody>();
    rb->SetBodyType(ph::BodyType::Static);
    struct Case {
        float maxDistance;
        uint32_t mask;
        const char* expected;
    };
    for (const Case& c : {Case{100.0f, rt::Layers::Everything, "Piece0"}, Case{100.0f, rt::Layers::DefaultRaycastLayers, "Piece1"},
                          Case{6.0f, rt::Layers::DefaultRaycastLayers, nullptr}}) {
        const auto hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value()) << c.maxDistance;
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.expected;
        EXPECT_EQ(hit->gameObject->name(), c.expected);
        EXPECT_EQ(hit->collider->gameObject(), hit->gameObject.Get());
        EXPECT_EQ(hit->rigidbody.Get(), rb);
    }
    std::vector<ph::RaycastHit> all;
    EXPECT_EQ(ph::RaycastAll({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, rt::Layers::Everything, all), 3u);
}

TEST_F(PhysicsTest, AStaticColliderFollowsItsObjectsScale) {
    rt::GameObject* box = Box("Box", {0.0f, 0.0f, 5.0f}, glm::vec3(1.0f), false);
    auto hit = ph::Raycast({0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);

    box->transform()->SetLocalScale(glm::vec3(0.5f));
    Frames(1);
    EXPECT_FALSE(ph::Raycast({0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}).has_value()) << "0.4 m off centre is beside it now";
    hit = ph::Raycast({0.2f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.75f, 1e-4f);
    EXPECT_EQ(World().BodyCount(), 1u);
}

TEST_F(PhysicsTest, ShrinkingPiecesOfABodyRestLowerAndKeepTheirBody) {
    Ground();
    // A dynamic box, and a body of one hull piece on a child object (as a loose fracture piece).
    rt::GameObject* box = Box("Box", {-3.0f, 0.5f, 0.0f});
    rt::GameObject* cluster = rt::GameObject::Create("Cluster");
    cluster->transform()->SetPosition({3.0f, 0.5f, 0.0f});
    rt::GameObject* piece = rt::GameObject::Create("Piece", cluster->transform());
    piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(1.0f));
    auto* clusterBody = cluster->AddComponent<ph::Rigidbody>();
    Frames(60);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cluster->transform()->position().y, 0.5f, 0.03f);

    // A body of two pieces side by side (a compound), whose pieces shrink around their centres.
    rt::GameObject* halves[2];
    rt::GameObject* pair = TwoCubeBody({0.0f, 0.5f, 4.0f}, halves);
    Frames(60);
    EXPECT_NEAR(pair->transform()->position().y, 0.5f, 0.03f);

    // Shrunk in steps, as a tween does.
    for (int step = 1; step <= 10; ++step) {
        const float scale = 1.0f - 0.05f * static_cast<float>(step);
        box->transform()->SetLocalScale(glm::vec3(scale));
        piece->transform()->SetLocalScale(glm::vec3(scale));
        for (rt::GameObject* half : halves) half->transform()->SetLocalScale(glm::vec3(scale));
        Frames(1);
    }
    Frames(120);
    EXPECT_NEAR(box->transform()->position().y, 0.25f, 0.03f) << "half size rests at half height";
    EXPECT_NEAR(cluster->transform()->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(pair->transform()->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(pair->transform()->position().x, 0.0f, 0.03f) << "the pair sinks straight down";
    EXPECT_EQ(World().DynamicBodyCount(), 3u);
    const auto onHalf = ph::Raycast({0.5f, 10.0f, 4.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(onHalf.has_value());
    EXPECT_EQ(onHalf->gameObject.Get(), halves[1]);
    EXPECT_NEAR(onHalf->point.y, 0.5f, 0.04f);
    EXPECT_TRUE(clusterBody->HasBody());
    const auto hit = ph::Raycast({3.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject.Get(), piece);
    EXPECT_NEAR(hit->point.y, 0.5f, 0.04f);
    // Where its full-size edge was, the ray meets only the ground.
    const auto beside = ph::Raycast({cluster->transform()->position().x + 0.4f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(beside->gameObject->name(), "Ground");
}

// A drifting body keeps its motion while a piece of it shrinks and its centre of mass moves.
TEST_F(PhysicsTest, ADriftingBodyKeepsItsSpeedWhileOneOfItsPiecesShrinks) {
    rt::GameObject* halves[2];
    rt::GameObject* pair = TwoCubeBody({0.0f, 5.0f, 0.0f}, halves);
    auto* body = pair->GetComponent<ph::Rigidbody>();
    body->SetUseGravity(false);
    // And a body of one piece off its object's origin (its shape resized in place).
    rt::GameObject* chip = rt::GameObject::Create("Chip");
    chip->transform()->SetPosition({6.0f, 5.0f, 0.0f});
    rt::GameObject* piece = rt::GameObject::Create("Piece", chip->transform());
    piece->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(1.0f));
    auto* chipBody = chip->AddComponent<ph::Rigidbody>();
    chipBody->SetUseGravity(false);
    Frames(1);
    body->SetVelocity({0.0f, 0.0f, 2.0f});
    chipBody->SetVelocity({0.0f, 0.0f, 2.0f});
    for (int step = 1; step <= 30; ++step) {
        halves[1]->transform()->SetLocalScale(glm::vec3(1.0f - 0.03f * static_cast<float>(step)));
        piece->transform()->SetLocalScale(glm::vec3(1.0f - 0.03f * static_cast<float>(step)));
        Frames(1);
    }
    EXPECT_NEAR(chip->transform()->position().z, 2.0f * 30.0f / 60.0f, 0.02f);
    EXPECT_NEAR(chip->transform()->position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(glm::length(chipBody->angularVelocity()), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(chipBody->velocity() - glm::vec3(0.0f, 0.0f, 2.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(pair->transform()->position().z, 2.0f * 30.0f / 60.0f, 0.02f);
    EXPECT_NEAR(pair->transform()->position().x, 0.0f, 1e-3f) << "a shift of the centre of mass moves nothing";
    EXPECT_NEAR(pair->transform()->position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(glm::length(body->angularVelocity()), 0.0f, 1e-3f);
}

} // namespace
