#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/MathUtil.h"
#include "rt/core/RectTransform.h"

#include <functional>

using namespace testing_rt;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Conventions, PositiveYawTurnsRightAndPositivePitchTiltsDown) {
    ExpectNear(rt::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(rt::EulerToQuat({30, 0, 0}) * glm::vec3(0, 0, 1), {0, -0.5f, std::sqrt(3.0f) / 2});
    // Z applies first, then X, then Y.
    const glm::quat composed = rt::EulerToQuat({0, 90, 0}) * rt::EulerToQuat({45, 0, 0}) * rt::EulerToQuat({0, 0, 30});
    const glm::quat direct = rt::EulerToQuat({45, 90, 30});
    EXPECT_NEAR(std::abs(glm::dot(composed, direct)), 1.0f, 1e-5f);
}

TEST(Conventions, EulerAnglesRoundTripIntoTheZeroTo360Range) {
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, 200, 5}, {80, -45, 170}, {0, 0, 0}, {0, 359, 0}};
    for (const glm::vec3& e : cases) {
        const glm::vec3 back = rt::QuatToEuler(rt::EulerToQuat(e));
        const glm::quat again = rt::EulerToQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(again, rt::EulerToQuat(e))), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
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
    ExpectNear(child->transform()->position(), {3, 0, 0});
    ExpectNear(child->transform()->InverseTransformPoint(child->transform()->position()), {0, 0, 0});

    child->transform()->SetParent(nullptr, true);
    ExpectNear(child->transform()->position(), {3, 0, 0});
    ExpectNear(child->transform()->localScale(), {2, 2, 2});
    ExpectNear(child->transform()->forward(), {1, 0, 0});
    EXPECT_EQ(rt::SceneManager::ActiveScene().roots().back(), child);
}

TEST_F(TransformTest, RectTransformLaysOutFromAnchorsPivotAndSizeDelta) {
    rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
    canvas->rectTransform()->SetSizeDelta({720, 1280});
    rt::GameObject* bar = rt::GameObject::CreateUI("Bar", canvas->transform());
    rt::RectTransform* r = bar->rectTransform();
    // A bar stretched across the top, 100 px high, 20 px from the top edge.
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({-40, 100});
    r->SetAnchoredPosition({0, -20});
    EXPECT_EQ(r->rect(), (rt::Rect{-340, -100, 680, 100}));
    ExpectNear(r->localPosition(), {0, 640 - 20, 0});
    glm::vec3 corners[4];
    r->GetWorldCorners(corners);
    ExpectNear(corners[0], {-340, 520, 0});
    ExpectNear(corners[2], {340, 620, 0});
    // Resizing the canvas re-lays out the children.
    canvas->rectTransform()->SetSizeDelta({1000, 1000});
    EXPECT_FLOAT_EQ(r->rect().width, 960);
    ExpectNear(r->localPosition(), {0, 480, 0});
}

} // namespace

TEST_F(TransformTest, WorldPoseVersionChangesWithAnyChangeUpTheChainOnly) {
    rt::Transform* top = rt::GameObject::Create("Top")->transform();
    rt::Transform* middle = rt::GameObject::Create("Middle", top)->transform();
    rt::Transform* leaf = rt::GameObject::Create("Leaf", middle)->transform();
    rt::Transform* other = rt::GameObject::Create("Other")->transform(); // older stamp than the leaf's
    other->SetLocalPosition({5, 0, 0});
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
        EXPECT_EQ(leaf->worldPoseVersion() != before, c.touchesLeaf) << c.what;
    }
}
