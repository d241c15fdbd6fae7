// A hull outlives its last collider: a model built again finds its hulls computed, and past the
// budget of unused hulls the longest unused go first.
#include "PhysicsFixture.h"

#include "rt/core/Object.h"

#include <memory>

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

namespace {

// Hulls computed ahead on a thread (a model's pieces before they exist): the bodies built
// afterwards compute nothing, when the points were new, when the table already held some of them,
// and when other hulls came and went meanwhile and the table trimmed its unused ones.
TEST_F(HullReuseTest, HullsComputedAheadLeaveTheBuildNothingToCompute) {
    struct Case {
        const char* name;
        int keptUnusedHulls;  // the table's budget of unused hulls
        int builtBefore;      // of the pieces, how many a build computed before the warm-up
        int othersMeanwhile;  // other hulls built and dropped between the warm-up and the build
        size_t computedAhead; // hull computations of the warm-up
    };
    constexpr int kPieces = 40;
    const Case cases[] = {
        {"new points", 4096, 0, 0, 2 * kPieces},
        {"points the table holds stay its own", 4096, 10, 0, 2 * kPieces},
        {"a trim meanwhile keeps the held hulls", 0, 0, 300, 2 * kPieces},
    };
    int offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ph::WorldSettings settings;
        settings.keptUnusedHulls = c.keptUnusedHulls;
        ph::PhysicsWorld::Clear(); // settings take effect in the next world
        ph::PhysicsWorld::Configure(settings);
        offset += 10000; // new points for every case: the table outlives the world
        const glm::vec3 scale(1.5f);
        auto points = [&](int i) { return CubePointsFor(0.1f + 0.0001f * static_cast<float>(offset + i)); };
        if (c.builtBefore > 0) {
            EXPECT_GT(Build(offset, c.builtBefore), 0u);
        }
        std::vector<std::vector<glm::vec3>> sets;
        for (int i = 0; i < kPieces; ++i) sets.push_back(points(i));
        ph::HullWarmup warmup;
        const size_t before = ph::ConvexHullCollider::HullComputations();
        warmup.Start(std::move(sets), scale);
        warmup.Finish();
        EXPECT_EQ(warmup.Held(), static_cast<size_t>(kPieces));
        EXPECT_EQ(ph::ConvexHullCollider::HullComputations() - before, c.computedAhead) << "a centre and one margin each";
        if (c.othersMeanwhile > 0) {
            EXPECT_GT(Build(offset + 5000, c.othersMeanwhile), 0u);
        }

        const size_t built = ph::ConvexHullCollider::HullComputations();
        std::vector<rt::GameObject*> pieces;
        for (int i = 0; i < kPieces; ++i) {
            rt::GameObject* go = rt::GameObject::Create("Piece");
            go->transform()->SetLocalScale(scale);
            go->AddComponent<ph::ConvexHullCollider>()->SetPoints(points(i));
            pieces.push_back(go);
        }
        Frames(1);
        EXPECT_EQ(ph::ConvexHullCollider::HullComputations() - built, 0u) << "the build found the hulls computed";
        for (rt::GameObject* go : pieces) rt::Destroy(go);
        Frames(1);
    }
}

// A warm-up dropped before Finish (the model went during its loading frames) waits for its
// thread and gives the table nothing.
TEST_F(HullReuseTest, AnUnfinishedWarmupGivesTheTableNothing) {
    std::vector<std::vector<glm::vec3>> sets;
    for (int i = 0; i < 20; ++i) sets.push_back(CubePointsFor(7.0f + 0.001f * static_cast<float>(i)));
    {
        ph::HullWarmup warmup;
        warmup.Start(std::move(sets), glm::vec3(1.0f));
    }
    const size_t before = ph::ConvexHullCollider::HullComputations();
    rt::GameObject* go = rt::GameObject::Create("Piece");
    go->AddComponent<ph::ConvexHullCollider>()->SetPoints(CubePointsFor(7.0f));
    Frames(1);
    EXPECT_EQ(ph::ConvexHullCollider::HullComputations() - before, 2u) << "computed by the build";
}

} // namespace
