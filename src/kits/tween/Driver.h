#pragma once
// How a tween reads and writes its value. Internal to the kit's makers; a new kind of tween is a
// new Driver. Drivers hold no pointers to the target: getters and setters close over rt::Ref or
// over objects whose liveness the tween checks through its target before every call.

#include "rt/core/Object.h"

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

#include <glm/glm.hpp>

namespace kits::tween {
class Tween;
}

namespace kits::tween::detail {

class Driver {
public:
    virtual ~Driver() = default;
    // The delay is over: read the start value.
    virtual void Begin() = 0;
    // Writes the value at eased progress `t` (exactly 0 at the start, exactly 1 at the end; may
    // leave [0, 1] in between for overshooting eases).
    virtual void Apply(float t) = 0;
};

template <class T>
T Lerp(const T& from, const T& to, float t) {
    if (t == 0.0f) return from;
    if (t == 1.0f) return to;
    return from + (to - from) * t;
}

template <class T>
T Snap(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return std::round(v);
    } else {
        return glm::round(v);
    }
}

// From a start value (read at Begin, or given) to an end value.
template <class T>
class ValueDriver final : public Driver {
public:
    ValueDriver(std::function<T()> getter, std::function<void(const T&)> setter, T to, bool snapping)
        : m_getter(std::move(getter)), m_setter(std::move(setter)), m_to(to), m_snapping(snapping) {}
    ValueDriver(std::function<void(const T&)> setter, T from, T to)
        : m_setter(std::move(setter)), m_from(from), m_to(to) {}

    void Begin() override {
        if (m_getter) m_from = m_getter();
    }
    void Apply(float t) override {
        const T v = Lerp(m_from, m_to, t);
        m_setter(m_snapping ? Snap(v) : v);
    }

private:
    std::function<T()> m_getter; // empty when the start value was given
    std::function<void(const T&)> m_setter;
    T m_from{};
    T m_to{};
    bool m_snapping = false;
};

// Made by the tween runner: registers the driver and returns its handle.
Tween Add(std::unique_ptr<Driver> driver, const rt::Object* target, float duration);

} // namespace kits::tween::detail
