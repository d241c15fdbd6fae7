/*
 * Casts rays and overlaps spheres against static boxes whose faces lie at known distances, and
 * checks which are found, how far away and in what order. The ray tests share a fixture that puts
 * two boxes on one line from the origin, so a mask, a length limit, a filter or a destroyed box
 * changes the answer in a predictable way. Several tests change a box and query again with no
 * frame in between, so queries must see the current state of the scene, not that of the last step.
 */
#include "PhysicsFixture.h"

#include "rt/core/Layers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace testing_physics;

namespace {

class RayTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The base set-up comes first: the boxes need the running runtime and the configured
        // world.
        PhysicsTest::SetUp();
        // Two static boxes on the +Z axis: Near's face at z = 4.5, Far's at z = 9.5.
        near = Box("Near", {0.0f, 0.0f, 5.0f}, glm::vec3(1.0f), false);
        far = Box("Far", {0.0f, 0.0f, 10.0f}, glm::vec3(1.0f), false);
    }
    rt::GameObject* near = nullptr;
    rt::GameObject* far = nullptr;
};

TEST_F(RayTest, HitsTheClosestWithinMaxDistanceAndLayerMask) {
    const int ignore = rt::Layers::NameToLayer("Ignore Raycast");
    const int ui = rt::Layers::NameToLayer("UI");
    struct Case {
        const char* label;
        int nearLayer;
        float maxDistance;
        uint32_t mask;
        const char* expected; // nullptr: no hit
        float distance;
    };
    // The lengths bracket the faces: 4.4 stops short of 4.5 and 4.6 passes it, while 9.0 gets
    // beyond an ignored Near but not to Far at 9.5.
    const Case cases[] = {
        {"closest of two", 0, 100.0f, rt::Layers::DefaultRaycastLayers, "Near", 4.5f},
        {"unlimited", 0, ph::kMaxRayDistance, rt::Layers::DefaultRaycastLayers, "Near", 4.5f},
        {"too short for either", 0, 4.4f, rt::Layers::DefaultRaycastLayers, nullptr, 0.0f},
        {"just reaches the near face", 0, 4.6f, rt::Layers::DefaultRaycastLayers, "Near", 4.5f},
        {"near ignores rays", ignore, 100.0f, rt::Layers::DefaultRaycastLayers, "Far", 9.5f},
        {"near ignores rays, short", ignore, 9.0f, rt::Layers::DefaultRaycastLayers, nullptr, 0.0f},
        {"everything sees ignore-raycast", ignore, 100.0f, rt::Layers::Everything, "Near", 4.5f},
        {"mask of near's layer only", ui, 100.0f, rt::Layers::GetMask("UI"), "Near", 4.5f},
        {"mask without near's layer", ui, 100.0f, rt::Layers::GetMask("Default"), "Far", 9.5f},
    };
    for (const Case& c : cases) {
        // The boxes are shared by all cases, so each case sets the layer again, or the previous
        // one's would carry over.
        near->SetLayer(c.nearLayer);
        // The direction has length 2 on purpose: distances must still come out in world units, 4.5
        // and not 2.25, and a limit of 4.4 must not reach 8.8.
        const std::optional<ph::RaycastHit> hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value()) << c.label;
            continue;
        }
        // Stops the whole test on a miss, since the lines below dereference the optional.
        ASSERT_TRUE(hit.has_value()) << c.label;
        EXPECT_EQ(hit->gameObject->name(), c.expected) << c.label;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.label;
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f) << c.label;
        // The normal points out of the face, back towards the ray's start.
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f) << c.label;
        EXPECT_TRUE(hit->collider) << c.label;
        EXPECT_FALSE(hit->rigidbody) << c.label << ": static boxes have no rigidbody";
    }
}

