// The hit-tester: draw order inside a canvas, sorting between canvases, and what lets rays through.
#include "UiFixture.h"

#include "rt/render/Camera.h"
#include "rt/ui/CanvasGroup.h"
#include "rt/ui/RectMask2D.h"

namespace {

using testing_ui::UiTest;

// Back covers 100 to 300 on both axes, Front 150 to 350, and BackChild, placed from Back's corner,
// 100 to 160. So (120, 120) meets Back and its child but lies left of Front, and (120, 280) meets
// Back alone.
TEST_F(UiTest, LaterSiblingsAndChildrenAreHitFirst) {
    rt::ui::Canvas* canvas = MakeCanvas();
    rt::ui::Image* back = MakeImage(canvas->transform(), {100, 100, 200, 200}, "Back");
    MakeImage(canvas->transform(), {150, 150, 200, 200}, "Front");
    MakeImage(back->transform(), {0, 0, 60, 60}, "BackChild");

    EXPECT_EQ(HitName({200, 200}), "Front");    // both overlap: the later sibling is on top
    EXPECT_EQ(HitName({120, 120}), "BackChild"); // a child is drawn over its parent
    EXPECT_EQ(HitName({120, 280}), "Back");
    EXPECT_EQ(HitName({50, 50}), "");

    // Moving Back last takes its whole subtree above Front. BackChild ends at 160, so at (200,
    // 200) Back itself is the answer.
    back->transform()->SetAsLastSibling();
    EXPECT_EQ(HitName({200, 200}), "Back");
}

// Low is created after High, so if creation order decided, the first check would already give
// InLow.
TEST_F(UiTest, CanvasesAreHitBySortingLayerThenOrderWhateverTheirCreationOrder) {
    rt::ui::Canvas* high = MakeCanvas(10, "High");
    rt::ui::Canvas* low = MakeCanvas(5, "Low");
    MakeImage(high->transform(), {0, 0, 100, 100}, "InHigh");
    MakeImage(low->transform(), {0, 0, 100, 100}, "InLow");
    EXPECT_EQ(HitName({50, 50}), "InHigh");

    low->SetSortingLayerName("UI"); // a higher sorting layer beats any order in a lower one
    EXPECT_EQ(HitName({50, 50}), "InLow");
    // With both canvases in the same layer again, the order decides: 10 against 5.
    high->SetSortingLayerName("UI");
    EXPECT_EQ(HitName({50, 50}), "InHigh");

    // Equal keys: the later canvas in the hierarchy is on top.
    low->SetSortingOrder(10);
    EXPECT_EQ(HitName({50, 50}), "InLow");
}

// Each step adds one canvas over the same 100 × 100 corner, so the name hit at (50, 50) shows
// which canvas sorts on top.
TEST_F(UiTest, AnOverlayIsAboveACameraCanvasAndANestedCanvasCanSortOnItsOwn) {
    rt::GameObject* camGo = rt::GameObject::Create("UICamera");
    auto* camera = camGo->AddComponent<rt::Camera>();
    camera->SetOrthographic(true);
    // The orthographic size is half the view height: 640 gives 1280 units, one for each pixel of
    // the 1280-pixel-high screen.
    camera->SetOrthographicSize(640.0f);
    rt::ui::Canvas* cameraCanvas = MakeCanvas(100, "CameraCanvas");
    cameraCanvas->SetRenderMode(rt::ui::RenderMode::ScreenSpaceCamera);
    cameraCanvas->SetWorldCamera(camera);
    cameraCanvas->SetPlaneDistance(1000.0f);
    rt::ui::Canvas* overlay = MakeCanvas(0, "Overlay");
    MakeImage(cameraCanvas->transform(), {0, 0, 100, 100}, "InCamera");
    MakeImage(overlay->transform(), {0, 0, 100, 100}, "InOverlay");
    // The camera canvas has order 100 and the overlay 0, so the render mode is compared before the
    // order.
    EXPECT_EQ(HitName({50, 50}), "InOverlay");

    // A nested canvas with its own order goes above the overlay's other content only by its order.
    rt::ui::Canvas* other = MakeCanvas(50, "Other");
    // Order 50 puts this canvas over the overlay, which gives the nested canvas something to beat
    // in the checks that follow.
    MakeImage(other->transform(), {0, 0, 100, 100}, "InOther");
    rt::GameObject* nested = MakeRect(overlay->transform(), {0, 0, 100, 100}, "Nested");
    auto* nestedCanvas = nested->AddComponent<rt::ui::Canvas>();
    MakeImage(nested->transform(), {0, 0, 100, 100}, "InNested");
    EXPECT_EQ(HitName({50, 50}), "InOther") << "a nested canvas without a hit-tester takes no rays";
    nested->AddComponent<rt::ui::GraphicRaycaster>();
    EXPECT_EQ(HitName({50, 50}), "InOther") << "without overrideSorting it sorts with its root (order 0)";
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(60);
    // The nested canvas now counts with its own 60 against Other's 50, although its root still has
    // order 0.
    EXPECT_EQ(HitName({50, 50}), "InNested");

    // A disabled camera hides its canvas from rays too.
    overlay->SetEnabled(false);
    // Switching off the overlay takes its nested canvas out too: with order 60 that one would
    // otherwise still win over InCamera.
    other->SetEnabled(false);
    EXPECT_EQ(HitName({50, 50}), "InCamera");
    camera->SetEnabled(false);
    EXPECT_EQ(HitName({50, 50}), "");
}

// Back stays under the tested points throughout, so a ray that is let through shows up as "Back"
// and not as a miss.
TEST_F(UiTest, RaysPassThroughNonTargetsAndWhatIsMaskedOrInactive) {
    rt::ui::Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), {0, 0, 400, 400}, "Back");
    rt::ui::Image* overlay = MakeImage(canvas->transform(), {0, 0, 400, 400}, "Overlay");
    overlay->SetRaycastTarget(false);
    EXPECT_EQ(HitName({100, 100}), "Back");

    // The viewport has no graphic of its own; it clips its child. Masked is 400 wide and high but
    // can be hit only in the 200 × 200 of the mask, so (300, 300) falls through although it is
    // inside Masked's own rectangle.
    rt::GameObject* viewport = MakeRect(canvas->transform(), {0, 0, 200, 200}, "Viewport");
    viewport->AddComponent<rt::ui::RectMask2D>();
    MakeImage(viewport->transform(), {0, 0, 400, 400}, "Masked");
    EXPECT_EQ(HitName({100, 100}), "Masked");
    EXPECT_EQ(HitName({300, 300}), "Back") << "outside the mask the child is not hit";

    viewport->SetActive(false);
    EXPECT_EQ(HitName({100, 100}), "Back");
    // Back is still active and still a target here, but without its hit-tester the canvas answers
    // no ray.
    canvas->gameObject()->GetComponent<rt::ui::GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(HitName({100, 100}), "");
}

