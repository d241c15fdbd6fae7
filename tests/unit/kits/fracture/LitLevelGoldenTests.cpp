// A level as the player sees it, drawn by the GL back end offscreen (Mesa's llvmpipe on CI): the
// game's arena (its sun with a shadow map, the surface set, the textured ground fading into the
// horizon) and the brick wall of level 1, standing and then a moment after shots cut its foot,
// while its loose pieces fall. Golden images in tests/data/golden/; WRECKONING_UPDATE_GOLDEN=1
// rewrites them from what this machine draws. Skipped when no offscreen GL context can be made.
#include "FractureSceneFixture.h"

#include "rt/app/Window.h"
#include "rt/core/Paths.h"
#include "rt/core/Template.h"
#include "rt/render/Camera.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/Image.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Screen.h"
#include "rt/render/SurfaceSet.h"

#include <cstdlib>

namespace kits::fracture::testing {
namespace {

const std::filesystem::path kGoldenDir = std::filesystem::path(WRECKONING_TEST_DATA) / "golden";

class LitLevelTest : public FractureSceneTest {
protected:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;

    static void SetUpTestSuite() {
        s_screen = rt::Screen::size();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        rt::Screen::SetSize(kWidth, kHeight);
        rt::WindowSettings settings;
        settings.offscreen = true;
        std::string fault;
        s_window = rt::Window::Open(settings, fault);
        if (s_window) s_gl = rt::render::GlRenderer::Create(*s_window, fault);
        if (!s_gl) s_fault = fault;
    }
    static void TearDownTestSuite() {
        s_gl.reset();
        s_window.reset();
        rt::Screen::SetSize(s_screen.x, s_screen.y);
    }
    void SetUp() override {
        FractureSceneTest::SetUp();
        if (!s_gl) GTEST_SKIP() << "no offscreen OpenGL context here: " << s_fault;
        rt::Screen::SetSize(kWidth, kHeight);
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    }
    void TearDown() override {
        rt::render::RenderSystem::Uninstall();
        FractureSceneTest::TearDown();
    }

    // The arena, the wall of level 1 where the model pivot puts it and the player's camera.
    Connectivity* BuildLevel() {
        auto arena = rt::Resources::Load<rt::Prefab>("Prefabs/Environment/Arena");
        EXPECT_TRUE(arena);
        if (!arena) return nullptr;
        rt::Instantiate(*arena);
        rt::GameObject* go = rt::GameObject::Create("Camera");
        go->transform()->SetPosition({-2.5f, 1.6f, -11.0f});
        go->transform()->SetEulerAngles({-2.0f, 12.0f, 0.0f});
        camera = go->AddComponent<rt::Camera>();
        camera->SetFieldOfView(60.0f);
        camera->SetFarClipPlane(300.0f);
        camera->SetClearFlags(rt::CameraClearFlags::Skybox);
        return MakeModel(LevelAsset("Model01"));
    }

    rt::Image Shoot() {
        s_gl->RenderFrame();
        rt::Image image;
        std::string reason;
        EXPECT_TRUE(s_gl->Capture(image, reason)) << reason;
        return image;
    }

    static void ExpectMatchesGolden(const rt::Image& image, const std::string& name) {
        const auto golden = kGoldenDir / name;
        std::string fault;
        if (const char* update = std::getenv("WRECKONING_UPDATE_GOLDEN"); update && *update == '1') {
            ASSERT_TRUE(rt::WritePng(golden, image, fault)) << fault;
            return;
        }
        rt::Image expected;
        ASSERT_TRUE(rt::ReadPng(golden, expected, fault)) << golden << ": " << fault;
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        size_t bad = 0;
        double sum = 0.0;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            int worst = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int delta = std::abs(static_cast<int>(image.rgba[i + c]) - static_cast<int>(expected.rgba[i + c]));
                sum += delta;
                worst = std::max(worst, delta);
            }
            if (worst > 24) ++bad;
        }
        const double pixels = static_cast<double>(image.rgba.size() / 4);
        const double mean = sum / (pixels * 3.0), off = static_cast<double>(bad) / pixels;
        if (mean > 2.0 || off > 0.01) {
            const auto actual = rt::Paths::DataDir() / ("actual-" + name);
            EXPECT_TRUE(rt::WritePng(actual, image, fault)) << fault;
            ADD_FAILURE() << name << " differs from the golden image (mean error " << mean << ", " << off * 100.0
                          << " % of pixels off); this machine's picture: " << actual;
        }
    }

