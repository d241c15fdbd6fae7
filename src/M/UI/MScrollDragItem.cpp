/*
 * Sorts one press into a tap, a scroll or a lift, with the verdict held in `state`. OnPointerDown
 * enters PRESS and asks for the info panel; OnDrag leaves PRESS for SCROLL or DRAG, and that
 * choice holds until release. OnPointerUp ends a scroll or lift and gives up the panel, but leaves
 * PRESS standing so that OnPointerClick can recognise a tap.
 */
#include "M/UI/MScrollDragItem.h"

#include "M/UI/MScreenPoint.h"
#include "M/UI/MUIManager.h"
#include "kits/tween/TransformTweens.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/ScrollRect.h"

#include <cmath>

namespace M {

void MScrollDragItem::Awake() {
    _go = gameObject();
    _rectTrans = gameObject()->rectTransform();
}

void MScrollDragItem::OnDestroy() {
    _dragItemShakeTween.Kill();
    _dragItemScaleTween.Kill();
    // Cleared only if this entry is the recorded one; otherwise destroying an idle entry would end
    // another entry's drag.
    if (MUIManager::CurrentDragItem() == gameObject()) MUIManager::CurrentDragItem(nullptr);
}

void MScrollDragItem::SetScrollRect(rt::ui::ScrollRect* scrollRect) { _scrollRect = scrollRect; }

void MScrollDragItem::OnPointerDown(rt::ui::PointerEventData& data) {
    _pressPosition = data.pressPosition;
    state = STATE::PRESS;
    _dragItemInfo = infoItemPrefab();
    if (MDragItemInfo* info = _dragItemInfo.Get()) info->SetTarget(transform());
}

void MScrollDragItem::OnDrag(rt::ui::PointerEventData& data) {
    switch (state) {
    case STATE::PRESS: {
        const glm::vec2 moved = glm::abs(data.position - _pressPosition);
        const float along = scrollAxsis == SCROLL_AXIS::AXSIS_Y ? moved.y : moved.x;
        const float across = scrollAxsis == SCROLL_AXIS::AXSIS_Y ? moved.x : moved.y;
        // Distances count from the press point, and the scroll axis is tested first, so it wins a
        // tie. With the default 8 on AXSIS_Y, a movement of (9, 8) scrolls, (9, 3) lifts the copy
        // and (5, 5) decides nothing yet.
        if (along >= minimumDragLength) {
            state = STATE::SCROLL;
            if (isHideInfoWithScroll) {
                if (MDragItemInfo* info = _dragItemInfo.Get()) info->Hide();
            }
        } else if (across >= minimumDragLength) {
            DragStart(data);
            state = STATE::DRAG;
        }
        break;
    }
    case STATE::SCROLL:
        if (rt::ui::ScrollRect* scroll = _scrollRect.Get()) scroll->OnDrag(data);
        break;
    case STATE::DRAG: FollowPointer(data); break;
    case STATE::NONE: break;
    }
}

void MScrollDragItem::OnBeginDrag(rt::ui::PointerEventData& data) {
    MUIManager::CurrentDragItem(gameObject());
    // The list gets the begin and end of either kind of drag, but the moves between only in
    // SCROLL, so a lifted copy doesn't pull it along.
    if (rt::ui::ScrollRect* scroll = _scrollRect.Get()) scroll->OnBeginDrag(data);
}

void MScrollDragItem::OnEndDrag(rt::ui::PointerEventData& data) {
    MUIManager::CurrentDragItem(nullptr);
    if (rt::ui::ScrollRect* scroll = _scrollRect.Get()) scroll->OnEndDrag(data);
}

void MScrollDragItem::OnPointerUp(rt::ui::PointerEventData&) {
    if (state == STATE::SCROLL) {
        state = STATE::NONE;
    } else if (state == STATE::DRAG) {
        DragEnd();
        state = STATE::NONE;
    }
    HideInfo();
}

void MScrollDragItem::OnPointerClick(rt::ui::PointerEventData&) {
    if (state != STATE::PRESS) return;
    OnClickItem();
    state = STATE::NONE;
}

void MScrollDragItem::HideInfo() {
    if (MDragItemInfo* info = _dragItemInfo.Get()) info->Dispose();
    _dragItemInfo = nullptr;
}

void MScrollDragItem::FollowPointer(const rt::ui::PointerEventData& data) {
    if (rt::Transform* copy = _dragItemTrans.Get()) {
        // With the pointer at (300, 200) and an offset of (0, 50, -5), an overlay canvas gives
        // (300, 250, -5).
        glm::vec3 world = MScreenPoint::ToWorld(copy, data.position + glm::vec2(dragItemOffset));
        world.z += dragItemOffset.z;
        copy->SetPosition(world);
    }
}

void MScrollDragItem::DragStart(const rt::ui::PointerEventData& data) {
    HideItem();
    rt::Transform* copy = dragItemTrans();
    if (!copy) return;
    _dragItemTrans = copy;
    _dragItemGO = copy->gameObject();
    // Re-parenting comes before FollowPointer, which looks up the canvas through the copy's
    // parents, and before the scale tween, which multiplies the local scale the copy has by then.
    if (rt::Transform* canvas = MUIManager::uiCanvasTrans()) copy->SetParent(canvas, true);
    FollowPointer(data);
    _dragItemScaleTween = kits::tween::Scale(copy, copy->localScale() * dragItemScale, 1.0f).SetEase(kits::tween::Ease::OutElastic);
    if (MDragItemInfo* info = _dragItemInfo.Get()) info->SetTarget(copy);
}

void MScrollDragItem::DragEnd() {
    // Undoes the HideItem of DragStart, even when no copy was made.
    ShowItem();
    _dragItemShakeTween.Kill();
    _dragItemScaleTween.Kill();
    if (rt::GameObject* copy = _dragItemGO.Get()) rt::Destroy(copy);
    _dragItemGO = nullptr;
    _dragItemTrans = nullptr;
}

void MScrollDragItem::DragitemShakeStart() {
    _dragItemShakeTween.Kill();
    rt::Transform* copy = _dragItemTrans.Get();
    if (!copy) return;
    // Each finished round starts the next through this handle, so the chain ends once the entry is
    // destroyed or the copy is gone.
    const rt::Ref<MScrollDragItem> self(this);
    _dragItemShakeTween = kits::tween::ShakeRotation(copy, 1.0f, 12.0f, 8, 90.0f, false).OnComplete([self] {
        if (MScrollDragItem* item = self.Get()) item->DragitemShakeStart();
    });
}

void MScrollDragItem::DragitemShakeStop() {
    _dragItemShakeTween.Kill();
    if (rt::Transform* copy = _dragItemTrans.Get()) copy->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void MScrollDragItem::Reflect(rt::FieldVisitor& v) {
    v("scrollAxsis", scrollAxsis);
    v("minimumDragLength", minimumDragLength);
    v("dragItemOffset", dragItemOffset);
    v("dragItemScale", dragItemScale);
    v("isHideInfoWithScroll", isHideInfoWithScroll);
}

} // namespace M
