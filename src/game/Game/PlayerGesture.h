#pragma once
// Binds the rig's full-screen input layer to the view camera before its first frame. (The UI
// root's camera takes this role once the UI root exists; until then the main camera does.)

#include "kits/gesture/FullscreenInputLayer.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

class PlayerGesture : public rt::Behaviour {
public:
    void Start() override;
    void Reflect(rt::FieldVisitor& v) override { v("m_fullscreenlayer", m_fullscreenlayer); }

private:
    rt::Ref<kits::gesture::FullscreenInputLayer> m_fullscreenlayer;
};

// Three seconds after its first frame, switches off the gesture kit's UI input module, so the
// screens get their input through the runtime's own event system while gestures keep working.
class DetroyTouchInputModuler : public rt::Behaviour {
public:
    void Start() override;
    void Reflect(rt::FieldVisitor& v) override { v("m_module", m_module); }

private:
    rt::Ref<rt::Behaviour> m_module;
};
