// Render textures without a GPU: how the frame plan orders and sizes a camera that draws into a
// texture, the raw image that shows one, and render textures loaded as resources.
#include "RenderFixture.h"

#include "rt/core/Paths.h"
#include "rt/core/RectTransform.h"
#include "rt/render/RenderTexture.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasDrawing.h"
#include "rt/ui/RawImage.h"

#include <fstream>
#include <functional>

using namespace testing_render;

namespace {

class RenderTextureTest : public RenderTest {};

TEST_F(RenderTextureTest, ATextureCameraRendersFirstInTheTexturesViewportAndAspect) {
    rt::Camera* screenCamera = MakeCamera();
    screenCamera->SetDepth(-5.0f); // lower depth than the texture camera, still after it
    rt::Camera* preview = MakeCamera({0, 0, -5});
    preview->SetDepth(3.0f);
    auto texture = rt::RenderTexture::Create(200, 100);
    preview->SetTargetTexture(texture);
    // Bit 9 of the mask lets through layer 9, the layer the cube below is put on.
    preview->SetCullingMask(1u << 9);
    MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), rt::Material::Create(), {0, 0, 0}, 9);

    const rt::render::FrameStats& stats = RenderOnce();
    const auto& plan = rt::render::RenderSystem::Active()->lastPlan();
    ASSERT_EQ(plan.cameras.size(), 2u);
    // Texture cameras come first whatever their depth, so that a screen camera in the same frame
    // can show the finished picture. Sorting by depth alone would put the screen camera, at -5,
    // ahead of this one at 3.
    EXPECT_EQ(plan.cameras[0].target, texture.get());
    EXPECT_EQ(plan.cameras[0].viewport, glm::ivec4(0, 0, 200, 100));
    EXPECT_EQ(plan.cameras[0].opaque.size(), 1u) << "the texture camera draws its layer";
    EXPECT_EQ(plan.cameras[1].target, nullptr);
    EXPECT_EQ(plan.cameras[1].viewport, glm::ivec4(0, 0, 720, 1280));
    // 200 / 100, taken from the texture and not from the portrait screen.
    EXPECT_FLOAT_EQ(preview->aspect(), 2.0f);
    EXPECT_EQ(stats.cameras, 2u);
    EXPECT_EQ(stats.instances, 2u) << "the cube seen by both cameras";
}

TEST_F(RenderTextureTest, APlainTextureIsNoTargetAndTheCameraStaysOnTheScreen) {
    rt::Camera* camera = MakeCamera();
    camera->SetTargetTexture(rt::Texture::Create(16, 16));
    // A texture that can't be drawn into is refused when it is set, leaving no target, so the plan
    // needs no check of its own.
    EXPECT_EQ(camera->targetTexture(), nullptr);
    RenderOnce();
    EXPECT_EQ(rt::render::RenderSystem::Active()->lastPlan().cameras.at(0).target, nullptr);
    // The width of the screen, not the 16 of the refused texture.
    EXPECT_EQ(camera->pixelRect().width, 720.0f);
}

TEST_F(RenderTextureTest, ARawImageDrawsItsTextureThroughItsUvWindow) {
    auto texture = rt::RenderTexture::Create(64, 64);
    rt::GameObject* canvas = rt::GameObject::CreateUI("Canvas");
    canvas->AddComponent<rt::ui::Canvas>();
    rt::GameObject* go = rt::GameObject::CreateUI("Preview", canvas->transform());
    go->rectTransform()->SetRectInParent({100, 200, 300, 150});
    auto* raw = go->AddComponent<rt::ui::RawImage>();
    raw->SetTexture(texture);
    // Left, bottom, width and height: the window runs from (0.25, 0.5) to (0.75, 1), the corners
    // checked below.
    raw->SetUvRect({0.25f, 0.5f, 0.5f, 0.5f});
    Frames(1);
    rt::render::DrawList2D list;
    rt::ui::detail::DrawCanvases(list);
    ASSERT_EQ(list.QuadCount(), 1u);
    const auto& item = list.Items()[0];
    EXPECT_EQ(item.texture.get(), texture.get());
    EXPECT_EQ(item.vertices[0].uv, glm::vec2(0.25f, 0.5f));  // bottom-left
    EXPECT_EQ(item.vertices[2].uv, glm::vec2(0.75f, 1.0f));  // top-right
    EXPECT_EQ(item.vertices[0].position, glm::vec3(100, 200, 0));
    // The opposite corner of the rectangle set above: 100 + 300 and 200 + 150.
    EXPECT_EQ(item.vertices[2].position, glm::vec3(400, 350, 0));
}

// Gives each test an assets folder of its own in the temporary directory, with room for render
// texture descriptions under Resources/Targets.
class RenderTextureResourceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        m_dir = std::filesystem::temp_directory_path() / ("wreckoning-rtex-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "Resources" / "Targets");
        rt::Paths::SetAssetsDir(m_dir);
    }
    void TearDown() override {
        // The cache goes first, so that no texture described in this folder is handed to a later
        // test. The assets folder is then pointed elsewhere before this one is deleted.
        rt::Resources::UnloadAll();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
        std::filesystem::remove_all(m_dir);
        RenderTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so a load right after this call
        // reads the whole text.
        std::ofstream(m_dir / "Resources" / "Targets" / (name + ".rendertexture")) << text;
    }
    std::filesystem::path m_dir;
};

