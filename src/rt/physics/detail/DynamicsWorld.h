#pragma once
// Internal to rt/physics: Bullet's discrete dynamics world without its per-step walks over static
// bodies. A level holds thousands of static bodies (every piece of an intact model) and few or no
// moving ones; Bullet walks all of them several times a step to find the few that need work.
//
// What it relies on (the world keeps to it): bodies never change between static, kinematic and
// dynamic while in the world (they are rebuilt instead), and a static body that moves has its
// bounds updated by the world itself (updateSingleAabb). Static bodies sleep from the moment they
// are added, so Bullet's own walks skip them too; these overrides skip them without looking.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace rt::physics::detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Bounds of the awake moving bodies (static bodies' bounds change only when they move).
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (m_forceUpdateAllAabbs || body->isActive()) updateSingleAabb(body);
        }
    }

protected:
    // Kinematic bodies remember their pose to derive their velocity from the next move.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
        }
    }

    // Islands group moving bodies; with none (an idle level) there is nothing to group, and
    // Bullet would still walk every static body twice.
    void calculateSimulationIslands() override {
        if (m_nonStaticRigidBodies.size() > 0 || m_constraints.size() > 0 || m_predictiveManifolds.size() > 0) {
            btDiscreteDynamicsWorld::calculateSimulationIslands();
            return;
        }
        getSimulationIslandManager()->initUnionFind(0);
    }
};

} // namespace rt::physics::detail
