// The GL back end, drawing offscreen (OffscreenGlFixture.h: skipped when no offscreen GL context
// can be made; golden images in tests/data/golden/).
#include "OffscreenGlFixture.h"
#include "RenderFixture.h"

#include "rt/app/Window.h"
#include "rt/core/Paths.h"
#include "rt/render/DrawList2D.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/ImagePass.h"
#include "rt/render/ParticleSystem.h"
#include "rt/render/RenderSettings.h"
#include "rt/render/RenderTexture.h"
#include "rt/core/RectTransform.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/RawImage.h"
#include "rt/render/StatsOverlay.h"
#include "rt/render/SurfaceSet.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

using namespace testing_render;

namespace {

using testing_gl::Compare;
using testing_gl::Difference;

// Rows count from the top here, while the overlay's rectangles count from the bottom: the
// overlay's y = 630 on a screen 640 high is row 10.
glm::u8vec3 PixelAt(const rt::Image& image, int x, int yFromTop) {
    const uint8_t* p = image.At(x, yFromTop);
    return {p[0], p[1], p[2]};
}

class GlRenderTest : public testing_gl::OffscreenGlTest<RenderTest> {
protected:
    void TearDown() override {
        m_sources.clear();
        OffscreenGlTest::TearDown();
    }

    // Runs one frame of the scene, draws it with GL and returns the picture.
    rt::Image Shoot() {
        Frames(1);
        return DrawAndCapture();
    }
    void Overlay(std::function<void(rt::render::DrawList2D&)> draw) {
        m_sources.push_back(std::make_unique<SourceGuard>(rt::render::Draw2D::AddSource(std::move(draw))));
    }
    static void ExpectMatchesGolden(const rt::Image& image, const std::string& name) {
        OffscreenGlTest::ExpectMatchesGolden(image, name, {1.5, 0.005});
    }

private:
    struct SourceGuard {
        explicit SourceGuard(rt::render::Draw2DSourceId source) : id(source) {}
        ~SourceGuard() { rt::render::Draw2D::RemoveSource(id); }
        rt::render::Draw2DSourceId id;
    };
    // Held by pointer because a guard can be copied but not moved: a growing vector of plain
    // guards would copy them and destroy the old ones, and each destruction would unregister its
    // source.
    std::vector<std::unique_ptr<SourceGuard>> m_sources;
};

// The demo's kind of scene: ground, a stack of crates, a sphere, a glowing column, a light and
// an overlay with a title, a bar at 40 % and a half-transparent panel.
void BuildShowcase() {
    rt::GameObject* light = rt::GameObject::Create("Light");
    light->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    light->AddComponent<rt::Light>();
    rt::Camera* camera = RenderTest::MakeCamera({0.0f, 1.6f, -12.0f}, glm::vec3(0.0f), rt::CameraClearFlags::Skybox);
    camera->gameObject()->SetTag("MainCamera");

    auto ground = rt::Material::Create(rt::MaterialShader::Lit, {0.62f, 0.66f, 0.58f, 1.0f});
    ground->specular = 0.05f;
    RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Plane), ground, {0, 0, 0})->transform()->SetLocalScale({4, 1, 4});
    auto crate = rt::Material::Create(rt::MaterialShader::Lit, {0.86f, 0.62f, 0.36f, 1.0f});
    // Rows of 4, 3, 2 and 1 make 10 crates. With the ground, the sphere and the column that is 13
    // instances, a figure other tests count on, so an object added to this scene changes their
    // numbers too.
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 4 - row; ++i) {
            // Each row is shifted by half the spacing of 1.02, so that a crate rests across two
            // below it: row 2, i = 1 gives x = -2.6 + 1.02 + 1.02 = -0.56 and y = 2.5. The tint
            // belongs to the renderer and not the material, so both tints stay in one draw.
            RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), crate,
                                     {-2.6f + static_cast<float>(i) * 1.02f + static_cast<float>(row) * 0.51f, 0.5f + static_cast<float>(row), 0.0f})
                ->SetColor(i % 2 ? glm::vec4(0.9f, 0.85f, 0.8f, 1.0f) : glm::vec4(1.0f));
        }
    }
    auto blue = rt::Material::Create(rt::MaterialShader::Lit, {0.25f, 0.45f, 0.85f, 1.0f});
    blue->specular = 0.6f;
    RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Sphere), blue, {1.8f, 0.8f, -1.5f})->transform()->SetLocalScale(glm::vec3(1.6f));
    auto glow = rt::Material::Create(rt::MaterialShader::Glow, {0.95f, 0.55f, 0.2f, 1.0f});
    glow->emission = {0.45f, 0.2f, 0.05f};
    RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cylinder), glow, {3.4f, 1.5f, 3.5f})->transform()->SetLocalScale({0.8f, 1.5f, 0.8f});
}

void DrawShowcaseOverlay(rt::render::DrawList2D& list, const std::shared_ptr<rt::Font>& font) {
    const float w = static_cast<float>(rt::Screen::width()), h = static_cast<float>(rt::Screen::height());
    // On the 360 by 640 screen the panel covers x from 20 to 340 and y from 490 to 610, measured
    // from the bottom.
    const rt::Rect panel{20.0f, h - 150.0f, w - 40.0f, 120.0f};
    list.AddRect(panel, {0.0f, 0.0f, 0.0f, 0.5f});
    rt::TextSettings title;
    title.fontSize = 42.0f;
    title.alignment = rt::TextAnchor::UpperCenter;
    // The last number is the sort order: text and bar at 1 lie over the panel at 0, and the bar's
    // fill at 2 lies over the bar.
    list.AddText(font, "Wreckoning", {panel.x, panel.yMax() - 65.0f, panel.width, 55.0f}, title, 1);
    const rt::Rect bar{panel.x + 20.0f, panel.y + 20.0f, panel.width - 40.0f, 18.0f};
    list.AddRect(bar, {0.12f, 0.12f, 0.14f, 0.9f}, 1);
    // The fill is inset by 2 on each side and takes 40 % of what is left: the bar is 280 wide, so
    // (280 - 4) × 0.4 = 110.4, from x = 42 to 152.4. It is opaque, which the half-scale test needs
    // for its samples.
    list.AddRect({bar.x + 2.0f, bar.y + 2.0f, (bar.width - 4.0f) * 0.4f, bar.height - 4.0f}, {0.95f, 0.62f, 0.18f, 1.0f}, 2);
}