TEST_F(RayTest, RaycastAllListsEveryHitNearestFirstAndTheCallbackCanStop) {
    std::vector<ph::RaycastHit> hits;
    EXPECT_EQ(ph::RaycastAll({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, rt::Layers::DefaultRaycastLayers, hits), 2u);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Near");
    EXPECT_EQ(hits[1].gameObject->name(), "Far");

    // Both boxes lie in range, so a count of one shows that Stop ended the listing after the first
    // call.
    int seen = 0;
    ph::RaycastAll({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, rt::Layers::DefaultRaycastLayers,
                   [&seen](const ph::RaycastHit&) {
                       ++seen;
                       return ph::RayResponse::Stop;
                   });
    EXPECT_EQ(seen, 1);
}

TEST_F(RayTest, AFilteredRayPassesThroughWhatItSkipsToTheClosestItKeeps) {
    rt::GameObject* middle = Box("Middle", {0.0f, 0.0f, 7.5f}, glm::vec3(1.0f), false); // face at z = 7
    struct Case {
        const char* label;
        std::vector<std::string> skipped;
        const char* expected; // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {"nothing skipped", {}, "Near", 4.5f},
        {"the nearest skipped", {"Near"}, "Middle", 7.0f},
        {"two in front skipped", {"Near", "Middle"}, "Far", 9.5f},
        {"a farther one skipped", {"Middle"}, "Near", 4.5f},
        {"everything skipped", {"Near", "Middle", "Far"}, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const auto hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, rt::Layers::DefaultRaycastLayers,
                                     [&](const ph::RaycastHit& h) {
                                         ++asked;
                                         // True keeps the hit, false lets the ray go on to what
                                         // lies behind.
                                         return std::find(c.skipped.begin(), c.skipped.end(), h.gameObject->name()) == c.skipped.end();
                                     });
        // Only a lower bound: how many candidates the filter is offered is left open, but it must
        // be asked even when everything is skipped.
        EXPECT_GE(asked, 1) << c.label;
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value()) << c.label;
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.label;
        EXPECT_EQ(hit->gameObject->name(), c.expected) << c.label;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.label;
    }
    rt::Destroy(middle);
}

TEST_F(RayTest, DestroyedObjectsAreNotHitAndTheirBodiesLeave) {
    EXPECT_EQ(World().BodyCount(), 2u);
    std::optional<ph::RaycastHit> hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    // No frame runs before the next ray, which must already pass through to Far, although the body
    // is counted out only after Frames(1).
    rt::Destroy(near);
    // Marked for destruction: already gone for queries.
    hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject->name(), "Far");
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 1u);
    rt::Destroy(far);
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 0u);
    EXPECT_FALSE(ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}).has_value());
}

TEST_F(RayTest, ResizingAColliderRebuildsItsBody) {
    // Three deep about z = 5, the box now starts at 5 - 1.5 = 3.5. The ray follows without a step,
    // and the count of two shows the old body was replaced, not kept beside the new one.
    near->GetComponent<ph::BoxCollider>()->SetSize({1.0f, 1.0f, 3.0f});
    const auto hit = ph::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_EQ(World().BodyCount(), 2u);
}

TEST_F(PhysicsTest, OverlapSphereFindsEachTouchingColliderOnce) {
    Box("A", {0.0f, 0.0f, 0.0f}, glm::vec3(1.0f), false);
    Box("B", {2.0f, 0.0f, 0.0f}, glm::vec3(1.0f), false);
    // Spans z = 1.5 to 2.5, so the sphere at z = 1 with radius 0.6 touches it as well as A; the
    // mask brings that case down to one.
    rt::GameObject* hidden = Box("Hidden", {0.0f, 0.0f, 2.0f}, glm::vec3(1.0f), false);
    hidden->SetLayer(rt::Layers::NameToLayer("Ignore Raycast"));
    struct Case {
        glm::vec3 center;
        float radius;
        size_t expected;
    };
    // A ends at x = 0.5 and B starts at 1.5, so a centre at x = 1 is 0.5 from both: radius 0.6
    // finds two, 0.4 none. The 0.1 sphere lies wholly inside A and still counts as touching.
    for (const Case& c : {Case{{0, 0, 0}, 0.1f, 1u}, Case{{1, 0, 0}, 0.6f, 2u}, Case{{1, 0, 0}, 0.4f, 0u},
                          Case{{0, 0, 1}, 0.6f, 1u}, Case{{0, 5, 0}, 1.0f, 0u}}) {
        std::vector<rt::Ref<ph::Collider>> found;
        EXPECT_EQ(ph::OverlapSphere(c.center, c.radius, rt::Layers::DefaultRaycastLayers, found), c.expected)
            << c.center.x << "," << c.center.z << " r " << c.radius;
    }
}

} // namespace
