#pragma once
// Tweens of transforms: scale, move, local move and shakes. Each ends quietly when the transform's
// object is destroyed. Shakes default to a linear ease and come back exactly to the value they
// started from.

#include "kits/tween/Tween.h"

#include <glm/glm.hpp>

namespace rt {
class Transform;
}

namespace kits::tween {

// Local scale to `to` (or uniformly to `uniform`).
Tween Scale(rt::Transform* transform, const glm::vec3& to, float duration);
Tween Scale(rt::Transform* transform, float uniform, float duration);
// World position / local position to `to`; with `snapping`, to whole units on the way.
Tween Move(rt::Transform* transform, const glm::vec3& to, float duration, bool snapping = false);
Tween LocalMove(rt::Transform* transform, const glm::vec3& to, float duration, bool snapping = false);

// Shakes around the current local value. `strength` is the largest offset on each axis (scale
// units, metres, or degrees of Euler angle for rotation); `vibrato` swings per second;
// `randomness` in degrees, 0..180, how far each swing may turn from the opposite of the last.
Tween ShakeScale(rt::Transform* transform, float duration, const glm::vec3& strength, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(rt::Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(rt::Transform* transform, float duration, const glm::vec3& strengthDegrees, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(rt::Transform* transform, float duration, float strengthDegrees = 90.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(rt::Transform* transform, float duration, const glm::vec3& strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(rt::Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);

} // namespace kits::tween
