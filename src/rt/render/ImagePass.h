#pragma once
// Full-screen image passes. A component derived from ImageEffect on a camera's object, enabled and
// active, takes the picture that camera has just rendered and draws it back over the camera's
// viewport through its material (normally a material with the "image" shader: the picture ×
// colour × texture). Several effects on one camera run in component order, each reading the
// previous one's output. An effect that returns no material is skipped.
// ImagePass is the plain one: template field "material".

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/render/Material.h"

namespace rt {

class ImageEffect : public Behaviour {
public:
    // The material the picture is drawn through this frame, or nullptr to skip.
    virtual const Material* EffectMaterial() const = 0;
};

class ImagePass : public ImageEffect {
public:
    const Material* EffectMaterial() const override { return m_material.Get(); }
    Material* material() const { return m_material.Get(); }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = AssetRef<Material>(std::move(material)); }

    void Reflect(FieldVisitor& v) override { v("material", m_material); }

private:
    AssetRef<Material> m_material;
};

} // namespace rt
