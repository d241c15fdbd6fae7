/*
 * Pins down the conventions for angles, the way transforms combine through their parents, and the
 * layout of UI rectangles. A rectangle's local position follows from its parent's rect, its
 * anchors, its pivot and its anchored position; when a position is written directly, the anchored
 * position has to be recomputed so that the next layout arrives at the same place. The last test
 * watches the version number that tells whether a transform's world pose may have changed. The
 * expected UI figures rest on parents whose pivot is at their centre.
 */
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/MathUtil.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Template.h"

#include <functional>

using namespace testing_rt;

namespace {

// The tolerance is absolute and applies to each component by itself. Around 640, a value used in
// the UI tests, neighbouring floats are about 0.00006 apart, so the default allows little more
// than one step there.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Conventions, PositiveYawTurnsRightAndPositivePitchTiltsDown) {
    // Forward is +Z. A yaw of 90 turns it to +X, and a pitch of 30 gives y = -sin 30 = -0.5 and z
    // = cos 30, about 0.866.
    ExpectNear(rt::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(rt::EulerToQuat({30, 0, 0}) * glm::vec3(0, 0, 1), {0, -0.5f, std::sqrt(3.0f) / 2});
    // Z applies first, then X, then Y.
    const glm::quat composed = rt::EulerToQuat({0, 90, 0}) * rt::EulerToQuat({45, 0, 0}) * rt::EulerToQuat({0, 0, 30});
    const glm::quat direct = rt::EulerToQuat({45, 90, 30});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(composed, direct)), 1.0f, 1e-5f);
}

TEST(Conventions, EulerAnglesRoundTripIntoTheZeroTo360Range) {
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, 200, 5}, {80, -45, 170}, {0, 0, 0}, {0, 359, 0}};
    for (const glm::vec3& e : cases) {
        // Several sets of angles describe one rotation, so {80, -45, 170} need not come back as
        // the same numbers. The rotations are compared instead, and the angles only for their
        // range, which excludes 360 itself.
        const glm::vec3 back = rt::QuatToEuler(rt::EulerToQuat(e));
        const glm::quat again = rt::EulerToQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(again, rt::EulerToQuat(e))), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Here the angles themselves are compared: -10 comes back as 350, while 200 and 5 are already
    // in range.
    ExpectNear(rt::QuatToEuler(rt::EulerToQuat({-10, 200, 5})), {350, 200, 5}, 1e-3f);
}

class TransformTest : public RuntimeTest {};

TEST_F(TransformTest, WorldValuesComposeThroughParentsAndSurviveReparenting) {
    rt::GameObject* parent = rt::GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({1, 0, 0});
    parent->transform()->SetLocalEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    rt::GameObject* child = rt::GameObject::Create("Child", parent->transform());
    child->transform()->SetLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the yaw to (2, 0, 0) and
    // moved by the parent's (1, 0, 0).
    ExpectNear(child->transform()->position(), {3, 0, 0});
    ExpectNear(child->transform()->InverseTransformPoint(child->transform()->position()), {0, 0, 0});

    // With true the world pose is kept, so the former parent's scale of 2 and its turn must pass
    // into the child's own local values.
    child->transform()->SetParent(nullptr, true);
    ExpectNear(child->transform()->position(), {3, 0, 0});
    ExpectNear(child->transform()->localScale(), {2, 2, 2});
    ExpectNear(child->transform()->forward(), {1, 0, 0});
    EXPECT_EQ(rt::SceneManager::ActiveScene().roots().back(), child);
}

