/*
 * Builds closed convex solids as lists of flat face loops and cuts them down with planes. A solid
 * starts as an axis-aligned box, and each Clip rewrites the face list and closes the opening with
 * a new face that carries the cutter's tag. The measuring and meshing methods read that same list,
 * where no faces means nothing is left. They rely on loops wound outward, unit normals and
 * dot(normal, p) == offset on a face, with larger values outside. The free functions at the end
 * measure face polygons, find the area two coplanar faces share and split a symmetric tensor into
 * principal axes.
 */
#include "kits/fracture/ConvexClip.h"

#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kits::fracture {
namespace {

// Faces thinner than this (m²) are dropped after a cut.
constexpr double kMinFaceArea = 1e-14;
// sin of the angle below which three consecutive corners count as collinear.
constexpr double kCollinearSine = 1e-10;

// Two unit vectors completing `n` to a basis with cross(u, v) == n.
void PlaneBasis(const glm::dvec3& n, glm::dvec3& u, glm::dvec3& v) {
    // The helper must not be nearly parallel to the unit vector n, or the cross product would
    // vanish. Below 0.6 the product with x has length over 0.8; otherwise |n.y| is at most 0.8, so
    // the product with y has length at least 0.6.
    const glm::dvec3 helper = std::abs(n.x) < 0.6 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    u = glm::normalize(glm::cross(helper, n));
    v = glm::cross(n, u);
}

// Compares exactly, with no tolerance: a tolerance would make "equal" non-transitive, which
// std::sort does not allow.
bool LexLess(const glm::dvec3& a, const glm::dvec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// The crossing of edge p-q with the plane, computed from the lexicographically smaller end so the
// two faces sharing the edge get bit-identical points.
glm::dvec3 EdgeCrossing(const glm::dvec3& p, double sp, const glm::dvec3& q, double sq) {
    // Recurses once at most, since after the swap p is the smaller end.
    if (LexLess(q, p)) return EdgeCrossing(q, sq, p, sp);
    // The distances must have opposite signs, so the divisor is not zero. With sp = -1 and sq = 3,
    // t = -1 / -4 = 0.25, a quarter of the way from p to q.
    const double t = sp / (sp - sq);
    return p + (q - p) * t;
}

// Removes repeated and collinear corners; false when fewer than three remain.
bool CleanLoop(std::vector<glm::dvec3>& loop) {
    // Each pass erases one corner and starts again, because the erase invalidates the references
    // and may make a neighbour removable. The loop ends when a full pass finds nothing.
    bool changed = true;
    while (changed && loop.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
            const glm::dvec3& prev = loop[(i + loop.size() - 1) % loop.size()];
            const glm::dvec3& here = loop[i];
            const glm::dvec3& next = loop[(i + 1) % loop.size()];
            const glm::dvec3 a = here - prev;
            const glm::dvec3 b = next - here;
            const double la = glm::length(a);
            const double lb = glm::length(b);
            const bool duplicate = la <= kPlaneEpsilon;
            // Both edges need a usable length before their directions can be compared. The
            // positive dot product limits this to corners where the path runs straight on, not
            // where it doubles back.
            const bool collinear = !duplicate && lb > kPlaneEpsilon &&
                                   glm::length(glm::cross(a, b)) <= kCollinearSine * la * lb &&
                                   glm::dot(a, b) > 0.0;
            if (duplicate || collinear) {
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    return loop.size() >= 3;
}

} // namespace

// Each side stores the offset of its outward plane, so the low sides use the negated coordinate:
// with min.x = 2, the face with normal (-1, 0, 0) has offset -2. Tags -1 to -6 name the sides in
// the order -x, +x, -y, +y, -z, +z.
ConvexPolyhedron ConvexPolyhedron::Box(const glm::dvec3& min, const glm::dvec3& max) {
    WRK_ASSERT(min.x < max.x && min.y < max.y && min.z < max.z, "a box needs a positive size on every axis");
    const glm::dvec3 c[8] = {
        {min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, max.y, min.z}, {min.x, max.y, min.z},
        {min.x, min.y, max.z}, {max.x, min.y, max.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z},
    };
    ConvexPolyhedron box;
    auto add = [&box, &c](int a, int b, int cc, int d, glm::dvec3 n, double offset, int32_t tag) {
        box.m_faces.push_back(ConvexFace{{c[a], c[b], c[cc], c[d]}, n, offset, tag});
    };
    // Loops wound so that cross(p1 - p0, p2 - p0) points outward.
    add(0, 4, 7, 3, {-1, 0, 0}, -min.x, -1);
    add(1, 2, 6, 5, {1, 0, 0}, max.x, -2);
    add(0, 1, 5, 4, {0, -1, 0}, -min.y, -3);
    add(3, 7, 6, 2, {0, 1, 0}, max.y, -4);
    add(0, 3, 2, 1, {0, 0, -1}, -min.z, -5);
    add(4, 5, 6, 7, {0, 0, 1}, max.z, -6);
    return box;
}

// Cuts the outline's bounding box with one plane per outline edge. The result is the intersection
// of the edges' half-spaces, so it matches the outline only when that is convex. Either winding
// works, but two equal neighbouring points give a zero normal, which fails the assertion in Clip.
ConvexPolyhedron ConvexPolyhedron::Prism(std::span<const glm::dvec2> outline, int axis, double from, double to) {
    WRK_ASSERT(outline.size() >= 3, "a prism outline needs at least three points");
    WRK_ASSERT(axis >= 0 && axis <= 2, "the prism axis is 0, 1 or 2");
    WRK_ASSERT(from < to, "a prism needs a positive length");
    // Outline x and y map to the two remaining axes in increasing order: (y, z) for axis 0, (x, z)
    // for axis 1 and (x, y) for axis 2.
    const int uAxis = axis == 0 ? 1 : 0;
    const int vAxis = axis == 2 ? 1 : 2;
    glm::dvec2 lo = outline[0];
    glm::dvec2 hi = outline[0];
    double twiceArea = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        lo = glm::min(lo, outline[i]);
        hi = glm::max(hi, outline[i]);
        const glm::dvec2& p = outline[i];
        const glm::dvec2& q = outline[(i + 1) % outline.size()];
        twiceArea += p.x * q.y - q.x * p.y;
    }
    WRK_ASSERT(twiceArea != 0.0, "a prism outline must enclose an area");
    glm::dvec3 min{0.0};
    glm::dvec3 max{0.0};
    min[uAxis] = lo.x;
    max[uAxis] = hi.x;
    min[vAxis] = lo.y;
    max[vAxis] = hi.y;
    min[axis] = from;
    max[axis] = to;
    ConvexPolyhedron prism = Box(min, max);
    // Only the sign of the area matters here: it turns the edge normals outward for a clockwise
    // outline too.
    const double winding = twiceArea > 0.0 ? 1.0 : -1.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::dvec2& p = outline[i];
        const glm::dvec2& q = outline[(i + 1) % outline.size()];
        // For a counter-clockwise outline, the edge from (0, 0) to (1, 0) gives (0, -1), which
        // points away from the interior. Its length is the edge length; Clip normalizes it.
        const glm::dvec2 n2 = glm::dvec2(q.y - p.y, p.x - q.x) * winding;
        glm::dvec3 n{0.0};
        n[uAxis] = n2.x;
        n[vAxis] = n2.y;
        glm::dvec3 onEdge{0.0};
        onEdge[uAxis] = p.x;
        onEdge[vAxis] = p.y;
        // Edge i gets tag -7 - i. An edge lying on a side of the bounding box cuts nothing, so
        // that side keeps its box tag.
        prism.Clip(n, glm::dot(n, onEdge), -7 - static_cast<int32_t>(i));
    }
    return prism;
}

// Keeps the part where dot(normal, p) <= offset. The normal may have any non-zero length because
// the offset is scaled with it: normal (0, 0, 2) with offset 4 keeps z <= 2. The new face gets
// `tag`; surviving faces keep their own.
void ConvexPolyhedron::Clip(glm::dvec3 normal, double offset, int32_t tag) {
    const double length = glm::length(normal);
    WRK_ASSERT(length > 0.0, "a cutting plane needs a non-zero normal");
    normal /= length;
    offset /= length;
    if (m_faces.empty()) return;

    bool anyOutside = false;
    bool anyInside = false;
    for (const ConvexFace& face : m_faces) {
        for (const glm::dvec3& p : face.loop) {
            const double s = glm::dot(normal, p) - offset;
            anyOutside = anyOutside || s > kPlaneEpsilon;
            anyInside = anyInside || s < -kPlaneEpsilon;
        }
    }
    // A plane that misses or merely touches the solid leaves it unchanged and adds no face. This
    // test comes before the next one, so a solid lying wholly within the tolerance is kept.
    if (!anyOutside) return;
    if (!anyInside) {
        m_faces.clear();
        return;
    }

    std::vector<ConvexFace> kept;
    kept.reserve(m_faces.size() + 1);
    std::vector<glm::dvec3> capPoints;
    std::vector<double> dist;
    for (ConvexFace& face : m_faces) {
        const size_t n = face.loop.size();
        dist.resize(n);
        for (size_t i = 0; i < n; ++i) dist[i] = glm::dot(normal, face.loop[i]) - offset;
        ConvexFace out{{}, face.normal, face.offset, face.tag};
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const glm::dvec3& p = face.loop[i];
            const glm::dvec3& q = face.loop[j];
            // Corners within the tolerance count as kept and also border the cut face.
            if (dist[i] <= kPlaneEpsilon) {
                out.loop.push_back(p);
                if (dist[i] >= -kPlaneEpsilon) capPoints.push_back(p);
            }
            // Both ends must lie clearly on opposite sides. An on-plane end was already recorded
            // as a corner, so a crossing beside it would only duplicate it.
            const bool crosses = (dist[i] < -kPlaneEpsilon && dist[j] > kPlaneEpsilon) ||
                                 (dist[i] > kPlaneEpsilon && dist[j] < -kPlaneEpsilon);
            if (crosses) {
                const glm::dvec3 x = EdgeCrossing(p, dist[i], q, dist[j]);
                out.loop.push_back(x);
                capPoints.push_back(x);
            }
        }
        // A face that only touches the kept side shrinks to a point or an edge and is dropped
        // here. CleanLoop runs first, so the area is measured on the cleaned loop.
        if (CleanLoop(out.loop) && PolygonArea(out.loop, out.normal) > kMinFaceArea) kept.push_back(std::move(out));
    }