TEST_F(UiTest, RotatedAndScaledGraphicsAreHitWhereTheyShow) {
    rt::ui::Canvas* canvas = MakeCanvas();
    rt::ui::Image* image = MakeImage(canvas->transform(), {300, 600, 200, 40}, "Bar");
    rt::RectTransform* rt = image->rectTransform();
    // The position is set after the pivot because it places the pivot point: with the pivot in the
    // middle, the turn and the scaling below leave the centre at (400, 620).
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({400, 620}); // centred on (400, 620)
    // 90 to the right of the centre, inside the half width of 100.
    EXPECT_EQ(HitName({490, 620}), "Bar");
    rt->SetLocalEulerAngles({0.0f, 0.0f, 90.0f}); // now 40 wide and 200 tall
    // After the quarter turn the half width is 20, so 90 to the right misses, while 90 upwards is
    // inside the new half height of 100.
    EXPECT_EQ(HitName({490, 620}), "");
    EXPECT_EQ(HitName({400, 710}), "Bar");
    // Half scale leaves 10 by 50 around the centre: (400, 710) is 90 up and misses, (400, 660) is
    // 40 up and hits.
    rt->SetLocalScale({0.5f, 0.5f, 1.0f});
    EXPECT_EQ(HitName({400, 710}), "");
    EXPECT_EQ(HitName({400, 660}), "Bar");
}

// Front sits under two groups, Panel's and Inner's, and Behind is an earlier sibling of Panel.
// Reading "Behind" therefore means that the groups let the ray through.
TEST_F(UiTest, GroupsThatDoNotBlockRaysLetThemThroughUnlessANestedGroupIgnoresThem) {
    rt::ui::Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), {0, 0, 400, 400}, "Behind");
    rt::GameObject* panel = MakeRect(canvas->transform(), {0, 0, 400, 400}, "Panel");
    auto* outer = panel->AddComponent<rt::ui::CanvasGroup>();
    rt::GameObject* inner = MakeRect(panel->transform(), {0, 0, 400, 400}, "Inner");
    auto* innerGroup = inner->AddComponent<rt::ui::CanvasGroup>();
    MakeImage(inner->transform(), {0, 0, 400, 400}, "Front");

    outer->SetAlpha(0.0f);
    EXPECT_EQ(HitName({10, 10}), "Front") << "alpha does not matter to rays";
    outer->SetBlocksRaycasts(false);
    EXPECT_EQ(HitName({10, 10}), "Behind");
    // Cut off from the outer group, the inner one decides alone, and it blocks rays unless told
    // otherwise.
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_EQ(HitName({10, 10}), "Front");
    innerGroup->SetBlocksRaycasts(false);
    EXPECT_EQ(HitName({10, 10}), "Behind");
    innerGroup->SetEnabled(false); // a disabled group counts for nothing: the outer one rules again
    EXPECT_EQ(HitName({10, 10}), "Behind");
    // The inner group still has blocksRaycasts off, so a hit on Front shows that a disabled
    // group's own setting is skipped as well, not just its ignore flag.
    outer->SetBlocksRaycasts(true);
    EXPECT_EQ(HitName({10, 10}), "Front");
}

} // namespace
