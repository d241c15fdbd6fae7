/*
 * Builds a demo scene in code: light, camera, canvas overlay, ground, a fractured model and two
 * primitives. Register only records BuildScene under the scene's name; the objects are made when
 * that function runs. The helpers take positions, sizes and colours as arguments, so the layout
 * can be read at the call sites. Materials and the model come from the resources: a material that
 * is missing gets a coded substitute, a missing model is left out.
 */
#include "game/View/Scenes/RenderDemo.h"

#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/RigidRoot.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/Light.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasGroup.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

namespace Quarr::View::Scenes {
namespace {

// Prefers the material stored at the path and builds one from the shader and colour only when the
// load gives null. A loaded material keeps its own look: the colour argument is not applied to it.
std::shared_ptr<rt::Material> DemoMaterial(const char* path, rt::MaterialShader fallback, const glm::vec4& color) {
    auto m = rt::Resources::Load<rt::Material>(path);
    return m ? m : rt::Material::Create(fallback, color);
}

// A 64 × 64 checker: four squares of 32 pixels, light and a little darker.
std::shared_ptr<rt::Texture> Checker() {
    auto t = rt::Texture::Create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Integer division gives the square's number, 0 or 1 on each axis, and an even sum is
            // light. Pixel (40, 10) gives 1 + 0 = 1, so 214; pixel (40, 50) gives 1 + 1 = 2, so
            // 255.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            const uint8_t v = light ? 255 : 214;
            t->SetPixel(x, y, {v, v, v, 255});
        }
    }
    // Set before Apply, so that it is in force when the pixels are applied; the smaller levels
    // keep the distant checker from shimmering.
    t->mipmaps = true;
    t->Apply();
    return t;
}

// The object gets no parent, so its local scale is also its world scale. The tint goes to the
// renderer and not to the material, so objects sharing a material can differ in colour.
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
    // Scaled by the frame time, the speed is 40 degrees a second at any frame rate: a frame of
    // 0.02 s turns 0.8 degrees, a full turn takes 9 s.
    void Update() override { transform()->Rotate({0.0f, 40.0f * rt::Time::deltaTime(), 0.0f}); }
};

// An object of the canvas whose rectangle is `r` in canvas units, from the parent's bottom-left.
rt::GameObject* UiRect(rt::Transform* parent, const char* name, const rt::Rect& r) {
    rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
    go->rectTransform()->SetRectInParent(r);
    return go;
}

rt::ui::Text* UiText(rt::Transform* parent, const char* name, const rt::Rect& r, const char* text, int size, rt::TextAnchor alignment,
                     const glm::vec4& color) {
    auto* t = UiRect(parent, name, r)->AddComponent<rt::ui::Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(alignment);
    t->SetColor(color);
    return t;
}