TEST_F(GlRenderTest, ShowcaseSceneMatchesItsGoldenImage) {
    BuildShowcase();
    auto font = rt::Font::LoadFile(std::string(WRECKONING_ASSET_DIR) + "/Resources/Fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    Overlay([&](rt::render::DrawList2D& list) { DrawShowcaseOverlay(list, font); });
    ExpectMatchesGolden(Shoot(), "showcase-360x640.png");
    // One sky, ground, crates, sphere, column; three overlay batches (panel+bar | text | fill).
    EXPECT_EQ(s_gl->stats().drawCalls, 8u);
    EXPECT_EQ(s_gl->stats().instances, 13u);
}

TEST_F(GlRenderTest, AtHalfScaleTheSceneIsStretchedIntoPlaceAndTheOverlayStaysSharp) {
    BuildShowcase();
    auto font = rt::Font::LoadFile(std::string(WRECKONING_ASSET_DIR) + "/Resources/Fonts/DejaVuSans.ttf");
    Overlay([&](rt::render::DrawList2D& list) { DrawShowcaseOverlay(list, font); });
    const rt::Image full = Shoot();
    rt::render::RenderScaleSettings half;
    half.fixedScale = 0.5f;
    s_gl->SetRenderScale(half);
    const rt::Image scaled = Shoot();
    // The suite shares this back end, so the scale goes back before an ASSERT could end the test.
    // The plan and the timing read next still describe the last frame drawn, at half scale.
    s_gl->SetRenderScale({});
    EXPECT_EQ(s_gl->lastPlan().renderScale, 0.5f);
    EXPECT_EQ(s_gl->timing().renderScale, 0.5f);
    ASSERT_EQ(scaled.width, kWidth);
    ASSERT_EQ(scaled.height, kHeight);
    const Difference d = Compare(full, scaled);
    EXPECT_GT(d.meanError, 0.0) << "the scene was drawn at another size";
    EXPECT_LT(d.meanError, 4.0) << "but shows the same picture";
    // The opaque part of the bar (overlay, full size) is the same pixel for pixel.
    const int barY = 150 - 20 - 9; // from the top: the panel's bottom edge is 150 px down, the bar 20 px above it
    // Row 121 from the top is 519 from the bottom, in the middle of the bar, which spans 510 to
    // 528. The samples run from x = 45 to 143, within the opaque fill, so nothing of the rescaled
    // scene can show through.
    for (int x = 45; x < 45 + 100; x += 7) EXPECT_EQ(PixelAt(scaled, x, barY), PixelAt(full, x, barY)) << x;
}

TEST_F(GlRenderTest, TheStatsOverlayShowsFrameFiguresAndAsksForGpuTime) {
    MakeCamera()->SetBackgroundColor({0, 0, 0, 1});
    Shoot();
    const uint32_t quadsWithout = s_gl->stats().quads;
    rt::render::StatsOverlay::SetVisible(true);
    // Timing follows the overlay's visibility at once, without a frame in between.
    EXPECT_TRUE(s_gl->gpuTiming());
    // The result of a GPU timer is ready only some while after its frame was issued, so several
    // frames are drawn before the lines are read.
    for (int i = 0; i < 3; ++i) Shoot();
    const std::vector<std::string> lines = rt::render::StatsOverlay::Lines(*s_gl);
    rt::render::StatsOverlay::SetVisible(false);
    EXPECT_FALSE(s_gl->gpuTiming());
    // No frame has been drawn since the overlay was hidden, so these counts still include its
    // quads.
    EXPECT_GT(s_gl->stats().quads, quadsWithout) << "its panel (and text, where the default font loads)";
    ASSERT_EQ(lines.size(), 7u);
    const char* starts[] = {"", "frame ", "cpu ", "gpu ", "scale 1.00", "draw calls ", "bodies "};
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The empty prefix fits any first line; its text is checked below.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    EXPECT_NE(lines[0].find("fps"), std::string::npos);
    EXPECT_NE(lines[3], "gpu not measured") << "desktop GL 3.3 times its frames";
    Shoot();
    // A negative time stands for no measurement. It takes the frame just drawn, the first one
    // without the overlay, to get there.
    EXPECT_LT(s_gl->timing().gpuMs, 0.0) << "hidden, nothing is timed";
}

TEST_F(GlRenderTest, GlAndNullBackEndsPlanTheSameFrame) {
    BuildShowcase();
    std::vector<std::shared_ptr<rt::Mesh>> pieces;
    auto stone = rt::Material::Create();
    // Forty cubes with a mesh each, in five rows of eight: i = 13 is column 5, row 1, at (1, 4.5,
    // 2). They bring a merged batch into the comparison, besides the showcase's instanced ones.
    for (int i = 0; i < 40; ++i) {
        pieces.push_back(rt::Primitives::MakeCube());
        MakeRenderer(pieces.back(), stone, {static_cast<float>(i % 8) - 4.0f, 4.0f + static_cast<float>(i / 8) * 0.5f, 2.0f})
            ->transform()->SetLocalScale(glm::vec3(0.4f));
    }
    Overlay([&](rt::render::DrawList2D& list) { list.AddRect({0, 0, 50, 50}, glm::vec4(1.0f)); });
    Shoot();
    rt::render::NullRenderer null;
    // No scene frame is run between the two back ends, so both plan the very same state and their
    // figures can be compared for equality.
    null.RenderFrame();
    EXPECT_EQ(null.stats(), s_gl->stats());
    // The showcase's 13 and the 40 pieces.
    EXPECT_EQ(s_gl->stats().instances, 53u);
}

TEST_F(GlRenderTest, ScreenshotsComeOutTheRightWayUp) {
    MakeCamera()->SetBackgroundColor({0, 0, 0, 1});
    Overlay([](rt::render::DrawList2D& list) {
        const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
        list.AddRect({0, h - 20, 20, 20}, {1, 0, 0, 1});  // top-left in screen pixels (origin bottom-left)
        list.AddRect({w - 20, 0, 20, 20}, {0, 1, 0, 1});  // bottom-right
    });
    const rt::Image image = Shoot();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Red fills the top 20 rows at the left. In a picture stored upside down it would be at the
    // bottom left, and both corners sampled here would be black.
    EXPECT_EQ(PixelAt(image, 5, 5), glm::u8vec3(255, 0, 0));
    EXPECT_EQ(PixelAt(image, kWidth - 5, kHeight - 5), glm::u8vec3(0, 255, 0));
    EXPECT_EQ(PixelAt(image, kWidth / 2, kHeight / 2), glm::u8vec3(0, 0, 0));
}

TEST_F(GlRenderTest, ClipRectanglesCutQuads) {
    MakeCamera()->SetBackgroundColor({0, 0, 0, 1});
    Overlay([](rt::render::DrawList2D& list) {
        // The rectangle covers the whole screen, but its clip ends at x = 180. The samples at 90
        // and 270 lie on either side of that edge.
        list.AddRect({0, 0, kWidth, kHeight}, {1, 1, 1, 1}, 0, rt::Rect{0, 0, kWidth / 2.0f, kHeight});
    });
    const rt::Image image = Shoot();
    EXPECT_EQ(PixelAt(image, kWidth / 4, kHeight / 2), glm::u8vec3(255, 255, 255));
    EXPECT_EQ(PixelAt(image, 3 * kWidth / 4, kHeight / 2), glm::u8vec3(0, 0, 0));
}

TEST_F(GlRenderTest, ImagePassesFilterTheCamerasPictureInOrder) {
    rt::Camera* camera = MakeCamera();
    camera->SetBackgroundColor({1, 1, 1, 1});
    auto red = rt::Material::Create(rt::MaterialShader::Image, {1.0f, 0.0f, 0.0f, 1.0f});
    auto half = rt::Material::Create(rt::MaterialShader::Image, {0.5f, 0.5f, 0.5f, 1.0f});
    camera->gameObject()->AddComponent<rt::ImagePass>()->SetMaterial(red);
    camera->gameObject()->AddComponent<rt::ImagePass>()->SetMaterial(half);
    // Each pass multiplies the picture by its colour: white becomes (1, 0, 0), then (0.5, 0, 0),
    // and 0.5 × 255 = 127.5, hence 128 within 2. Had the second pass started from the camera's own
    // picture and not from the first one's result, green would be about 128 too.
    const glm::u8vec3 centre = PixelAt(Shoot(), kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.r, 128, 2);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    // At half scale the passes filter the smaller picture, which is then stretched into place.
    rt::render::RenderScaleSettings halfScale;
    halfScale.fixedScale = 0.5f;
    s_gl->SetRenderScale(halfScale);
    const rt::Image scaled = Shoot();
    s_gl->SetRenderScale({});
    // Besides the centre, two opposite corners are sampled, to show that the smaller picture is
    // stretched over the whole screen and not left in a part of it.
    for (const glm::ivec2 at : {glm::ivec2(kWidth / 2, kHeight / 2), glm::ivec2(3, 3), glm::ivec2(kWidth - 3, kHeight - 3)}) {
        const glm::u8vec3 p = PixelAt(scaled, at.x, at.y);
        EXPECT_NEAR(p.r, 128, 2) << at.x << ", " << at.y;
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
    }
}

TEST_F(GlRenderTest, LaterCamerasDrawIntoTheirViewportOverEarlierOnes) {
    MakeCamera()->SetBackgroundColor({0, 0, 1, 1});
    rt::Camera* right = MakeCamera();
    right->SetDepth(1.0f);
    right->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    right->SetBackgroundColor({1, 1, 0, 1});
    const rt::Image image = Shoot();
    // The later camera's background must stay within its viewport, the right half from x = 180; a
    // clear of the whole screen would turn this pixel yellow.
    EXPECT_EQ(PixelAt(image, 10, kHeight / 2), glm::u8vec3(0, 0, 255));
    EXPECT_EQ(PixelAt(image, kWidth - 10, kHeight / 2), glm::u8vec3(255, 255, 0));
}

TEST_F(GlRenderTest, ACameraThatDrawsNothingIsLeftOutUnlessALaterOneDrawsOverItsDepth) {
    constexpr int kEmptyLayer = 5, kOverLayer = 3;
    rt::Camera* main = MakeCamera();
    main->SetBackgroundColor({0, 0, 1, 1});
    main->SetCullingMask(1u);
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), rt::Material::Create(rt::MaterialShader::Unlit, {1, 0, 0, 1}), {0, 1.6f, 0})
        ->transform()
        ->SetLocalScale({20.0f, 20.0f, 1.0f});
    // Like the UI's camera: clears depth, sees a layer nothing is on.
    rt::Camera* empty = MakeCamera({0.0f, 1.6f, -12.0f}, glm::vec3(0.0f), rt::CameraClearFlags::Depth);
    empty->SetDepth(1.0f);
    empty->SetCullingMask(1u << kEmptyLayer);
    const uint64_t before = s_gl->emptyCamerasSkipped();
    const rt::Image alone = Shoot();
    EXPECT_EQ(s_gl->emptyCamerasSkipped() - before, 1u) << "its depth clear reaches nobody";
    EXPECT_EQ(PixelAt(alone, kWidth / 2, kHeight / 2), glm::u8vec3(255, 0, 0));

    // A later camera that keeps the depth it finds draws a cube behind the wall: only the empty
    // camera's clear lets it show.
    rt::Camera* over = MakeCamera({0.0f, 1.6f, -12.0f}, glm::vec3(0.0f), rt::CameraClearFlags::Nothing);
    over->SetDepth(2.0f);
    over->SetCullingMask(1u << kOverLayer);
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), rt::Material::Create(rt::MaterialShader::Unlit, {0, 1, 0, 1}), {0, 1.6f, 5.0f},
                 kOverLayer);
    const uint64_t kept = s_gl->emptyCamerasSkipped();
    const rt::Image covered = Shoot();
    EXPECT_EQ(s_gl->emptyCamerasSkipped(), kept) << "a later camera draws over its depth";
    EXPECT_EQ(PixelAt(covered, kWidth / 2, kHeight / 2), glm::u8vec3(0, 255, 0)) << "the cube behind the wall shows";
}

