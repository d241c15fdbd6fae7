// What the canvases hand to the renderer: quads in draw order, group alpha and tints multiplied in,
// camera canvases projected onto the screen; and canvases built from a template.
#include "UiFixture.h"

#include "rt/core/Template.h"
#include "rt/render/DrawList2D.h"
#include "rt/ui/CanvasDrawing.h"
#include "rt/ui/CanvasGroup.h"
#include "rt/ui/RectMask2D.h"
#include "rt/ui/Text.h"

namespace {

using testing_ui::UiTest;

// Gathers the quads of the canvases that exist at the time of the call. The list is new each time,
// so two calls in one test do not add up.
rt::render::DrawList2D Collect() {
    rt::render::DrawList2D list;
    rt::ui::detail::DrawCanvases(list);
    return list;
}

TEST_F(UiTest, CanvasesDrawBackToFrontWithGroupAlphaAndTint) {
    // The canvas that belongs in front is made first, so creation order alone would give the wrong
    // result.
    rt::ui::Canvas* top = MakeCanvas(2, "Top");
    rt::ui::Canvas* bottom = MakeCanvas(1, "Bottom");
    MakeImage(top->transform(), {0, 0, 10, 10}, "T")->SetColor({1, 0, 0, 1});
    rt::ui::Image* b1 = MakeImage(bottom->transform(), {0, 0, 10, 10}, "B1");
    b1->SetColor({0, 1, 0, 0.5f});
    MakeImage(bottom->transform(), {20, 0, 10, 10}, "B2")->SetColor({0, 0, 1, 1});
    auto* group = bottom->gameObject()->AddComponent<rt::ui::CanvasGroup>();
    group->SetAlpha(0.5f);
    // The tint multiplies the image's own colour, and the group's alpha multiplies the alpha on
    // top. For B1 green becomes 1 * 0.5 = 0.5 and alpha 0.5 * 1 * 0.5 = 0.25.
    b1->SetTint({0.5f, 0.5f, 0.5f, 1.0f});

    const auto list = Collect();
    ASSERT_EQ(list.QuadCount(), 3u);
    const auto& items = list.Items();
    EXPECT_EQ(items[0].vertices[0].color, glm::vec4(0, 0.5f, 0, 0.25f));
    // B2 has no tint, so the group changes its alpha alone. Top is outside the group and keeps
    // full alpha.
    EXPECT_EQ(items[1].vertices[0].color, glm::vec4(0, 0, 1, 0.5f));
    EXPECT_EQ(items[2].vertices[0].color, glm::vec4(1, 0, 0, 1));
    // Vertex 0 is the lower left corner and vertex 2 the upper right: the rectangle at 20, 0 of
    // size 10 x 10 runs from (20, 0) to (30, 10).
    EXPECT_EQ(items[1].vertices[0].position, glm::vec3(20, 0, 0));
    EXPECT_EQ(items[1].vertices[2].position, glm::vec3(30, 10, 0));

    group->SetAlpha(0.0f); // fully faded: nothing of it is drawn
    // What remains is the single quad of the Top canvas, which the group does not cover.
    EXPECT_EQ(Collect().QuadCount(), 1u);

    // The null renderer collects the same quads in the render phase.
    group->SetAlpha(1.0f);
    Frames(1);
    EXPECT_EQ(rt::render::RenderSystem::Active()->stats().quads, 3u);
}

TEST_F(UiTest, MasksClipAndCameraCanvasesAreProjectedToTheScreen) {
    rt::GameObject* camGo = rt::GameObject::Create("UICamera");
    auto* camera = camGo->AddComponent<rt::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(640.0f);
    // The far plane has to lie beyond the canvas plane, set below at a distance of 1000.
    camera->SetFarClipPlane(2000.0f);
    rt::ui::Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(rt::ui::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(1000.0f);
    rt::GameObject* view = MakeRect(canvas->transform(), {100, 100, 50, 50}, "View");
    view->AddComponent<rt::ui::RectMask2D>();
    // Twice as wide as the masked view, so its right half lies outside the mask.
    MakeImage(view->transform(), {0, 0, 100, 20}, "Wide");

    const auto list = Collect();
    ASSERT_EQ(list.QuadCount(), 1u);
    // A reference into the list, which therefore has to stay alive through the checks below.
    const auto& v = list.Items()[0].vertices;
    EXPECT_NEAR(v[0].position.x, 100.0f, 1e-2f);
    EXPECT_NEAR(v[0].position.y, 100.0f, 1e-2f);
    // The quad keeps its full size, 100 + 100 = 200 across and 100 + 20 = 120 up. The mask is not
    // cut into the corners but travels with the vertices as a clip rectangle.
    EXPECT_NEAR(v[2].position.x, 200.0f, 1e-2f);
    EXPECT_NEAR(v[2].position.y, 120.0f, 1e-2f);
    EXPECT_NEAR(v[0].clip.x, 100.0f, 1e-2f);
    // The clip's x is its left edge and its z the right edge: 100 + 50 = 150, where the view ends.
    EXPECT_NEAR(v[0].clip.z, 150.0f, 1e-2f);
}

TEST_F(UiTest, ATemplateBuildsACanvasWithItsFieldsAndReferences) {
    // An id names a component within the template, and a field refers to it with a leading #, as
    // targetGraphic does with okImage. Component types appear both with the rt. prefix and without
    // it.
    const char* json = R"({
      "name": "Screen",
      "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [720, 1280]},
      "components": [
        {"type": "rt.Canvas", "fields": {"renderMode": 0, "sortingOrder": 7, "sortingLayerName": "UI"}},
        {"type": "CanvasScaler", "fields": {"referenceResolution": [720, 1280], "matchWidthOrHeight": 0}},
        {"type": "GraphicRaycaster"},
        {"type": "CanvasGroup", "fields": {"alpha": 0.5}}
      ],
      "children": [
        {"name": "Ok",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                           "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
         "components": [
           {"type": "Image", "id": "okImage",
            "fields": {"color": [1, 0, 0, 1], "type": 3, "fillAmount": 0.5, "fillMethod": 0, "raycastTarget": true}},
           {"type": "Button", "id": "ok", "fields": {"interactable": true, "targetGraphic": "#okImage"}}
         ],
         "children": [
           {"name": "Label", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Text", "fields": {"text": "OK", "fontSize": 30, "alignment": 4}}]}
         ]}
      ]})";
    const std::shared_ptr<rt::Prefab> prefab = rt::LoadTemplate(json, "test screen");
    // These checks are fatal because the lines after them dereference the results.
    ASSERT_TRUE(prefab);
    rt::GameObject* screen = rt::Instantiate(*prefab);
    auto* canvas = screen->GetComponent<rt::ui::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder(), 7);
    EXPECT_EQ(canvas->sortingLayerName(), "UI");
    auto* button = screen->transform()->Find("Ok")->gameObject()->GetComponent<rt::ui::Button>();
    ASSERT_TRUE(button);
    // The reference must lead to the Image of this new instance, the one beside the button.
    EXPECT_EQ(button->targetGraphic(), screen->transform()->Find("Ok")->gameObject()->GetComponent<rt::ui::Image>());
    // Find accepts a path with slashes to reach a grandchild.
    EXPECT_EQ(screen->transform()->Find("Ok/Label")->gameObject()->GetComponent<rt::ui::Text>()->text(), "OK");

    int clicks = 0;
    button->AddClickListener([&] { ++clicks; });
    // The point lies inside the button, which spans 100 to 300 across and 100 to 180 up. The label
    // is stretched over the same area.
    Tap({150, 120}); // hits the label, which hands the click up to the button
    EXPECT_EQ(clicks, 1);
    const auto list = Collect();
    // One quad for the button's image and at least one for the label's letters.
    ASSERT_GE(list.QuadCount(), 2u);
    EXPECT_EQ(list.Items()[0].vertices[0].color, glm::vec4(1, 0, 0, 0.5f)) << "the group's alpha";
    // The image starts at 100 and is 200 wide; a fill of 0.5 ends it at 100 + 100 = 200 instead of
    // 300.
    EXPECT_NEAR(list.Items()[0].vertices[2].position.x, 200.0f, 1e-3f) << "half filled";
}

} // namespace
