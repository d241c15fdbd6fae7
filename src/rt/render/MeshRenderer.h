#pragma once
// MeshRenderer: draws its object's MeshFilter mesh with a material, tinted by `color` (multiplies
// the material colour; per renderer, so pieces of one model can differ and still share one draw).
// Renderers of one material are drawn together: all renderers sharing a mesh in one instanced
// draw, and the renderers whose meshes are used once (the pieces of a model) merged into one more
// draw. Template fields: "material" (a ".mat" resource path) and "color" [r, g, b, a].

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/render/Bounds.h"
#include "rt/render/Material.h"

#include <glm/glm.hpp>

#include <memory>

namespace rt {

class MeshFilter;

class MeshRenderer : public Behaviour {
public:
    ~MeshRenderer() override;

    // The material drawn with, or nullptr (then Material::Default() is used).
    Material* material() const { return m_material.Get(); }
    std::shared_ptr<Material> sharedMaterial() const { return m_material.Shared(); }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = AssetRef<Material>(std::move(material)); }
    const glm::vec4& color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    // The layer of the scene's SurfaceSet it shows (times its colour), or -1 for none. Set by code
    // that knows what the renderer is made of (a fractured model's pieces); not a template field.
    int32_t surface() const { return m_surface; }
    void SetSurface(int32_t surface) { m_surface = surface; }

    // The MeshFilter on the same object, or nullptr.
    MeshFilter* filter() const;
    // The mesh's box in world space; empty (zero extents at the object's position) without a mesh.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    friend class RendererRegistryAccess;
    AssetRef<Material> m_material;
    glm::vec4 m_color{1.0f};
    int32_t m_surface = -1;
    int32_t m_registryIndex = -1;
};

} // namespace rt