TEST_F(GlRenderTest, LightFacingASurfaceBrightensIt) {
    // On the side away from the light only this ambient part is left, about 0.2 × 255 = 51, which
    // is under the limit of 70 below.
    rt::RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    MakeCamera({0, 0, -3})->SetBackgroundColor({0, 0, 0, 1});
    auto white = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    // Without a highlight the brightness depends on ambient and diffuse light alone.
    white->specular = 0.0f;
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Quad), white, {0, 0, 0})->transform()->SetLocalScale(glm::vec3(4.0f));
    rt::Light* light = rt::GameObject::Create("Light")->AddComponent<rt::Light>();
    // The quad faces -Z, towards the camera. A light travelling along +Z shines on its face.
    const int lit = PixelAt(Shoot(), kWidth / 2, kHeight / 2).r;
    // Half a turn about Y makes the light travel along -Z, so it meets the quad from behind while
    // the camera still sees the same face.
    light->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f}); // now it shines on the back
    const int unlit = PixelAt(Shoot(), kWidth / 2, kHeight / 2).r;
    EXPECT_GT(lit, 200);
    EXPECT_LT(unlit, 70);
}

// A glow's strength is its renderer's colour alpha: at 1 the material's hot colour and emission
// show over the piece's own colour, at 0 the piece looks as its own lit material draws it.
TEST_F(GlRenderTest, AGlowFadesToThePiecesOwnLitColour) {
    rt::RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1.0f};
    MakeCamera({0, 0, -3})->SetBackgroundColor({0, 0, 0, 1});
    rt::GameObject::Create("Light")->AddComponent<rt::Light>()->transform()->SetEulerAngles({20.0f, 10.0f, 0.0f});
    auto glow = rt::Material::Create(rt::MaterialShader::Glow, {1.0f, 0.62f, 0.25f, 1.0f});
    glow->emission = {0.55f, 0.25f, 0.06f};
    glow->specular = 0.0f;
    auto own = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    own->specular = 0.0f;
    rt::MeshRenderer* piece = MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Quad), own, {0, 0, 0});
    piece->transform()->SetLocalScale(glm::vec3(4.0f));
    const glm::vec3 tint(0.3f, 0.45f, 0.6f); // a cool grey-blue: the hot look must move it to orange
    piece->SetColor(glm::vec4(tint, 1.0f));
    const glm::ivec3 ownLook(PixelAt(Shoot(), kWidth / 2, kHeight / 2));
    piece->SetMaterial(glow);
    struct Case {
        float strength;
        int minRedGain, maxRedGain;  // red over the piece's own look
        int maxBlueGain;
    };
    for (const Case& c : {Case{1.0f, 60, 255, -20}, Case{0.5f, 15, 120, 10}, Case{0.0f, -2, 2, 2}}) {
        piece->SetColor(glm::vec4(tint, c.strength));
        const glm::ivec3 look(PixelAt(Shoot(), kWidth / 2, kHeight / 2));
        EXPECT_GE(look.r - ownLook.r, c.minRedGain) << "strength " << c.strength;
        EXPECT_LE(look.r - ownLook.r, c.maxRedGain) << "strength " << c.strength;
        EXPECT_LE(look.b - ownLook.b, c.maxBlueGain) << "strength " << c.strength;
        if (c.strength == 0.0f) {
            EXPECT_NEAR(look.g, ownLook.g, 2);
            EXPECT_NEAR(look.b, ownLook.b, 2);
        }
    }
}

// Cubes that each have a mesh of their own (merged into one draw), under a light, and the same
// scene drawn with one shared mesh (instanced) to compare with.
class MergedPiecesTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) return;
        MakeCamera({0, 0, -6})->SetBackgroundColor({0, 0, 0, 1});
        rt::GameObject::Create("Light")->AddComponent<rt::Light>()->transform()->SetEulerAngles({40.0f, 30.0f, 0.0f});
    }
    rt::MeshRenderer* AddPiece(const glm::vec3& position) {
        m_pieces.push_back(rt::Primitives::MakeCube());
        rt::MeshRenderer* r = MakeRenderer(m_pieces.back(), m_material, position);
        r->transform()->SetLocalScale(glm::vec3(0.6f));
        m_renderers.push_back(r);
        return r;
    }
    // Shoots until no merged model is still looking for its hidden faces (a few frames at most).
    rt::Image ShootSettled() {
        rt::Image image = Shoot();
        for (int i = 0; i < 200 && s_gl->mergedFaces().searching > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            image = Shoot();
        }
        EXPECT_EQ(s_gl->mergedFaces().searching, 0u);
        return image;
    }
    // Gives every piece the one shared cube and expects the picture to match `merged`.
    void ExpectInstancedToMatch(const rt::Image& merged) {
        auto shared = rt::Primitives::Get(rt::PrimitiveType::Cube);
        for (rt::MeshRenderer* r : m_renderers) r->gameObject()->GetComponent<rt::MeshFilter>()->SetMesh(shared);
        const rt::Image instanced = Shoot();
        ASSERT_FALSE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
        const Difference d = Compare(merged, instanced);
        EXPECT_LT(d.meanError, 0.05);
        EXPECT_EQ(d.badFraction, 0.0);
    }
    std::shared_ptr<rt::Material> m_material = rt::Material::Create();
    std::vector<std::shared_ptr<rt::Mesh>> m_pieces;
    std::vector<rt::MeshRenderer*> m_renderers;
};

// Each piece that leaves makes a new set of pieces to merge; the old set's geometry (megabytes for
// a big model) is let go within two frames rather than piling up while pieces keep leaving.
TEST_F(MergedPiecesTest, AnOldSetOfMergedPiecesIsLetGoWithinTwoFrames) {
    for (int i = 0; i < 8; ++i) AddPiece({static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4) - 0.5f, 0.0f});
    Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    for (int left = 7; left >= 3; --left) {
        m_renderers[static_cast<size_t>(left)]->gameObject()->SetActive(false); // one piece fewer: another set
        Shoot();
    }
    EXPECT_LE(s_gl->mergedFaces().held, 3u) << "the sets of the last two frames and this one at most";
    Shoot();
    Shoot();
    Shoot();
    EXPECT_EQ(s_gl->mergedFaces().held, 1u) << "only the set still drawn";
}

TEST_F(MergedPiecesTest, MergedPiecesDrawLikeTheSameShapesInstanced) {
    for (int i = 0; i < 6; ++i) {
        // The six pieces differ in place, turn and colour, so a value taken from the wrong piece
        // would show: i = 4 stands at (0, 0.5, 0), turned 40 degrees about X, with green at 0.8.
        rt::MeshRenderer* r = AddPiece({static_cast<float>(i % 3) - 1.0f, static_cast<float>(i / 3) - 0.5f, 0.0f});
        r->transform()->SetEulerAngles({10.0f * static_cast<float>(i), 25.0f, 0.0f});
        r->SetColor({1.0f, 0.2f * static_cast<float>(i), 0.5f, 1.0f});
    }
    const rt::Image merged = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    ExpectInstancedToMatch(merged);
}

TEST_F(MergedPiecesTest, AMergedPieceThatMovesOrChangesColourIsDrawnAsItIsNow) {
    for (int i = 0; i < 4; ++i) AddPiece({static_cast<float>(i) - 1.5f, 0.0f, 0.0f});
    // This frame draws the pieces at their old places first, so that the second one would show it
    // if earlier merged geometry were used again.
    const rt::Image before = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    // A piece falls and turns, another one glows red: the merged geometry must follow.
    m_renderers[1]->transform()->SetPosition({-0.5f, -1.2f, 0.0f});
    m_renderers[1]->transform()->SetEulerAngles({30.0f, 45.0f, 0.0f});
    m_renderers[2]->SetColor({1.0f, 0.1f, 0.1f, 1.0f});
    const rt::Image merged = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    // Without a visible change the comparison that follows would also hold for stale geometry.
    EXPECT_GT(Compare(before, merged).badFraction, 0.0) << "the change shows";
    ExpectInstancedToMatch(merged);
}

// A row of touching cubes, settled, loses its third cube (a shot frees it). From the very frame it
// leaves, the face of the fourth cube that lay against it is drawn (no hole where it was), while
// the faces between the first two, which nothing touched, stay left out; the search then finds
// the exact answer again.
TEST_F(MergedPiecesTest, APieceThatLeavesOpensItsNeighboursFacesInTheFrameItLeaves) {
    for (int i = 0; i < 4; ++i) AddPiece({0.6f * static_cast<float>(i) + 0.3f, 0.0f, 0.0f});
    ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    ASSERT_EQ(s_gl->mergedFaces().hiddenTriangles, 12u);
    m_renderers[2]->gameObject()->SetActive(false);
    const rt::Image cut = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_GE(s_gl->mergedFaces().hiddenTriangles, 2u) << "the first cube's face against the second stays left out";
    const rt::Image settled = ShootSettled();
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 4u) << "the first two cubes' faces against each other";
    EXPECT_EQ(Compare(cut, settled).badFraction, 0.0);
    m_renderers.erase(m_renderers.begin() + 2);
    ExpectInstancedToMatch(cut);
}

