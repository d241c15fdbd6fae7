/*
 * Tracks the enabled renderers in the shared registry and works out their world boxes. Enabling
 * joins the list; disabling or destruction leaves it. m_registryIndex holds a renderer's place
 * there, or a negative value when it isn't listed, so neither step needs a search and repeating
 * one does nothing.
 */
#include "rt/render/MeshRenderer.h"

#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/RenderRegistry.h"

namespace rt {

RT_REGISTER_COMPONENT(rt::MeshRenderer, "rt.MeshRenderer");

class RendererRegistryAccess {
public:
    static void Join(MeshRenderer* r) {
        if (r->m_registryIndex >= 0) return;
        auto& list = render::detail::Registry().renderers;
        r->m_registryIndex = static_cast<int32_t>(list.size());
        list.push_back(r);
    }
    static void Leave(MeshRenderer* r) {
        if (r->m_registryIndex < 0) return;
        auto& list = render::detail::Registry().renderers;
        const auto index = static_cast<size_t>(r->m_registryIndex);
        // The last entry fills the gap, so order isn't kept: removing slot 1 of 4 moves slot 3
        // there. The -1 must come last because r may itself be that last entry.
        list[index] = list.back();
        list[index]->m_registryIndex = static_cast<int32_t>(index);
        list.pop_back();
        r->m_registryIndex = -1;
    }
};

MeshRenderer::~MeshRenderer() { RendererRegistryAccess::Leave(this); }

MeshFilter* MeshRenderer::filter() const { return gameObject()->GetComponent<MeshFilter>(); }

Bounds MeshRenderer::bounds() const {
    const MeshFilter* f = filter();
    const Mesh* mesh = f ? f->meshPtr() : nullptr;
    if (!mesh) return {transform()->position(), glm::vec3(0.0f)};
    return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

void MeshRenderer::OnEnable() { RendererRegistryAccess::Join(this); }
void MeshRenderer::OnDisable() { RendererRegistryAccess::Leave(this); }

void MeshRenderer::Reflect(FieldVisitor& v) {
    v("material", m_material);
    v("color", m_color);
}

} // namespace rt
