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

// Computes hulls ahead of the colliders that will use them (the pieces of a model about to be
// created), a slice at a time across frames, so the step that builds their bodies finds every hull
// computed instead of computing them all in one frame. The result is the one a collider would
// compute: the same points, world scale and the world's collision margin at the time of Advance.
// Holds each hull it computed until it is destroyed, so the shared table cannot drop them before
// their colliders take them. Main thread only, like the rest of the physics layer.
class HullWarmup {
public:
    HullWarmup();
    ~HullWarmup();
    HullWarmup(const HullWarmup&) = delete;
    HullWarmup& operator=(const HullWarmup&) = delete;

    // Queues the hull of `points` (object space, not empty) for a collider of world scale `scale`.
    void Add(std::span<const glm::vec3> points, const glm::vec3& scale);
    // Computes queued hulls until `budgetMs` milliseconds have passed (at least one hull a call);
    // true once none is left.
    bool Advance(double budgetMs);
    size_t Queued() const { return m_jobs.size(); }
    size_t Done() const { return m_next; }

private:
    struct Job {
        std::vector<glm::vec3> points;
        glm::vec3 scale{1.0f};
    };
    std::vector<Job> m_jobs;
    size_t m_next = 0; // jobs before it are computed
    std::vector<std::shared_ptr<detail::HullRecord>> m_held;
};

} // namespace rt::physics