// A row of touching cubes: the faces between them are left out of the merged draw (the picture is
// still the one the instanced draw of every face gives); when the middle cube drops by half its
// height, its neighbours' faces against it show again.
TEST_F(MergedPiecesTest, FacesBetweenTouchingPiecesAreLeftOutUntilAPieceMoves) {
    for (int i = 0; i < 3; ++i) AddPiece({0.6f * static_cast<float>(i - 1), 0.0f, 0.0f});
    const rt::Image together = ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "two faces of two triangles between each pair";
    m_renderers[1]->transform()->SetPosition({0.0f, -0.3f, 0.0f});
    const rt::Image dropped = ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 0u) << "half a face against half a face hides nothing";
    EXPECT_GT(Compare(together, dropped).badFraction, 0.0);
    ExpectInstancedToMatch(dropped);
    // And the row again, back together, against the instanced picture of it.
    for (rt::MeshRenderer* r : m_renderers) r->gameObject()->GetComponent<rt::MeshFilter>()->SetMesh(rt::Primitives::MakeCube());
    m_pieces.clear();
    m_renderers[1]->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    const rt::Image again = ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u);
    const Difference d = Compare(together, again);
    EXPECT_EQ(d.badFraction, 0.0) << "the left-out faces never showed";
    ExpectInstancedToMatch(again);
}

// A piece that moved within the last half second takes no part in finding hidden faces: debris
// moving among resting pieces of the same merged draw hides nothing, and its moves cannot keep
// starting the search again. Once it has rested that long, the next search counts it.
TEST_F(MergedPiecesTest, APieceThatJustMovedHidesNoFacesUntilItHasRested) {
    for (int i = 0; i < 3; ++i) AddPiece({0.6f * static_cast<float>(i - 1), 0.0f, 0.0f});
    rt::MeshRenderer* mover = AddPiece({0.0f, 1.2f, 0.0f});
    ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "the row's inner faces";
    for (int frame = 0; frame < 10; ++frame) {
        mover->transform()->SetPosition({0.9f * std::sin(0.3f * static_cast<float>(frame)), 1.2f, 0.0f});
        Shoot();
    }
    // It comes to lie against the row's right end; a new piece far off makes a new merged draw
    // (a new search) while it has rested only a few frames.
    mover->transform()->SetPosition({1.2f, 0.0f, 0.0f});
    Shoot();
    AddPiece({0.0f, -1.5f, 0.0f});
    ShootSettled();
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "the piece that just moved hides nothing";
    for (int frame = 0; frame < 40; ++frame) Shoot();
    AddPiece({0.0f, -2.5f, 0.0f});
    ShootSettled();
    const rt::Image rested = ShootSettled();
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 12u) << "at rest, its face and the end cube's hide each other";
    ExpectInstancedToMatch(rested);
}

// Debris that comes to lie against the resting pieces of its merged draw is looked at once it has
// rested, though the set of pieces stays the same: its face and the one against it are then left
// out. While it moves and until it has rested, no search runs for it and it hides nothing.
TEST_F(MergedPiecesTest, APieceThatComesToRestAmongTheOthersIsSearchedOnceItHasRested) {
    for (int i = 0; i < 3; ++i) AddPiece({0.6f * static_cast<float>(i - 1), 0.0f, 0.0f});
    rt::MeshRenderer* mover = AddPiece({0.0f, 1.2f, 0.0f});
    ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    ASSERT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "the row's inner faces";
    for (int frame = 0; frame < 10; ++frame) {
        mover->transform()->SetPosition({0.9f * std::sin(0.3f * static_cast<float>(frame)), 1.2f, 0.0f});
        Shoot();
        EXPECT_EQ(s_gl->mergedFaces().searching, 0u) << "frame " << frame << ": a moving piece is not searched";
    }
    mover->transform()->SetPosition({1.2f, 0.0f, 0.0f}); // against the row's right end
    for (int frame = 0; frame < 25; ++frame) {
        Shoot();
        EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "frame " << frame << ": it has not rested yet";
    }
    for (int frame = 0; frame < 10; ++frame) Shoot();
    const rt::Image rested = ShootSettled();
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 12u) << "at rest, its face and the end cube's hide each other";
    for (int frame = 0; frame < 5; ++frame) {
        Shoot();
        EXPECT_EQ(s_gl->mergedFaces().searching, 0u) << "searched once";
    }
    ExpectInstancedToMatch(rested);
}

// A piece whose faces were left out starts to slide: from its first move the faces against it
// show, and while it keeps moving no search runs again and again (it takes part in none). Back in
// its place and rested, it is searched once and its faces are left out again.
TEST_F(MergedPiecesTest, APieceThatKeepsMovingStartsNoSearchUntilItRests) {
    for (int i = 0; i < 3; ++i) AddPiece({0.6f * static_cast<float>(i - 1), 0.0f, 0.0f});
    ShootSettled();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    ASSERT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u);
    rt::MeshRenderer* end = m_renderers[2];
    const auto slide = [&](int frame) { end->transform()->SetPosition({0.6f, 0.01f * static_cast<float>(frame % 20 + 1), 0.0f}); };
    slide(0);
    Shoot();
    EXPECT_LE(s_gl->mergedFaces().hiddenTriangles, 4u) << "the faces against it show from its first move";
    for (int frame = 1; frame < 4; ++frame) {
        slide(frame);
        ShootSettled();
    }
    int searchingFrames = 0;
    for (int frame = 4; frame < 40; ++frame) {
        slide(frame);
        Shoot();
        searchingFrames += s_gl->mergedFaces().searching > 0 ? 1 : 0;
        EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 4u) << "frame " << frame << ": the first two cubes' faces";
    }
    EXPECT_EQ(searchingFrames, 0) << "its moves start no search";
    end->transform()->SetPosition({0.6f, 0.0f, 0.0f});
    for (int frame = 0; frame < 35; ++frame) Shoot();
    const rt::Image back = ShootSettled();
    EXPECT_EQ(s_gl->mergedFaces().hiddenTriangles, 8u) << "rested in its place, searched again";
    for (int frame = 0; frame < 5; ++frame) {
        Shoot();
        EXPECT_EQ(s_gl->mergedFaces().searching, 0u) << "searched once";
    }
    ExpectInstancedToMatch(back);
}

// A vertex colour darkens its triangles under the same light: the front face of the left cube is
// marked at 0.65, the right cube's is white. Each cube has a mesh of its own (one merged draw),
// then two renderers share each mesh (instanced draws).
TEST_F(GlRenderTest, VertexShadeDarkensItsTrianglesMergedAndInstanced) {
    // Light and ambient kept low enough that no channel saturates.
    rt::RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    rt::Camera* camera = MakeCamera({0, 0, -6});
    camera->SetBackgroundColor({0, 0, 0, 1});
    rt::Light* light = rt::GameObject::Create("Light")->AddComponent<rt::Light>();
    light->transform()->SetEulerAngles({20.0f, 10.0f, 0.0f});
    light->SetColor(glm::vec4(1.0f));
    light->SetIntensity(0.6f);
    auto material = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    material->specular = 0.0f;
    const auto cube = rt::Primitives::MakeCube();
    // Returns a copy of the cube with one colour for each triangle: the given grey on the side
    // facing -Z, towards the camera, and white on the rest.
    const auto shaded = [&](float front) {
        std::vector<glm::vec4> colors;
        const auto& p = cube->positions();
        const auto& idx = cube->indices();
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            // The cross product of two edges points along the triangle's normal but is not of
            // length 1. Comparing n.z with -0.5 times the length avoids the division. A cube's
            // normals have z = -1, 0 or 1, so only the front face passes.
            const glm::vec3 n = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
            colors.push_back(n.z < -0.5f * glm::length(n) ? glm::vec4(front, front, front, 1.0f) : glm::vec4(1.0f));
        }
        return rt::Mesh::FromTrianglesFlat(p, idx, std::span<const glm::vec4>(colors));
    };
    const auto dark = shaded(0.65f);
    // White all over, yet still a mesh of its own, so the two cubes can't be instanced together
    // and have to be merged.
    const auto plain = shaded(1.0f);
    MakeRenderer(dark, material, {-1.0f, 0.0f, 0.0f});
    MakeRenderer(plain, material, {1.0f, 0.0f, 0.0f});
    // Both front faces have the same normal, material and light, so the quotient of their
    // brightness is the vertex shade alone, whatever the light's strength. That holds only while
    // neither is clipped at 255, hence the limits on the right one.
    const auto ratio = [&](const rt::Image& image) {
        const auto at = [&](const glm::vec3& world) {
            const glm::vec3 v = camera->WorldToViewportPoint(world);
            // Viewport coordinates run from 0 to 1 with y upwards, while image rows count from the
            // top, so y is turned round.
            return PixelAt(image, static_cast<int>(v.x * kWidth), static_cast<int>((1.0f - v.y) * kHeight));
        };
        // The cubes have edges of length 1 centred on z = 0, so z = -0.5 is the middle of the
        // front face.
        const glm::u8vec3 left = at({-1.0f, 0.0f, -0.5f});
        const glm::u8vec3 right = at({1.0f, 0.0f, -0.5f});
        EXPECT_GT(right.r, 100) << "the front faces are lit";
        EXPECT_LT(right.r, 250) << "and not saturated";
        return static_cast<float>(left.r) / static_cast<float>(right.r);
    };
    const rt::Image merged = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_NEAR(ratio(merged), 0.65f, 0.03f);

    // With a second renderer for each mesh the cubes now go into instanced batches. The new pair
    // is two units higher and leaves the first pair, which the ratio reads, uncovered.
    MakeRenderer(dark, material, {-1.0f, 2.0f, 0.0f});
    MakeRenderer(plain, material, {1.0f, 2.0f, 0.0f});
    const rt::Image instanced = Shoot();
    ASSERT_FALSE(s_gl->lastPlan().cameras[0].opaque.at(0).merged());
    EXPECT_NEAR(ratio(instanced), 0.65f, 0.03f);
}