    // The cut face: the on-plane corners, sorted around their mean.
    std::sort(capPoints.begin(), capPoints.end(), LexLess);
    // A crossing on an edge shared by two faces arrives twice, so near-equal points are merged.
    // Sorting beforehand makes the surviving point independent of face order.
    std::vector<glm::dvec3> unique;
    for (const glm::dvec3& p : capPoints) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&p](const glm::dvec3& u) {
            return glm::length(u - p) <= kPlaneEpsilon * 10.0;
        });
        if (!seen) unique.push_back(p);
    }
    if (unique.size() >= 3) {
        // The mean of a convex polygon's corners lies inside it, so sorting by angle around it
        // recovers the boundary order.
        glm::dvec3 mean{0.0};
        for (const glm::dvec3& p : unique) mean += p;
        mean /= static_cast<double>(unique.size());
        glm::dvec3 u;
        glm::dvec3 v;
        PlaneBasis(normal, u, v);
        std::vector<std::pair<double, glm::dvec3>> byAngle;
        byAngle.reserve(unique.size());
        for (const glm::dvec3& p : unique) {
            const glm::dvec3 d = p - mean;
            byAngle.emplace_back(std::atan2(glm::dot(d, v), glm::dot(d, u)), p);
        }
        // Increasing angle about n with cross(u, v) == n winds the loop outward.
        std::sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) {
            // Equal angles fall back to position, so the order does not depend on the sort's
            // handling of ties.
            if (a.first != b.first) return a.first < b.first;
            return LexLess(a.second, b.second);
        });
        ConvexFace cap{{}, normal, offset, tag};
        for (const auto& entry : byAngle) cap.loop.push_back(entry.second);
        if (CleanLoop(cap.loop) && PolygonArea(cap.loop, cap.normal) > kMinFaceArea) kept.push_back(std::move(cap));
    }
    if (kept.size() < 4) kept.clear(); // a solid needs at least four faces; what is left is flat
    m_faces = std::move(kept);
}

