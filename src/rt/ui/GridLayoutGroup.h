#pragma once
// GridLayoutGroup: places the active children of its object in a grid of equal cells, row by row
// from the top-left corner, `constraintCount` cells a row, and makes its own rectangle tall enough
// to hold every row (so a scroll view's content grows with its tiles).
//
// Each child is anchored and pivoted at its top-left corner and given the cell's size; its
// anchored position is set to its cell. The grid is laid out again in LateUpdate whenever the
// children (their number, order or active flags) changed since the last layout, and at once by
// Arrange(), so positions hold for hit-tests from the next frame's input on.
// Culling: with cullOutsideMask, while the object's parent carries an enabled RectMask2D (a scroll
// view's viewport) and the object is neither turned nor scaled against it, children whose cells
// lie wholly outside the parent's rectangle are neither drawn nor hit (their cells are where the
// layout put them; a child drawing outside its own cell would be cut). A long list then costs
// what its visible rows cost.
// Units: canvas units of the object's rectangle. Template fields: cellSize, spacing, padding
// (left, right, top, bottom), constraintCount (at least 1), cullOutsideMask.

#include "rt/core/Component.h"
#include "rt/core/MathUtil.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

namespace rt::ui {

class GridLayoutGroup : public Behaviour {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    glm::vec4 padding{0.0f}; // left, right, top, bottom
    int32_t constraintCount = 1;
    bool cullOutsideMask = true;

    // Lays out the active children now.
    void Arrange();
    // The clipping parent's rectangle in this object's space, when culling applies (see Culling).
    std::optional<Rect> CullWindow() const;
    // Whether `child` (one of its children) lies wholly outside `window` (from CullWindow).
    static bool Culls(const Transform& child, const Rect& window);
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;

private:
    uint64_t Signature() const;
    uint64_t m_signature = 0;
};

} // namespace rt::ui
