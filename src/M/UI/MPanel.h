#pragma once
// MPanel: marks a panel of a screen with its drawing depth ("depth" in templates). It does nothing
// by itself; layouts and tools read the depth.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <cstdint>

namespace M {

class MPanel : public rt::Behaviour {
public:
    int32_t depth = 0;

    void Reflect(rt::FieldVisitor& v) override { v("depth", depth); }
};

} // namespace M
