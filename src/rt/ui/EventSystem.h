#pragma once
// The event system: turns rt::Input's pointer events into UI events, once per frame in the input
// phase (the first frame phase, right after rt::Input has taken the frame's events). One per run,
// created on first use: enabling a canvas, or any call below.
//
// For each pointer event, in arrival order, the UI is hit-tested (GraphicRaycaster) and:
//   Down  pointer-down goes to the first object from the hit upwards that handles it; that
//         object — or, without one, the first click handler upwards — is the pressed object. The
//         first drag handler upwards is the drag object and gets initialize-potential-drag. A
//         press outside the selected object's selectable clears the selection.
//   Move  once the pointer is dragThreshold pixels or more from the press, begin-drag goes to the
//         drag object, then drag for that movement and every later one. When the drag object is
//         not the pressed object, the pressed object gets pointer-up there and the press will not
//         click.
//   Up    pointer-up to the pressed object; click to it when the release is over the same click
//         handler and the press may still click; when dragging, drop to the first drop handler
//         from the object under the pointer upwards, then end-drag to the drag object.
// Then this frame's typed text (TextInput) goes to the selected object.
// Handlers run on the main thread inside the frame's input phase; they may change the UI freely
// (the next event hit-tests again).

#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/ui/PointerEventData.h"

#include <glm/glm.hpp>

namespace rt::ui {

class EventSystem {
public:
    // Installs the input hook and the canvases' drawing; later calls do nothing.
    static void Ensure();

    // With UI input off, pointer events reach no UI handler (a pointer that was down is cancelled:
    // its pressed object gets pointer-up and its drag end-drag) and typed text is dropped.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Pixels a pointer must move from its press before a drag begins (default 10).
    static float dragThreshold();
    static void SetDragThreshold(float pixels);

    // Whether a UI graphic that takes pointer rays lies under a screen point, now. Answered the same
    // with UI input off; other input layers ask it so that UI is hit first.
    static bool IsPointerOverUI(const glm::vec2& screen);
    // The same at a pointer's last known position (the primary pointer's from rt::Input).
    static bool IsPointerOverUI(int pointerId = 0);

    static GameObject* currentSelectedGameObject();
    // Moves the selection: deselect to the old object, select to the new one (either may be null).
    static void SetSelectedGameObject(GameObject* go);

    // The record of a pointer while it is down, or nullptr.
    static const PointerEventData* PointerData(int pointerId);

    // Handles this frame's pointer events and typed text; the installed input hook calls it.
    static void Process();
    // Handles one pointer event now (tests; other input layers forwarding events).
    static void HandlePointerEvent(const PointerEvent& event);
    // Forgets pointers and the selection; UI input on, default threshold (shutdown, tests).
    static void Reset();
};

} // namespace rt::ui
