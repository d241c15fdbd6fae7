#pragma once
// FullscreenInputLayer: a touch layer that takes every press on its camera's viewport that the UI
// and the layers before it did not take, and hands that pointer's events to the gestures on its
// own object (components derived from kits::gesture::Gesture) until the pointer is released.
//
// Order in which a press is offered (GestureKit routes it):
//   1. the UI, through the hit tester the game installs (GestureKit::SetUiHitTester);
//   2. the enabled layers by ascending `order`, ties in the order they were enabled; the first
//      whose viewport holds the press owns the pointer, the others never see it.
// A layer with no camera (none set, or the camera was destroyed) covers the whole screen, without
// bounds. A layer that is not enabled and active takes nothing; disabling it while it owns pointers
// cancels them on its gestures.
// Template fields: camera (reference to an rt.Camera), order (int32).

#include "rt/app/Input.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace rt {
class Camera;
}

namespace kits::gesture {

struct LayerAccess;

class FullscreenInputLayer : public rt::Behaviour {
public:
    rt::Camera* camera() const;
    // Null makes the layer cover the whole screen.
    void SetCamera(rt::Camera* camera);

    int32_t order() const { return m_order; }
    void SetOrder(int32_t order) { m_order = order; }

    // Whether a press at `screenPosition` (pixels, origin bottom-left) lands on this layer,
    // enabled or not: inside the camera's viewport, or anywhere without a camera.
    bool Covers(const glm::vec2& screenPosition) const;

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    friend struct LayerAccess;
    // Called by GestureKit for the pointers this layer owns.
    void Deliver(const rt::PointerEvent& event);
    void Cancel(int pointerId);

    rt::Ref<rt::Camera> m_camera;
    int32_t m_order = 0;
};

} // namespace kits::gesture
