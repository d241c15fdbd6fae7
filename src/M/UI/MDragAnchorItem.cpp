/*
 * Turns pointer events into either a tap or a drag through a small state machine. A press arms it,
 * enough movement turns the press into a drag, and the release then either raises the click or
 * starts the glide to a corner.
 */
#include "M/UI/MDragAnchorItem.h"

#include "M/UI/MScreenPoint.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Screen.h"

#include <cmath>

RT_REGISTER_COMPONENT(M::MDragAnchorItem, "M.MDragAnchorItem");

namespace M {

void MDragAnchorItem::Awake() {
    _go = gameObject();
    _rectTrans = gameObject()->rectTransform();
}

void MDragAnchorItem::OnPointerDown(rt::ui::PointerEventData& data) {
    _pressPosition = data.pressPosition;
    _movePosition = glm::vec2(0.0f);
    // Stops a glide still under way, which would otherwise keep pulling the button from the
    // finger.
    _tweener.Kill();
    state = STATE::PRESS;
}

void MDragAnchorItem::OnDrag(rt::ui::PointerEventData& data) {
    if (state == STATE::PRESS) {
        const glm::vec2 moved = glm::abs(data.position - _pressPosition);
        // Each axis is tested alone: with a minimum of 8, a move of (7, 7) is still a press, while
        // (8, 0) starts the drag. The event that crosses the limit just changes the state; the
        // button follows from the next one.
        if (moved.x >= minimumDragLength || moved.y >= minimumDragLength) {
            if (rt::GameObject* area = interactiveArea.Get()) area->SetActive(true);
            state = STATE::DRAG;
        }
    } else if (state == STATE::DRAG) {
        transform()->SetPosition(MScreenPoint::ToWorld(transform(), data.position));
    }
}

void MDragAnchorItem::OnPointerUp(rt::ui::PointerEventData& data) {
    if (state == STATE::DRAG) {
        const int width = rt::Screen::width(), height = rt::Screen::height();
        // On a screen 1920 wide with an offset of 50, a release at x = 1200 goes to 1870. One at
        // exactly 960 goes to 50, as the middle counts as left.
        const float x = data.position.x > static_cast<float>(width / 2) ? static_cast<float>(width) - anchorOffset.x : anchorOffset.x;
        const float y = data.position.y > static_cast<float>(height / 2) ? static_cast<float>(height) - anchorOffset.y : anchorOffset.y;
        rt::Transform* t = transform();
        _tweener = kits::tween::To<glm::vec3>(
                       t, [t] { return t->position(); }, [t](const glm::vec3& p) { t->SetPosition(p); },
                       MScreenPoint::ToWorld(t, {x, y}), GlideDuration)
                       .SetEase(kits::tween::Ease::OutQuart);
        if (rt::GameObject* area = interactiveArea.Get()) area->SetActive(false);
        state = STATE::NONE;
    } else if (state == STATE::PRESS) {
        onClick.Invoke(); // the state stays PRESS until the next press
    }
}

void MDragAnchorItem::Reflect(rt::FieldVisitor& v) {
    v("minimumDragLength", minimumDragLength);
    v("anchorOffset", anchorOffset);
    v("interactiveArea", interactiveArea);
}

} // namespace M
