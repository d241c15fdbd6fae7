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
    // Of them, those made on the calling thread (the main thread's, without a warm-up's).
    static size_t HullComputationsOnThisThread();

    void Reflect(FieldVisitor& v) override;

protected:
    float BuildShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const override;
    float RescaleShape(detail::ShapeSlot& slot, const glm::vec3& scale, float margin) const override;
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
// made), on a thread of its own while the loading frames run, so the physics step that builds
// their bodies finds them computed instead of computing them all in one frame. The hulls are the
// ones a collider would compute: the same points, world scale and the world's collision margin at
// Start. Finish hands them to the shared table (a set of points the table already holds keeps its
// own); the warm-up holds them until it is destroyed, so the table cannot drop them before their
// colliders take them. Start and Finish on the main thread; destroying an unfinished warm-up waits
// for its thread and drops its hulls.
class HullWarmup {
public:
    HullWarmup();
    ~HullWarmup();
    HullWarmup(const HullWarmup&) = delete;
    HullWarmup& operator=(const HullWarmup&) = delete;

    // Starts computing the hulls of `pointSets` (object space, none empty) for colliders of world
    // scale `scale`. Once per warm-up.
    void Start(std::vector<std::vector<glm::vec3>> pointSets, const glm::vec3& scale);
    // Waits for the thread (the remaining time of its work, none when it is done) and puts its
    // hulls in the table. Does nothing before Start or a second time.
    void Finish();
    bool Started() const { return m_started; }
    // Hulls handed to the table by Finish.
    size_t Held() const { return m_held.size(); }

private:
    struct Work;
    std::unique_ptr<Work> m_work;
    bool m_started = false;
    std::vector<std::shared_ptr<detail::HullRecord>> m_held;
};

} // namespace rt::physics
