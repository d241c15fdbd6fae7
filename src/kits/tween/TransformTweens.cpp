/*
 * Makes tweens that write a transform's scale, position or rotation and returns the runner's
 * handle to each. Scale and move go through the generic To with a getter and a setter, while the
 * shakes share one template that joins a ShakePath to a getter, a setter and a combining function.
 * The transform is also passed as the tween's target, so the runner retires the tween once it is
 * gone. A null transform is a caller error caught by assertion.
 */
#include "kits/tween/TransformTweens.h"

#include "kits/tween/Shake.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/Assert.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Transform.h"

#include <memory>

namespace kits::tween {
namespace {

using TransformRef = rt::Ref<rt::Transform>;

// A shake of one vector property of the transform, combined with the start value by `combine`.
template <class Value, class Get, class Set, class Combine>
Tween Shake(rt::Transform* transform, float duration, const glm::vec3& strength, int vibrato, float randomness, bool fadeOut,
            Get get, Set set, Combine combine) {
    WRK_ASSERT(transform, "Shaking a missing transform.");
    // Shared by both callbacks: begin stores the value here and apply reads it, so Begin has to
    // run before the first Apply.
    auto start = std::make_shared<Value>();
    const TransformRef ref(transform);
    auto begin = [ref, start, get] {
        if (rt::Transform* t = ref.Get()) *start = get(*t);
    };
    auto apply = [ref, start, set, combine](const glm::vec3& offset) {
        // Writes start plus offset instead of adding to the present value, so offsets do not pile
        // up; a shake begun while another runs takes the displaced value as its start.
        if (rt::Transform* t = ref.Get()) set(*t, combine(*start, offset));
    };
    // A new tween gets the default ease, and a curve such as OutQuad would shift when the path's
    // points are reached; linear keeps the path's own timing.
    return detail::Add(std::make_unique<detail::ShakeDriver>(detail::MakeShakePath(duration, strength, vibrato, randomness, fadeOut),
                                                             std::move(begin), std::move(apply)),
                       transform, duration)
        .SetEase(Ease::Linear);
}

glm::vec3 AddOffset(const glm::vec3& start, const glm::vec3& offset) { return start + offset; }

} // namespace

Tween Scale(rt::Transform* transform, const glm::vec3& to, float duration) {
    WRK_ASSERT(transform, "Scaling a missing transform.");
    const TransformRef ref(transform);
    // The lambdas dereference ref without a check, relying on the runner to test the target before
    // it calls the driver.
    return To<glm::vec3>(
        transform, [ref] { return ref->localScale(); }, [ref](const glm::vec3& v) { ref->SetLocalScale(v); }, to, duration);
}

Tween Scale(rt::Transform* transform, float uniform, float duration) { return Scale(transform, glm::vec3(uniform), duration); }

Tween Move(rt::Transform* transform, const glm::vec3& to, float duration, bool snapping) {
    WRK_ASSERT(transform, "Moving a missing transform.");
    const TransformRef ref(transform);
    // Start and goal are in world space, so each step overrides any motion the parent gave the
    // transform meanwhile.
    return To<glm::vec3>(
        transform, [ref] { return ref->position(); }, [ref](const glm::vec3& v) { ref->SetPosition(v); }, to, duration,
        snapping);
}

Tween LocalMove(rt::Transform* transform, const glm::vec3& to, float duration, bool snapping) {
    WRK_ASSERT(transform, "Moving a missing transform.");
    const TransformRef ref(transform);
    return To<glm::vec3>(
        transform, [ref] { return ref->localPosition(); }, [ref](const glm::vec3& v) { ref->SetLocalPosition(v); }, to,
        duration, snapping);
}

Tween ShakeScale(rt::Transform* transform, float duration, const glm::vec3& strength, int vibrato, float randomness,
                 bool fadeOut) {
    // Offsets add to the scale and do not multiply it: a start of 2 with an offset of 0.5 gives
    // 2.5.
    return Shake<glm::vec3>(
        transform, duration, strength, vibrato, randomness, fadeOut, [](const rt::Transform& t) { return t.localScale(); },
        [](rt::Transform& t, const glm::vec3& v) { t.SetLocalScale(v); }, &AddOffset);
}

Tween ShakeScale(rt::Transform* transform, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeScale(transform, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween ShakeRotation(rt::Transform* transform, float duration, const glm::vec3& strengthDegrees, int vibrato,
                    float randomness, bool fadeOut) {
    return Shake<glm::quat>(
        transform, duration, strengthDegrees, vibrato, randomness, fadeOut,
        [](const rt::Transform& t) { return t.localRotation(); },
        [](rt::Transform& t, const glm::quat& q) { t.SetLocalRotation(q); },
        [](const glm::quat& start, const glm::vec3& offset) {
            // Multiplying on the right turns about the axes of the start rotation. The zero offset
            // at the end skips the product, so rounding cannot alter the restored value.
            return offset == glm::vec3(0.0f) ? start : start * rt::EulerToQuat(offset);
        });
}

Tween ShakeRotation(rt::Transform* transform, float duration, float strengthDegrees, int vibrato, float randomness,
                    bool fadeOut) {
    return ShakeRotation(transform, duration, glm::vec3(strengthDegrees), vibrato, randomness, fadeOut);
}

Tween ShakePosition(rt::Transform* transform, float duration, const glm::vec3& strength, int vibrato, float randomness,
                    bool fadeOut) {
    return Shake<glm::vec3>(
        transform, duration, strength, vibrato, randomness, fadeOut, [](const rt::Transform& t) { return t.localPosition(); },
        [](rt::Transform& t, const glm::vec3& v) { t.SetLocalPosition(v); }, &AddOffset);
}

Tween ShakePosition(rt::Transform* transform, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakePosition(transform, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

} // namespace kits::tween
