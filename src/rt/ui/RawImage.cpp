/*
 * Draws one coloured quad over the transform's rectangle, or nothing without a transform.
 */
#include "rt/ui/RawImage.h"

#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::RawImage, "rt.RawImage");

void RawImage::Populate(UiMesh& out) const {
    out.Clear();
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    out.texture = m_texture.Shared();
    const glm::vec2 uvMin(m_uvRect.x, m_uvRect.y);
    // z and w are sizes, so x 0.25 with width 0.5 spans 0.25 to 0.75.
    out.AddRect(rt->rect(), m_color, uvMin, uvMin + glm::vec2(m_uvRect.z, m_uvRect.w));
}

void RawImage::Reflect(FieldVisitor& v) {
    v("texture", m_texture);
    v("uvRect", m_uvRect);
    v("color", m_color);
    v("raycastTarget", m_raycastTarget);
}

} // namespace rt::ui
