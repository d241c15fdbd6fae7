#include "rt/physics/ConvexHullCollider.h"

#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/detail/BulletTypes.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(rt::physics::ConvexHullCollider, "rt.ConvexHullCollider");

namespace rt::physics {
namespace {

struct HullMass {
    btScalar volume = 0; // m³, 0 for a flat or degenerate hull
    btVector3 centroid{0, 0, 0};
};

// Volume and centre of volume of a computed hull (tetrahedra fanned from its first vertex).
HullMass MassOf(const btConvexHullComputer& hull) {
    HullMass m;
    if (hull.vertices.size() == 0) return m;
    const btVector3 apex = hull.vertices[0];
    btScalar sixTimes = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()] - apex;
        for (const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace(); e->getTargetVertex() != first->getSourceVertex();
             e = e->getNextEdgeOfFace()) {
            const btVector3 b = hull.vertices[e->getSourceVertex()] - apex;
            const btVector3 c = hull.vertices[e->getTargetVertex()] - apex;
            const btScalar v = a.dot(b.cross(c));
            sixTimes += v;
            weighted += (a + b + c) * (v / 4);
        }
    }
    if (std::abs(sixTimes) < 1e-12f) return m;
    m.volume = std::abs(sixTimes) / 6;
    m.centroid = apex + weighted / sixTimes;
    return m;
}

} // namespace

void ConvexHullCollider::SetPoints(std::span<const glm::vec3> points) {
    m_points.assign(points.begin(), points.end());
    m_centroidValid = false;
    ShapeChanged();
}

glm::vec3 ConvexHullCollider::ShapeOrigin() const {
    if (m_centroidValid || m_points.empty()) return m_centroid;
    std::vector<btScalar> coords;
    coords.reserve(m_points.size() * 3);
    for (const glm::vec3& p : m_points) coords.insert(coords.end(), {p.x, p.y, p.z});
    btConvexHullComputer hull;
    hull.compute(coords.data(), 3 * sizeof(btScalar), static_cast<int>(m_points.size()), 0, 0);
    const HullMass mass = MassOf(hull);
    if (mass.volume > 0) {
        m_centroid = detail::ToGlm(mass.centroid);
    } else { // flat: the points' average
        glm::vec3 sum(0.0f);
        for (const glm::vec3& p : m_points) sum += p;
        m_centroid = sum / static_cast<float>(m_points.size());
    }
    m_centroidValid = true;
    return m_centroid;
}

float ConvexHullCollider::BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const {
    // Points around the centre of volume (an affine map keeps centroids: scale it too).
    const glm::vec3 origin = ShapeOrigin() * scale;
    std::vector<btScalar> coords;
    coords.reserve(m_points.size() * 3);
    for (const glm::vec3& p : m_points) {
        const glm::vec3 scaled = p * scale - origin;
        coords.insert(coords.end(), {scaled.x, scaled.y, scaled.z});
    }
    const int count = static_cast<int>(m_points.size());
    const int stride = 3 * sizeof(btScalar);

    btConvexHullComputer full;
    full.compute(coords.data(), stride, count, 0, 0);
    const btScalar volume = MassOf(full).volume;

    // Shrink the hull by the margin so hull plus margin matches the points; flat or tiny hulls
    // (which cannot shrink) keep their points and a small margin.
    btConvexHullComputer shrunk;
    const btScalar shrinkBy = shrunk.compute(coords.data(), stride, count, margin, 0.25f);
    auto shape = std::make_unique<btConvexHullShape>();
    if (volume > 0 && shrinkBy > 0 && shrunk.vertices.size() >= 4) {
        for (int i = 0; i < shrunk.vertices.size(); ++i) shape->addPoint(shrunk.vertices[i], false);
        shape->setMargin(shrinkBy);
    } else {
        const auto& source = full.vertices.size() > 0 ? full.vertices : shrunk.vertices;
        for (int i = 0; i < source.size(); ++i) shape->addPoint(source[i], false);
        if (source.size() == 0) {
            for (int i = 0; i < count; ++i) shape->addPoint(btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]), false);
        }
        shape->setMargin(std::min<btScalar>(margin, 0.005f));
    }
    shape->recalcLocalAabb();
    slot.shape = std::move(shape);
    if (volume > 0) return static_cast<float>(volume);
    // Flat hull: weigh it by its bounding box with a sliver of thickness.
    btVector3 lo(coords[0], coords[1], coords[2]), hi = lo;
    for (int i = 1; i < count; ++i) {
        const btVector3 p(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
        lo.setMin(p);
        hi.setMax(p);
    }
    const btVector3 extent = (hi - lo) + btVector3(1e-3f, 1e-3f, 1e-3f);
    return static_cast<float>(extent.x() * extent.y() * extent.z());
}

void ConvexHullCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    const std::vector<glm::vec3> points = m_points;
    v("points", m_points);
    if (points != m_points) {
        m_centroidValid = false;
        ShapeChanged();
    }
}

} // namespace rt::physics