TEST_F(GlRenderTest, ParticlesBlendAsTheirMaterialSaysAndHideBehindMeshes) {
    MakeCamera({0, 0, -3})->SetBackgroundColor({0.0f, 0.0f, 0.5f, 1.0f});
    rt::GameObject* go = rt::GameObject::Create("Flash");
    // The system is set up while its object is inactive, so that it starts with these settings in
    // place. With a rate of 0 its only particle comes from the burst at time 0.
    go->SetActive(false);
    auto* ps = go->AddComponent<rt::render::ParticleSystem>();
    // Without speed the particle stays at the origin, in the middle of the picture where the
    // pixels are read.
    ps->main.startSpeed = {0.0f, 0.0f};
    ps->main.startSize = {1.0f, 1.0f};
    ps->shape.enabled = false; // from the object's origin
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 1}};
    auto flash = rt::Material::Create(rt::MaterialShader::Unlit, {1.0f, 0.0f, 0.0f, 1.0f});
    flash->blend = rt::BlendMode::Additive;
    ps->SetMaterial(flash);
    go->SetActive(true);
    const glm::u8vec3 added = PixelAt(Shoot(), kWidth / 2, kHeight / 2);
    EXPECT_EQ(s_gl->stats().particles, 1u);
    EXPECT_GT(added.r, 250) << "red added";
    // Adding pure red leaves the background's blue of 0.5 as it was, at 128; a blend that covers
    // would have taken it down.
    EXPECT_NEAR(added.b, 128, 2) << "over the background";

    flash->blend = rt::BlendMode::Transparent;
    // At an alpha of 0.5, red is 0.5 × 1 = 0.5, or 128, and blue is half of the background's 0.5,
    // so 0.25, or 64. The particle already in flight takes up the changed material.
    flash->color = {1.0f, 0.0f, 0.0f, 0.5f};
    const glm::u8vec3 blended = PixelAt(Shoot(), kWidth / 2, kHeight / 2);
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.b, 64, 3);

    auto wall = rt::Material::Create(rt::MaterialShader::Unlit, {0.0f, 1.0f, 0.0f, 1.0f});
    // The wall is at z = -1, between the camera at -3 and the particle at 0, so the depth test has
    // to reject the particle.
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Quad), wall, {0, 0, -1})->transform()->SetLocalScale(glm::vec3(4.0f));
    EXPECT_EQ(PixelAt(Shoot(), kWidth / 2, kHeight / 2), glm::u8vec3(0, 255, 0)) << "the particle is behind the wall";
}

// A preview camera draws a lit cube and a sphere on a layer of their own into a render texture;
// a raw image on a canvas shows that picture over the main camera's grey. The main camera does not
// see the preview layer, so the shapes appear only inside the raw image.
TEST_F(GlRenderTest, ACameraPictureInARenderTextureShowsThroughARawImage) {
    constexpr int kPreviewLayer = 9;
    rt::Camera* main = MakeCamera({0, 0, -10});
    main->SetBackgroundColor({0.3f, 0.3f, 0.3f, 1.0f});
    main->SetCullingMask(~(1u << kPreviewLayer));
    rt::GameObject::Create("Light")->AddComponent<rt::Light>()->transform()->SetEulerAngles({40.0f, 30.0f, 0.0f});

    auto texture = rt::RenderTexture::Create(128, 128);
    rt::Camera* preview = MakeCamera({0, 0, -5});
    preview->SetOrthographic(true);
    preview->SetOrthographicSize(1.6f);
    preview->SetBackgroundColor({0.05f, 0.1f, 0.4f, 1.0f});
    preview->SetCullingMask(1u << kPreviewLayer);
    preview->SetTargetTexture(texture);
    auto red = rt::Material::Create(rt::MaterialShader::Lit, {0.9f, 0.15f, 0.1f, 1.0f});
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), red, {-0.6f, 0, 0}, kPreviewLayer)->transform()->SetEulerAngles({20, 35, 0});
    auto green = rt::Material::Create(rt::MaterialShader::Lit, {0.2f, 0.85f, 0.3f, 1.0f});
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Sphere), green, {0.8f, 0.4f, 0}, kPreviewLayer);

    rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
    canvas->AddComponent<rt::ui::Canvas>();
    rt::GameObject* shown = rt::GameObject::CreateUI("Preview", canvas->transform());
    shown->rectTransform()->SetRectInParent({60, 200, 240, 240});
    shown->AddComponent<rt::ui::RawImage>()->SetTexture(texture);

    const rt::Image image = Shoot();
    ExpectMatchesGolden(image, "render-texture-360x640.png");
    EXPECT_NEAR(PixelAt(image, 20, 320).g, 77, 1) << "the main camera's grey outside the raw image";
    const glm::u8vec3 corner = PixelAt(image, 64, kHeight - 204);
    EXPECT_NEAR(corner.b, 102, 3) << "the preview's blue background in the raw image's corner";
    EXPECT_GT(PixelAt(image, 120, 320).r, 120) << "the red cube, left of the middle";
    EXPECT_EQ(s_gl->stats().cameras, 2u);
    rt::render::NullRenderer null;
    null.RenderFrame();
    EXPECT_EQ(null.stats(), s_gl->stats());

    // A still preview is kept: the next frame draws the main camera only and shows the same picture;
    // a change draws it again.
    const rt::Image again = Shoot();
    EXPECT_EQ(s_gl->stats().cameras, 1u);
    EXPECT_GT(PixelAt(again, 120, 320).r, 120) << "the kept picture still shows the red cube";
    EXPECT_NEAR(PixelAt(again, 64, kHeight - 204).b, 102, 3);
    red->color = {0.1f, 0.15f, 0.9f, 1.0f};
    const rt::Image changed = Shoot();
    EXPECT_EQ(s_gl->stats().cameras, 2u);
    EXPECT_LT(PixelAt(changed, 120, 320).r, 100) << "the cube turned blue";
    EXPECT_GT(PixelAt(changed, 120, 320).b, 120);
}


// Which frames go straight into the surface's framebuffer and which through the screen picture.
TEST(FrameTarget, StraightOnlyWhenTheFramebufferCanHoldAndKeepTheFrame) {
    const glm::ivec2 screen{360, 640};
    // The three values say whether there is a framebuffer at all, how many depth bits it has and
    // whether it keeps its picture after it is presented.
    const rt::render::DefaultFramebuffer kept{true, 24, true};
    // A picture lost on presenting matters only when someone may ask for it: with this framebuffer
    // the answer is no while frames may be captured and yes once they may not.
    const rt::render::DefaultFramebuffer forgetful{true, 24, false};
    struct Case {
        const char* what;
        rt::render::DefaultFramebuffer framebuffer;
        glm::ivec2 drawable;
        bool readsScreen;
        bool capturable;
        bool straight;
    } cases[] = {
        {"an offscreen surface of the screen's size", kept, screen, false, true, true},
        {"letterboxed: wider than the screen", kept, {400, 640}, false, true, false},
        {"letterboxed: a high-DPI window twice the size", kept, {720, 1280}, false, true, false},
        {"an image pass starts from the screen's picture", kept, screen, true, true, false},
        {"no default framebuffer (a surfaceless context)", {false, 24, true}, screen, false, true, false},
        {"no depth buffer", {true, 0, true}, screen, false, false, false},
        {"a depth buffer coarser than the screen picture's", {true, 16, true}, screen, false, false, false},
        {"a window, screenshots possible", forgetful, screen, false, true, false},
        {"a window, no screenshots", forgetful, screen, false, false, true},
        {"a window, no screenshots, letterboxed", forgetful, {500, 640}, false, false, false},
    };
    // The two cases on depth also say that no captures are wanted, so depth is the only ground
    // left for refusing them.
    for (const Case& c : cases) {
        rt::render::FrameTargetQuery query;
        query.framebuffer = c.framebuffer;
        query.drawable = c.drawable;
        query.screen = screen;
        query.readsScreen = c.readsScreen;
        query.framesCapturable = c.capturable;
        EXPECT_EQ(rt::render::DrawsStraight(query), c.straight) << c.what;
    }
}

// The offscreen window as a double-buffered window would be: its picture is not kept after Present.
class ForgetfulSurface final : public rt::render::GlSurface {
public:
    // Keeps a reference only, so the wrapped surface must outlive this one.
    explicit ForgetfulSurface(rt::render::GlSurface& inner) : m_inner(inner) {}
    glm::ivec2 DrawableSize() const override { return m_inner.DrawableSize(); }
    void Present() override { m_inner.Present(); }
    // The one answer that differs from the wrapped surface's, and enough to send capturable frames
    // through the screen picture.
    bool KeepsPictureAfterPresent() const override { return false; }

private:
    rt::render::GlSurface& m_inner;
};

// The same picture, but for the rasteriser's rounding: drawn into the surface's framebuffer rather
// than a picture of our own, a handful of shaded pixels come out one step apart (llvmpipe: 1 to 3
// of the showcase's 230,400).
void ExpectSamePicture(const rt::Image& a, const rt::Image& b, const std::string& what) {
    // Both sizes have to agree before the loop, which reads b at offsets taken from a's size.
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    size_t different = 0;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int pixelWorst = 0;
        for (size_t c = 0; c < 3; ++c) pixelWorst = std::max(pixelWorst, std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])));
        different += pixelWorst > 0 ? 1 : 0;
        worst = std::max(worst, pixelWorst);
    }
    EXPECT_LE(worst, 1) << what << ": the largest difference of a channel";
    // One pixel in 10,000 may differ, which is 23 for the 230,400 of a full screen, and by the
    // check above each by one step at most.
    EXPECT_LE(different, a.rgba.size() / 4 / 10000) << what << ": pixels that differ at all";
}

