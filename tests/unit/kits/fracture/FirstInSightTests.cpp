// What the autoplayer's view rays make of what lies between the eye and its best candidate: a
// piece of the model in front is shot first, falling debris is waited for, debris at rest blocks.
#include "kits/fracture/SupportAnalysis.h"

#include "kits/fracture/FractureSceneFixture.h"
#include "kits/fracture/LatticeAsset.h"

#include "rt/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <vector>

namespace kits::fracture::testing {
namespace {

TEST_F(FractureSceneTest, BotSightShootsThroughTheModelWaitsForFallingDebrisAndGivesWayToDebrisAtRest) {
    // One column of 0.5 m pieces, two high and two deep; the eye level with the upper row, in front.
    Connectivity* model = MakeModel(MakeLatticeAsset({1, 2, 2}));
    const std::span<const glm::vec3> centroids = model->Graph()->Bonds().Centroids();
    uint32_t front = 0;
    uint32_t back = 0;
    for (uint32_t p = 0; p < model->PieceCount(); ++p) {
        if (centroids[p].y < 0.5f) continue;
        (centroids[p].z < 0.0f ? front : back) = p;
    }
    ASSERT_NE(front, back);
    const glm::vec3 eye(0.0f, centroids[back].y, -5.0f);
    const std::vector<kits::fracture::RankedPiece> ranked = {{back, 0, 1.0f}};
    const std::vector<uint8_t> skipped(model->PieceCount(), 0);

    EXPECT_EQ(kits::fracture::FirstInSight(*model, eye, ranked, skipped), front) << "the intact piece in front opens the way";

    ASSERT_TRUE(model->Graph()->BreakPiece(front));
    ASSERT_EQ(model->Process(), 1u);
    LooseCluster* debris = model->FindCluster(model->Graph()->ClusterOf(front));
    ASSERT_TRUE(debris && debris->body());
    const struct {
        glm::vec3 velocity;
        std::optional<uint32_t> seen;
    } cases[] = {
        {{0.0f, -3.0f, 0.0f}, back},      // falling past: keep the candidate, the rig holds fire
        {{0.0f, 0.0f, 0.0f}, std::nullopt}, // lying in the way: no candidate in sight
    };
    for (const auto& c : cases) {
        debris->body()->SetVelocity(c.velocity);
        EXPECT_EQ(kits::fracture::FirstInSight(*model, eye, ranked, skipped), c.seen) << "debris moving at " << c.velocity.y << " m/s";
    }
}

} // namespace
} // namespace kits::fracture::testing
