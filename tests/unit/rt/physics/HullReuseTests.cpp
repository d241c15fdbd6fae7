// A hull outlives its last collider: a model built again finds its hulls computed, and past the
// budget of unused hulls the longest unused go first.
#include "PhysicsFixture.h"

#include "rt/core/Object.h"

using namespace testing_physics;

namespace {

class HullReuseTest : public PhysicsTest {
protected:
    // Static cubes, one per index, each of its own size (so each is its own set of points); built
    // by one frame, then destroyed. Returns the hull computations the build cost.
    size_t Build(int first, int count) {
        const size_t before = ph::ConvexHullCollider::HullComputations();
        std::vector<rt::GameObject*> pieces;
        for (int i = first; i < first + count; ++i) {
            rt::GameObject* go = rt::GameObject::Create("Piece");
            go->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(0.1f + 0.001f * static_cast<float>(i)));
            pieces.push_back(go);
        }
        Frames(1);
        for (rt::GameObject* go : pieces) rt::Destroy(go);
        Frames(1);
        return ph::ConvexHullCollider::HullComputations() - before;
    }
};

TEST_F(HullReuseTest, ReleasedHullsStayUpToTheBudgetAndTheLongestUnusedGoFirst) {
    ph::WorldSettings settings;
    settings.keptUnusedHulls = 100;
    ph::PhysicsWorld::Configure(settings);

    const size_t first = Build(0, 100);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(Build(0, 100), 0u) << "the same model built again computes nothing";

    // More hulls than the budget come and go; the table trims as it grows (the new batch is in
    // use) and keeps the unused ones found most recently: the end of the second batch.
    EXPECT_GT(Build(100, 400), 0u);
    EXPECT_GT(Build(1000, 400), 0u);
    EXPECT_EQ(Build(400, 100), 0u) << "the most recently used stay";
    EXPECT_EQ(Build(0, 10), 20u) << "the longest unused were dropped and compute again (centre and one margin each)";
}

TEST_F(HullReuseTest, NoHullStaysUnusedWithABudgetOfNone) {
    ph::WorldSettings settings;
    settings.keptUnusedHulls = 0;
    ph::PhysicsWorld::Configure(settings);
    EXPECT_GT(Build(0, 100), 0u);
    EXPECT_GT(Build(100, 300), 0u); // trims while the first hulls are unused
    EXPECT_EQ(Build(0, 10), 20u);
}

} // namespace