// The same frames drawn straight into the surface and through the screen picture (by a second
// back end on the same context, whose surface does not keep its frames) capture to the same pixels.
TEST_F(GlRenderTest, FramesDrawnStraightCaptureLikeThoseThroughTheScreenPicture) {
    // These three are what the suite's own back end needs to draw straight. Without them both back
    // ends would take the same path and the comparison would prove nothing.
    ASSERT_TRUE(s_gl->defaultFramebuffer().exists);
    ASSERT_GE(s_gl->defaultFramebuffer().depthBits, 24);
    ASSERT_TRUE(s_gl->defaultFramebuffer().keepsPicture) << "the offscreen driver's pbuffer is single-buffered";
    // Declared before the back end that draws on it, so that it is destroyed after it.
    ForgetfulSurface forgetful(*s_window);
    std::string fault;
    std::unique_ptr<rt::render::GlRenderer> picturePath = rt::render::GlRenderer::Create(forgetful, fault);
    ASSERT_TRUE(picturePath) << fault;
    EXPECT_FALSE(picturePath->defaultFramebuffer().keepsPicture);

    BuildShowcase();
    auto font = rt::Font::LoadFile(std::string(WRECKONING_ASSET_DIR) + "/Resources/Fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    Overlay([&](rt::render::DrawList2D& list) {
        DrawShowcaseOverlay(list, font);
        list.AddRect({0, kHeight - 8.0f, 8, 8}, {1, 0, 0, 1}); // marks the top-left corner
    });
    rt::Camera* inset = MakeCamera({0.0f, 6.0f, -6.0f}, {40.0f, 0.0f, 0.0f});
    inset->SetDepth(1.0f);
    // In pixels the inset starts at (216, 448) and is 126 by 128. Its greater depth draws it over
    // the showcase's picture.
    inset->SetRect({0.6f, 0.7f, 0.35f, 0.2f});
    inset->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1.0f});
    auto warm = rt::Material::Create(rt::MaterialShader::Image, {1.0f, 0.8f, 0.6f, 1.0f});

    struct Case {
        const char* what;
        float scale;
        bool imagePass; // on the inset camera, which clears to its own colour
    } cases[] = {{"scale 1", 1.0f, false}, {"half scale", 0.5f, false}, {"an image pass on a camera", 1.0f, true},
                 {"an image pass at half scale", 0.5f, true}};
    for (const Case& c : cases) {
        // The inset clears to its own colour, so its pass starts from the camera's picture and
        // needs nothing already on the screen. That is why these frames can still go straight.
        rt::ImagePass* pass = c.imagePass ? inset->gameObject()->AddComponent<rt::ImagePass>() : nullptr;
        if (pass) pass->SetMaterial(warm);
        rt::render::RenderScaleSettings scaling;
        scaling.fixedScale = c.scale;
        s_gl->SetRenderScale(scaling);
        picturePath->SetRenderScale(scaling);
        const rt::Image straight = Shoot();
        EXPECT_TRUE(s_gl->lastFrameDrawnStraight()) << c.what;
        // Rendered without running another scene frame, so that both pictures show the same
        // moment.
        picturePath->RenderFrame();
        EXPECT_FALSE(picturePath->lastFrameDrawnStraight()) << c.what;
        rt::Image copied;
        std::string reason;
        ASSERT_TRUE(picturePath->Capture(copied, reason)) << reason;
        ExpectSamePicture(straight, copied, c.what);
        EXPECT_EQ(PixelAt(straight, 3, 3), glm::u8vec3(255, 0, 0)) << c.what << ": the right way up";
        // The pass has to be gone before the next case; the frame that follows lets the
        // destruction take effect.
        if (pass) rt::Destroy(pass);
        Frames(1);
    }
    // Puts the shared back end back to its default scale for the tests that follow.
    s_gl->SetRenderScale({});

    // Told that nothing will take screenshots, a window that forgets its frames gets them
    // straight, and then says it has none to capture.
    picturePath->SetFramesCapturable(false);
    picturePath->RenderFrame();
    EXPECT_TRUE(picturePath->lastFrameDrawnStraight());
    rt::Image none;
    std::string reason;
    EXPECT_FALSE(picturePath->Capture(none, reason));
    EXPECT_NE(reason.find("straight into the window"), std::string::npos) << reason;
}

// A capture is of the last frame drawn; once the screen has another size, there is none to give.
TEST_F(GlRenderTest, ACaptureAfterTheScreenChangedSizeSaysSo) {
    MakeCamera()->SetBackgroundColor({0, 1, 0, 1});
    Shoot();
    // The frame just drawn is 360 by 640 while the screen is now 180 by 320, and no new frame is
    // drawn before the capture is asked for.
    rt::Screen::SetSize(kWidth / 2, kHeight / 2);
    rt::Image image;
    std::string reason;
    EXPECT_FALSE(s_gl->Capture(image, reason));
    EXPECT_NE(reason.find("changed size"), std::string::npos) << reason;
    rt::Screen::SetSize(kWidth, kHeight);
}

// A camera drawing over the screen (clearing depth only) gives its image pass a copy of what the
// screen already shows: that frame goes through the screen picture, and looks as it should.
TEST_F(GlRenderTest, AnImagePassOverTheScreensPictureTakesThePicturePath) {
    MakeCamera()->SetBackgroundColor({0, 0, 1, 1});
    rt::Camera* over = MakeCamera();
    over->SetDepth(1.0f);
    // Clearing only depth keeps the first camera's blue as the background, so the pass has to read
    // the screen itself. The inset in the test of the two paths clears to a colour and has no such
    // need.
    over->SetClearFlags(rt::CameraClearFlags::Depth);
    over->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    auto half = rt::Material::Create(rt::MaterialShader::Image, {0.5f, 0.5f, 0.5f, 1.0f});
    over->gameObject()->AddComponent<rt::ImagePass>()->SetMaterial(half);
    const rt::Image image = Shoot();
    EXPECT_FALSE(s_gl->lastFrameDrawnStraight());
    EXPECT_EQ(PixelAt(image, 10, kHeight / 2), glm::u8vec3(0, 0, 255));
    // Full blue halved is 127.5. The left half keeps its 255, as the pass works within its
    // camera's viewport only.
    EXPECT_NEAR(PixelAt(image, kWidth - 10, kHeight / 2).b, 128, 2) << "the screen's blue, filtered";
}

} // namespace

TEST_F(GlRenderTest, AResizedWindowKeepsThePortraitScreenLetterboxedAndPointersFollow) {
    MakeCamera()->SetBackgroundColor({1, 1, 1, 1});
    rt::GameObject::Create("Light")->AddComponent<rt::Light>();
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Sphere), rt::Material::Create(), {0.0f, 1.6f, -9.0f});
    // Taken while the window still has the screen's size, to compare the letterboxed picture with
    // later.
    const rt::Image unboxed = Shoot();
    EXPECT_TRUE(s_gl->lastFrameDrawnStraight());
    s_window->Resize({1000, 500}); // landscape: bars left and right
    // Lets SDL take in the new size before positions are converted and a frame is drawn.
    SDL_PumpEvents();
    bool inside = false;
    const glm::vec2 centre = s_window->WindowToScreen({500.0f, 250.0f}, inside);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 0.5f);
    EXPECT_NEAR(centre.y, kHeight / 2.0f, 0.5f);
    // The screen is 500 tall, so 281.25 wide, centred: x from 359.4 to 640.6.
    s_window->WindowToScreen({300.0f, 250.0f}, inside);
    EXPECT_FALSE(inside) << "in the left bar";
    // The scale is 500 / 640 = 0.78, so window x = 360 is (360 - 359.4) / 0.78 = 0.8 on the
    // screen. Window y counts from the top and screen y from the bottom, so 0 becomes 640.
    const glm::vec2 topLeft = s_window->WindowToScreen({360.0f, 0.0f}, inside);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(topLeft.x, 0.0f, 2.0f);
    EXPECT_NEAR(topLeft.y, static_cast<float>(kHeight), 0.5f);
    const rt::Image image = Shoot();
    EXPECT_FALSE(s_gl->lastFrameDrawnStraight()) << "a letterboxed frame goes through the screen picture";
    EXPECT_EQ(image.width, kWidth) << "screenshots keep the screen's own size";
    EXPECT_EQ(image.height, kHeight);
    ExpectSamePicture(image, unboxed, "the letterboxed screen's picture, which is the screen as it is, unscaled");
    // The window belongs to the whole suite, so it gets its old size back.
    s_window->Resize({kWidth, kHeight});
    SDL_PumpEvents();
}

