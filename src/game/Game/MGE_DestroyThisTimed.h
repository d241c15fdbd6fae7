#pragma once
// Destroys its object in the first frame in which more than destroyTime seconds of scaled game
// time have passed since the component started counting (its first frame).

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

class MGE_DestroyThisTimed : public rt::Behaviour {
public:
    float destroyTime = 5.0f; // s
    float time = 0.0f;        // s counted so far

    void Update() override;
    void Reflect(rt::FieldVisitor& v) override { v("destroyTime", destroyTime); }

private:
    bool m_destroyed = false;
};
