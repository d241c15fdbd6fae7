/*
 * Places active children in fixed cells and remembers a hash of the child list, so LateUpdate lays
 * out again only when that list changes. The hash leaves out cellSize, spacing, padding and
 * constraintCount, so new values show at the next Arrange. CullWindow and Culls work as a pair on
 * the resulting positions: the first moves the mask's rectangle into this object's space, the
 * second tests a child against it.
 */
#include "rt/ui/GridLayoutGroup.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/RectMask2D.h"

#include <algorithm>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::GridLayoutGroup, "rt.GridLayoutGroup");

// Each step multiplies the running hash, so order counts as well as membership. The active flag
// takes the lowest bit. The nonzero start differs from the initial m_signature, so even a
// childless grid gets its first layout.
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
    // At least one column, since the count is a divisor below.
    const int columns = std::max(constraintCount, 1);
    int placed = 0;
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        RectTransform* rect = child->rectTransform();
        // Skipped children use up no cell, so the later ones close the gap.
        if (!child->activeSelf() || !rect) continue;
        const int column = placed % columns, row = placed / columns;
        // Each change lays out the child's whole tree again: set only what differs.
        const glm::vec2 corner(0.0f, 1.0f);
        if (rect->anchorMin() != corner) rect->SetAnchorMin(corner);
        if (rect->anchorMax() != corner) rect->SetAnchorMax(corner);
        if (rect->pivot() != corner) rect->SetPivot(corner);
        if (rect->sizeDelta() != cellSize) rect->SetSizeDelta(cellSize);
        // Rows go down while y points up, hence the minus: with cells of 100, spacing 10 and no
        // padding, column 1 of row 1 lies at (110, -110).
        const glm::vec2 at(padding.x + static_cast<float>(column) * (cellSize.x + spacing.x),
                           -(padding.z + static_cast<float>(row) * (cellSize.y + spacing.y)));
        if (rect->anchoredPosition() != at) rect->SetAnchoredPosition(at);
        ++placed;
    }
    // Rounds up: 7 cells in 3 columns make 3 rows, and none make 0, leaving just the vertical
    // padding as height.
    const int rows = (placed + columns - 1) / columns;
    const float height = padding.z + padding.w + static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    if (own->sizeDelta().y != height) own->SetSizeDelta({own->sizeDelta().x, height});
    m_signature = Signature();
}

std::optional<Rect> GridLayoutGroup::CullWindow() const {
    if (!cullOutsideMask || !isActiveAndEnabled()) return std::nullopt;
    const Transform* own = transform();
    const auto* viewport = dynamic_cast<const RectTransform*>(own->parent());
    if (!viewport) return std::nullopt;
    const RectMask2D* mask = viewport->gameObject()->GetComponent<RectMask2D>();
    if (!mask || !mask->isActiveAndEnabled()) return std::nullopt;
    // Unturned and unscaled, the two spaces differ by a shift alone, which the subtraction below
    // undoes.
    if (own->localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f) || own->localScale() != glm::vec3(1.0f)) return std::nullopt;
    const Rect view = viewport->rect();
    const glm::vec2 offset(own->localPosition());
    return Rect{view.x - offset.x, view.y - offset.y, view.width, view.height};
}

bool GridLayoutGroup::Culls(const Transform& child, const Rect& window) {
    if (child.localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f) || child.localScale() != glm::vec3(1.0f)) return false;
    const auto* cell = dynamic_cast<const RectTransform*>(&child);
    // Only fixed-size cells (the grid's own): their size does not hang on the parent's.
    if (!cell || cell->anchorMin() != cell->anchorMax()) return false;
    const glm::vec2 size = cell->sizeDelta();
    const glm::vec2 lo = glm::vec2(child.localPosition()) - cell->pivot() * size;
    const glm::vec2 hi = lo + size;
    // Strict comparisons keep a cell that merely touches the window's edge.
    return hi.x < window.xMin() || lo.x > window.xMax() || hi.y < window.yMin() || lo.y > window.yMax();
}

void GridLayoutGroup::LateUpdate() {
    if (Signature() != m_signature) Arrange();
}

void GridLayoutGroup::Reflect(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("padding", padding);
    v("constraintCount", constraintCount);
    v("cullOutsideMask", cullOutsideMask);
}

} // namespace rt::ui
