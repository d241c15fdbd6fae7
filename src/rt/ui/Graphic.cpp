/*
 * Supplies a graphic's default geometry on demand: its rectangle becomes a single untextured quad
 * in its own colour. The canvas lookup climbs the parents afresh on each call and keeps nothing,
 * so reparenting needs no notification.
 */
#include "rt/ui/Graphic.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/ui/Canvas.h"

namespace rt::ui {

void UiMesh::AddRect(const Rect& rect, const glm::vec4& color, const glm::vec2& uvMin, const glm::vec2& uvMax) {
    UiQuad q;
    q.position = {rect.min(), glm::vec2(rect.xMin(), rect.yMax()), rect.max(), glm::vec2(rect.xMax(), rect.yMin())};
    q.uv = {uvMin, glm::vec2(uvMin.x, uvMax.y), uvMax, glm::vec2(uvMax.x, uvMin.y)};
    q.color = color;
    quads.push_back(q);
}

Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

Canvas* Graphic::canvas() const {
    for (const Transform* t = transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            // A canvas already marked for destruction is passed over, and the search goes on
            // upwards.
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !canvas->IsDestroyRequested()) return canvas;
        }
    }
    return nullptr;
}

// Clearing first also drops the texture, so without a RectTransform a reused mesh ends up empty.
void Graphic::Populate(UiMesh& out) const {
    out.Clear();
    if (const RectTransform* rt = rectTransform()) out.AddRect(rt->rect(), m_color);
}

void Graphic::Reflect(FieldVisitor& v) {
    v("color", m_color);
    v("raycastTarget", m_raycastTarget);
}

} // namespace rt::ui