// The overlay, through the UI toolkit on a 720 × 1280 reference canvas: a panel in a group at half
// alpha, the title on it, and a bar filled to 40 %.
void BuildOverlay() {
    rt::GameObject* root = rt::GameObject::CreateUI("Overlay");
    root->AddComponent<rt::ui::Canvas>();
    auto* scaler = root->AddComponent<rt::ui::CanvasScaler>();
    scaler->SetUiScaleMode(rt::ui::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({720.0f, 1280.0f});
    // 0 matches the width alone, so the canvas stays 720 units wide and its height follows the
    // screen. A 1080 × 2400 screen scales by 1.5 and is 1600 units high.
    scaler->SetMatchWidthOrHeight(0.0f);

    // The y axis counts upwards: the panel spans 980 to 1220, which leaves 60 units above it on
    // the reference canvas.
    rt::GameObject* group = UiRect(root->transform(), "Panel", {40.0f, 980.0f, 640.0f, 240.0f});
    // The group's alpha multiplies that of its children, so the opaque caption comes out at 0.5.
    // The title and the bar hang on the root and are not dimmed.
    group->AddComponent<rt::ui::CanvasGroup>()->SetAlpha(0.5f);
    group->AddComponent<rt::ui::Image>()->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
    UiText(group->transform(), "Caption", {0.0f, 200.0f, 640.0f, 32.0f}, "this panel's group is at half alpha", 22,
           rt::TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 1.0f});

    // Created before the title so that it is drawn beneath it, 3 units to the right and 3 lower.
    UiText(root->transform(), "Shadow", {43.0f, 1067.0f, 640.0f, 110.0f}, "Wreckoning", 84, rt::TextAnchor::MiddleCenter, {0.0f, 0.0f, 0.0f, 0.6f});
    UiText(root->transform(), "Title", {40.0f, 1070.0f, 640.0f, 110.0f}, "Wreckoning", 84, rt::TextAnchor::MiddleCenter, {1.0f, 0.96f, 0.9f, 1.0f});
    UiText(root->transform(), "Percent", {80.0f, 1042.0f, 560.0f, 34.0f}, "40 %", 26, rt::TextAnchor::MiddleRight, {1.0f, 1.0f, 1.0f, 0.9f});
    UiRect(root->transform(), "Bar", {80.0f, 1000.0f, 560.0f, 36.0f})->AddComponent<rt::ui::Image>()->SetColor({0.12f, 0.12f, 0.14f, 0.9f});
    // Inset by 4 units on each side of the bar: 560 - 8 = 552 wide, 36 - 8 = 28 high. At 0.4 the
    // visible part is 220.8 units.
    auto* fill = UiRect(root->transform(), "Fill", {84.0f, 1004.0f, 552.0f, 28.0f})->AddComponent<rt::ui::Image>();
    fill->SetColor({0.95f, 0.62f, 0.18f, 1.0f});
    fill->SetType(rt::ui::ImageType::Filled);
    fill->SetFillMethod(rt::ui::FillMethod::Horizontal);
    fill->SetFillAmount(0.4f);
}

void BuildScene() {
    rt::GameObject* light = rt::GameObject::Create("Directional Light");
    light->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    light->AddComponent<rt::Light>();

    rt::GameObject* camera = rt::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0.0f, 1.6f, -12.0f});
    camera->AddComponent<rt::Camera>();
    BuildOverlay();

    auto ground = DemoMaterial("Materials/DemoGround", rt::MaterialShader::Lit, {0.6f, 0.65f, 0.55f, 1.0f});
    // A texture the material brings along is kept. The checker is set on the material object
    // itself, so other users of that object would see it too.
    if (!ground->texture) ground->texture = Checker();
    Shape("Ground", "plane", ground, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});

    // A level's pre-fractured pyramid, every piece static until something breaks it.
    if (auto pyramid = rt::Resources::Load<kits::fracture::FractureAsset>("Models/Model04")) {
        rt::GameObject* model = rt::GameObject::Create("Pyramid");
        model->transform()->SetPosition({-1.6f, 0.0f, 5.0f});
        auto* root = model->AddComponent<kits::fracture::RigidRoot>();
        // The asset is handed over before Initialise; the local pointer must not be used after the
        // move.
        root->SetAsset(std::move(pyramid));
        root->Initialise();
    }
    Shape("Sphere", "sphere", DemoMaterial("Materials/DemoSphere", rt::MaterialShader::Lit, {0.25f, 0.45f, 0.85f, 1.0f}),
          {1.8f, 0.8f, -1.5f}, glm::vec3(1.6f));
    rt::GameObject* column = Shape("Column", "cylinder", DemoMaterial("Materials/DemoGlow", rt::MaterialShader::Glow, {0.95f, 0.55f, 0.2f, 1.0f}),
                                   {3.4f, 1.5f, 3.5f}, {0.8f, 1.5f, 0.8f});
    column->AddComponent<DemoSpin>();
}

} // namespace

void RenderDemo::Register() { rt::SceneManager::RegisterScene(kSceneName, &BuildScene); }

} // namespace Quarr::View::Scenes
