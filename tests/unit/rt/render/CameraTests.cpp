/*
 * Checks the camera's conversions between world and screen, its layer mask, and the order in which
 * cameras render. The expected numbers rest on a screen of 720 by 1280 pixels with its origin at
 * the bottom left, and on an unturned camera looking along +Z with +Y up. A screen point's z is
 * the distance in front of the camera along its forward axis, which lets ScreenToWorldPoint undo
 * WorldToScreenPoint. Most tests only ask the camera for values; the last one draws a frame and
 * reads its plan.
 */
#include "RenderFixture.h"

#include <glm/gtc/constants.hpp>

using namespace testing_render;

namespace {

// Each component is compared on its own with an absolute tolerance, so a failure shows which axis
// is off. The same tolerance covers pixels and world units.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public RenderTest {};

// Layers run from 0 to 31. Layers -1 and 32 must be refused even by a full mask, and need a range
// check before the bit test, since C++ leaves a shift by such a count undefined.
TEST_F(CameraTest, CullingMaskSelectsLayersByBit) {
    struct Case {
        uint32_t mask;
        int layer;
        bool drawn;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 0, true}, {0xFFFFFFFFu, 31, true}, {1u << 5, 5, true},   {1u << 5, 0, false},
        {0u, 0, false},         {~(1u << 2), 2, false},  {1u << 31, 31, true}, {0xFFFFFFFFu, 32, false},
        {0xFFFFFFFFu, -1, false},
    };
    rt::Camera* camera = MakeCamera();
    for (const Case& c : cases) {
        camera->SetCullingMask(c.mask);
        EXPECT_EQ(camera->RendersLayer(c.layer), c.drawn) << "mask " << c.mask << " layer " << c.layer;
    }
}

TEST_F(CameraTest, PerspectiveMapsTheViewFrustumOntoTheScreen) {
    rt::Camera* camera = MakeCamera({0.0f, 0.0f, 0.0f});
    camera->SetFieldOfView(60.0f);
    const float d = 10.0f;
    // The field of view is the vertical angle, so half of 60 degrees spans the upper half: 10 *
    // tan(30°) is about 5.77.
    const float halfHeight = d * std::tan(glm::radians(30.0f));
    // The width follows from the screen's shape: 5.77 * 720 / 1280 is about 3.25.
    const float halfWidth = halfHeight * 720.0f / 1280.0f;
    // Straight ahead is the screen's centre; z reads back as the distance in front.
    ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, d}), {360.0f, 640.0f, d});
    // The frustum's edges are the screen's edges; +Y is up the screen, +X to the right.
    ExpectNear(camera->WorldToScreenPoint({0.0f, halfHeight, d}), {360.0f, 1280.0f, d});
    ExpectNear(camera->WorldToScreenPoint({halfWidth, -halfHeight, d}), {720.0f, 0.0f, d});
    ExpectNear(camera->WorldToScreenPoint({-halfWidth, 0.0f, d}), {0.0f, 640.0f, d});
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    rt::Camera* camera = MakeCamera({0.0f, 0.0f, -5.0f});
    camera->SetOrthographic(true);
    // 640 units for the upper half of a 1280 pixel screen.
    camera->SetOrthographicSize(640.0f); // one world unit per pixel
    ExpectNear(camera->WorldToScreenPoint({0.0f, 640.0f, 0.0f}), {360.0f, 1280.0f, 5.0f});
    // Depth does not shrink the offset here: x = -360 meets the left edge at distance 25 just as
    // it would at 5.
    ExpectNear(camera->WorldToScreenPoint({-360.0f, -640.0f, 20.0f}), {0.0f, 0.0f, 25.0f});
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    // Perspective needs the point's z to scale x and y back, while orthographic needs it for the
    // depth alone, so both are tried.
    for (const bool ortho : {false, true}) {
        rt::Camera* camera = MakeCamera({1.0f, 2.0f, -3.0f}, {20.0f, 35.0f, 5.0f});
        camera->SetOrthographic(ortho);
        for (const glm::vec3 p : {glm::vec3(0.5f, 1.0f, 4.0f), glm::vec3(-3.0f, 0.0f, 9.0f), glm::vec3(2.0f, 5.0f, 2.0f)}) {
            const glm::vec3 screen = camera->WorldToScreenPoint(p);
            ExpectNear(camera->ScreenToWorldPoint(screen), p, 2e-3f);
        }
    }
}

// A quarter turn about Y takes forward from +Z to +X, and one about X takes it to -Y.
TEST_F(CameraTest, ViewFollowsTheEulerConvention) {
    // A positive Y angle turns the view right: a point to the right comes to the centre.
    rt::Camera* turned = MakeCamera({0.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f});
    ExpectNear(turned->WorldToScreenPoint({10.0f, 0.0f, 0.0f}), {360.0f, 640.0f, 10.0f});
    // A positive X angle tilts it down: a point below comes to the centre.
    rt::Camera* tilted = MakeCamera({0.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f});
    ExpectNear(tilted->WorldToScreenPoint({0.0f, -10.0f, 0.0f}), {360.0f, 640.0f, 10.0f});
}

