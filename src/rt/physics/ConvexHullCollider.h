#pragma once
// The convex hull of a set of points in the object's local space (a shard of a pre-fractured
// model). Points inside the hull are harmless; fewer than four points that span no volume make a
// flat hull. A collider without points takes no part in the simulation.
//
// Computing a hull is costly (tens of microseconds), and a shard's collider is rebuilt each time
// it changes bodies (breaking loose, joining or leaving a cluster). The computed hull is therefore
// kept per set of points and shared by every collider with the same points (the identical pieces
// of a lattice), with one reduced vertex set per margin, scaled to each collider's world scale
// (a piece that shrinks never computes again); only new points compute again. A hull outlives its
// last collider for a while (see WorldSettings::keptUnusedHulls), so loading a model again finds
// its hulls computed. Rays test the
// hull's exact faces. A hull of more than 32 corners (a rounded piece) collides through a simpler
// one: its corners farthest out along 42 evenly spread directions, which lies inside the exact
// hull and within a centimetre or two of it for the pieces of a model, at a fraction of the
// contact cost.

#include "rt/physics/Collider.h"

#include <memory>
#include <span>
#include <vector>

namespace rt::physics {

namespace detail {
struct HullRecord;
}

class ConvexHullCollider final : public Collider {
public:
    const std::vector<glm::vec3>& points() const { return m_points; }
    void SetPoints(std::span<const glm::vec3> points);

    // Hull computations since start-up, all colliders together (a new set of points computes its
    // centre of volume, then one vertex set per margin): for statistics and tests.
    static size_t HullComputations();

    void Reflect(FieldVisitor& v) override;

protected:
    float BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const override;
    bool HasShape() const override { return !m_points.empty(); }
    // The hull's centre of volume: the shape is built around it.
    glm::vec3 ShapeOrigin() const override;
    RayResult CastShapeRay(const glm::vec3& scale, const glm::vec3& from, const glm::vec3& direction, float maxDistance,
                           ShapeRayHit& hit) const override;

private:
    // The shared hull of m_points, found or computed on first use; reset when the points change.
    detail::HullRecord& Hull() const;

    std::vector<glm::vec3> m_points;
    mutable std::shared_ptr<detail::HullRecord> m_hull;
};

} // namespace rt::physics