// Expects a proper rotation: a mirroring matrix would turn the loops inward relative to their
// normals.
void ConvexPolyhedron::Transform(const glm::dmat3& rotation, const glm::dvec3& translation) {
    for (ConvexFace& face : m_faces) {
        for (glm::dvec3& p : face.loop) p = rotation * p + translation;
        face.normal = glm::normalize(rotation * face.normal);
        // Recomputed from a moved corner, so the plane follows both the rotation and the
        // translation.
        face.offset = glm::dot(face.normal, face.loop[0]);
    }
}

// An empty solid yields a zero-size box at the origin.
void ConvexPolyhedron::Bounds(glm::dvec3& min, glm::dvec3& max) const {
    min = glm::dvec3(0.0);
    max = glm::dvec3(0.0);
    bool first = true;
    for (const ConvexFace& face : m_faces) {
        for (const glm::dvec3& p : face.loop) {
            // The first corner replaces the initial zeros; otherwise the box of a solid far from
            // the origin would stretch to include it.
            min = first ? p : glm::min(min, p);
            max = first ? p : glm::max(max, p);
            first = false;
        }
    }
}

// The farthest point of a convex solid is one of its corners, so checking corners is enough.
// Returns 0 for an empty solid.
double ConvexPolyhedron::Radius(const glm::dvec3& point) const {
    double r = 0.0;
    for (const ConvexFace& face : m_faces) {
        for (const glm::dvec3& p : face.loop) r = std::max(r, glm::length(p - point));
    }
    return r;
}