TEST_F(CameraTest, RayThroughTheCentreRunsAlongForward) {
    rt::Camera* camera = MakeCamera({0.0f, 1.6f, -12.0f}, {10.0f, 0.0f, 0.0f});
    const rt::ViewRay ray = camera->ScreenPointToRay({360.0f, 640.0f});
    ExpectNear(ray.direction, camera->transform()->forward());
    // The ray starts on the near plane, not at the camera: its origin lies nearClipPlane() ahead,
    // measured along forward.
    EXPECT_NEAR(glm::dot(ray.origin - camera->transform()->position(), camera->transform()->forward()), camera->nearClipPlane(), 1e-4f);
}

TEST_F(CameraTest, LensShiftMovesThePictureWithoutTurningTheView) {
    // Shifted a fifth of the height up and a tenth of the width left: straight ahead lands there,
    // the frustum keeps its size, and rays and screen-to-world points follow.
    for (const bool ortho : {false, true}) {
        rt::Camera* camera = MakeCamera({1.0f, 2.0f, -3.0f}, {20.0f, 35.0f, 0.0f});
        camera->SetOrthographic(ortho);
        camera->SetLensShift({-0.1f, 0.2f});
        const rt::Transform* t = camera->transform();
        // The shift is a fraction of the view added to its middle: (0.5 - 0.1) * 720 = 288 and
        // (0.5 + 0.2) * 1280 = 896.
        EXPECT_NEAR(camera->ViewCentre().x, 288.0f, 1e-3f);
        EXPECT_NEAR(camera->ViewCentre().y, 896.0f, 1e-3f);
        ExpectNear(camera->WorldToScreenPoint(t->position() + t->forward() * 10.0f), {288.0f, 896.0f, 10.0f});
        // Half the view's height at distance 10, from the default lens: size 5 when orthographic,
        // 60 degrees otherwise.
        const glm::vec3 up = t->position() + t->forward() * 10.0f + t->up() * (ortho ? 5.0f : 10.0f * std::tan(glm::radians(30.0f)));
        // 896 + 640 = 1536 lies above the screen's top edge, so the conversion must not clamp to
        // the screen.
        EXPECT_NEAR(camera->WorldToScreenPoint(up).y, 896.0f + 640.0f, 1e-2f) << "half the view's height above the centre";
        ExpectNear(camera->ScreenPointToRay(camera->ViewCentre()).direction, t->forward());
        for (const glm::vec3 p : {glm::vec3(0.5f, 1.0f, 4.0f), glm::vec3(-3.0f, 0.0f, 9.0f)}) {
            ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p, 2e-3f);
        }
    }
}

TEST_F(CameraTest, ViewportRectPlacesTheCameraOnPartOfTheScreen) {
    rt::Camera* camera = MakeCamera({0.0f, 0.0f, 0.0f});
    // The rect is given in fractions of the screen: the right half, lower half.
    camera->SetRect({0.5f, 0.0f, 0.5f, 0.5f});
    EXPECT_EQ(camera->pixelRect(), (rt::Rect{360.0f, 0.0f, 360.0f, 640.0f}));
    // The middle of that part: 360 + 180 and 0 + 320.
    ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, 10.0f}), {540.0f, 320.0f, 10.0f});
}

TEST_F(CameraTest, CamerasRenderByDepthAndMainIsTheTaggedOne) {
    rt::Camera* a = MakeCamera();
    rt::Camera* b = MakeCamera();
    rt::Camera* c = MakeCamera();
    a->SetDepth(5.0f);
    b->SetDepth(-1.0f);
    c->SetDepth(5.0f);
    // Lowest depth first; a and c tie at 5 and keep their creation order.
    EXPECT_EQ(rt::Camera::allCameras(), (std::vector<rt::Camera*>{b, a, c}));
    // Without a tagged camera there is no fallback to another one.
    EXPECT_EQ(rt::Camera::main(), nullptr);
    c->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(rt::Camera::main(), c);
    // Disabling takes the camera out of both the list and the search for the main one, though it
    // keeps its tag.
    c->SetEnabled(false);
    EXPECT_EQ(rt::Camera::main(), nullptr);
    EXPECT_EQ(rt::Camera::allCameras(), (std::vector<rt::Camera*>{b, a}));
}

TEST_F(CameraTest, EachCameraDrawsOnlyTheLayersOfItsMask) {
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    auto material = rt::Material::Create();
    rt::Camera* world = MakeCamera();
    world->SetCullingMask(1u << 0);
    rt::Camera* ui = MakeCamera();
    ui->SetCullingMask(1u << 5);
    // Fixes the order of the plan, so that index 1 below is this camera.
    ui->SetDepth(1.0f);
    for (int i = 0; i < 3; ++i) MakeRenderer(cube, material, {static_cast<float>(i), 0.0f, 0.0f}, 0);
    MakeRenderer(cube, material, {0.0f, 1.0f, 0.0f}, 5);
    RenderOnce();
    const auto& plan = rt::render::RenderSystem::Active()->lastPlan();
    ASSERT_EQ(plan.cameras.size(), 2u);
    EXPECT_EQ(plan.cameras[0].instances.size(), 3u);
    EXPECT_EQ(plan.cameras[1].instances.size(), 1u);
}

} // namespace
