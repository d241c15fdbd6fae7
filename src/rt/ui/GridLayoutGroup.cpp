#include "rt/ui/GridLayoutGroup.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::GridLayoutGroup, "rt.GridLayoutGroup");

uint64_t GridLayoutGroup::Signature() const {
    uint64_t h = 0xCBF29CE484222325ull;
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        const uint64_t id = (static_cast<uint64_t>(child->Id().index) << 32) | child->Id().generation;
        h = (h ^ (id * 2 + (child->activeSelf() ? 1 : 0))) * 0x100000001B3ull;
    }
    return h ^ static_cast<uint64_t>(t->childCount());
}

void GridLayoutGroup::Arrange() {
    RectTransform* own = gameObject()->rectTransform();
    if (!own) return;
    const int columns = std::max(constraintCount, 1);
    int placed = 0;
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        RectTransform* rect = child->rectTransform();
        if (!child->activeSelf() || !rect) continue;
        const int column = placed % columns, row = placed / columns;
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetSizeDelta(cellSize);
        rect->SetAnchoredPosition({padding.x + static_cast<float>(column) * (cellSize.x + spacing.x),
                                   -(padding.z + static_cast<float>(row) * (cellSize.y + spacing.y))});
        ++placed;
    }
    const int rows = (placed + columns - 1) / columns;
    const float height = padding.z + padding.w + static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    own->SetSizeDelta({own->sizeDelta().x, height});
    m_signature = Signature();
}

void GridLayoutGroup::LateUpdate() {
    if (Signature() != m_signature) Arrange();
}

void GridLayoutGroup::Reflect(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("padding", padding);
    v("constraintCount", constraintCount);
}

} // namespace rt::ui
