#pragma once
// The scene anchor of a level run: the player rig goes under PlayerPivot, the model under
// ModelPivot. Both references are set in the "Prefabs/VisualGroup" template.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"

class VisualGroup : public rt::Behaviour {
public:
    rt::Ref<rt::Transform> PlayerPivot;
    rt::Ref<rt::Transform> ModelPivot;

    void Reflect(rt::FieldVisitor& v) override {
        v("PlayerPivot", PlayerPivot);
        v("ModelPivot", ModelPivot);
    }
};
