#pragma once
// The convex hull of a set of points in the object's local space (a shard of a pre-fractured
// model). Points inside the hull are harmless; fewer than four points that span no volume make a
// flat hull. A collider without points takes no part in the simulation.

#include "rt/physics/Collider.h"

#include <span>
#include <vector>

namespace rt::physics {

class ConvexHullCollider final : public Collider {
public:
    const std::vector<glm::vec3>& points() const { return m_points; }
    void SetPoints(std::span<const glm::vec3> points);

    void Reflect(FieldVisitor& v) override;

protected:
    float BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const override;
    bool HasShape() const override { return !m_points.empty(); }
    // The hull's centre of volume: the shape is built around it.
    glm::vec3 ShapeOrigin() const override;

private:
    std::vector<glm::vec3> m_points;
    mutable glm::vec3 m_centroid{0.0f};
    mutable bool m_centroidValid = false;
};

} // namespace rt::physics
