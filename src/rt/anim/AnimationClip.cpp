/*
 * Evaluates one track's sorted keys at a given time, sharing a single template between vector and
 * float keys.
 */
#include "rt/anim/AnimationClip.h"

#include "rt/core/Assert.h"

#include <algorithm>

namespace rt {
namespace {

template <class Key>
auto SampleKeys(const std::vector<Key>& keys, float time) {
    WRK_ASSERT(!keys.empty(), "A track has at least one key.");
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key later than `time`; the one before it is at or before `time`.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    // The end checks above have returned, so next is past begin() and dereferenceable. Keys (0,
    // 10) and (2, 20) at time 0.5 give f = 0.25 and 12.5.
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0.0f ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

} // namespace

glm::vec3 Sample(const std::vector<Vec3Key>& keys, float time) { return SampleKeys(keys, time); }
float Sample(const std::vector<FloatKey>& keys, float time) { return SampleKeys(keys, time); }

} // namespace rt
