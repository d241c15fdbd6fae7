#pragma once
// MDestroyer: removes its object after a while, or keeps it across scene loads.
//
// Template fields: "type" (DestroyType: 0 DONT_DESTROY, 1 TIME_DESTROY) and "value" (seconds).
// When the component wakes it remembers its object; TIME_DESTROY then starts a registered
// MCoroutineTime of `value` seconds of game time whose completion destroys the object (with 0 the
// destruction is requested while the component wakes); DONT_DESTROY marks the object's root to
// survive scene loads. An object destroyed earlier by someone else ends the timer.

#include "M/Routine/IMCoroutine.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <cstdint>
#include <memory>

namespace M {

enum class DestroyType : int32_t { DONT_DESTROY = 0, TIME_DESTROY = 1 };

class MDestroyer : public rt::Behaviour {
public:
    DestroyType type = DestroyType::DONT_DESTROY;
    float value = 0.0f; // seconds (TIME_DESTROY)

    void Awake() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("type", type);
        v("value", value);
    }

    // The running timer (TIME_DESTROY), or null.
    const std::shared_ptr<IMCoroutine>& timer() const { return _timer; }

private:
    rt::Ref<rt::GameObject> _go;
    std::shared_ptr<IMCoroutine> _timer;
};

} // namespace M