// Positive inside, where it is the distance to the nearest face plane, and negative outside.
// Outside it can understate the true distance: for the unit cube and point (2, 2, 0.5) it gives
// -1, though the nearest corner edge is sqrt(2) away.
double ConvexPolyhedron::InsideDistance(const glm::dvec3& point) const {
    if (m_faces.empty()) return -std::numeric_limits<double>::infinity();
    double d = std::numeric_limits<double>::infinity();
    for (const ConvexFace& face : m_faces) d = std::min(d, face.offset - glm::dot(face.normal, point));
    return d;
}

// Sums signed tetrahedra from one corner to every face triangle. The inertia is taken about the
// centroid at density one. An empty solid or a non-positive volume returns a default
// MassProperties.
MassProperties ConvexPolyhedron::ComputeMass() const {
    MassProperties mass;
    if (m_faces.empty()) return mass;
    // Tetrahedra from a reference corner keep the sums well conditioned.
    const glm::dvec3 ref = m_faces[0].loop[0];
    double volume = 0.0;
    glm::dvec3 firstMoment{0.0};
    glm::dmat3 second{0.0}; // integral of x xᵀ about ref
    for (const ConvexFace& face : m_faces) {
        const glm::dvec3 a = face.loop[0] - ref;
        for (size_t i = 1; i + 1 < face.loop.size(); ++i) {
            const glm::dvec3 b = face.loop[i] - ref;
            const glm::dvec3 c = face.loop[i + 1] - ref;
            // Six times the signed volume of the tetrahedron; outward winding makes it positive.
            const double det = glm::dot(a, glm::cross(b, c));
            volume += det / 6.0;
            // A tetrahedron's centroid is (a + b + c) / 4 with ref as the origin, so the weight is
            // det / 6 / 4.
            firstMoment += (det / 24.0) * (a + b + c);
            const glm::dvec3 s = a + b + c;
            second += (det / 120.0) * (glm::outerProduct(a, a) + glm::outerProduct(b, b) +
                                       glm::outerProduct(c, c) + glm::outerProduct(s, s));
        }
    }
    if (volume <= 0.0) return mass;
    const glm::dvec3 offset = firstMoment / volume;
    // Parallel-axis shift from ref to the centroid; it needs the centroid relative to ref, not the
    // world position.
    const glm::dmat3 central = second - volume * glm::outerProduct(offset, offset);
    const double trace = central[0][0] + central[1][1] + central[2][2];
    mass.volume = volume;
    mass.centroid = ref + offset;
    // Turns second moments into inertia. For a unit cube each central diagonal entry is 1/12 and
    // the trace 1/4, giving 1/4 - 1/12 = 1/6.
    mass.inertia = glm::dmat3(trace) - central;
    return mass;
}