TEST_F(TransformTest, RectTransformLaysOutFromAnchorsPivotAndSizeDelta) {
    rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
    // With its pivot at the centre, this rect runs from (-360, -640) to (360, 640), so its top
    // edge is at 640.
    canvas->rectTransform()->SetSizeDelta({720, 1280});
    rt::GameObject* bar = rt::GameObject::CreateUI("Bar", canvas->transform());
    rt::RectTransform* r = bar->rectTransform();
    // A bar stretched across the top, 100 px high, 20 px from the top edge.
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 1});
    // The size delta is added to the distance between the anchors. Across, the anchors span all
    // 720, so the width is 720 - 40 = 680; upwards they coincide, so the height is the 100 itself.
    r->SetSizeDelta({-40, 100});
    r->SetAnchoredPosition({0, -20});
    // The rect is given relative to the pivot: x starts at -0.5 * 680 = -340, and y at -100
    // because the pivot is on the top edge.
    EXPECT_EQ(r->rect(), (rt::Rect{-340, -100, 680, 100}));
    ExpectNear(r->localPosition(), {0, 640 - 20, 0});
    glm::vec3 corners[4];
    r->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the upper right. The top lies at 640 - 20 = 620 and
    // the bottom 100 below it.
    ExpectNear(corners[0], {-340, 520, 0});
    ExpectNear(corners[2], {340, 620, 0});
    // Resizing the canvas re-lays out the children.
    canvas->rectTransform()->SetSizeDelta({1000, 1000});
    // The width is now 1000 - 40 = 960, and the pivot sits 20 below the new top edge at 500.
    EXPECT_FLOAT_EQ(r->rect().width, 960);
    ExpectNear(r->localPosition(), {0, 480, 0});
}

