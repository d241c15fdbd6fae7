/*
 * Checks how mesh renderers and 2D quads are grouped into draw calls. A test builds a small scene
 * with the fixture's helpers, draws it with RenderOnce and then reads two results: the returned
 * FrameStats for totals such as draw calls and instances, and the active render system's
 * lastPlan() for the batches behind them. The plan belongs to the frame drawn last, so it has to
 * be read after RenderOnce and before another draw. Quads come in through a Draw2D source, a
 * callback added before the frame and removed by its id afterwards.
 */
#include "RenderFixture.h"

#include "rt/render/DrawList2D.h"
#include "rt/render/ImagePass.h"

using namespace testing_render;
using rt::render::FrameStats;

namespace {

class BatchingTest : public RenderTest {
protected:
    // n renderers in a block in front of the default camera, all in view.
    std::vector<rt::MeshRenderer*> Grid(int n, const std::function<std::shared_ptr<rt::Mesh>(int)>& mesh,
                                        const std::shared_ptr<rt::Material>& material) {
        // The digits of the index pick the cell: units give the column, tens the row and hundreds
        // the depth layer, so i = 234 lands at (-1, 1.5, 9). A thousand pieces fill ten layers
        // from z = 5 to z = 23.
        std::vector<rt::MeshRenderer*> out;
        for (int i = 0; i < n; ++i) {
            const glm::vec3 at(static_cast<float>(i % 10) - 5.0f, static_cast<float>((i / 10) % 10) * 0.5f, 5.0f + static_cast<float>(i / 100) * 2.0f);
            // The mesh callback runs once per index, so the caller decides whether the pieces
            // share a mesh or have their own.
            out.push_back(MakeRenderer(mesh(i), material, at));
        }
        return out;
    }
};

TEST_F(BatchingTest, DrawCallsDoNotGrowWithRenderersSharingMeshAndMaterial) {
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    for (const int n : {1, 2, 10, 100, 1000}) {
        // Starts each size afresh: objects left from the round before would add to the instance
        // count, giving 1 + 2 instead of 2 in the second round.
        rt::App::Shutdown();
        MakeCamera();
        Grid(n, [&](int) { return cube; }, rt::Material::Create());
        const FrameStats stats = RenderOnce();
        EXPECT_EQ(stats.drawCalls, 1u) << n << " boxes";
        EXPECT_EQ(stats.instances, static_cast<uint32_t>(n));
        // A cube has six faces of two triangles.
        EXPECT_EQ(stats.triangles, static_cast<uint32_t>(12 * n));
    }
}

TEST_F(BatchingTest, PiecesWithTheirOwnMeshesMergeIntoOneDrawPerMaterial) {
    for (const int n : {2, 50, 300}) {
        rt::App::Shutdown();
        MakeCamera();
        std::vector<std::shared_ptr<rt::Mesh>> pieces;
        // MakeCube builds a new mesh on each call, where Primitives::Get hands out one to share.
        // Equal shapes in different meshes are merged, not instanced.
        for (int i = 0; i < n; ++i) pieces.push_back(rt::Primitives::MakeCube());
        Grid(n, [&](int i) { return pieces[static_cast<size_t>(i)]; }, rt::Material::Create());
        const FrameStats stats = RenderOnce();
        EXPECT_EQ(stats.drawCalls, 1u) << n << " pieces";
        EXPECT_EQ(stats.instances, static_cast<uint32_t>(n));
        const auto& batch = rt::render::RenderSystem::Active()->lastPlan().cameras[0].opaque.at(0);
        EXPECT_TRUE(batch.merged());
        // Merging saves draws, not instances: the batch still lists each piece.
        EXPECT_EQ(batch.pieces.size(), static_cast<size_t>(n));
    }
}

TEST_F(BatchingTest, BatchesSplitByMaterialAndByMesh) {
    MakeCamera();
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    auto sphere = rt::Primitives::Get(rt::PrimitiveType::Sphere);
    auto stone = rt::Material::Create();
    auto glow = rt::Material::Create(rt::MaterialShader::Glow);
    Grid(20, [&](int i) { return i % 2 ? cube : sphere; }, stone); // two instanced batches
    Grid(5, [&](int) { return cube; }, glow);                       // one more
    MakeRenderer(rt::Primitives::MakeCube(), glow, {0, 0, 4});      // a lone piece: its own draw
    MakeRenderer(rt::Primitives::MakeCube(), stone, {1, 0, 4});
    MakeRenderer(rt::Primitives::MakeCube(), stone, {2, 0, 4});     // two pieces: one merged draw
    const FrameStats stats = RenderOnce();
    // Stone needs three draws (ten cubes, ten spheres, the merged pair) and glow two (its five
    // cubes, the lone piece).
    EXPECT_EQ(stats.drawCalls, 5u);
    // 20 + 5 + 1 + 2.
    EXPECT_EQ(stats.instances, 28u);
}

TEST_F(BatchingTest, OpaqueBatchesDrawByTheirMaterialsOrderThenNearToFar) {
    MakeCamera();
    auto ground = rt::Material::Create();
    ground->order = 1;
    auto near = rt::Material::Create(), far = rt::Material::Create();
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    // The renderers are made in the order ground, far, near, the exact reverse of the expected
    // one, so creation order cannot pass for sorting.
    MakeRenderer(cube, ground, {0, -1, -9}); // nearest of all, drawn last all the same
    MakeRenderer(cube, far, {0, 0, 6});
    MakeRenderer(cube, near, {0, 0, 0});
    RenderOnce();
    const auto& opaque = rt::render::RenderSystem::Active()->lastPlan().cameras.at(0).opaque;
    ASSERT_EQ(opaque.size(), 3u);
    EXPECT_EQ(opaque[0].material, near.get());
    EXPECT_EQ(opaque[1].material, far.get());
    EXPECT_EQ(opaque[2].material, ground.get());
}

TEST_F(BatchingTest, CulledDisabledAndMeshlessRenderersAreNotDrawn) {
    // From the origin the camera looks along +Z, so the sign of z decides what is in front of it.
    rt::Camera* camera = MakeCamera({0, 0, 0});
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    auto material = rt::Material::Create();
    MakeRenderer(cube, material, {0, 0, 5});
    MakeRenderer(cube, material, {0, 0, -5});                      // behind the camera
    MakeRenderer(cube, material, {0, 0, camera->farClipPlane() + 10.0f}); // beyond the far plane
    MakeRenderer(cube, material, {0, 0, 6})->SetEnabled(false);
    // The component's enabled flag and the object's active flag are separate switches, and either
    // one leaves the renderer out.
    MakeRenderer(cube, material, {0, 0, 7})->gameObject()->SetActive(false);
    MakeRenderer(nullptr, material, {0, 0, 8});
    const FrameStats stats = RenderOnce();
    EXPECT_EQ(stats.drawCalls, 1u);
    EXPECT_EQ(stats.instances, 1u);
}

TEST_F(BatchingTest, SkyAndImagePassesAreDrawCallsOfTheirOwn) {
    rt::Camera* camera = MakeCamera({0, 0, 0}, glm::vec3(0.0f), rt::CameraClearFlags::Skybox);
    camera->gameObject()->AddComponent<rt::ImagePass>()->SetMaterial(rt::Material::Create(rt::MaterialShader::Image));
    camera->gameObject()->AddComponent<rt::ImagePass>(); // no material: skipped
    const FrameStats stats = RenderOnce();
    // No mesh is in the scene: one draw is the sky, the other the pass that has a material.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.cameras, 1u);
}

TEST_F(BatchingTest, QuadsOfOneTextureInARowShareADrawWhateverTheirClips) {
    auto a = rt::Texture::Create(2, 2);
    auto b = rt::Texture::Create(2, 2);
    const auto source = rt::render::Draw2D::AddSource([&](rt::render::DrawList2D& list) {
        // This quad is clipped and the next is not, yet both must end up in one batch.
        list.AddRect({0, 0, 10, 10}, glm::vec4(1.0f), 0, rt::Rect{0, 0, 5, 5}, a);
        list.AddRect({0, 0, 10, 10}, glm::vec4(1.0f), 0, std::nullopt, a);
        list.AddRect({0, 0, 10, 10}, glm::vec4(1.0f), 1, std::nullopt, b);
        list.AddRect({0, 0, 10, 10}, glm::vec4(1.0f), 2, std::nullopt, a);
        list.AddRect({0, 0, 10, 10}, glm::vec4(1.0f), 0, std::nullopt, a); // sorts in with the first two
    });
    const FrameStats stats = RenderOnce();
    // The callback holds a and b by reference, so it has to be gone before they leave scope. The
    // plan read below is still that of the frame drawn above.
    rt::render::Draw2D::RemoveSource(source);
    EXPECT_EQ(stats.quads, 5u);
    // The quad at order 2 cannot join the first run, because b has to be painted between them.
    EXPECT_EQ(stats.drawCalls, 3u); // a a a | b | a
    EXPECT_EQ(stats.triangles, 10u);
    const auto& batches = rt::render::RenderSystem::Active()->lastPlan().overlayBatches;
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].quadCount, 3u);
    EXPECT_EQ(batches[1].texture, b.get());
}

