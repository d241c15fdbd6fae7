/*
 * Connects one object's gestures to the pointer routing in GestureKit. Enabling adds the layer to
 * the kit and disabling removes it. In between, Covers answers whether a press falls on the layer,
 * and Deliver and Cancel pass a pointer's events on to the gestures, which are looked up afresh
 * for each call.
 */
#include "kits/gesture/FullscreenInputLayer.h"

#include "kits/gesture/Gesture.h"
#include "kits/gesture/GestureKit.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Camera.h"

#include <vector>

RT_REGISTER_COMPONENT(kits::gesture::FullscreenInputLayer, "kits.gesture.FullscreenInputLayer");

namespace kits::gesture {
namespace {

// The gestures to hand an event to, as references: a listener may destroy or disable any of them.
std::vector<rt::Ref<Gesture>> GesturesOn(const rt::GameObject* go) {
    std::vector<Gesture*> found;
    go->GetComponents(found);
    return {found.begin(), found.end()};
}

} // namespace

rt::Camera* FullscreenInputLayer::camera() const { return m_camera.Get(); }

void FullscreenInputLayer::SetCamera(rt::Camera* camera) { m_camera = camera; }

bool FullscreenInputLayer::Covers(const glm::vec2& screenPosition) const {
    const rt::Camera* cam = m_camera.Get();
    // The viewport is read at each call, so a moved or resized one counts from the next press.
    return !cam || cam->pixelRect().Contains(screenPosition);
}

void FullscreenInputLayer::OnEnable() { GestureKit::AddLayer(this); }

void FullscreenInputLayer::OnDisable() { GestureKit::RemoveLayer(this); }

void FullscreenInputLayer::Reflect(rt::FieldVisitor& v) {
    v("camera", m_camera);
    v("order", m_order);
}

void FullscreenInputLayer::Deliver(const rt::PointerEvent& event) {
    for (const rt::Ref<Gesture>& ref : GesturesOn(gameObject())) {
        Gesture* gesture = ref.Get();
        // Checked again at each gesture's turn, because an earlier one handling this same event
        // may have destroyed or disabled it.
        if (!gesture || !gesture->isActiveAndEnabled()) continue;
        switch (event.phase) {
        case rt::PointerPhase::Down: gesture->OnPointerDown(event); break;
        case rt::PointerPhase::Move: gesture->OnPointerMove(event); break;
        case rt::PointerPhase::Up: gesture->OnPointerUp(event); break;
        }
    }
}

void FullscreenInputLayer::Cancel(int pointerId) {
    for (const rt::Ref<Gesture>& ref : GesturesOn(gameObject())) {
        // Unlike Deliver, this does not skip disabled gestures: one that still tracks the pointer
        // has to hear that it is gone.
        if (Gesture* gesture = ref.Get()) gesture->OnPointerCancel(pointerId);
    }
}

} // namespace kits::gesture