// Welds corners of neighbouring faces into shared vertices by linear search, so the cost grows
// with the square of the vertex count.
ConvexMesh ConvexPolyhedron::ToMesh() const {
    ConvexMesh mesh;
    auto indexOf = [&mesh](const glm::dvec3& p) {
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            if (glm::length(mesh.vertices[i] - p) <= kPlaneEpsilon * 10.0) return static_cast<uint32_t>(i);
        }
        mesh.vertices.push_back(p);
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    };
    for (const ConvexFace& face : m_faces) {
        std::vector<uint32_t> ids;
        ids.reserve(face.loop.size());
        for (const glm::dvec3& p : face.loop) {
            const uint32_t id = indexOf(p);
            // Welding can map neighbouring corners to one vertex; repeats of the previous or first
            // id are skipped to avoid degenerate triangles.
            if (ids.empty() || (ids.back() != id && ids.front() != id)) ids.push_back(id);
        }
        for (size_t i = 1; i + 1 < ids.size(); ++i) {
            // A fan from the first corner works because faces are convex. Triangles and tags are
            // pushed together, so their indices match.
            mesh.triangles.push_back({ids[0], ids[i], ids[i + 1]});
            mesh.triangleTags.push_back(face.tag);
        }
    }
    return mesh;
}

// Signed: negative when the loop winds against `normal`, which must have unit length for a true
// area.
double PolygonArea(std::span<const glm::dvec3> loop, const glm::dvec3& normal) {
    if (loop.size() < 3) return 0.0;
    glm::dvec3 sum{0.0};
    for (size_t i = 1; i + 1 < loop.size(); ++i) sum += glm::cross(loop[i] - loop[0], loop[i + 1] - loop[0]);
    return 0.5 * glm::dot(sum, normal);
}

glm::dvec3 PolygonCentroid(std::span<const glm::dvec3> loop, const glm::dvec3& normal) {
    glm::dvec3 weighted{0.0};
    double total = 0.0;
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
        const double area = 0.5 * glm::dot(glm::cross(loop[i] - loop[0], loop[i + 1] - loop[0]), normal);
        weighted += area * (loop[0] + loop[i] + loop[i + 1]) / 3.0;
        total += area;
    }
    // Without area there are no weights, so the plain mean of the corners is used, or the origin
    // for an empty loop.
    if (total == 0.0) {
        glm::dvec3 mean{0.0};
        for (const glm::dvec3& p : loop) mean += p;
        return loop.empty() ? mean : mean / static_cast<double>(loop.size());
    }
    return weighted / total;
}

