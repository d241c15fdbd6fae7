/*
 * Derives a rectangle from anchors, pivot and size delta, and keeps the local position in step
 * with the anchored position. Relayout turns the anchored position into a local one and then
 * descends to the children, while OnLocalPositionWritten converts the other way. The m_inLayout
 * flag keeps the two from feeding each other.
 */
#include "rt/core/RectTransform.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"

namespace rt {

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    glm::vec2 size = m_sizeDelta;
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
        // With a parent 800 wide, anchors 0.25 and 0.75 and a size delta of 20, the width is 400 +
        // 20 = 420.
        size += p->rect().size() * (m_anchorMax - m_anchorMin);
    }
    // The pivot is the local origin: pivot 0.5 and width 420 put the left edge at -210.
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::Stretch() {
    m_anchorMin = {0.0f, 0.0f};
    m_anchorMax = {1.0f, 1.0f};
    m_sizeDelta = {0.0f, 0.0f};
    Relayout();
}

void RectTransform::SetRectInParent(const Rect& r) {
    m_anchorMin = {0.0f, 0.0f};
    m_anchorMax = {0.0f, 0.0f};
    m_pivot = {0.0f, 0.0f};
    m_anchoredPosition = r.min();
    m_sizeDelta = r.size();
    Relayout();
}

glm::vec2 RectTransform::AnchorReference() const {
    const Rect pr = ParentRect();
    // The pivot picks the point between the anchors: 0.25 and 0.75 with pivot 0.5 give the
    // parent's middle.
    return pr.min() + pr.size() * glm::mix(m_anchorMin, m_anchorMax, m_pivot);
}

void RectTransform::Relayout() {
    if (m_inLayout) return;
    m_inLayout = true;
    if (dynamic_cast<const RectTransform*>(parent())) {
        const glm::vec2 p = AnchorReference() + m_anchoredPosition;
        glm::vec3 local = localPosition();
        if (local.x != p.x || local.y != p.y) SetLocalPosition({p.x, p.y, local.z});
    }
    for (Transform* child : children()) {
        // A child of another type ends the descent on its branch.
        if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->Relayout();
    }
    m_inLayout = false;
}

void RectTransform::OnLocalChanged() { Relayout(); }

void RectTransform::OnLocalPositionWritten() {
    if (m_inLayout || !dynamic_cast<const RectTransform*>(parent())) return;
    m_anchoredPosition = glm::vec2(localPosition()) - AnchorReference();
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
    const Rect r = rect();
    out[0] = TransformPoint({r.xMin(), r.yMin(), 0.0f});
    out[1] = TransformPoint({r.xMin(), r.yMax(), 0.0f});
    out[2] = TransformPoint({r.xMax(), r.yMax(), 0.0f});
    out[3] = TransformPoint({r.xMax(), r.yMin(), 0.0f});
}

void RectTransform::Reflect(FieldVisitor& v) {
    Transform::Reflect(v);
    v("anchorMin", m_anchorMin);
    v("anchorMax", m_anchorMax);
    v("pivot", m_pivot);
    v("anchoredPosition", m_anchoredPosition);
    v("sizeDelta", m_sizeDelta);
    // The visitor may have written the fields directly, so positions are recomputed.
    Relayout();
}

} // namespace rt
