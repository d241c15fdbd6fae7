/*
 * Builds a random zigzag of offsets around zero and samples it over normalised time. MakeShakePath
 * fills two parallel arrays, the offset each swing reaches and the time it gets there, and At
 * finds the swing containing t and blends between its end points. The path starts and finishes at
 * zero, so the shaken value comes back to where it began.
 */
#include "kits/tween/Shake.h"

#include "rt/core/Random.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kits::tween::detail {
namespace {

// `dir` turned by `degrees` about a random axis at right angles to it.
glm::vec3 TurnRandomly(const glm::vec3& dir, float degrees) {
    glm::vec3 axis = glm::cross(dir, rt::Random::onUnitSphere());
    // A random vector nearly parallel to dir gives a cross product too short to normalise, so a
    // coordinate axis that dir does not follow is used instead.
    if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, std::abs(dir.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * dir;
}

} // namespace

ShakePath MakeShakePath(float duration, const glm::vec3& strength, int vibrato, float randomness, bool fadeOut) {
    // At least two: one swing out and one back. A vibrato of 10 over 0.5 s gives 5.
    const int count = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    ShakePath path;
    path.points.reserve(static_cast<size_t>(count));
    path.ends.reserve(static_cast<size_t>(count));

    // Swing lengths: equal, or growing with fade-out (the shake settles).
    std::vector<float> lengths(static_cast<size_t>(count));
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Four fading swings have lengths 0.25, 0.5, 0.75 and 1, hence ends at 0.1, 0.3, 0.6 and
        // 1.
        lengths[static_cast<size_t>(i)] = fadeOut ? static_cast<float>(i + 1) / static_cast<float>(count) : 1.0f;
        total += lengths[static_cast<size_t>(i)];
    }
    float reached = 0.0f;
    for (int i = 0; i < count; ++i) {
        reached += lengths[static_cast<size_t>(i)] / total;
        // The last end is set to 1 outright because a rounded sum could fall short, and At would
        // then index past the arrays.
        path.ends.push_back(i == count - 1 ? 1.0f : reached);
    }

    glm::vec3 dir = rt::Random::onUnitSphere();
    float size = 1.0f;
    const float decay = 1.0f / static_cast<float>(count);
    for (int i = 0; i < count - 1; ++i) {
        // Reversing first sends each swing across the centre; a randomness of 0 keeps the shake on
        // one line.
        if (i > 0) dir = TurnRandomly(-dir, rt::Random::Range(-randomness, randomness));
        // Strength scales per axis, so a zero component keeps that axis still.
        path.points.push_back(dir * size * strength);
        if (fadeOut) size -= decay;
    }
    path.points.emplace_back(0.0f);
    return path;
}

glm::vec3 ShakePath::At(float t) const {
    if (t <= 0.0f || points.empty()) return glm::vec3(0.0f);
    if (t >= 1.0f) return points.back();
    // First swing ending at or after t. With ends 0.1, 0.3, 0.6 and 1, t = 0.45 picks k = 2 and s
    // = 0.5, halfway between points 1 and 2.
    const auto it = std::lower_bound(ends.begin(), ends.end(), t);
    const size_t k = static_cast<size_t>(it - ends.begin());
    const float start = k == 0 ? 0.0f : ends[k - 1];
    const glm::vec3 from = k == 0 ? glm::vec3(0.0f) : points[k - 1];
    const float span = ends[k] - start;
    const float s = span > 0.0f ? (t - start) / span : 1.0f;
    const float smooth = 0.5f - 0.5f * std::cos(s * 3.14159265f); // ease in and out of each swing
    return from + (points[k] - from) * smooth;
}

} // namespace kits::tween::detail
