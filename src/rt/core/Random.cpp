/*
 * Produces the random numbers from one shared four-word state. Every helper draws through Next, so
 * an added or removed draw shifts all later results for the same seed.
 */
#include "rt/core/Random.h"

#include <cmath>

namespace rt {
namespace {

uint64_t s_state[4];
bool s_seeded = false;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

void Random::Seed(uint64_t seed) {
    // SplitMix advances the local seed on each pass, so the four words come from different inputs
    // and cannot all be zero, a state the generator could never leave.
    for (uint64_t& s : s_state) s = SplitMix(seed);
    s_seeded = true;
}

uint64_t Random::Next() {
    if (!s_seeded) Seed(0);
    const uint64_t result = Rotl(s_state[1] * 5, 7) * 9;
    const uint64_t t = s_state[1] << 17;
    s_state[2] ^= s_state[0];
    s_state[3] ^= s_state[1];
    s_state[1] ^= s_state[2];
    s_state[0] ^= s_state[3];
    s_state[2] ^= t;
    s_state[3] = Rotl(s_state[3], 45);
    return result;
}

// Keeps the top 24 bits, which a float holds exactly; dividing by the largest such value makes 1
// reachable.
float Random::value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, since the span of two ints can overflow an int. Range(3, 7) has span 4 and
    // gives 3 to 6.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        const glm::vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        const glm::vec3 p = insideUnitSphere();
        const float len = glm::length(p);
        // Rejects points too near the centre to normalise reliably.
        if (len > 1e-4f) return p / len;
    }
}

} // namespace rt