TEST_F(TransformTest, AWrittenPositionOfARectInARectMovesItThereAndLaterLayoutsKeepIt) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot;
        float parentScale;
        std::function<void(rt::RectTransform*)> write;
        glm::vec3 local, world;  // where the element's pivot is afterwards
        // The local position minus the anchor point, which lies between the two anchors at the
        // fraction given by the pivot. For the case along the top, that point is x = -200 + 0.2 *
        // 400 = -120 and y = 150, so a local position of (0, 0) gives (120, -150).
        glm::vec2 anchored;
    };
    // The panel is 400 x 300 with its pivot at its centre: its rect runs from (-200, -150).
    const Case cases[] = {
        {"anchors together at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f,
         [](rt::RectTransform* r) { r->SetLocalPosition({30, -40, 5}); }, {30, -40, 5}, {30, -40, 5}, {30, -40}},
        {"anchors together at a corner", {0, 0}, {0, 0}, {0.5f, 0.5f}, 1.0f,
         [](rt::RectTransform* r) { r->SetLocalPosition({10, 20, 0}); }, {10, 20, 0}, {10, 20, 0}, {210, 170}},
        {"anchors apart, stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, 1.0f,
         [](rt::RectTransform* r) { r->SetLocalPosition({-15, 25, 0}); }, {-15, 25, 0}, {-15, 25, 0}, {-15, 25}},
        {"anchors apart along the top, pivot off centre", {0, 1}, {1, 1}, {0.2f, 0.8f}, 1.0f,
         [](rt::RectTransform* r) { r->SetLocalPosition({0, 0, 0}); }, {0, 0, 0}, {0, 0, 0}, {120, -150}},
        {"a world position in a parent scaled twice", {1, 0}, {1, 0}, {0, 1}, 2.0f,
         [](rt::RectTransform* r) { r->SetPosition({100, 50, 0}); }, {50, 25, 0}, {100, 50, 0}, {-150, 175}},
        {"a translation with anchors apart", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, 1.0f,
         [](rt::RectTransform* r) { r->Translate({10, 0, 0}); }, {10, -75, 0}, {10, -75, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
        canvas->rectTransform()->SetSizeDelta({720, 1280});
        rt::RectTransform* panel = rt::GameObject::CreateUI("Panel", canvas->transform())->rectTransform();
        panel->SetSizeDelta({400, 300});
        // The panel stays at the world origin, so world and local positions differ by this factor
        // alone: with scale 2, world (100, 50) is local (50, 25).
        panel->SetLocalScale(glm::vec3(c.parentScale));
        rt::RectTransform* r = rt::GameObject::CreateUI("Element", panel)->rectTransform();
        r->SetAnchorMin(c.anchorMin);
        r->SetAnchorMax(c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta({40, 20});

        // Anchors, pivot and size must be set before this, because the anchored position is worked
        // out from the anchors and pivot in force when the position is written.
        c.write(r);
        ExpectNear(r->localPosition(), c.local);
        ExpectNear(r->position(), c.world);
        EXPECT_NEAR(r->anchoredPosition().x, c.anchored.x, 1e-4f);
        EXPECT_NEAR(r->anchoredPosition().y, c.anchored.y, 1e-4f);
        // Layouts from above and of the element itself leave it where it was put.
        panel->SetSizeDelta(panel->sizeDelta());
        // Resizing moves the edges around the pivot, and the pivot is what localPosition
        // describes, so it must not change.
        r->SetSizeDelta({60, 30});
        ExpectNear(r->localPosition(), c.local);
        ExpectNear(r->position(), c.world);
        rt::Destroy(canvas);
    }
}

TEST_F(TransformTest, AReparentedOrCopiedRectKeepsItsAnchoredPositionInItsNewParent) {
    rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
    canvas->rectTransform()->SetSizeDelta({720, 1280});
    rt::RectTransform* small = rt::GameObject::CreateUI("Small", canvas->transform())->rectTransform();
    small->SetSizeDelta({100, 100});
    rt::RectTransform* large = rt::GameObject::CreateUI("Large", canvas->transform())->rectTransform();
    large->SetSizeDelta({500, 500});
    rt::RectTransform* r = rt::GameObject::CreateUI("Element", small)->rectTransform();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetAnchoredPosition({5, 5});
    // Both anchors are at the lower left corner of Small, (-50, -50), and the anchored position
    // adds (5, 5).
    ExpectNear(r->localPosition(), {-45, -45, 0});

    rt::RectTransform* copy = rt::Instantiate(r, large);
    EXPECT_EQ(copy->anchoredPosition(), glm::vec2(5, 5));
    // The same offset from the corner of Large at (-250, -250) gives -245.
    ExpectNear(copy->localPosition(), {-245, -245, 0});
    r->SetParent(large, true);
    EXPECT_EQ(r->anchoredPosition(), glm::vec2(5, 5)) << "laid out from its anchors, not kept in place";
    ExpectNear(r->localPosition(), {-245, -245, 0});
}

TEST_F(TransformTest, APositionInATemplatesRectPlacesItWithTheRectsOwnAnchors) {
    auto prefab = rt::LoadTemplate(R"({"name": "Panel", "rectTransform": {"sizeDelta": [400, 300]}, "children": [
        {"name": "Element", "rectTransform": {"position": [10, 20, 3], "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 1]}}]})",
                                   "panel");
    ASSERT_TRUE(prefab);
    rt::GameObject* panel = rt::Instantiate(*prefab);
    const rt::RectTransform* r = panel->transform()->Find("Element")->gameObject()->rectTransform();
    ExpectNear(r->localPosition(), {10, 20, 3});
    // "position" stands before the anchors in the text but must be converted with them. The anchor
    // point is the panel's corner at (-200, -150), so local (10, 20) becomes (210, 170).
    EXPECT_EQ(r->anchoredPosition(), glm::vec2(210, 170));
}

} // namespace

TEST_F(TransformTest, WorldPoseVersionChangesWithAnyChangeUpTheChainOnly) {
    rt::Transform* top = rt::GameObject::Create("Top")->transform();
    rt::Transform* middle = rt::GameObject::Create("Middle", top)->transform();
    rt::Transform* leaf = rt::GameObject::Create("Leaf", middle)->transform();
    rt::Transform* other = rt::GameObject::Create("Other")->transform(); // older stamp than the leaf's
    other->SetLocalPosition({5, 0, 0});
    // The cases run in order on the same objects and build on each other: the last one expects no
    // change only because the case before it took the leaf away from the old chain.
    const struct {
        const char* what;
        std::function<void()> change;
        bool touchesLeaf;
    } cases[] = {
        {"an unrelated object moves", [&] { other->SetLocalPosition({6, 0, 0}); }, false},
        {"the leaf's own scale", [&] { leaf->SetLocalScale({2, 2, 2}); }, true},
        {"the parent turns", [&] { middle->SetLocalEulerAngles({0, 45, 0}); }, true},
        {"the grandparent moves", [&] { top->SetPosition({0, 1, 0}); }, true},
        {"a child of the leaf is made", [&] { rt::GameObject::Create("Below", leaf); }, false},
        {"the leaf moves under an older parent", [&] { leaf->SetParent(other, false); }, true},
        {"the old chain moves", [&] { top->SetLocalPosition({0, 9, 0}); }, false},
    };
    for (const auto& c : cases) {
        const uint64_t before = leaf->worldPoseVersion();
        c.change();
        // Tests only whether the number differs, not by how much or in which direction, so callers
        // should compare versions for equality.
        EXPECT_EQ(leaf->worldPoseVersion() != before, c.touchesLeaf) << c.what;
    }
}
