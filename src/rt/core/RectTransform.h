#pragma once
// RectTransform: a transform laid out inside its parent's rectangle (UI).
//
// Units are canvas pixels. The anchors (0..1 of the parent's rect) and the size delta give the rect's
// size: parentSize * (anchorMax - anchorMin) + sizeDelta. The pivot (0..1 of the own rect) is placed
// at the anchor reference point lerp(anchorMin, anchorMax, pivot) plus anchoredPosition. The layout
// is recomputed whenever an input changes, for the whole subtree, without any renderer, so
// headless hit-testing sees exactly what a window shows. A rect transform under a plain transform
// (a canvas root) takes its size from its own sizeDelta.
//
// The anchored position is the one source of the position inside a parent rect: a write of the
// local position (SetLocalPosition, SetPosition, Translate, a tween or an animation) becomes the
// anchored position that puts the pivot there, so the element stays where it was put through
// later layouts; z is kept as written. A reparenting lays the element out from its anchors again.

#include "rt/core/MathUtil.h"
#include "rt/core/Transform.h"

namespace rt {

class RectTransform : public Transform {
public:
    const glm::vec2& anchorMin() const { return m_anchorMin; }
    const glm::vec2& anchorMax() const { return m_anchorMax; }
    const glm::vec2& pivot() const { return m_pivot; }
    const glm::vec2& anchoredPosition() const { return m_anchoredPosition; }
    const glm::vec2& sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(const glm::vec2& v) { m_anchorMin = v; Relayout(); }
    void SetAnchorMax(const glm::vec2& v) { m_anchorMax = v; Relayout(); }
    void SetPivot(const glm::vec2& v) { m_pivot = v; Relayout(); }
    void SetAnchoredPosition(const glm::vec2& v) { m_anchoredPosition = v; Relayout(); }
    void SetSizeDelta(const glm::vec2& v) { m_sizeDelta = v; Relayout(); }
    // Anchors at both corners of the parent and no size delta: fills the parent.
    void Stretch();
    // Anchored and pivoted at the parent's bottom-left corner, covering `r` of the parent's
    // rectangle (r counted from that corner, in the parent's units).
    void SetRectInParent(const Rect& r);

    // The rect in local space: its origin is the pivot, so x = -pivot.x * width.
    Rect rect() const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec3 out[4]) const;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnLocalChanged() override;
    void OnLocalPositionWritten() override;

private:
    void Relayout();
    // lerp(anchorMin, anchorMax, pivot) in the parent rect, in the parent's local units.
    glm::vec2 AnchorReference() const;
    Rect ParentRect() const;

    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_anchoredPosition{0.0f};
    glm::vec2 m_sizeDelta{100.0f};
    bool m_inLayout = false;
};

} // namespace rt
