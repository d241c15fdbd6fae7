#pragma once
// A constant drift: before its first frame draws each axis's speed uniformly from speed ± rnd
// (units per second), then moves the object by those speeds × the frame time every frame, along
// its own axes (localMovement) or the world axes.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

class MGE_MoveThis : public rt::Behaviour {
public:
    float x_speed = 0.0f, x_rnd = 0.0f;
    float y_speed = 0.0f, y_rnd = 0.0f;
    float z_speed = 0.0f, z_rnd = 0.0f;
    float x_actual = 0.0f, y_actual = 0.0f, z_actual = 0.0f; // drawn at start
    bool localMovement = true;

    void Start() override;
    void Update() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("x_speed", x_speed);
        v("x_rnd", x_rnd);
        v("y_speed", y_speed);
        v("y_rnd", y_rnd);
        v("z_speed", z_speed);
        v("z_rnd", z_rnd);
        v("localMovement", localMovement);
    }
};
