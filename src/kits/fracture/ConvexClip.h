#pragma once
// Convex polyhedra held as face loops and cut by half-spaces: the geometry behind pre-fractured
// models (the prefracture tool builds Voronoi cells with it; the kit may cut pieces at run time).
//
// Units are metres, in the model's frame (left-handed, +X right, +Y up, +Z forward). Everything is
// double precision; the asset stores floats. Winding: for every face loop (and every triangle of
// a ConvexMesh) cross(p1 - p0, p2 - p0) points outward, which in the left-handed world means the
// corners run clockwise when the face is seen from outside.
//
// Index: ConvexFace, ConvexMesh, MassProperties, ConvexPolyhedron (Box, Prism, Clip, queries),
// polygon helpers (area, centroid, coplanar overlap), Diagonalize.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kits::fracture {

// Distance below which a point counts as lying on a cutting plane, in metres.
inline constexpr double kPlaneEpsilon = 1e-9;

// One planar face. Tags say which plane made the face: ConvexPolyhedron::Box and Prism give their
// faces negative tags; Clip gives the cut face the caller's tag (the Voronoi builder stores the
// index of the neighbouring cell there).
struct ConvexFace {
    std::vector<glm::dvec3> loop; // at least 3 corners, convex, wound outward as above
    glm::dvec3 normal{0.0};       // outward, unit length
    double offset = 0.0;          // the face's plane is dot(normal, x) == offset
    int32_t tag = 0;
};

// A triangulated polyhedron with shared (welded) corners.
struct ConvexMesh {
    std::vector<glm::dvec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles; // indices into vertices, wound outward
    std::vector<int32_t> triangleTags;              // per triangle: the tag of the face it was cut from
};

// Volume properties for a density of 1; multiply volume and inertia by the density for kg, kg m².
struct MassProperties {
    double volume = 0.0;         // m³
    glm::dvec3 centroid{0.0};    // m
    glm::dmat3 inertia{0.0};     // inertia tensor about the centroid, model axes, m⁵
};

class ConvexPolyhedron {
public:
    // The box [min, max]; faces tagged -1 (-X), -2 (+X), -3 (-Y), -4 (+Y), -5 (-Z), -6 (+Z).
    static ConvexPolyhedron Box(const glm::dvec3& min, const glm::dvec3& max);

    // A prism: the convex polygon `outline` (at least 3 points, either winding) in the plane
    // spanned by two axes, extruded along the third from `from` to `to`. `axis` is 0 (X), 1 (Y) or
    // 2 (Z); outline point (u, v) maps to the remaining axes in order (axis Y: u = X, v = Z).
    // Faces carry negative tags from -1 down.
    static ConvexPolyhedron Prism(std::span<const glm::dvec2> outline, int axis, double from, double to);

    // Keeps the part where dot(normal, x) <= offset; the new face gets `tag`. `normal` need not
    // be unit length but must not be zero. Cutting everything away leaves an empty polyhedron.
    void Clip(glm::dvec3 normal, double offset, int32_t tag);

    // Rotates every face by `rotation` (orthonormal) and then moves it by `translation`.
    void Transform(const glm::dmat3& rotation, const glm::dvec3& translation);

    bool IsEmpty() const { return m_faces.empty(); }
    const std::vector<ConvexFace>& Faces() const { return m_faces; }

    // Corner-wise bounds; both zero when empty.
    void Bounds(glm::dvec3& min, glm::dvec3& max) const;
    // Largest distance from `point` to a corner.
    double Radius(const glm::dvec3& point) const;
    // Distance from `point` to the nearest face plane: positive inside, negative outside.
    double InsideDistance(const glm::dvec3& point) const;

    MassProperties ComputeMass() const;
    // Corners welded within kPlaneEpsilon × 10; each face fanned from its first corner.
    ConvexMesh ToMesh() const;

private:
    std::vector<ConvexFace> m_faces;
};

// Area of a planar polygon whose plane has unit normal `normal` (m²); positive when the loop
// winds as faces do (cross of consecutive edges along `normal`).
double PolygonArea(std::span<const glm::dvec3> loop, const glm::dvec3& normal);
// Area-weighted centre of a planar polygon.
glm::dvec3 PolygonCentroid(std::span<const glm::dvec3> loop, const glm::dvec3& normal);

// Area shared by two coplanar convex faces (either facing the same way or each other), measured in
// the plane of `a`; `centroid` (when given) receives the centre of the shared region. Zero, with
// `centroid` untouched, when they do not overlap.
double CoplanarOverlap(const ConvexFace& a, const ConvexFace& b, glm::dvec3* centroid = nullptr);

// Eigen-decomposition of a symmetric 3×3 matrix (Jacobi rotations): `moments` are the
// eigenvalues, `axes` holds the matching unit eigenvectors as columns (a proper rotation).
struct PrincipalAxes {
    glm::dvec3 moments{0.0};
    glm::dmat3 axes{1.0};
};
PrincipalAxes Diagonalize(const glm::dmat3& symmetric);

} // namespace kits::fracture