TEST_F(GlRenderTest, TheWindowHandsTypedTextAndEditingKeysOnInOrder) {
    std::vector<std::string> typed;
    s_window->SetTypedInputHandler([&typed](const rt::TypedInput& t) {
        // Indexed by the value of the input's kind, so the names must stay in the order of that
        // enumeration.
        static const char* names[] = {"text:", "backspace", "return", "escape", "F"};
        // The number is added only when it isn't 0, so F12 gives "F12" while the other keys give
        // their bare name.
        typed.push_back(names[static_cast<int>(t.kind)] + t.text + (t.functionKey ? std::to_string(t.functionKey) : ""));
    });
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "GUN0");
    SDL_PushEvent(&text);
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_a, SDLK_RETURN, SDLK_ESCAPE}) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        SDL_PushEvent(&down);
    }
    // Function keys, a held one repeating only once.
    for (auto [key, repeat] : {std::pair{SDLK_F1, 0}, std::pair{SDLK_F1, 1}, std::pair{SDLK_F12, 0}}) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        // SDL marks the key-down events of a held key with a repeat value other than 0.
        down.key.repeat = static_cast<Uint8>(repeat);
        SDL_PushEvent(&down);
    }
    // The events wait in SDL's queue until they are polled, so the handler is called here, in the
    // order they were pushed.
    s_window->PollEvents();
    // The handler writes to a local of this test while the window lives on, so it is taken off
    // before the test ends.
    s_window->SetTypedInputHandler({});
    // Eight events went in and six come out: the letter key and the repeated F1 are dropped.
    EXPECT_EQ(typed, (std::vector<std::string>{"text:GUN0", "backspace", "return", "escape", "F1", "F12"}))
        << "a letter key alone types nothing: its text comes as text input; a held function key does not repeat";
}

namespace {

// A cube floating over a wide ground, lit from straight above: its shadow falls on the ground
// right under it, the ground beside it stays in full light.
struct ShadowScene {
    rt::Light* light = nullptr;
    rt::Camera* camera = nullptr;
    rt::MeshRenderer* cube = nullptr;
};

ShadowScene BuildShadowScene() {
    ShadowScene scene;
    rt::RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    scene.light = rt::GameObject::Create("Sun")->AddComponent<rt::Light>();
    scene.light->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f}); // travelling straight down
    scene.light->SetColor(glm::vec4(1.0f));
    rt::ShadowSettings shadows;
    shadows.enabled = true;
    shadows.strength = 1.0f;
    scene.light->SetShadows(shadows);
    scene.camera = RenderTest::MakeCamera({0.0f, 6.0f, -6.0f}, {45.0f, 0.0f, 0.0f});
    scene.camera->SetBackgroundColor({0, 0, 0, 1});
    auto ground = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    ground->specular = 0.0f;
    ground->castShadows = false;
    RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), ground, {0.0f, -0.5f, 0.0f})
        ->transform()
        ->SetLocalScale({20.0f, 1.0f, 20.0f});
    auto white = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    white->specular = 0.0f;
    scene.cube = RenderTest::MakeRenderer(rt::Primitives::MakeCube(), white, {0.0f, 1.5f, 0.0f});
    return scene;
}

int GroundRedAt(const rt::Camera& camera, const rt::Image& image, const glm::vec3& world) {
    const glm::vec3 v = camera.WorldToViewportPoint(world);
    return PixelAt(image, static_cast<int>(v.x * 360.0f), static_cast<int>((1.0f - v.y) * 640.0f)).r;
}

} // namespace

TEST_F(GlRenderTest, TheLightsShadowDarkensTheGroundUnderWhatCastsIt) {
    const ShadowScene scene = BuildShadowScene();
    const rt::Image shadowed = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().shadow.enabled);
    // Under the cube (seen past its front edge: the camera looks down at 45 degrees from the front).
    const glm::vec3 under{0.3f, 0.0f, 0.3f}, beside{3.0f, 0.0f, 0.3f};
    const int dark = GroundRedAt(*scene.camera, shadowed, under);
    const int bright = GroundRedAt(*scene.camera, shadowed, beside);
    EXPECT_GT(bright, 200) << "the ground in the sun";
    EXPECT_LT(dark, bright / 2) << "the ground in the cube's shadow keeps its ambient only";

    rt::ShadowSettings off = scene.light->shadows();
    off.enabled = false;
    scene.light->SetShadows(off);
    const rt::Image unshadowed = Shoot();
    EXPECT_FALSE(s_gl->lastPlan().shadow.enabled);
    EXPECT_NEAR(GroundRedAt(*scene.camera, unshadowed, under), bright, 6) << "without shadows the ground is lit alike";
}

TEST_F(GlRenderTest, TheGroundBeyondTheShadowsReachLooksAsWithTheLookupEverywhere) {
    const ShadowScene scene = BuildShadowScene();
    // A low sun from the side: the cube's shadow runs far over the ground, away from under it.
    scene.light->transform()->SetEulerAngles({35.0f, 30.0f, 0.0f});
    s_gl->SetShadowReachUsed(false);
    const rt::Image everywhere = Shoot();
    s_gl->SetShadowReachUsed(true);
    const uint64_t before = s_gl->unshadowedBandsDrawn();
    const rt::Image reached = Shoot();
    EXPECT_GT(s_gl->unshadowedBandsDrawn(), before) << "the ground away from the shadow is drawn without the lookup";
    int shadowed = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const glm::ivec3 a(PixelAt(everywhere, x, y)), b(PixelAt(reached, x, y));
            if (a.r < 100) ++shadowed;
            if (glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec3(1)))) ++differing;
        }
    }
    EXPECT_GT(shadowed, 2000) << "the shadow falls on the ground";
    EXPECT_EQ(differing, 0) << "every pixel of the ground's shadow lies within the reach";
}

// A floor lit at its vertices looks as one lit at every pixel: the arena's kind of ground, 400 m of
// the ground mesh, textured, in a low sun, with a crate's shadow on it and its far part faded
// into the horizon; on a mesh of only its four corners the fade shows it is worked out there.
TEST_F(GlRenderTest, AGroundLitAtItsVerticesLooksAsLitAtEveryPixel) {
    rt::Light* sun = rt::GameObject::Create("Sun")->AddComponent<rt::Light>();
    sun->transform()->SetEulerAngles({35.0f, 30.0f, 0.0f});
    rt::ShadowSettings shadows;
    shadows.enabled = true;
    shadows.strength = 0.8f;
    sun->SetShadows(shadows);
    rt::RenderSettings::horizonFade = {10.0f, 40.0f}; // a wide band of it on the screen
    RenderTest::MakeCamera({0.0f, 5.0f, -10.0f}, {20.0f, 0.0f, 0.0f}, rt::CameraClearFlags::Skybox);
    auto ground = rt::Material::Create(rt::MaterialShader::Lit, {0.6f, 0.66f, 0.52f, 1.0f});
    ground->texture = rt::Resources::Load<rt::Texture>("Textures/Materials/Ground");
    ASSERT_TRUE(ground->texture);
    ground->textureScale = {100.0f, 100.0f};
    ground->specular = 0.3f;
    ground->castShadows = false;
    rt::MeshRenderer* floor = RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Ground), ground, glm::vec3(0.0f));
    floor->transform()->SetLocalScale({400.0f, 1.0f, 400.0f});
    auto crate = rt::Material::Create(rt::MaterialShader::Lit, {0.86f, 0.62f, 0.36f, 1.0f});
    RenderTest::MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), crate, {0.0f, 1.0f, 0.0f})->transform()->SetLocalScale(glm::vec3(2.0f));

    // A few frames first: a renderer that drew other casters before fills the new shadow over frames.
    for (int i = 0; i < 8; ++i) Shoot();
    const rt::Image perPixel = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().shadow.enabled);
    ground->shader = rt::MaterialShader::VertexLit;
    const rt::Image perVertex = Shoot();
    const Difference alike = Compare(perPixel, perVertex);
    EXPECT_LT(alike.meanError, 0.6);
    EXPECT_LT(alike.badFraction, 0.0005);
    // What the comparison covers: a shadow on the ground, a faded far ground.
    const glm::ivec3 horizon(glm::vec3(rt::RenderSettings::skyHorizonColor) * 255.0f + 0.5f);
    int shadowed = 0, faded = 0;
    for (int y = kHeight / 4; y < kHeight; ++y) { // below the horizon
        for (int x = 0; x < kWidth; ++x) {
            const glm::ivec3 c(PixelAt(perVertex, x, y));
            if (c.g < 90) ++shadowed;
            if (glm::all(glm::lessThanEqual(glm::abs(c - horizon), glm::ivec3(24)))) ++faded;
        }
    }
    EXPECT_GT(shadowed, 1000) << "the crate's shadow falls on the ground";
    EXPECT_GT(faded, 500) << "the far ground fades into the horizon";

    floor->filter()->SetMesh(rt::Primitives::MakePlane(1));
    floor->transform()->SetLocalScale({40.0f, 1.0f, 40.0f});
    EXPECT_GT(Compare(perPixel, Shoot()).meanError, 10.0) << "its corners, over 200 m away, fade the whole ground";
}

