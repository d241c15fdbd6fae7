#pragma once
// The desktop's keys, each doing exactly what the matching on-screen button would do now (the key
// clicks that button, so a button that is hidden, not interactable or throttled ignores it too):
//   Escape  during play, the HUD's pause button; otherwise the close button of the popup on top
//           (store, options, model select: close; pause: resume; result: no thanks or continue;
//           retry and weapon-try: no thanks); nothing when no popup is open.
//   R       the HUD's reload button.
//   Space   the HUD's fire button (one shot).
// Keys are ignored while a text field has the focus (they type there). Placed in the game scene.

#include "rt/core/Component.h"

namespace rt::ui {
class Button;
}

namespace Quarr::View {

class DesktopKeys : public rt::Behaviour {
public:
    void Update() override;

    // The button Escape clicks on the popup on top, or null.
    static rt::ui::Button* PopupCloseButton();
};

} // namespace Quarr::View
