// What rays (and so the gun) meet on a fractured model: the intact pieces as static colliders, a
// piece that broke loose as part of its own body from the moment its cluster exists, and a loose
// piece's collider shrinking with the piece.
#include "FractureSceneFixture.h"

#include "kits/fracture/LatticeAsset.h"

#include "rt/core/Layers.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/physics/Queries.h"
#include "rt/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <optional>

namespace kits::fracture::testing {
namespace {

namespace ph = rt::physics;

// A ray along +Z from 5 m in front of the model at height y, x metres off its centre line.
std::optional<ph::RaycastHit> RayAt(float x, float y, uint32_t mask = rt::Layers::DefaultRaycastLayers) {
    return ph::Raycast({x, y, -5.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, mask);
}

TEST_F(FractureSceneTest, APieceThatBreaksLooseIsHitAsItsOwnBodyAtOnceThenNotAtItsOldPlace) {
    // 3 × 3 pieces of 0.5 m, one deep: the middle one (index 4) at (0, 0.75, 0).
    Connectivity* model = MakeModel(MakeLatticeAsset({3, 3, 1}));
    rt::Transform* middle = model->PieceTransform(4);
    const auto* collider = middle->gameObject()->GetComponent<ph::ConvexHullCollider>();

    std::optional<ph::RaycastHit> hit = RayAt(0.0f, 0.75f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject.Get(), middle->gameObject());
    EXPECT_EQ(hit->collider.Get(), collider);
    EXPECT_FALSE(hit->rigidbody) << "intact pieces are static";
    EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);

    // Broken and resolved, with no physics step in between: the next ray sees the loose body.
    ASSERT_TRUE(model->Graph()->BreakPiece(4));
    ASSERT_EQ(model->Process(), 1u);
    LooseCluster* cluster = model->FindCluster(model->Graph()->ClusterOf(4));
    ASSERT_TRUE(cluster);
    hit = RayAt(0.0f, 0.75f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject.Get(), middle->gameObject());
    EXPECT_EQ(hit->collider.Get(), collider);
    EXPECT_EQ(hit->rigidbody.Get(), cluster->body());

    // Layer masks still pick what rays see.
    middle->gameObject()->SetLayer(rt::Layers::NameToLayer("Ignore Raycast"));
    EXPECT_FALSE(RayAt(0.0f, 0.75f).has_value()) << "nothing behind it";
    hit = RayAt(0.0f, 0.75f, rt::Layers::Everything);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject.Get(), middle->gameObject());
    middle->gameObject()->SetLayer(0);

    // The game shrinks a loose piece: its collider shrinks with it.
    middle->SetLocalScale(glm::vec3(0.5f));
    Frames(1);
    const float x = cluster->transform()->position().x + middle->localPosition().x;
    EXPECT_FALSE(RayAt(x + 0.2f, middle->position().y).has_value()) << "beside the half-size piece";
    ASSERT_TRUE(RayAt(x + 0.1f, middle->position().y).has_value());

    // Moved away, it leaves a hole in the model; its neighbours are still hit as static pieces.
    cluster->transform()->SetPosition(cluster->transform()->position() + glm::vec3(20.0f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_FALSE(RayAt(0.0f, 0.75f).has_value());
    hit = RayAt(0.5f, 0.75f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject.Get(), model->PieceTransform(5)->gameObject());
    EXPECT_FALSE(hit->rigidbody);
}

} // namespace
} // namespace kits::fracture::testing
