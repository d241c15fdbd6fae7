#pragma once
// ScrollRect: a scroll view. Dragging inside it moves `content` (a RectTransform under the viewport)
// along the enabled axes; released, the content keeps its speed and slows down (inertia), and
// content pulled past its edges springs back (Elastic), stops at them (Clamped) or stays
// (Unrestricted). Put a RectMask2D on the viewport to clip the content to it.
//
// A scroll view that moves along one axis only hands a drag that starts mostly along the other
// axis to the first drag handler above it (a vertical list inside a horizontal pager), for the
// whole of that drag, when passDragToParent is set.
//
// Units: positions are the viewport's local units (canvas units); velocity in units per second;
// elasticity is the spring-back time in seconds; decelerationRate is the fraction of speed kept
// after one second. Motion runs in LateUpdate on unscaled time, so it goes on while the game is
// paused. normalizedPosition is 0..1 per axis: 0 shows the content's left or bottom end.
// Template fields: content, viewport (Refs to rect transforms; no viewport: its own), horizontal,
// vertical, movementType (0 unrestricted, 1 elastic, 2 clamped), elasticity, inertia,
// decelerationRate, passDragToParent.

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"
#include "rt/core/Listeners.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/ui/EventHandlers.h"

#include <glm/glm.hpp>

namespace rt::ui {

enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    RectTransform* content() const { return m_content.Get(); }
    void SetContent(RectTransform* content) { m_content = content; }
    // The viewport set, or its own rect transform.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { m_viewport = viewport; }
    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate) { m_decelerationRate = rate; }
    bool passDragToParent() const { return m_passDragToParent; }
    void SetPassDragToParent(bool pass) { m_passDragToParent = pass; }

    const glm::vec2& velocity() const { return m_velocity; }
    void SetVelocity(const glm::vec2& velocity) { m_velocity = velocity; }
    void StopMovement() { m_velocity = glm::vec2(0.0f); }
    bool isDragging() const { return m_dragging; }

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(const glm::vec2& position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

    // Raised with normalizedPosition whenever the content moved during a frame or a drag.
    int AddValueChangedListener(std::function<void(const glm::vec2&)> listener) { return m_onValueChanged.Add(std::move(listener)); }
    void RemoveValueChangedListener(int token) { m_onValueChanged.Remove(token); }

    // Pointer handlers; other components may forward a drag to them.
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    void OnDisable() override;
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;

    // The rubber band: how far content pulled `overStretch` past an edge shows, for a view of `viewSize`.
    static float RubberDelta(float overStretch, float viewSize);

private:
    struct Bounds {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 size() const { return max - min; }
    };
    bool AxisOn(int axis) const { return axis == 0 ? m_horizontal : m_vertical; }
    void UpdateBounds() const;
    // How far the content must move to get back inside its limits after moving by `delta`.
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    void SetContentPosition(glm::vec2 position);
    void SetNormalizedAxis(float value, int axis);
    void NotifyIfMoved();
    GameObject* ParentDragTarget() const;

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    bool m_passDragToParent = true;

    glm::vec2 m_velocity{0.0f};
    bool m_dragging = false;
    Ref<GameObject> m_routedTo; // the parent handler taking the current drag
    bool m_routing = false;
    glm::vec2 m_pointerStartLocal{0.0f};
    glm::vec2 m_contentStartPosition{0.0f};
    glm::vec2 m_prevPosition{0.0f};
    glm::vec2 m_notifiedPosition{0.0f};
    mutable Bounds m_viewBounds;    // the viewport's rect, viewport space
    mutable Bounds m_contentBounds; // the content's rect in viewport space (see UpdateBounds)
    Listeners<const glm::vec2&> m_onValueChanged;
};

} // namespace rt::ui

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::MovementType> = 3;
