/*
 * Checks that render components survive being made from data or copied. A JSON template is loaded
 * and instantiated, its camera, renderer and light are read back, and a frame is rendered to show
 * that the result really draws. A second test clones an object whose mesh was set in code and
 * expects original and clone to share one draw. The fixture points the shared assets folder at the
 * bundled materials for the length of each test.
 */
#include "RenderFixture.h"

#include "rt/core/FieldReader.h"
#include "rt/core/Paths.h"
#include "rt/core/Template.h"

#include <nlohmann/json.hpp>

using namespace testing_render;

namespace {

class RenderTemplateTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Read after the base set-up and before the folder is changed, so TearDown puts back what
        // was in force just before this fixture stepped in.
        m_saved = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR); // the bundled materials
    }
    void TearDown() override {
        // The base is torn down first, while the bundled folder is still in place.
        RenderTest::TearDown();
        rt::Paths::SetAssetsDir(m_saved);
    }

private:
    std::filesystem::path m_saved;
};

TEST_F(RenderTemplateTest, TemplatesSetCameraRendererAndLightFields) {
    const char* json = R"({
      "name": "Rig",
      "children": [
        {"name": "View", "transform": {"position": [0, 1.6, -12]},
         "components": [{"type": "rt.Camera", "fields": {"fieldOfView": 45, "orthographic": false, "nearClipPlane": 0.1,
                          "farClipPlane": 250, "clearFlags": 2, "backgroundColor": [0, 0, 0, 1], "cullingMask": 1, "depth": 3}}]},
        {"name": "Crate", "components": [{"type": "MeshFilter", "fields": {"primitive": "cube"}},
                                         {"type": "MeshRenderer", "fields": {"material": "Materials/DemoCrate", "color": [1, 0, 0, 1]}}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "rt.Light", "fields": {"intensity": 1.5, "color": [1, 1, 1, 1]}}]}
      ]})";
    auto prefab = rt::LoadTemplate(json, "Rig.json");
    ASSERT_TRUE(prefab);
    rt::GameObject* rig = rt::Instantiate(*prefab);
    auto* camera = rig->GetComponentInChildren<rt::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 45.0f);
    // The template gives this as the number 2.
    EXPECT_EQ(camera->clearFlags(), rt::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->cullingMask(), 1u);
    EXPECT_FLOAT_EQ(camera->depth(), 3.0f);
    // Read by its field name, the same name the template uses, and not through an accessor.
    EXPECT_EQ(rt::ReadField(*camera, "farClipPlane"), nlohmann::ordered_json(250.0));
    auto* renderer = rig->GetComponentInChildren<rt::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->material());
    EXPECT_EQ(renderer->material()->ResourcePath(), "Materials/DemoCrate");
    EXPECT_EQ(renderer->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(rig->GetComponentInChildren<rt::Light>()->intensity(), 1.5f);

    const auto& stats = RenderOnce();
    EXPECT_EQ(stats.instances, 1u);
    // One cube: 6 faces × 2 triangles. It is on screen with a culling mask of 1, which lets
    // through layer 0 only.
    EXPECT_EQ(stats.triangles, 12u);
    // World bounds follow the object.
    renderer->transform()->SetPosition({3, 0, 0});
    // The cube reaches 0.5 from its centre along each axis, and the bounds must move without
    // another frame being rendered.
    EXPECT_EQ(renderer->bounds(), (rt::Bounds{{3, 0, 0}, glm::vec3(0.5f)}));
}

TEST_F(RenderTemplateTest, ClonesShareTheMeshSetInCode) {
    rt::MeshRenderer* original = MakeRenderer(rt::Primitives::MakeSphere(8, 4), rt::Material::Create(), {0, 0, 0});
    MakeCamera();
    rt::GameObject* clone = rt::Instantiate(original->gameObject());
    // Compares pointers. The sphere was built in code and not loaded by a path, so the clone has
    // to take over the reference itself.
    EXPECT_EQ(clone->GetComponent<rt::MeshFilter>()->meshPtr(), original->gameObject()->GetComponent<rt::MeshFilter>()->meshPtr());
    EXPECT_EQ(clone->GetComponent<rt::MeshRenderer>()->material(), original->material());
    EXPECT_EQ(RenderOnce().drawCalls, 1u); // two renderers of one mesh: one instanced draw
}

} // namespace
