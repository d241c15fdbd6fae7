/*
 * Finds the contact points between two convex shapes and carries the direction that separated them
 * from one step to the next. Once a direction is known, a call first projects both shapes on it
 * and returns early when the gap is too wide. Otherwise it runs Bullet's GJK search, started from
 * that direction if there is one, and stores the direction the search ends with. Contacts go
 * through the result object into a manifold that is either handed in at construction or taken from
 * the dispatcher on first use.
 */
#include "rt/physics/detail/ConvexPairAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <new>

namespace rt::physics::detail {

ConvexPairAlgorithm::ConvexPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                         btConvexPenetrationDepthSolver* penetration)
    : btActivatingCollisionAlgorithm(info, a, b), m_penetration(penetration), m_manifold(shared) {}

ConvexPairAlgorithm::~ConvexPairAlgorithm() {
    // Only a manifold taken in processCollision goes back to the dispatcher; one passed to the
    // constructor stays with whoever passed it.
    if (m_ownManifold && m_manifold) m_dispatcher->releaseManifold(m_manifold);
}

void ConvexPairAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                           const btDispatcherInfo& info, btManifoldResult* result) {
    if (!m_manifold) {
        m_manifold = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        m_ownManifold = true;
    }
    result->setPersistentManifold(m_manifold);
    const auto* shapeA = static_cast<const btConvexShape*>(a->getCollisionShape());
    const auto* shapeB = static_cast<const btConvexShape*>(b->getCollisionShape());
    const btTransform& poseA = a->getWorldTransform();
    const btTransform& poseB = b->getWorldTransform();
    // Beyond this gap between the shapes' cores no contact point is made or kept.
    const btScalar reach = shapeA->getMargin() + shapeB->getMargin() + m_manifold->getContactBreakingThreshold() +
                           result->m_closestPointDistanceThreshold;

    const btVector3 remembered(m_axis[0], m_axis[1], m_axis[2]);
    if (remembered.length2() > SIMD_EPSILON) {
        // The gap between the shapes' projections on the remembered direction bounds their
        // distance from below: wider than the reach, nothing can touch.
        const btVector3 n = remembered.normalized();
        const btVector3 nearA = poseA(shapeA->localGetSupportVertexWithoutMarginNonVirtual((-n) * poseA.getBasis()));
        const btVector3 nearB = poseB(shapeB->localGetSupportVertexWithoutMarginNonVirtual(n * poseB.getBasis()));
        // The support points use the current poses, so a stale direction still gives a true lower
        // bound and costs at most the shortcut. With margins of 0.01 each, a breaking threshold of
        // 0.02 and no extra distance, the reach is 0.04 and a gap of 0.05 returns here.
        if (n.dot(nearA - nearB) > reach) {
            if (m_ownManifold) result->refreshContactPoints();
            return;
        }
    }

    btVoronoiSimplexSolver simplex;
    btGjkPairDetector search(shapeA, shapeB, &simplex, m_penetration);
    if (remembered.length2() > SIMD_EPSILON) search.setCachedSeparatingAxis(remembered);
    btGjkPairDetector::ClosestPointInput input;
    input.m_maximumDistanceSquared = reach * reach;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    search.getClosestPoints(input, *result, info.m_debugDraw);
    const btVector3& axis = search.getCachedSeparatingAxis();
    // A near-zero vector has no direction to normalise, so the previous one is kept.
    if (axis.length2() > SIMD_EPSILON) {
        m_axis[0] = axis.x();
        m_axis[1] = axis.y();
        m_axis[2] = axis.z();
    }
    if (m_ownManifold) result->refreshContactPoints();
}

btCollisionAlgorithm* ConvexPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                               const btCollisionObjectWrapper* a,
                                                                               const btCollisionObjectWrapper* b) {
    // The memory belongs to the dispatcher's pool, so the object is built in place and must not be
    // deleted. PhysicsWorld's constructor raises the pool's element size to fit this class.
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexPairAlgorithm));
    return new (memory) ConvexPairAlgorithm(info.m_manifold, info, a, b, penetration);
}

} // namespace rt::physics::detail
