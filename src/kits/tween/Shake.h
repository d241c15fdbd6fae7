#pragma once
// Shakes: a value jitters around where it was and comes back to it exactly at the end.
//
// A shake is a path of `vibrato × duration` (at least 2) offsets: each one roughly opposite the
// last, turned by up to `randomness` degrees, its size up to `strength` on each axis; with fade-out
// the offsets shrink linearly to nothing and the later swings take longer. The last point is no
// offset at all. Randomness comes from rt::Random (repeatable with the run's seed).

#include "kits/tween/Driver.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace kits::tween::detail {

struct ShakePath {
    std::vector<glm::vec3> points; // offsets, the last one zero
    std::vector<float> ends;       // progress in [0, 1] at which each point is reached; last is 1
    // The offset at progress t in [0, 1].
    glm::vec3 At(float t) const;
};

ShakePath MakeShakePath(float duration, const glm::vec3& strength, int vibrato, float randomness, bool fadeOut);

// Applies the path's offsets on top of the value read at Begin.
class ShakeDriver final : public Driver {
public:
    // `begin` reads the start value; `apply` writes start-plus-offset.
    ShakeDriver(ShakePath path, std::function<void()> begin, std::function<void(const glm::vec3& offset)> apply)
        : m_path(std::move(path)), m_begin(std::move(begin)), m_apply(std::move(apply)) {}
    void Begin() override { m_begin(); }
    void Apply(float t) override { m_apply(m_path.At(t)); }

private:
    ShakePath m_path;
    std::function<void()> m_begin;
    std::function<void(const glm::vec3&)> m_apply;
};

} // namespace kits::tween::detail
