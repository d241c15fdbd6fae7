#pragma once
// MDragAnchorItem: a floating button that can be dragged anywhere and, released, glides to the
// nearest screen corner, `anchorOffset` pixels in from both edges. A tap (released before the
// finger moved `minimumDragLength` pixels) raises onClick instead. While it is dragged its
// `interactiveArea` is shown.
// Units: screen pixels, origin bottom-left; the button is put under the finger and glides to the
// corner on its canvas's plane (MScreenPoint).
// Template fields: minimumDragLength, anchorOffset, interactiveArea.

#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/ui/EventHandlers.h"
#include "rt/core/Listeners.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace M {

class MDragAnchorItem : public rt::Behaviour,
                        public rt::ui::IPointerDownHandler,
                        public rt::ui::IPointerUpHandler,
                        public rt::ui::IDragHandler {
public:
    enum class STATE : int32_t { NONE = 0, PRESS = 1, DRAG = 2 };

    // Seconds of the glide to a corner (quartic out).
    static constexpr float GlideDuration = 0.5f;

    rt::RectTransform* rectTrans() const { return _rectTrans.Get(); }

    void OnPointerDown(rt::ui::PointerEventData& data) override;
    void OnPointerUp(rt::ui::PointerEventData& data) override;
    void OnDrag(rt::ui::PointerEventData& data) override;

    void Awake() override;
    void Reflect(rt::FieldVisitor& v) override;

    STATE state = STATE::NONE;
    float minimumDragLength = 8.0f;
    glm::vec2 anchorOffset{50.0f, 50.0f};
    rt::Ref<rt::GameObject> interactiveArea;
    rt::Listeners<> onClick; // listeners are added in code

private:
    rt::Ref<rt::GameObject> _go;
    rt::Ref<rt::RectTransform> _rectTrans;
    glm::vec2 _pressPosition{0.0f};
    glm::vec2 _movePosition{0.0f};
    kits::tween::Tween _tweener;
};

} // namespace M
