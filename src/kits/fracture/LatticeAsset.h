#pragma once
// A fractured model made in code: a lattice of equal boxes, each one piece, bonded to its face
// neighbours, the lowest layer anchored on the ground. For tests, benchmarks and tools that need a
// model of a chosen size without a file.
//
// Layout: counts.x × counts.y × counts.z boxes of `spacing` metres; piece (x, y, z) has index
// x + counts.x × (y + counts.y × z) — the numbering of BondGraph::Lattice — and stands with the
// lattice centred on x = 0 and z = 0, its lowest layer on the ground (y = 0): centroid
// ((x + ½ − counts.x / 2) spacing.x, (y + ½) spacing.y, (z + ½ − counts.z / 2) spacing.z).
// Mass is density × volume; colours alternate in a checker of two greys.

#include "kits/fracture/FractureAsset.h"

#include <glm/glm.hpp>

#include <memory>

namespace kits::fracture {

// A finalized asset, never null. `density` in kg/m³, > 0.
std::shared_ptr<FractureAsset> MakeLatticeAsset(glm::uvec3 counts, glm::vec3 spacing = glm::vec3(0.5f),
                                                float density = 500.0f);

} // namespace kits::fracture
