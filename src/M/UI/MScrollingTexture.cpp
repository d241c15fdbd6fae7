/*
 * Advances an offset by rate and frame time and writes it to the material of the object's
 * renderer, which is looked up again at each enable.
 */
#include "M/UI/MScrollingTexture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/MeshRenderer.h"

RT_REGISTER_COMPONENT(M::MScrollingTexture, "M.MScrollingTexture");

namespace M {

void MScrollingTexture::OnEnable() { _renderer = gameObject()->GetComponent<rt::MeshRenderer>(); }

void MScrollingTexture::WarnOnce(const std::string& fault) {
    // One flag serves every kind of fault, so after the first warning a different fault stays
    // silent too.
    if (_warned) return;
    _warned = true;
    rt::Log::Warning("[MScrollingTexture] " + gameObject()->name() + ": " + fault);
}

void MScrollingTexture::LateUpdate() {
    // Advances before the checks: at rate (1, 0), a 0.02 s frame adds 0.02 to x even when nothing
    // is written.
    uvOffset += uvAnimationRate * rt::Time::deltaTime();
    rt::MeshRenderer* renderer = _renderer.Get();
    if (!renderer) {
        WarnOnce("no renderer on the object");
        return;
    }
    if (!renderer->enabled()) return;
    rt::Material* material = materialIndex == 0 ? renderer->material() : nullptr;
    if (!material) {
        WarnOnce("no material at index " + std::to_string(materialIndex));
        return;
    }
    if (!material->SetTextureOffset(textureName, uvOffset)) WarnOnce("the material has no texture \"" + textureName + "\"");
}

} // namespace M
