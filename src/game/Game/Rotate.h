#pragma once
// A constant spin about the vertical axis at 100 degrees per second of scaled game time, starting
// from the object's world Euler angles before its first frame.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

class Rotate : public rt::Behaviour {
public:
    static constexpr float DegreesPerSecond = 100.0f;
    glm::vec3 angle{0.0f}; // world Euler angles, degrees

    void Start() override;
    void Update() override;
    void Reflect(rt::FieldVisitor& v) override { v("angle", angle); }
};