// Works in the plane of `a` and drops any offset of `b` along the normal, so the caller must
// ensure that the faces are coplanar. When there is no overlap it returns 0 and leaves `centroid`
// untouched.
double CoplanarOverlap(const ConvexFace& a, const ConvexFace& b, glm::dvec3* centroid) {
    glm::dvec3 u;
    glm::dvec3 v;
    PlaneBasis(a.normal, u, v);
    const glm::dvec3 origin = a.loop[0];
    auto project = [&](const std::vector<glm::dvec3>& loop) {
        std::vector<glm::dvec2> out;
        out.reserve(loop.size());
        for (const glm::dvec3& p : loop) out.emplace_back(glm::dot(p - origin, u), glm::dot(p - origin, v));
        return out;
    };
    auto signedArea = [](const std::vector<glm::dvec2>& poly) {
        double s = 0.0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const glm::dvec2& p = poly[i];
            const glm::dvec2& q = poly[(i + 1) % poly.size()];
            s += p.x * q.y - q.x * p.y;
        }
        return 0.5 * s;
    };
    std::vector<glm::dvec2> subject = project(a.loop);
    std::vector<glm::dvec2> clipper = project(b.loop);
    // Clipping needs both polygons counter-clockwise. Faces of touching solids have opposite
    // normals, so `b` usually projects clockwise and is reversed.
    if (signedArea(subject) < 0.0) std::reverse(subject.begin(), subject.end());
    if (signedArea(clipper) < 0.0) std::reverse(clipper.begin(), clipper.end());

    // Sutherland-Hodgman: keep the part of `subject` left of every counter-clockwise clipper edge.
    for (size_t e = 0; e < clipper.size() && !subject.empty(); ++e) {
        const glm::dvec2 p = clipper[e];
        const glm::dvec2 q = clipper[(e + 1) % clipper.size()];
        const glm::dvec2 dir = q - p;
        const double len = glm::length(dir);
        // Such a short edge has no reliable direction, and a zero length would divide by zero in
        // `side`.
        if (len <= kPlaneEpsilon) continue;
        // Signed distance from the edge line, positive on the left: for the edge (0, 0) to (1, 0),
        // point (0, 2) gives 2.
        auto side = [&](const glm::dvec2& x) { return (dir.x * (x.y - p.y) - dir.y * (x.x - p.x)) / len; };
        std::vector<glm::dvec2> out;
        for (size_t i = 0; i < subject.size(); ++i) {
            const glm::dvec2& s0 = subject[i];
            const glm::dvec2& s1 = subject[(i + 1) % subject.size()];
            const double d0 = side(s0);
            const double d1 = side(s1);
            if (d0 >= -kPlaneEpsilon) out.push_back(s0);
            if ((d0 < -kPlaneEpsilon && d1 > kPlaneEpsilon) || (d0 > kPlaneEpsilon && d1 < -kPlaneEpsilon)) {
                out.push_back(s0 + (s1 - s0) * (d0 / (d0 - d1)));
            }
        }
        subject = std::move(out);
    }
    // Polygons that are apart, or meet at a single point, end here.
    if (subject.size() < 3) return 0.0;
    double area = 0.0;
    glm::dvec2 weighted{0.0};
    for (size_t i = 1; i + 1 < subject.size(); ++i) {
        const glm::dvec2 e1 = subject[i] - subject[0];
        const glm::dvec2 e2 = subject[i + 1] - subject[0];
        const double t = 0.5 * (e1.x * e2.y - e2.x * e1.y);
        area += t;
        weighted += t * (subject[0] + subject[i] + subject[i + 1]) / 3.0;
    }
    if (area <= 0.0) return 0.0;
    if (centroid) {
        const glm::dvec2 c = weighted / area;
        *centroid = origin + u * c.x + v * c.y;
    }
    return area;
}

// Jacobi iteration: each rotation zeroes one off-diagonal pair, until all are negligible. Moments
// come back unsorted, and column c of the axes belongs to moment c.
PrincipalAxes Diagonalize(const glm::dmat3& symmetric) {
    // glm is column-major: m[col][row]. Work on a plain row-major copy.
    double a[3][3];
    double vec[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] = 0.5 * (symmetric[c][r] + symmetric[r][c]);
    }
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        // These are sums of squares, so 1e-30 means off-diagonal entries around 1e-15 of the
        // diagonal.
        if (off <= 1e-30 * std::max(diag, 1e-300)) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // Picks the smaller of the two possible tangents, keeping the rotation within 45
                // degrees, which helps convergence. Equal diagonal entries give theta = 0 and t =
                // 1, exactly 45 degrees.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // The same rotation must act on columns and then on rows; doing only one would
                // lose the symmetry and change the eigenvalues.
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // Accumulates the rotations, so the columns of `vec` end up as the eigenvectors.
                for (int k = 0; k < 3; ++k) {
                    const double vkp = vec[k][p];
                    const double vkq = vec[k][q];
                    vec[k][p] = c * vkp - s * vkq;
                    vec[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    PrincipalAxes result;
    result.moments = glm::dvec3(a[0][0], a[1][1], a[2][2]);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) result.axes[c][r] = vec[r][c];
    }
    // Makes the axes right-handed, so they form a proper rotation. A negated eigenvector is still
    // one, so the moments stay valid.
    if (glm::determinant(result.axes) < 0.0) result.axes[2] = -result.axes[2];
    return result;
}

} // namespace kits::fracture
