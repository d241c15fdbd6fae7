// Canvas scaling: the scale factor for a few screens, and a 720 × 1280 layout on other screens.
#include "UiFixture.h"

namespace {

using rt::ui::CanvasScaler;
using rt::ui::ScreenMatchMode;

TEST(CanvasScaler, ScaleFactorForScreens) {
    const glm::vec2 reference(720, 1280);
    struct Case {
        glm::vec2 screen;
        ScreenMatchMode mode;
        float match;
        float scale;
    };
    // Matching blends the logarithms of the two ratios. For 1440 x 640 the ratios are 2 and 0.5,
    // with base 2 logarithms 1 and -1; halfway is 0, a scale of 1, where a plain average would
    // give 1.25. Expand takes the smaller ratio and Shrink the larger, 1 and 2 for 1440 x 1280.
    const Case cases[] = {
        {{720, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
        {{1080, 1920}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.5f},
        {{720, 1600}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},   // taller phone, matched by width
        {{720, 1600}, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.25f},  // matched by height
        {{1440, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {{1440, 640}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},  // the logarithmic blend
        {{1440, 1280}, ScreenMatchMode::Expand, 0.0f, 1.0f},
        {{1440, 1280}, ScreenMatchMode::Shrink, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CanvasScaler::ScaleWithScreenSize(c.screen, reference, c.mode, c.match), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode) << " match " << c.match;
    }
    // A screen without size falls back to a scale of 1, as the logarithm of a zero ratio has no
    // usable value.
    EXPECT_EQ(CanvasScaler::ScaleWithScreenSize({0, 0}, reference, ScreenMatchMode::MatchWidthOrHeight, 0.0f), 1.0f);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ScaledCanvasTest : public testing_ui::UiTest {};

TEST_F(ScaledCanvasTest, AReferenceLayoutFitsOtherScreens) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{720, 1280}, Case{1080, 1920}, Case{360, 640}, Case{720, 1600}}) {
        // The size is set before the canvas is made, and the frame run below comes before the
        // scale is checked.
        rt::Screen::SetSize(c.width, c.height);
        rt::ui::Canvas* canvas = MakeCanvas();
        // A button in the middle of the reference layout, anchored to the centre.
        rt::GameObject* go = rt::GameObject::CreateUI("Middle", canvas->transform());
        go->AddComponent<rt::ui::Image>();
        go->rectTransform()->SetSizeDelta({100, 100});
        Frames(1);
        // The canvas is expected to match by width, so the height has no part in the scale: 1080 /
        // 720 = 1.5, and 720 x 1600 stays at 1.
        const float scale = static_cast<float>(c.width) / 720.0f;
        EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-5f);
        const rt::Rect root = canvas->gameObject()->rectTransform()->rect();
        EXPECT_NEAR(root.width, 720.0f, 1e-3f);
        // The root is measured in canvas units. Its width stays 720 while its height follows the
        // screen: 1920 / 1.5 = 1280, but 1600 / 1 = 1600 on the taller one.
        EXPECT_NEAR(root.height, static_cast<float>(c.height) / scale, 1e-3f);
        const glm::vec2 centre(c.width * 0.5f, c.height * 0.5f);
        // The button reaches 50 units to each side of the centre, so 49 hits and 51 misses. At a
        // scale of 1.5 these are 73.5 and 76.5 pixels.
        EXPECT_EQ(HitName(centre + glm::vec2(49.0f * scale, 0.0f)), "Middle") << c.width << "x" << c.height;
        EXPECT_EQ(HitName(centre + glm::vec2(51.0f * scale, 0.0f)), "") << c.width << "x" << c.height;
        rt::Destroy(canvas->gameObject());
        // Runs a frame after Destroy so that the next screen starts without this canvas.
        Frames(1);
    }
}

TEST_F(ScaledCanvasTest, ACameraCanvasIsHitWhereAnOverlayWouldBe) {
    struct Case {
        bool orthographic;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        rt::GameObject* camGo = rt::GameObject::Create("UICamera");
        // Moved and turned away from the origin, so the hits come out right only if the canvas
        // follows its camera.
        camGo->transform()->SetPosition({5.0f, -3.0f, 40.0f});
        camGo->transform()->SetEulerAngles({0.0f, 30.0f, 0.0f});
        auto* camera = camGo->AddComponent<rt::Camera>();
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(640.0f);
        camera->SetFarClipPlane(2000.0f);
        rt::ui::Canvas* canvas = MakeCanvas();
        canvas->SetRenderMode(rt::ui::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->SetPlaneDistance(1000.0f);
        MakeImage(canvas->transform(), {100, 200, 50, 60}, "Box");
        // The box covers 100 to 150 across and 200 to 260 up; the four points lie one pixel inside
        // or outside its edges.
        EXPECT_EQ(HitName({101, 201}), "Box");
        EXPECT_EQ(HitName({149, 259}), "Box");
        EXPECT_EQ(HitName({151, 230}), "");
        EXPECT_EQ(HitName({120, 199}), "");
        const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop({120, 230});
        ASSERT_TRUE(hit.isValid());
        EXPECT_EQ(hit.camera.Get(), camera);
        // The distance is the plane's depth along the view. In the perspective case a slanted ray
        // to this off-centre point would be longer than 1000.
        EXPECT_NEAR(hit.distance, 1000.0f, 0.05f);
        rt::Destroy(canvas->gameObject());
        rt::Destroy(camGo);
        Frames(1);
    }
}

} // namespace
