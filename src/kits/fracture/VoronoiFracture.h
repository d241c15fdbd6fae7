#pragma once
// Voronoi fracture of convex solids into a FractureAsset: each seed's cell is its solid cut by the
// bisector planes of the nearby seeds of the same solid. Cells of one solid bond over the Voronoi
// faces they share; cells of two touching solids bond where their solid faces lie in one plane and
// overlap. Cells resting on the ground plane are anchors. Deterministic: the same input gives the
// same output, bit for bit, on the same build.

#include "kits/fracture/ConvexClip.h"
#include "kits/fracture/FractureAsset.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kits::fracture {

// One convex part of a structure. Solids of a structure may touch but must not overlap.
struct FractureSolid {
    ConvexPolyhedron shape;        // every face tagged negative (Box and Prism do this)
    std::vector<glm::dvec3> seeds; // inside `shape`, pairwise distinct; one piece each
    double density = 1000.0;       // kg/m³
    uint32_t color = 0xFFFFFFFFu;  // 0xRRGGBBAA, copied to every piece
};

struct FractureBuildSettings {
    double minBondArea = 1e-4;       // m²; smaller contacts make no bond
    double groundY = 0.0;            // height of the ground plane, m
    double minAnchorArea = 1e-4;     // m² of a piece's face lying on the ground to anchor it
    double planeTolerance = 1e-6;    // m; how far apart two faces may be and still touch
};

// A cell of the fractured structure. Faces cut by a bisector carry the neighbouring cell's index
// (into the list of all cells); faces of the original solid keep their negative tags.
struct FractureCell {
    ConvexPolyhedron shape;
    uint32_t solid = 0;
};

struct CellBond {
    uint32_t a = 0; // a < b, cell indices
    uint32_t b = 0;
    double area = 0.0;       // m²
    glm::dvec3 centroid{0.0};
    glm::dvec3 normal{0.0};  // unit, from a towards b
};

// The Voronoi cells of `seeds` inside `solid`, in seed order; a face cut by seed j's bisector gets
// tag firstTag + j.
std::vector<ConvexPolyhedron> VoronoiCells(const ConvexPolyhedron& solid, std::span<const glm::dvec3> seeds,
                                           int32_t firstTag);

// The cells of every solid, solid after solid, seed after seed.
std::vector<FractureCell> FractureSolids(std::span<const FractureSolid> solids);

// Bonds between cells, sorted by (a, b), each pair at most once.
std::vector<CellBond> FindBonds(std::span<const FractureCell> cells, const FractureBuildSettings& settings);

// Increasing indices of the cells with at least minAnchorArea of face on the ground plane.
std::vector<uint32_t> FindAnchors(std::span<const FractureCell> cells, const FractureBuildSettings& settings);

// Fractures `solids` and packs the result into a finalized asset. Triangles of bisector faces
// are marked inner, those of the solids' own faces are not. nullptr with `fault` set when a
// cell comes out empty (a seed outside its solid or two equal seeds) or the packed asset is unsound.
std::shared_ptr<FractureAsset> BuildFractureAsset(std::string name, std::span<const FractureSolid> solids,
                                                  const FractureBuildSettings& settings, std::string& fault);

} // namespace kits::fracture
