#pragma once
// Generic tweens over a getter and a setter: any float (fill amount, field of view, a canvas
// group's alpha), vector or colour. `target` is the object whose destruction ends the tween
// quietly (null: nothing to watch); the getter and setter are called only while it lives. Makers
// for particular components (images, canvas groups, cameras) are thin wrappers over these.
//
//   kits::tween::To<float>(camera, [camera] { return camera->fieldOfView(); },
//                          [camera](float v) { camera->SetFieldOfView(v); }, 60.0f, 0.1f);

#include "kits/tween/Driver.h"
#include "kits/tween/Tween.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <type_traits>

namespace kits::tween {

// From the value the getter reads when the tween starts to `to` over `duration` seconds. With
// `snapping`, values are rounded to whole units.
template <class T>
Tween To(const rt::Object* target, std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(const T&)>> setter, const T& to, float duration, bool snapping = false) {
    return detail::Add(std::make_unique<detail::ValueDriver<T>>(std::move(getter), std::move(setter), to, snapping), target,
                       duration);
}

// From `from` to `to`, whatever the value was.
template <class T>
Tween FromTo(const rt::Object* target, std::type_identity_t<std::function<void(const T&)>> setter, const T& from,
             const T& to, float duration) {
    return detail::Add(std::make_unique<detail::ValueDriver<T>>(std::move(setter), from, to), target, duration);
}

inline Tween FloatTo(const rt::Object* target, std::function<float()> getter, std::function<void(const float&)> setter,
                     float to, float duration) {
    return To<float>(target, std::move(getter), std::move(setter), to, duration);
}

// An RGBA colour (components 0..1).
inline Tween ColorTo(const rt::Object* target, std::function<glm::vec4()> getter,
                     std::function<void(const glm::vec4&)> setter, const glm::vec4& to, float duration) {
    return To<glm::vec4>(target, std::move(getter), std::move(setter), to, duration);
}

// Only the alpha of a colour; the colour's other channels are re-read every frame and kept.
inline Tween FadeTo(const rt::Object* target, std::function<glm::vec4()> getter,
                    std::function<void(const glm::vec4&)> setter, float alpha, float duration) {
    auto readAlpha = [getter] { return getter().a; };
    auto writeAlpha = [getter, setter](const float& a) {
        glm::vec4 c = getter();
        c.a = a;
        setter(c);
    };
    return To<float>(target, readAlpha, writeAlpha, alpha, duration);
}

} // namespace kits::tween
