#pragma once
// Sits on the shell template: throws the shell out every time it is spawned (first spawn and every
// later spawn from the pool), with an impulse (in the body's local coordinates) of the shell's
// forward direction plus (x_str, y_str, z_str). The impulse is given in the first fixed step after
// the shell became active, once the gun has placed it at its pivot and before the physics steps it.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/physics/Rigidbody.h"

class GunCartridge : public rt::Behaviour {
public:
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("x_str", x_str);
        v("y_str", y_str);
        v("z_str", z_str);
    }

private:
    rt::Ref<rt::physics::Rigidbody> m_rigid;
    float x_str = 0.0f, y_str = 0.0f, z_str = 0.0f;
    bool m_ejectPending = false; // spawned and not yet thrown
};
