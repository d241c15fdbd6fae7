#pragma once
// Where the Voronoi seeds go: how many per solid, and where inside it. Deterministic on every
// standard library: random numbers come from raw std::mt19937 output, never from std
// distributions (whose results differ between implementations).

#include "kits/fracture/Structure.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace kits::fracture {

class Rng {
public:
    explicit Rng(uint32_t seed) : m_engine(seed) {}
    // Uniform in [0, 1), 53 random bits from two engine outputs.
    double Uniform();
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::mt19937 m_engine;
};

// Seeds per solid: a solid's own `pieces`, else its volume × `seedDensity` (at least one), else a
// share of `target` proportional to volume among the solids that share it (at least one each;
// remainders are handed out largest first, ties to the earlier solid).
std::vector<int> AllocateSeedCounts(const std::vector<Solid>& solids, int target);

// `count` distinct seeds inside `shape`, spread by dart throwing: each new seed keeps a minimum
// distance from the others and from the faces, and the distance shrinks when darts keep missing.
// A single seed goes to the centroid.
std::vector<glm::dvec3> ScatterSeeds(const ConvexPolyhedron& shape, int count, Rng& rng);

} // namespace kits::fracture
