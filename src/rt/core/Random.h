#pragma once
// The one source of randomness of a run (xoshiro256** seeded through splitmix64), seeded from
// --seed, so a run with the same seed and input repeats frame for frame. Not for cryptography.

#include <cstdint>
#include <glm/glm.hpp>

namespace rt {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t Next();
    // Uniform in [0, 1].
    static float value();
    // Uniform float in [min, max].
    static float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    static glm::vec3 insideUnitSphere();
    static glm::vec3 onUnitSphere();
};

} // namespace rt
