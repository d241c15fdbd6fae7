#pragma once
// One effect of a feedback player: a component with a length in seconds, set in its scene or
// template. Play starts it (again from the beginning when it runs), Stop ends it at once and
// undoes what it changed.

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

namespace kits::feedback {

class Feedback : public rt::Behaviour {
public:
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;

    // The effect's length in seconds (0 or more).
    float duration = 1.0f;

    void Reflect(rt::FieldVisitor& v) override { v("duration", duration); }
};

} // namespace kits::feedback
