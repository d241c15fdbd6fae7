#pragma once
// Internal to rt/physics: the narrow phase between two convex hulls (and a hull and a box) that
// remembers, per pair of shapes, the separating direction it found in the last step.
//
// Loose debris sits packed among its neighbours: a few thousand pairs whose bounds overlap, most
// of them separated by a hair or just touching. Each step such a pair is first tested along its
// remembered direction — two support-point look-ups — and, when the shapes lie further apart along
// it than they could touch (margins and contact-breaking distance), its contact points are only
// refreshed. Otherwise the closest-point search starts from that direction instead of from
// scratch. Contacts found are those of the plain convex search; only the work to find them
// shrinks. Registered by the world for hull–hull, hull–box and box–hull pairs.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>

namespace rt::physics::detail {

class ConvexPairAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    ConvexPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& info,
                        const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        btConvexPenetrationDepthSolver* penetration);
    ~ConvexPairAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    // Swept tests are not asked of this world's pairs (fast bodies sweep in the step itself).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_manifold && m_ownManifold) manifolds.push_back(m_manifold);
    }

    // Makes the algorithm for a pair; the penetration solver is borrowed and outlives it.
    struct CreateFunc final : public btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(btConvexPenetrationDepthSolver* solver) : penetration(solver) {}
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override;
        btConvexPenetrationDepthSolver* penetration;
    };

private:
    btConvexPenetrationDepthSolver* m_penetration;
    btPersistentManifold* m_manifold;
    bool m_ownManifold = false;
    // From the second shape towards the first (the closest-point search's convention), world
    // space, not normalised; zero before the first search. Plain numbers: the dispatcher's pool
    // does not promise the alignment a btVector3 member would want.
    btScalar m_axis[3] = {0, 0, 0};
};

} // namespace rt::physics::detail
