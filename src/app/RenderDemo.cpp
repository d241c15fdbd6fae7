/*
 * Builds a fixed 3D scene out of game objects and lays a 2D panel over it. Register hands
 * BuildScene to the scene manager, and the objects come into being when that function runs. Shape
 * makes the mesh objects from a primitive name and a material, and DemoMaterial supplies the
 * materials, from resources or from a plain fallback. The overlay is a component on the camera
 * object that draws through a callback, registered when it is enabled and removed when it is
 * disabled.
 */
#include "app/RenderDemo.h"

#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/DrawList2D.h"
#include "rt/render/Light.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/Screen.h"

namespace app {
namespace {

// `color` and `fallback` matter only when the load gives null; a material that was found keeps its
// own look.
std::shared_ptr<rt::Material> DemoMaterial(const char* path, rt::MaterialShader fallback, const glm::vec4& color) {
    auto m = rt::Resources::Load<rt::Material>(path);
    return m ? m : rt::Material::Create(fallback, color);
}

// A 64 × 64 checker: four squares of 32 pixels, light and a little darker.
std::shared_ptr<rt::Texture> Checker() {
    auto t = rt::Texture::Create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Integer division finds the square a pixel is in: (40, 10) gives 1 + 0, odd, so 214;
            // (40, 40) gives 1 + 1, even, so 255.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            const uint8_t v = light ? 255 : 214;
            t->SetPixel(x, y, {v, v, v, 255});
        }
    }
    t->mipmaps = true;
    t->Apply();
    return t;
}

// The tint goes to the renderer and not to the material, so objects that share one material can
// still differ in colour. The object is returned so that the caller can add more components.
rt::GameObject* Shape(const char* name, const char* primitive, const std::shared_ptr<rt::Material>& material, const glm::vec3& position,
                      const glm::vec3& scale = glm::vec3(1.0f), const glm::vec4& tint = glm::vec4(1.0f)) {
    rt::GameObject* go = rt::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<rt::MeshFilter>()->SetPrimitive(primitive);
    auto* r = go->AddComponent<rt::MeshRenderer>();
    r->SetMaterial(material);
    r->SetColor(tint);
    return go;
}

// Turns its object about the vertical axis.
class DemoSpin : public rt::Behaviour {
public:
    // The turn is proportional to the frame's time, so the speed does not depend on the frame
    // rate: one step of 0.5 turns it by 20, and so do two steps of 0.25.
    void Update() override { transform()->Rotate({0.0f, 40.0f * rt::Time::deltaTime(), 0.0f}); }
};

// Draws the overlay while it is enabled.
class DemoOverlay : public rt::Behaviour {
public:
    // The callback captures `this`, so it must not outlive the component; the id is kept for
    // OnDisable. The font is fetched first because Draw needs it.
    void OnEnable() override {
        m_font = rt::Font::Default();
        m_source = rt::render::Draw2D::AddSource([this](rt::render::DrawList2D& list) { Draw(list); });
    }
    void OnDisable() override { rt::render::Draw2D::RemoveSource(m_source); }

private:
    // Laid out for a 720-pixel-wide screen and scaled to the actual one.
    void Draw(rt::render::DrawList2D& list) const {
        const float k = static_cast<float>(rt::Screen::width()) / 720.0f;
        const float w = static_cast<float>(rt::Screen::width());
        // Heights are scaled by `k` as well, which comes from the width alone, so the panel keeps
        // its proportions on any screen shape. At 720 by 1280 `k` is 1 and the panel spans 980 to
        // 1220 in y.
        const float h = static_cast<float>(rt::Screen::height());
        // The half-transparent panel, with the title and the bar on it.
        const rt::Rect panel{40.0f * k, h - 300.0f * k, w - 80.0f * k, 240.0f * k};
        // The number that ends each call goes up from back to front: panel 0, title shadow and bar
        // 1, title and bar filling 2, label 3.
        list.AddRect(panel, {0.0f, 0.0f, 0.0f, 0.5f}, 0);
        rt::TextSettings title;
        title.fontSize = 84.0f * k;
        title.alignment = rt::TextAnchor::UpperCenter;
        title.color = {0.0f, 0.0f, 0.0f, 0.6f};
        const rt::Rect titleBox{panel.x, panel.yMax() - 130.0f * k, panel.width, 110.0f * k};
        // The title is drawn twice with the same settings: first dark and shifted by 3 units as a
        // shadow, then light in the unshifted box. Only the colour changes in between.
        list.AddText(m_font, "Wreckoning", {titleBox.x + 3.0f * k, titleBox.y - 3.0f * k, titleBox.width, titleBox.height}, title, 1);
        title.color = {1.0f, 0.96f, 0.9f, 1.0f};
        list.AddText(m_font, "Wreckoning", titleBox, title, 2);

        const rt::Rect bar{panel.x + 40.0f * k, panel.y + 40.0f * k, panel.width - 80.0f * k, 36.0f * k};
        list.AddRect(bar, {0.12f, 0.12f, 0.14f, 0.9f}, 1);
        const float inset = 4.0f * k;
        // The inset is taken off both sides before the 0.4 is applied, so the filling is a share
        // of the inner width: with `k` at 1 the bar is 560 wide, the inside 552 and the filling
        // 220.8. The label below is fixed text and has to be changed together with the 0.4.
        list.AddRect({bar.x + inset, bar.y + inset, (bar.width - 2.0f * inset) * 0.4f, bar.height - 2.0f * inset}, {0.95f, 0.62f, 0.18f, 1.0f}, 2);
        rt::TextSettings label;
        label.fontSize = 26.0f * k;
        label.alignment = rt::TextAnchor::MiddleRight;
        label.color = {1.0f, 1.0f, 1.0f, 0.9f};
        list.AddText(m_font, "40 %", {bar.x, bar.yMax() + 6.0f * k, bar.width, 34.0f * k}, label, 3);
    }

