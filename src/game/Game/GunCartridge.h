#pragma once
// Sits on the shell template: throws the shell out once, before its first frame, with an impulse
// (in the body's local coordinates) of the shell's forward direction plus (x_str, y_str, z_str).
// A shell spawned from the pool again is not thrown again.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/physics/Rigidbody.h"

class GunCartridge : public rt::Behaviour {
public:
    void Awake() override;
    void Start() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("x_str", x_str);
        v("y_str", y_str);
        v("z_str", z_str);
    }

private:
    rt::Ref<rt::physics::Rigidbody> m_rigid;
    float x_str = 0.0f, y_str = 0.0f, z_str = 0.0f;
};
