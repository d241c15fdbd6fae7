#pragma once
// MDragItemInfo: an info panel shown beside a target (a list entry, or the copy lifted from it).
// After every frame's updates, and at once on SetTarget, it puts itself on its preferred side of
// the target, switches sides (once per axis) where it would leave the movable area, and can be
// clamped to the area on any edge. It grows in when it is enabled and shrinks on Hide.
//
// Units: screen pixels, origin bottom-left. The target is seen, and the panel placed, through their
// canvases (MScreenPoint), so overlay and camera canvases behave alike; zOffset is added to the
// world depth. The movable area is where the panel's centre may lie:
// the screen less the panel's half size and the margins (rectOffset) on each edge.
// Template fields: defaultWindowSide, isSideChangeable, leftOverSide, rightOverSide, topOverSide,
// buttomOverSide, isLimitedMoveLeft/Right/Top/Buttom, sideOffset, rectOffset, zOffset.

#include "M/Pool/MObjectPool.h"
#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"

#include <cstdint>

namespace M {

class MDragItemInfo : public rt::Behaviour {
public:
    enum class WINDOW_SIDE : int32_t { TOP = 0, BUTTOM = 1, LEFT = 2, RIGHT = 3 };

    // Screen margins in pixels.
    struct RectOffset {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        void Reflect(rt::FieldVisitor& v) {
            v("left", left);
            v("right", right);
            v("top", top);
            v("bottom", bottom);
        }
    };

    // A panel from the object pool under `parent`; nullptr for a missing template or one without T.
    template <class T>
    static T* Create(const T* prefab, rt::Transform* parent) {
        return prefab ? MObjectPool::Spawn(prefab, parent) : nullptr;
    }

    // Scale to 1 / to 0 over 0.3 s, exponential out. Hide leaves the panel active.
    void Show();
    void Hide();
    // Follows `targetTrans` from now on and is placed at once; none stops the placement.
    void SetTarget(rt::Transform* targetTrans);
    // Back to the pool.
    void Dispose();
    // Puts the panel beside its target (nothing without one).
    void Place();

    const rt::Rect& moveableArea() const { return _moveableArea; }

    WINDOW_SIDE defaultWindowSide = WINDOW_SIDE::RIGHT;
    bool isSideChangeable = true;
    WINDOW_SIDE leftOverSide = WINDOW_SIDE::LEFT;     // LEFT: no switch
    WINDOW_SIDE rightOverSide = WINDOW_SIDE::RIGHT;   // RIGHT: no switch
    WINDOW_SIDE topOverSide = WINDOW_SIDE::TOP;       // TOP: no switch
    WINDOW_SIDE buttomOverSide = WINDOW_SIDE::BUTTOM; // BUTTOM: no switch
    bool isLimitedMoveLeft = false;
    bool isLimitedMoveRight = false;
    bool isLimitedMoveTop = false;
    bool isLimitedMoveButtom = false;
    float sideOffset = 0.0f; // pixels between the target point and the panel's edge
    RectOffset rectOffset;
    float zOffset = 0.0f;

    // The creation hook: half sizes and the movable area from the panel's rectangle and the screen.
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void Reflect(rt::FieldVisitor& v) override;

protected:
    rt::Ref<rt::RectTransform> _rectTrans;
    rt::Ref<rt::Transform> _targetTrans;
    rt::Rect _moveableArea;
    float _halfWidth = 0.0f;
    float _halfHeight = 0.0f;

private:
    // Moves P to side `side` of it; with count left, may switch sides where the panel would leave the area.
    void PlaceBySide(WINDOW_SIDE side, glm::vec3& p, int count) const;
    kits::tween::Tween _scaleTween;
};

} // namespace M
