#pragma once
// The convex hull of a cloud of points, as a ConvexPolyhedron the fracture code can cut.

#include "kits/fracture/ConvexClip.h"

#include <glm/glm.hpp>

#include <span>
#include <string>

namespace kits::fracture {

// The smallest convex polyhedron holding every point (metres). Its faces carry negative tags from
// -1 down. Points need not be distinct; points on a face or inside are simply covered. Empty, with
// `fault` set to a sentence, when the points do not span a volume: fewer than four, or all in
// one plane or on one line. The points must be finite (the caller checks).
ConvexPolyhedron ConvexHull(std::span<const glm::dvec3> points, std::string& fault);

} // namespace kits::fracture
