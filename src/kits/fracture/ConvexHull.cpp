#include "kits/fracture/ConvexHull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace kits::fracture {
namespace {

struct HullTriangle {
    std::array<uint32_t, 3> v{};
    glm::dvec3 normal{0.0}; // unit, outward
    double offset = 0.0;
    bool alive = true;
};

HullTriangle MakeTriangle(std::span<const glm::dvec3> p, uint32_t a, uint32_t b, uint32_t c, const glm::dvec3& inside) {
    HullTriangle t;
    t.v = {a, b, c};
    t.normal = glm::cross(p[b] - p[a], p[c] - p[a]);
    const double length = glm::length(t.normal);
    t.normal = length > 0.0 ? t.normal / length : glm::dvec3(0.0);
    t.offset = glm::dot(t.normal, p[a]);
    if (glm::dot(t.normal, inside) > t.offset) { // wound inwards: turn it round
        std::swap(t.v[1], t.v[2]);
        t.normal = -t.normal;
        t.offset = -t.offset;
    }
    return t;
}

} // namespace

ConvexPolyhedron ConvexHull(std::span<const glm::dvec3> points, std::string& fault) {
    if (points.size() < 4) {
        fault = "a hull needs at least four points, it has " + std::to_string(points.size());
        return {};
    }
    glm::dvec3 lo = points[0];
    glm::dvec3 hi = points[0];
    for (const glm::dvec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const double eps = 1e-9 * std::max(1.0, extent);

    // A first tetrahedron: the two points furthest apart along some axis, the point furthest from
    // their line, the point furthest from their plane.
    uint32_t i0 = 0;
    uint32_t i1 = 0;
    for (int axis = 0; axis < 3; ++axis) {
        uint32_t a = 0;
        uint32_t b = 0;
        for (uint32_t i = 0; i < points.size(); ++i) {
            if (points[i][axis] < points[a][axis]) a = i;
            if (points[i][axis] > points[b][axis]) b = i;
        }
        if (points[b][axis] - points[a][axis] >= extent) {
            i0 = a;
            i1 = b;
            break;
        }
    }
    const glm::dvec3 dir = points[i1] - points[i0];
    uint32_t i2 = i0;
    double best = 0.0;
    for (uint32_t i = 0; i < points.size(); ++i) {
        const double d = glm::length(glm::cross(points[i] - points[i0], dir));
        if (d > best) {
            best = d;
            i2 = i;
        }
    }
    if (extent <= 0.0 || best <= eps * std::max(1.0, glm::length(dir))) {
        fault = "the hull's points lie on one line";
        return {};
    }
    const glm::dvec3 planeNormal = glm::normalize(glm::cross(points[i1] - points[i0], points[i2] - points[i0]));
    uint32_t i3 = i0;
    best = 0.0;
    for (uint32_t i = 0; i < points.size(); ++i) {
        const double d = std::abs(glm::dot(points[i] - points[i0], planeNormal));
        if (d > best) {
            best = d;
            i3 = i;
        }
    }
    if (best <= 1e-6 * extent) {
        fault = "the hull's points lie in one plane";
        return {};
    }
    const glm::dvec3 inside = (points[i0] + points[i1] + points[i2] + points[i3]) * 0.25;
    std::vector<HullTriangle> tris = {MakeTriangle(points, i0, i1, i2, inside), MakeTriangle(points, i0, i1, i3, inside),
                                      MakeTriangle(points, i0, i2, i3, inside), MakeTriangle(points, i1, i2, i3, inside)};

    // Add the points one at a time: the triangles a point sees go, and the horizon (their edges
    // that border a triangle it does not see) is joined to it.
    std::vector<std::pair<uint32_t, uint32_t>> horizon;
    std::map<std::pair<uint32_t, uint32_t>, size_t> edgeOwner;
    std::vector<uint8_t> visible;
    for (uint32_t p = 0; p < points.size(); ++p) {
        if (p == i0 || p == i1 || p == i2 || p == i3) continue;
        visible.assign(tris.size(), 0);
        bool any = false;
        for (size_t t = 0; t < tris.size(); ++t) {
            if (tris[t].alive && glm::dot(tris[t].normal, points[p]) - tris[t].offset > eps) {
                visible[t] = 1;
                any = true;
            }
        }
        if (!any) continue;
        edgeOwner.clear();
        for (size_t t = 0; t < tris.size(); ++t) {
            if (!tris[t].alive) continue;
            for (int e = 0; e < 3; ++e) edgeOwner[{tris[t].v[e], tris[t].v[(e + 1) % 3]}] = t;
        }
        horizon.clear();
        for (size_t t = 0; t < tris.size(); ++t) {
            if (!visible[t]) continue;
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = tris[t].v[e];
                const uint32_t b = tris[t].v[(e + 1) % 3];
                const auto other = edgeOwner.find({b, a});
                if (other == edgeOwner.end() || !visible[other->second]) horizon.emplace_back(a, b);
            }
        }
        for (size_t t = 0; t < visible.size(); ++t) {
            if (visible[t]) tris[t].alive = false;
        }
        for (const auto& [a, b] : horizon) tris.push_back(MakeTriangle(points, a, b, p, inside));
    }

    // The hull is the box around the points (a metre larger, so none of its faces survive) cut by
    // every triangle's plane. Triangles of one face whose corners were rounded lie in planes a hair
    // apart: planes within kMergeAngle and kMergeDistance cut once, so no sliver faces are left.
    ConvexPolyhedron hull = ConvexPolyhedron::Box(lo - glm::dvec3(1.0), hi + glm::dvec3(1.0));
    std::vector<std::pair<glm::dvec3, double>> planes;
    for (const HullTriangle& t : tris) {
        if (!t.alive || glm::length(t.normal) == 0.0) continue;
        constexpr double kMergeAngle = 1e-9;    // 1 - cos of the angle, about 4.5e-5 rad
        const double kMergeDistance = 1e-6 * std::max(1.0, extent); // m
        const bool seen = std::any_of(planes.begin(), planes.end(), [&t, kMergeDistance](const auto& plane) {
            return glm::dot(plane.first, t.normal) > 1.0 - kMergeAngle && std::abs(plane.second - t.offset) <= kMergeDistance;
        });
        if (!seen) planes.emplace_back(t.normal, t.offset);
    }
    int32_t tag = -1;
    for (const auto& [normal, offset] : planes) hull.Clip(normal, offset, tag--);
    return hull;
}

} // namespace kits::fracture