TEST_F(BatchingTest, WorldQuadsGoToTheCamerasThatRenderTheirLayer) {
    rt::Camera* world = MakeCamera();
    world->SetCullingMask(1u << 0);
    rt::Camera* ui = MakeCamera();
    ui->SetCullingMask(1u << 5);
    const auto source = rt::render::Draw2D::AddSource([&](rt::render::DrawList2D& list) {
        rt::render::Quad2D q;
        q.space = rt::render::Space2D::World;
        q.layer = 5;
        list.AddQuad(q);
        list.AddQuad(q);
    });
    RenderOnce();
    rt::render::Draw2D::RemoveSource(source);
    const auto& plan = rt::render::RenderSystem::Active()->lastPlan();
    // Cameras of equal depth keep their creation order, so index 0 is world and index 1 is ui. A
    // camera with nothing to draw still has its entry.
    ASSERT_EQ(plan.cameras.size(), 2u);
    EXPECT_TRUE(plan.cameras[0].worldQuadBatches.empty());
    ASSERT_EQ(plan.cameras[1].worldQuadBatches.size(), 1u);
    EXPECT_EQ(plan.cameras[1].worldQuadBatches[0].quadCount, 2u);
    EXPECT_TRUE(plan.overlayBatches.empty());
}

TEST_F(BatchingTest, RenderersLeaveTheFrameWhenDestroyed) {
    MakeCamera();
    auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    auto material = rt::Material::Create();
    auto renderers = Grid(3, [&](int) { return cube; }, material);
    EXPECT_EQ(RenderOnce().instances, 3u);
    // The renderer goes with its object, so renderers[1] must not be used once the next frame has
    // run.
    rt::Destroy(renderers[1]->gameObject());
    Frames(1); // destruction happens at the end of this frame
    EXPECT_EQ(RenderOnce().instances, 2u);
}

} // namespace
