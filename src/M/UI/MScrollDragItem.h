#pragma once
// MScrollDragItem: the base of a list entry inside a scroll view that tells a scroll from a
// drag-out by the axis of the first movement. Moving `minimumDragLength` pixels along the list's
// scroll axis scrolls the list (the drag is passed on to the scroll view); moving that far across
// it first lifts a copy of the entry (dragItemTrans) onto the UI root's screen canvas, which then
// follows the finger at `dragItemOffset` and grows by `dragItemScale`. A press shows the info
// panel (infoItemPrefab) beside the entry; it follows the copy while one is lifted, and goes back
// to its pool on release. A tap without such a movement raises OnClickItem on the click that
// follows the release. While a drag runs, MUIManager::CurrentDragItem is this entry's object.
//
// Units: screen pixels, origin bottom-left; the copy is put at the pointer plus the offset's x and y
// on its canvas's plane (MScreenPoint), dragItemOffset.z added to the depth. Events arrive in the order click, down, up, drag, begin-drag, end-drag
// as the event system sends them.
// Template fields: scrollAxsis, minimumDragLength, dragItemOffset, dragItemScale, isHideInfoWithScroll.

#include "M/UI/MDragItemInfo.h"
#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/ui/EventHandlers.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace rt::ui {
class ScrollRect;
}

namespace M {

class MScrollDragItem : public rt::Behaviour,
                        public rt::ui::IPointerClickHandler,
                        public rt::ui::IPointerDownHandler,
                        public rt::ui::IPointerUpHandler,
                        public rt::ui::IDragHandler,
                        public rt::ui::IBeginDragHandler,
                        public rt::ui::IEndDragHandler {
public:
    enum class STATE : int32_t { NONE = 0, PRESS = 1, SCROLL = 2, DRAG = 3 };
    enum class SCROLL_AXIS : int32_t { AXSIS_X = 0, AXSIS_Y = 1 };

    void SetScrollRect(rt::ui::ScrollRect* scrollRect);
    // Shakes the lifted copy's rotation (1 s, 12 degrees, 8 swings, randomness 90, no fade-out)
    // over and over until stopped; stopping puts its rotation back.
    void DragitemShakeStart();
    void DragitemShakeStop();

    rt::RectTransform* rectTrans() const { return _rectTrans.Get(); }
    rt::GameObject* DragItemGameObject() const { return _dragItemGO.Get(); }
    MDragItemInfo* DragItemInfo() const { return _dragItemInfo.Get(); }

    void OnPointerClick(rt::ui::PointerEventData& data) override;
    void OnPointerDown(rt::ui::PointerEventData& data) override;
    void OnPointerUp(rt::ui::PointerEventData& data) override;
    void OnDrag(rt::ui::PointerEventData& data) override;
    void OnBeginDrag(rt::ui::PointerEventData& data) override;
    void OnEndDrag(rt::ui::PointerEventData& data) override;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    STATE state = STATE::NONE;
    SCROLL_AXIS scrollAxsis = SCROLL_AXIS::AXSIS_Y;
    float minimumDragLength = 8.0f;
    glm::vec3 dragItemOffset{0.0f};
    float dragItemScale = 1.2f;
    bool isHideInfoWithScroll = false;

protected:
    // Supplied by each concrete entry: make the copy to lift and return its transform; make the
    // info panel (or none); react to a tap; hide and show the entry itself while its copy is out.
    virtual rt::Transform* dragItemTrans() = 0;
    virtual MDragItemInfo* infoItemPrefab() = 0;
    virtual void OnClickItem() = 0;
    virtual void HideItem() = 0;
    virtual void ShowItem() = 0;

private:
    void DragStart(const rt::ui::PointerEventData& data);
    void DragEnd();
    void FollowPointer(const rt::ui::PointerEventData& data);
    void HideInfo();

    rt::Ref<rt::GameObject> _go;
    rt::Ref<rt::RectTransform> _rectTrans;
    rt::Ref<rt::GameObject> _dragItemGO;
    rt::Ref<rt::Transform> _dragItemTrans;
    rt::Ref<MDragItemInfo> _dragItemInfo;
    rt::Ref<rt::Transform> _dragItemInfoTrans;
    rt::Ref<rt::ui::ScrollRect> _scrollRect;
    glm::vec2 _pressPosition{0.0f};
    kits::tween::Tween _dragItemShakeTween;
    kits::tween::Tween _dragItemScaleTween;
};

} // namespace M
