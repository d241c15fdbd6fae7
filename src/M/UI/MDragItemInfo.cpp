/*
 * Places a panel next to a moving target and keeps it on the screen. Awake measures the panel and
 * derives the area its centre may occupy; from then on LateUpdate and SetTarget both run Place.
 * Place works in screen pixels: it picks a side, lets PlaceBySide switch sides near an edge,
 * clamps the result and converts it to world space last. The scale tween for growing and shrinking
 * runs independently of the placement.
 */
#include "M/UI/MDragItemInfo.h"

#include "M/UI/MScreenPoint.h"
#include "kits/tween/TransformTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Screen.h"

RT_REGISTER_COMPONENT(M::MDragItemInfo, "M.MDragItemInfo");

namespace M {

void MDragItemInfo::Awake() {
    _rectTrans = gameObject()->rectTransform();
    const rt::Rect r = _rectTrans ? _rectTrans->rect() : rt::Rect{};
    _halfWidth = r.width * 0.5f;
    _halfHeight = r.height * 0.5f;
    const float left = static_cast<float>(rectOffset.left), right = static_cast<float>(rectOffset.right);
    const float top = static_cast<float>(rectOffset.top), bottom = static_cast<float>(rectOffset.bottom);
    // Screen y runs upwards: the bottom margin lifts the area's lower edge, the top one lowers its upper edge.
    _moveableArea = {r.width * 0.5f + left, r.height * 0.5f + bottom, static_cast<float>(rt::Screen::width()) - r.width - (left + right),
                     static_cast<float>(rt::Screen::height()) - r.height - (top + bottom)};
}

void MDragItemInfo::OnEnable() {
    // Show animates from the current scale, so it is set to zero first to make the panel grow from
    // nothing.
    transform()->SetLocalScale(glm::vec3(0.0f));
    Show();
}

void MDragItemInfo::Show() {
    _scaleTween.Kill();
    _scaleTween = kits::tween::Scale(transform(), 1.0f, 0.3f).SetEase(kits::tween::Ease::OutExpo);
}

void MDragItemInfo::Hide() {
    _scaleTween.Kill();
    _scaleTween = kits::tween::Scale(transform(), 0.0f, 0.3f).SetEase(kits::tween::Ease::OutExpo);
}

void MDragItemInfo::SetTarget(rt::Transform* targetTrans) {
    _targetTrans = targetTrans;
    Place();
}

void MDragItemInfo::Dispose() {
    _scaleTween.Kill();
    // Clears the target before recycling, so a reused panel does not start out following the old
    // one.
    _targetTrans = nullptr;
    MObjectPool::Recycle(gameObject());
}

void MDragItemInfo::LateUpdate() { Place(); }

void MDragItemInfo::PlaceBySide(WINDOW_SIDE side, glm::vec3& p, int count) const {
    // Place passes 2, so the first call has 1 left and may switch sides; the nested call has 0 and
    // takes its side without a check. This ends the recursion even when two sides point at each
    // other.
    --count;
    glm::vec3 c = p;
    switch (side) {
    case WINDOW_SIDE::TOP: c.y += sideOffset + _halfHeight; break;
    case WINDOW_SIDE::BUTTOM: c.y -= sideOffset + _halfHeight; break;
    case WINDOW_SIDE::LEFT: c.x -= sideOffset + _halfWidth; break;
    case WINDOW_SIDE::RIGHT: c.x += sideOffset + _halfWidth; break;
    }
    if (count >= 1 && isSideChangeable) {
        bool changed = false;
        // With half width 100, offset 10 and right limit 1810, a target at x = 1750 would put the
        // centre at 1860. If rightOverSide is LEFT, the nested call puts it at 1640 instead.
        if (c.x < _moveableArea.xMin() && leftOverSide != WINDOW_SIDE::LEFT) {
            PlaceBySide(leftOverSide, p, count);
            changed = true;
        } else if (c.x > _moveableArea.xMax() && rightOverSide != WINDOW_SIDE::RIGHT) {
            PlaceBySide(rightOverSide, p, count);
            changed = true;
        }
        // The vertical test still uses the first candidate, but the nested call starts from p, so
        // a horizontal switch made above is kept and both offsets add up.
        if (c.y > _moveableArea.yMax() && topOverSide != WINDOW_SIDE::TOP) {
            PlaceBySide(topOverSide, p, count);
            return;
        }
        if (c.y < _moveableArea.yMin() && buttomOverSide != WINDOW_SIDE::BUTTOM) {
            PlaceBySide(buttomOverSide, p, count);
            return;
        }
        // After a switch p already holds the new place, and the rejected candidate must not
        // overwrite it.
        if (changed) return;
    }
    p = c;
}

void MDragItemInfo::Place() {
    rt::Transform* target = _targetTrans.Get();
    if (!target) return;
    // Placed in screen pixels, where the movable area is.
    const glm::vec2 screen = MScreenPoint::ToScreen(target, target->position());
    glm::vec3 p{screen, 0.0f};
    PlaceBySide(defaultWindowSide, p, 2);
    // Clamping comes after the choice of side, so it also catches a switched panel that still lies
    // outside. Each edge has its own flag.
    if (isLimitedMoveLeft && p.x < _moveableArea.xMin()) {
        p.x = _moveableArea.xMin();
    } else if (isLimitedMoveRight && p.x > _moveableArea.xMax()) {
        p.x = _moveableArea.xMax();
    }
    if (isLimitedMoveButtom && p.y < _moveableArea.yMin()) {
        p.y = _moveableArea.yMin();
    } else if (isLimitedMoveTop && p.y > _moveableArea.yMax()) {
        p.y = _moveableArea.yMax();
    }
    glm::vec3 world = MScreenPoint::ToWorld(transform(), p);
    world.z += zOffset;
    transform()->SetPosition(world);
}

void MDragItemInfo::Reflect(rt::FieldVisitor& v) {
    v("defaultWindowSide", defaultWindowSide);
    v("isSideChangeable", isSideChangeable);
    v("leftOverSide", leftOverSide);
    v("rightOverSide", rightOverSide);
    v("topOverSide", topOverSide);
    v("buttomOverSide", buttomOverSide);
    v("isLimitedMoveLeft", isLimitedMoveLeft);
    v("isLimitedMoveRight", isLimitedMoveRight);
    v("isLimitedMoveTop", isLimitedMoveTop);
    v("isLimitedMoveButtom", isLimitedMoveButtom);
    v("sideOffset", sideOffset);
    v("rectOffset", rectOffset);
    v("zOffset", zOffset);
}

} // namespace M
