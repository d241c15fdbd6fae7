#pragma once
// MScrollingTexture: scrolls a texture of its object's material, for moving backgrounds and belts.
//
// Template fields: "playInEditor" (kept for the authoring tools), "uvAnimationRate" (texture
// units per second, default (1, 0)), "materialIndex" (the renderer's material slot; a mesh
// renderer has slot 0 only), "textureName" (the material's texture property, "_MainTex").
// When enabled it takes its object's MeshRenderer. Every frame after the updates (LateUpdate),
// `uvOffset` advances by uvAnimationRate × the frame's scaled duration, also while the renderer is
// disabled; while the renderer is enabled the offset is written to the shared material, so every
// object that shares the material scrolls with it. A missing renderer or material, or an unknown
// texture name, is reported once as a warning naming the object; the offset still advances.

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace rt {
class MeshRenderer;
}

namespace M {

class MScrollingTexture : public rt::Behaviour {
public:
    bool playInEditor = true;
    glm::vec2 uvAnimationRate{1.0f, 0.0f};
    int32_t materialIndex = 0;
    std::string textureName = "_MainTex";
    glm::vec2 uvOffset{0.0f, 0.0f};

    void OnEnable() override;
    void LateUpdate() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("playInEditor", playInEditor);
        v("uvAnimationRate", uvAnimationRate);
        v("materialIndex", materialIndex);
        v("textureName", textureName);
    }

private:
    void WarnOnce(const std::string& fault);

    rt::Ref<rt::MeshRenderer> _renderer;
    bool _warned = false;
};

} // namespace M
