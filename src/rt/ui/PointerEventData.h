#pragma once
// What a pointer handler is told about one pointer (a finger or the mouse). One record per pointer
// id lives in the event system from the press to the release and is passed to every handler of
// that gesture. Positions are screen pixels, origin bottom-left.

#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/render/Camera.h"
#include "rt/ui/RaycastResult.h"

#include <glm/glm.hpp>

namespace rt::ui {

struct PointerEventData {
    int pointerId = 0;                 // 0 the mouse or the first finger
    int button = 0;                    // 0 the primary button (a finger is always 0)
    glm::vec2 position{0.0f};          // now
    glm::vec2 delta{0.0f};             // since the previous event of this pointer
    glm::vec2 pressPosition{0.0f};     // where the pointer went down
    double clickTime = 0.0;            // unscaled time of the last press, seconds
    int clickCount = 0;                // presses on the same object in a quick series (1 for a single)

    Ref<GameObject> pointerPress;      // the object that took the press (a down or click handler), if any
    Ref<GameObject> rawPointerPress;   // the object hit at the press, handler or not
    Ref<GameObject> pointerDrag;       // the object that takes the drag (a drag handler), if any
    RaycastResult pointerCurrentRaycast; // what lies under the pointer now
    RaycastResult pointerPressRaycast;   // what lay under it at the press
    Ref<Camera> pressEventCamera;      // the press's event camera; empty for overlay canvases

    bool eligibleForClick = false;     // a release over the pressed object would click
    bool dragging = false;             // begin-drag has been sent
    bool useDragThreshold = true;      // a handler may clear it in OnInitializePotentialDrag
    bool used = false;                 // a handler took the event; reset before each event

    void Use() { used = true; }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.camera.Get(); }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

} // namespace rt::ui