    rt::Camera* camera = nullptr;
    static inline glm::ivec2 s_screen{0}; // the screen's size before these tests, given back after
    static inline std::unique_ptr<rt::Window> s_window;
    static inline std::unique_ptr<rt::render::GlRenderer> s_gl;
    static inline std::string s_fault;
};

TEST_F(LitLevelTest, TheStandingWallIsLitShadowedAndMadeOfBrick) {
    Connectivity* model = BuildLevel();
    ASSERT_TRUE(model);
    Frames(2);
    // Every brick piece shows the brick surface; the coping stones on top show stone.
    rt::SurfaceSet* set = rt::SurfaceSet::Main();
    ASSERT_TRUE(set);
    int brick = 0, stone = 0;
    for (uint32_t p = 0; p < model->PieceCount(); ++p) {
        const int32_t surface = model->PieceTransform(p)->gameObject()->GetComponent<rt::MeshRenderer>()->surface();
        brick += surface == set->SurfaceNamed("brick") ? 1 : 0;
        stone += surface == set->SurfaceNamed("stone") ? 1 : 0;
    }
    EXPECT_GT(brick, static_cast<int>(model->PieceCount()) / 2);
    EXPECT_GT(stone, 0);
    const rt::Image image = Shoot();
    EXPECT_TRUE(s_gl->lastPlan().shadow.enabled);
    // The sun comes from behind the player's right: the wall's shadow falls on the ground past its
    // left end (image pixels 20..60 across, 412..416 down), the ground nearer the camera is in sun.
    for (const int x : {20, 40, 60}) {
        const int shaded = image.At(x, 414)[0], sunlit = image.At(x, 445)[0];
        EXPECT_LT(shaded, sunlit * 0.8f) << "at x " << x << ": " << shaded << " in the shadow, " << sunlit << " in the sun";
    }
    ExpectMatchesGolden(image, "level-wall-360x640.png");
}

TEST_F(LitLevelTest, AMomentAfterItsFootIsCutTheWallsPiecesFallInTheSun) {
    Connectivity* model = BuildLevel();
    ASSERT_TRUE(model);
    Frames(2);
    Gun* gun = MakeGun({0.0f, 0.5f, -6.0f}, {0.0f, 0.5f, 0.0f});
    gun->radius = 0.9f;
    gun->falloff = static_cast<DamageFalloff>(0); // flat: every piece within the radius breaks
    gun->impulse = 2500.0f;                       // and is blown out of the wall
    // A row of shots along the foot, then one through the middle.
    int shot = 0;
    for (const glm::vec2 at : {glm::vec2(-2.0f, 0.4f), glm::vec2(-1.0f, 0.4f), glm::vec2(0.0f, 0.4f), glm::vec2(1.0f, 0.4f),
                               glm::vec2(2.0f, 0.4f), glm::vec2(0.0f, 1.6f)}) {
        Aim(*gun, {at.x, at.y, -6.0f}, {at.x, at.y, 0.0f});
        gun->Shoot(++shot);
        Frames(2);
    }
    Frames(30); // half a second: loose pieces in the air
    EXPECT_FALSE(model->LooseClusters().empty());
    ExpectMatchesGolden(Shoot(), "level-wall-collapse-360x640.png");
}

} // namespace
} // namespace kits::fracture::testing
