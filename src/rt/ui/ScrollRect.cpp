/*
 * Scrolls a content rectangle behind a viewport by drag, inertia and elastic or clamped edges.
 * UpdateBounds measures both rectangles in the viewport's local space, and CalculateOffset uses
 * those cached bounds to find the correction back to an edge, so bounds must be fresh before it is
 * called. Drag handlers move the content directly while LateUpdate samples its velocity; after
 * release LateUpdate uses that velocity to coast or spring back. Moves are reported through
 * NotifyIfMoved, which compares against the last reported position.
 */
#include "rt/ui/ScrollRect.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::ScrollRect, "rt.ScrollRect");

namespace {

// Critically damped spring towards `target` (the smoothing of Game Programming Gems 4, 1.10):
// reaches it in about `smoothTime` seconds without overshooting; `velocity` carries over frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps a zero smoothing time from dividing by zero below.
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0.0f) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A polynomial approximation of exp(-x), which stays stable for long frames.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (output > target)) { // passed the target: stop on it
        output = target;
        velocity = 0.0f;
    }
    return output;
}

} // namespace

float ScrollRect::RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // Resistance grows with the pull and the result never reaches viewSize: a stretch of 100 in a
    // view of 100 gives (1 - 1 / 1.55) * 100, about 35.5. The sign follows overStretch.
    return (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * (overStretch < 0.0f ? -1.0f : 1.0f);
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = m_viewport.Get()) return v;
    return gameObject()->rectTransform();
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewport();
    RectTransform* content = m_content.Get();
    if (!view) return;
    const Rect vr = view->rect();
    m_viewBounds = {vr.min(), vr.max()};
    if (!content) {
        // Without content the bounds match, so no offset or hidden part results.
        m_contentBounds = m_viewBounds;
        return;
    }
    glm::vec3 corners[4];
    content->GetWorldCorners(corners);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& c : corners) {
        // Taking the extremes of all four corners in view space also covers content that is scaled
        // or rotated against the view.
        const glm::vec2 p = glm::vec2(view->InverseTransformPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Content smaller than the view behaves as if it filled the view around its pivot, so it
    // rests against the side its pivot names.
    const glm::vec2 excess = m_viewBounds.size() - (hi - lo);
    // For a view 100 high and content 60 high with pivot y 1, the excess of 40 all goes below, so
    // the real top edge is what gets aligned with the view's top.
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0.0f) {
            lo[axis] -= excess[axis] * content->pivot()[axis];
            hi[axis] += excess[axis] * (1.0f - content->pivot()[axis]);
        }
    }
    m_contentBounds = {lo, hi};
}