    std::shared_ptr<rt::Font> m_font;
    rt::render::Draw2DSourceId m_source = 0;
};

void BuildScene() {
    rt::GameObject* light = rt::GameObject::Create("Directional Light");
    light->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    light->AddComponent<rt::Light>();

    rt::GameObject* camera = rt::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0.0f, 1.6f, -12.0f});
    camera->AddComponent<rt::Camera>();
    camera->AddComponent<DemoOverlay>();

    auto ground = DemoMaterial("Materials/DemoGround", rt::MaterialShader::Lit, {0.6f, 0.65f, 0.55f, 1.0f});
    if (!ground->texture) ground->texture = Checker();
    Shape("Ground", "plane", ground, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});

    // A stack of crates, 4 - 3 - 2 - 1, one material: drawn in one instanced call.
    auto crate = DemoMaterial("Materials/DemoCrate", rt::MaterialShader::Lit, {0.86f, 0.62f, 0.36f, 1.0f});
    const glm::vec4 tints[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.9f, 0.85f, 0.8f, 1.0f}, {1.0f, 0.92f, 0.85f, 1.0f}};
    // Counts crates across the rows, so the tints carry on where the last row stopped: row 1
    // starts with n = 4 and takes tint 1.
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 4 - row; ++i) {
            // Crates stand 1.02 apart, and each row moves in by half of that, so a crate sits over
            // the seam of the two below: row 1 starts at -2.09, midway between -2.6 and -1.58.
            const float x = -2.6f + static_cast<float>(i) * 1.02f + static_cast<float>(row) * 0.51f;
            Shape("Crate", "cube", crate, {x, 0.5f + static_cast<float>(row) * 1.0f, 0.0f}, glm::vec3(1.0f), tints[n++ % 3]);
        }
    }
    Shape("Sphere", "sphere", DemoMaterial("Materials/DemoSphere", rt::MaterialShader::Lit, {0.25f, 0.45f, 0.85f, 1.0f}),
          {1.8f, 0.8f, -1.5f}, glm::vec3(1.6f));
    rt::GameObject* column = Shape("Column", "cylinder", DemoMaterial("Materials/DemoGlow", rt::MaterialShader::Glow, {0.95f, 0.55f, 0.2f, 1.0f}),
                                   {3.4f, 1.5f, 3.5f}, {0.8f, 1.5f, 0.8f});
    column->AddComponent<DemoSpin>();
}

} // namespace

// Has to run before the scene is asked for by name.
void RenderDemo::Register() { rt::SceneManager::RegisterScene(kSceneName, &BuildScene); }

} // namespace app
