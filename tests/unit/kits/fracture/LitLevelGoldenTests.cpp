// A level as the player sees it, drawn by the GL back end offscreen (Mesa's llvmpipe on CI): the
// game's arena (its sun with a shadow map, the surface set, the textured ground fading into the
// horizon) and the brick wall of level 1, standing and then a moment after shots cut its foot,
// while its loose pieces fall (OffscreenGlFixture.h: skipped when no offscreen GL context can be
// made; golden images in tests/data/golden/).
#include "FractureSceneFixture.h"
#include "OffscreenGlFixture.h"

#include "rt/core/Template.h"
#include "rt/render/Camera.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/SurfaceSet.h"

namespace kits::fracture::testing {
namespace {

class LitLevelTest : public testing_gl::OffscreenGlTest<FractureSceneTest> {
protected:
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (IsSkipped()) return;
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    }
    void TearDown() override {
        rt::render::RenderSystem::Uninstall();
        OffscreenGlTest::TearDown();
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

    rt::Image Shoot() { return DrawAndCapture(); }
    static void ExpectMatchesGolden(const rt::Image& image, const std::string& name) {
        OffscreenGlTest::ExpectMatchesGolden(image, name, {2.0, 0.01});
    }

    rt::Camera* camera = nullptr;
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