// Returns the shift that closes a gap at an edge after the content has moved by delta; zero means
// no gap. With a view of 0..100 and content of 0..300, a delta of 20 leaves a gap at the low side
// and gives -20, while -220 puts the high edge at 80 and gives 20. Gaps up to 0.001 are ignored as
// rounding.
glm::vec2 ScrollRect::CalculateOffset(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (m_movementType == MovementType::Unrestricted) return offset;
    const glm::vec2 lo = m_contentBounds.min + delta;
    const glm::vec2 hi = m_contentBounds.max + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (!AxisOn(axis)) continue;
        const float minOffset = m_viewBounds.min[axis] - lo[axis];
        const float maxOffset = m_viewBounds.max[axis] - hi[axis];
        if (minOffset < -0.001f) {
            offset[axis] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[axis] = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* content = m_content.Get();
    if (!content) return;
    const glm::vec2 current = content->anchoredPosition();
    // A disabled axis keeps its present value, whatever the caller computed.
    if (!m_horizontal) position.x = current.x;
    if (!m_vertical) position.y = current.y;
    if (position != current) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

glm::vec2 ScrollRect::normalizedPosition() const {
    UpdateBounds();
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
        if (hidden <= 0.0f) {
            // With nothing hidden there is no range to divide by, so the answer is just 0 or 1.
            result[axis] = m_viewBounds.min[axis] > m_contentBounds.min[axis] ? 1.0f : 0.0f;
        } else {
            // A view of 0..100 over content of -50..250 hides 200, and 50 of it lies below, giving
            // 0.25.
            result[axis] = (m_viewBounds.min[axis] - m_contentBounds.min[axis]) / hidden;
        }
    }
    return result;
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* content = m_content.Get();
    if (!content) return;
    UpdateBounds();
    const float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
    // The inverse of normalizedPosition: 0.25 with 200 hidden puts the content's low edge 50 below
    // the view's. When nothing is hidden, value has no effect and the low edges are aligned.
    const float wantedMin = m_viewBounds.min[axis] - value * std::max(hidden, 0.0f);
    const float delta = wantedMin - m_contentBounds.min[axis];
    if (std::abs(delta) > 0.001f) {
        glm::vec2 p = content->anchoredPosition();
        p[axis] += delta;
        content->SetAnchoredPosition(p);
        UpdateBounds();
    }
    // Otherwise leftover inertia would carry the content away from the position just set.
    m_velocity[axis] = 0.0f;
    NotifyIfMoved();
}

void ScrollRect::SetNormalizedPosition(const glm::vec2& position) {
    // Each axis notifies by itself, so a change in both raises value-changed twice, first with
    // only x moved.
    SetNormalizedAxis(position.x, 0);
    SetNormalizedAxis(position.y, 1);
}

void ScrollRect::NotifyIfMoved() {
    const RectTransform* content = m_content.Get();
    if (!content || content->anchoredPosition() == m_notifiedPosition) return;
    // Recorded before the listeners run, so one that sets the position again compares against the
    // new value instead of repeating this notification.
    m_notifiedPosition = content->anchoredPosition();
    m_onValueChanged.Invoke(normalizedPosition());
}

GameObject* ScrollRect::ParentDragTarget() const {
    const Transform* parent = transform()->parent();
    // The search starts at the parent because this object handles drags itself and would be found
    // first.
    return parent ? ExecuteEvents::GetEventHandler<IDragHandler>(parent->gameObject()) : nullptr;
}

// A press stops content that is still coasting.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) { m_velocity = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!isActiveAndEnabled()) return;
    m_routing = false;
    // Only a scroll rect with exactly one enabled axis can have a drag that runs across it. For a
    // horizontal one, a move of (5, 20) goes to the parent; a tie stays here.
    if (m_passDragToParent && m_horizontal != m_vertical) {
        const glm::vec2 moved = glm::abs(data.position - data.pressPosition);
        const bool across = m_horizontal ? moved.y > moved.x : moved.x > moved.y;
        GameObject* parent = across ? ParentDragTarget() : nullptr;
        if (parent) {
            m_routing = true;
            m_routedTo = parent;
            // The parent receives initialise before begin, as for a drag of its own; OnDrag and
            // OnEndDrag then relay the rest of the gesture while m_routing is set.
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(parent, [&](IInitializePotentialDragHandler& h) {
                h.OnInitializePotentialDrag(data);
            });
            ExecuteEvents::Execute<IBeginDragHandler>(parent, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            return;
        }
    }
    RectTransform* view = viewport();
    if (!view || !m_content) return;
    UpdateBounds();
    // The start is kept in the viewport's space, which does not move with the content, so later
    // differences measure pointer travel alone.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, data.pressEventCamera.Get(), m_pointerStartLocal)) {
        return;
    }
    m_contentStartPosition = m_content->anchoredPosition();
    // Set last, so a begin that failed above leaves OnDrag with nothing to do.
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (m_routing) {
        ExecuteEvents::Execute<IDragHandler>(m_routedTo.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
        return;
    }
    if (!m_dragging || !isActiveAndEnabled() || !m_content) return;
    RectTransform* view = viewport();
    glm::vec2 local;
    if (!view || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, data.pressEventCamera.Get(), local)) return;
    UpdateBounds();
    // Computed from the drag's start rather than added up per event, so travel absorbed at an edge
    // is recovered when the pointer comes back.
    glm::vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    const glm::vec2 offset = CalculateOffset(position - m_content->anchoredPosition());
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis) {
            // position is already back on the edge here, and this lets it out again by the damped
            // amount: an offset of -100 in a view of 100 leaves it about 35.5 past the edge.
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], m_viewBounds.size()[axis]);
        }
    }
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (m_routing) {
        ExecuteEvents::Execute<IEndDragHandler>(m_routedTo.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        m_routing = false;
        m_routedTo.Reset();
        return;
    }
    // The velocity is kept, so LateUpdate can carry the content on.
    m_dragging = false;
}

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_routing = false;
    m_velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_content.Get();
    if (!content) return;
    UpdateBounds();
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime();
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!m_dragging && (offset != glm::vec2(0.0f) || m_velocity != glm::vec2(0.0f))) {
        glm::vec2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (!AxisOn(axis)) {
                m_velocity[axis] = 0.0f;
                continue;
            }
            if (m_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = m_velocity[axis];
                const float edge = position[axis] + offset[axis];
                // The spring starts from the velocity left by the drag or coasting, so the motion
                // has no jump at the edge.
                position[axis] = SmoothDamp(position[axis], edge, speed, m_elasticity, dt);
                if (std::abs(edge - position[axis]) < 0.01f) { // home: rest exactly on the edge
                    position[axis] = edge;
                    speed = 0.0f;
                }
                m_velocity[axis] = speed;
            } else if (m_inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // 0.25 leaves half after 0.5 seconds. Below 1 unit per second the content stops.
                m_velocity[axis] *= std::pow(m_decelerationRate, dt);
                if (std::abs(m_velocity[axis]) < 1.0f) m_velocity[axis] = 0.0f;
                position[axis] += m_velocity[axis] * dt;
            } else {
                m_velocity[axis] = 0.0f;
            }
        }
        if (m_movementType == MovementType::Clamped) {
            // The cached bounds still describe the old position, so the planned move is passed as
            // the delta.
            const glm::vec2 back = CalculateOffset(position - content->anchoredPosition());
            position += back;
            for (int axis = 0; axis < 2; ++axis) {
                if (back[axis] != 0.0f) m_velocity[axis] = 0.0f;
            }
        }
        SetContentPosition(position);
    }
    if (m_dragging && m_inertia && dt > 0.0f) {
        const glm::vec2 frameVelocity = (content->anchoredPosition() - m_prevPosition) / dt;
        // Blending evens out jittery frames: at dt 0.02 the new sample weighs 20%, and from 0.1
        // seconds up it replaces the old velocity.
        m_velocity = glm::mix(m_velocity, frameVelocity, std::min(dt * 10.0f, 1.0f));
    }
    // Updated on frames without a drag too, so the first sample of a drag covers one frame's
    // movement only.
    m_prevPosition = content->anchoredPosition();
    // Also reports moves made by other code that sets the content's position directly.
    NotifyIfMoved();
}

void ScrollRect::Reflect(FieldVisitor& v) {
    v("content", m_content);
    v("viewport", m_viewport);
    v("horizontal", m_horizontal);
    v("vertical", m_vertical);
    v("movementType", m_movementType);
    v("elasticity", m_elasticity);
    v("inertia", m_inertia);
    v("decelerationRate", m_decelerationRate);
    v("passDragToParent", m_passDragToParent);
}

} // namespace rt::ui