TEST_F(GlRenderTest, TheShadowMapIsDrawnOnceForAStillSceneAndEveryFewFramesWhileACasterMoves) {
    const ShadowScene scene = BuildShadowScene();
    rt::MeshRenderer* cube = MakeRenderer(rt::Primitives::MakeCube(), rt::Material::Create(), {2.0f, 1.5f, 0.0f});
    const uint64_t before = s_gl->shadowMapsDrawn();
    for (int i = 0; i < 5; ++i) Shoot();
    EXPECT_EQ(s_gl->shadowMapsDrawn() - before, 1u) << "a still scene draws its map once";

    const uint64_t still = s_gl->shadowMapsDrawn();
    const uint64_t stillParts = s_gl->shadowMapPartsDrawn();
    ASSERT_EQ(scene.light->shadows().movingInterval, 4);
    for (int i = 0; i < 12; ++i) {
        cube->transform()->SetPosition({2.0f, 1.5f + 0.1f * static_cast<float>(i + 1), 0.0f});
        Shoot();
    }
    // A map every six frames: four to fill it, then the two it waits before it shows (the other
    // map is free again only then).
    EXPECT_EQ(s_gl->shadowMapsDrawn() - still, 2u) << "twelve frames of a moving caster: every sixth";
    EXPECT_EQ(s_gl->shadowMapPartsDrawn() - stillParts, 8u) << "each map filled a quarter a frame, not all in one";

    // A map a frame in flight may still be drawing into is never sampled, nor one it may still be
    // sampling drawn into.
    EXPECT_GE(s_gl->shadowMapGaps().drawnToSampled, 2u);
    EXPECT_GE(s_gl->shadowMapGaps().sampledToDrawn, 2u);

    const uint64_t moved = s_gl->shadowMapsDrawn();
    for (int i = 0; i < 8; ++i) Shoot();
    EXPECT_EQ(s_gl->shadowMapsDrawn() - moved, 1u) << "once more when it has come to rest, then not again";
}

TEST_F(GlRenderTest, AShadowFilledOverFramesFallsWholeWhereItsCasterCameToRest) {
    const ShadowScene scene = BuildShadowScene();
    rt::MeshRenderer* cube = scene.cube;
    // A second cube of the same material standing still behind: the two draw as one merged batch,
    // whose triangles the fill draws a slice a frame.
    MakeRenderer(rt::Primitives::MakeCube(), cube->sharedMaterial(), {3.5f, 1.5f, 3.0f});
    Shoot();
    // Slid two metres sideways over eight frames, then left standing.
    for (int i = 1; i <= 8; ++i) {
        cube->transform()->SetPosition({-0.25f * static_cast<float>(i), 1.5f, 0.0f});
        Shoot();
    }
    // The fill running when it stopped and the two frames it waits to be shown, the frame the map
    // it draws into next waits until no frame samples it, one more fill of four frames, and its
    // two frames' wait.
    rt::Image rested;
    for (int i = 0; i < 14; ++i) rested = Shoot();
    const int bright = GroundRedAt(*scene.camera, rested, {3.0f, 0.0f, 0.3f});
    EXPECT_GT(bright, 200);
    EXPECT_GT(GroundRedAt(*scene.camera, rested, {0.3f, 0.0f, 0.3f}), bright - 6) << "the ground it left is in the sun again";
    for (const float x : {-2.3f, -2.0f, -1.7f}) {
        for (const float z : {-0.1f, 0.3f}) {
            EXPECT_LT(GroundRedAt(*scene.camera, rested, {x, 0.0f, z}), bright / 2) << "in its shadow at " << x << ", " << z;
        }
    }
}

TEST_F(GlRenderTest, ARendererWithASurfaceShowsItsTextureTimesItsColour) {
    const ShadowScene scene = BuildShadowScene();
    rt::ShadowSettings off = scene.light->shadows();
    off.enabled = false;
    scene.light->SetShadows(off);
    // A ground-facing set of one surface: black and white stripes a metre wide (u across x).
    rt::Image stripes;
    stripes.width = stripes.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = x < 2 ? 255 : 0;
            stripes.rgba.insert(stripes.rgba.end(), {v, v, v, 255});
        }
    }
    const std::filesystem::path assets = rt::Paths::DataDir() / "stripes-assets";
    std::filesystem::create_directories(assets / "Resources/Textures/Test");
    std::string fault;
    ASSERT_TRUE(rt::WritePng(assets / "Resources/Textures/Test/Stripes.png", stripes, fault)) << fault;
    const std::filesystem::path savedAssets = rt::Paths::AssetsDir();
    rt::Paths::SetAssetsDir(assets);
    rt::SurfaceSet* set = rt::GameObject::Create("Surfaces")->AddComponent<rt::SurfaceSet>();
    rt::SurfaceKind kind;
    kind.name = "stripes";
    kind.texture = "Textures/Test/Stripes";
    kind.tile = 2.0f;
    set->SetSurfaces({kind});
    ASSERT_EQ(set->LayerCount(), 1);
    rt::Paths::SetAssetsDir(savedAssets);
    // A flat tile whose texture coordinates are its world x and z in metres.
    const std::vector<glm::vec3> positions{{-2, 0.01f, -2}, {-2, 0.01f, 2}, {2, 0.01f, 2}, {2, 0.01f, -2}};
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    const std::vector<glm::vec3> normals(4, glm::vec3(0, 1, 0));
    const std::vector<glm::vec2> uvs{{-2, -2}, {-2, 2}, {2, 2}, {2, -2}};
    auto tile = rt::Mesh::FromArrays(positions, indices, normals, uvs);
    auto plain = rt::Material::Create(rt::MaterialShader::Lit, glm::vec4(1.0f));
    plain->specular = 0.0f;
    rt::MeshRenderer* r = MakeRenderer(tile, plain, {0.0f, 0.0f, 0.0f});
    r->SetColor({1.0f, 0.5f, 0.5f, 1.0f});
    const rt::Image before = Shoot();
    const int x0 = GroundRedAt(*scene.camera, before, {-1.5f, 0.0f, -1.0f});
    const int x1 = GroundRedAt(*scene.camera, before, {-0.5f, 0.0f, -1.0f});
    EXPECT_NEAR(x0, x1, 4) << "without a surface the tile is one colour";

    r->SetSurface(set->SurfaceNamed("stripes"));
    ASSERT_EQ(r->surface(), 0);
    const rt::Image after = Shoot();
    ASSERT_TRUE(s_gl->lastPlan().cameras.at(0).opaque.size() >= 1);
    // Stripes a metre wide: x in [-2, -1) white, [-1, 0) black, and so on; the colour still tints.
    const glm::vec3 whiteAt{-1.5f, 0.0f, -1.0f}, blackAt{-0.5f, 0.0f, -1.0f};
    const auto pixel = [&](const glm::vec3& world) {
        const glm::vec3 v = scene.camera->WorldToViewportPoint(world);
        return PixelAt(after, static_cast<int>(v.x * kWidth), static_cast<int>((1.0f - v.y) * kHeight));
    };
    EXPECT_NEAR(pixel(whiteAt).r, x0, 8) << "white texels show the plain lit colour";
    EXPECT_LT(pixel(whiteAt).g, pixel(whiteAt).r * 0.7f) << "tinted by the renderer's colour";
    EXPECT_LT(pixel(blackAt).r, 20) << "black texels darken it";
}

// A still popup over a moving scene is drawn into the overlay layer once and blended from it,
// looking as it did drawn quad by quad; a change in it shows at once and is kept anew.
TEST_F(GlRenderTest, AStillPopupIsDrawnOnceIntoItsLayerAndAgainWhenItChanges) {
    rt::Camera* camera = MakeCamera();
    camera->SetBackgroundColor({0.8f, 0.2f, 0.2f, 1.0f});
    glm::vec4 tile{0.2f, 0.6f, 0.3f, 1.0f};
    Overlay([&](rt::render::DrawList2D& list) {
        list.AddRect({0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}, {0, 0, 0, 0.5f});
        list.AddRect({20, 40, kWidth - 40.0f, kHeight - 80.0f}, {0.1f, 0.12f, 0.16f, 0.9f}, 1);
        list.AddRect({40, 300, 120, 120}, tile, 2);
    });
    const auto tileAt = [](const rt::Image& image) { return PixelAt(image, 100, kHeight - 360); };
    const auto dimmedAt = [](const rt::Image& image) { return PixelAt(image, 5, 5); };

    const uint64_t before = s_gl->overlayLayersDrawn();
    const rt::Image quadByQuad = Shoot();
    rt::Image kept;
    for (int i = 0; i < 4; ++i) kept = Shoot();
    EXPECT_EQ(s_gl->overlayLayersDrawn() - before, 1u) << "a still popup goes into its layer once";
    const Difference d = Compare(kept, quadByQuad);
    EXPECT_LT(d.meanError, 0.05) << "the kept layer looks like the quads drawn one by one";
    EXPECT_EQ(d.badFraction, 0.0);

    camera->SetBackgroundColor({0.2f, 0.2f, 0.8f, 1.0f});
    const rt::Image sceneMoved = Shoot();
    EXPECT_EQ(s_gl->overlayLayersDrawn() - before, 1u) << "the scene behind changing leaves the layer as it is";
    EXPECT_GT(dimmedAt(sceneMoved).b, dimmedAt(kept).b + 60) << "the scene shows through the dim as it is now";

    tile = {0.9f, 0.8f, 0.1f, 1.0f};
    const rt::Image changed = Shoot();
    EXPECT_GT(tileAt(changed).r, tileAt(kept).r + 100) << "the new colour shows in the frame it changed";
    rt::Image keptAgain;
    for (int i = 0; i < 3; ++i) keptAgain = Shoot();
    EXPECT_EQ(s_gl->overlayLayersDrawn() - before, 2u) << "the changed popup is kept anew once it stands still";
    EXPECT_EQ(tileAt(keptAgain), tileAt(changed));
}