TEST_F(RenderTextureResourceTest, OnePathGivesEveryHolderTheSameTextureAndBadDescriptionsAreNamed) {
    Write("Preview", R"({"width": 256, "height": 128})");
    auto a = rt::Resources::Load<rt::Texture>("Targets/Preview");
    auto b = rt::Resources::Load<rt::Texture>("Targets/Preview");
    ASSERT_TRUE(a);
    // Compares pointers: a camera and an image that name the same path must hold one texture, or
    // the image would never show what the camera draws.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isRenderTarget());
    EXPECT_EQ(a->width(), 256);
    EXPECT_EQ(a->height(), 128);

    // Faulty descriptions, each with words its error must hold. They cover text that doesn't
    // parse, sizes below and above the range of 1 to 4096, a fraction, and a side left out.
    const struct {
        const char* name;
        const char* text;
        const char* fault;
    } bad[] = {
        {"NotJson", "{width", "not a JSON object"},
        {"Zero", R"({"width": 0, "height": 4})", "\"width\" must be a whole number from 1 to 4096"},
        {"Huge", R"({"width": 4, "height": 99999})", "\"height\" must be a whole number"},
        {"Fraction", R"({"width": 4.5, "height": 4})", "\"width\" must be a whole number"},
        {"Missing", R"({"width": 4})", "\"height\" must be"},
    };
    for (const auto& c : bad) {
        // Each case has its own file name, so its result can't come from an earlier load.
        Write(c.name, c.text);
        rt::LogCapture log;
        EXPECT_EQ(rt::Resources::Load<rt::Texture>(std::string("Targets/") + c.name), nullptr) << c.name;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, c.fault), 1) << c.name;
        // The error must also name the file, so that someone with many descriptions can find the
        // broken one.
        EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string(c.name) + ".rendertexture"), 1) << c.name;
    }
}

} // namespace

namespace {

// A texture camera draws again only when its picture would change: a still picture is planned as
// unchanged (and counts in no stats), and each thing that changes what it shows makes it draw.
TEST_F(RenderTextureTest, ATextureCameraDrawsAgainOnlyWhenItsPictureWouldChange) {
    struct Case {
        const char* what;
        // Gets the round's own camera, piece and material, and makes one change to what the camera
        // sees.
        std::function<void(rt::Camera&, rt::MeshRenderer&, rt::Material&)> change;
    };
    const Case cases[] = {
        {"the piece moves", [](rt::Camera&, rt::MeshRenderer& r, rt::Material&) { r.transform()->SetPosition({0.1f, 0, 0}); }},
        {"the piece turns", [](rt::Camera&, rt::MeshRenderer& r, rt::Material&) { r.transform()->SetEulerAngles({0, 15, 0}); }},
        {"its material's colour", [](rt::Camera&, rt::MeshRenderer&, rt::Material& m) { m.color = {0, 1, 0, 1}; }},
        {"the camera moves", [](rt::Camera& c, rt::MeshRenderer&, rt::Material&) { c.transform()->SetPosition({0, 0, -6}); }},
        {"the background", [](rt::Camera& c, rt::MeshRenderer&, rt::Material&) { c.SetBackgroundColor({1, 0, 0, 1}); }},
        {"the piece hides", [](rt::Camera&, rt::MeshRenderer& r, rt::Material&) { r.gameObject()->SetActive(false); }},
        {"a second piece shows",
         [](rt::Camera&, rt::MeshRenderer& r, rt::Material&) {
             // Put on the piece's own layer, 9, or the preview camera's mask would hide it and the
             // picture would stay the same.
             MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Sphere), rt::Material::Create(), {0.5f, 0, 0}, r.gameObject()->layer());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Camera* preview = MakeCamera({0, 0, -5});
        auto texture = rt::RenderTexture::Create(64, 64);
        preview->SetTargetTexture(texture);
        preview->SetCullingMask(1u << 9);
        auto material = rt::Material::Create();
        rt::MeshRenderer* piece = MakeRenderer(rt::Primitives::Get(rt::PrimitiveType::Cube), material, {0, 0, 0}, 9);
        // Held by reference and read after each render below, so it has to show the newest plan
        // and not a copy of the first.
        const auto& plan = rt::render::RenderSystem::Active()->lastPlan();

        RenderOnce();
        ASSERT_EQ(plan.cameras.size(), 1u);
        EXPECT_FALSE(plan.cameras[0].unchanged) << "a new picture is drawn";
        // The count is of cameras drawn, so it falls to 0, while the plan still lists the camera
        // and marks it unchanged.
        EXPECT_EQ(RenderOnce().cameras, 0u) << "a still picture is kept";
        EXPECT_TRUE(plan.cameras[0].unchanged);
        c.change(*preview, *piece, *material);
        EXPECT_EQ(RenderOnce().cameras, 1u) << "drawn again";
        EXPECT_FALSE(plan.cameras[0].unchanged);
        // One change costs one drawing: the new picture becomes the one that later frames are
        // compared with.
        EXPECT_EQ(RenderOnce().cameras, 0u) << "and kept again";

        // Nothing in the scene differs when the camera comes back. The frame it sat out must be
        // enough to make it draw, as its old picture is no longer relied on.
        preview->SetEnabled(false);
        RenderOnce();
        preview->SetEnabled(true);
        EXPECT_EQ(RenderOnce().cameras, 1u) << "a camera that stopped drawing draws anew when it starts again";
        // The round's camera and piece are removed and a frame is run, so the next round's plan
        // again holds a single camera.
        rt::Destroy(preview->gameObject());
        rt::Destroy(piece->gameObject());
        Frames(1);
    }
}

} // namespace
