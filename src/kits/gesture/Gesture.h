#pragma once
// Base of the gesture recognisers. A gesture sits on the object of a FullscreenInputLayer and sees
// only the pointers that layer owns: a press that landed on the layer (the UI and the layers
// before it did not take it), then that pointer's moves and its release. Events arrive in the
// frame's input phase (rt::FrameKey::Gestures), in the order they happened. A gesture that is not
// enabled and active is skipped; a gesture disabled while it tracks a pointer cancels itself.

#include "rt/app/Input.h"
#include "rt/core/Component.h"

namespace kits::gesture {

class FullscreenInputLayer;

class Gesture : public rt::Behaviour {
protected:
    friend class FullscreenInputLayer;

    virtual void OnPointerDown(const rt::PointerEvent& event) = 0;
    virtual void OnPointerMove(const rt::PointerEvent& event) = 0;
    virtual void OnPointerUp(const rt::PointerEvent& event) = 0;
    // The pointer stopped belonging to this gesture's layer without a release (the layer was
    // disabled or destroyed, or the pointer went down again before its release arrived).
    virtual void OnPointerCancel(int pointerId) = 0;
};

} // namespace kits::gesture
