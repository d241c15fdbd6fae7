#pragma once
// LooseCluster: a group of pieces that broke off a model together and moves as one compound body.
//
// Lives on its own object "Cluster_N" (N: the cluster's id in its model's ConnectivityGraph) under
// the FractureManager. The pieces are children of that object, kept at the local poses they had in
// the model, so the object's local frame is the frame the pieces were cut in: a world point maps
// into the graph's rest frame by the object's inverse transform. Its Rigidbody is dynamic, its mass
// the sum of the pieces' masses; the debris budget freezes it (makes it static) once it comes to
// rest, grows too old, or is among the oldest when there are too many moving bodies.
// While it moves, a hit on the ground or another body with a contact impulse over its model's
// impact threshold breaks it further along its own bonds (Connectivity::BreakOnImpact).
// Made by Connectivity only; destroyed with its object (FractureManager::DestroyFragments).

#include "kits/fracture/ConnectivityListener.h"

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Transform.h"
#include "rt/physics/Collision.h"
#include "rt/physics/Rigidbody.h"

#include <cstdint>
#include <vector>

namespace kits::fracture {

class Connectivity;

class LooseCluster final : public rt::Behaviour, public rt::physics::CollisionListener {
public:
    ClusterId id() const { return m_id; }
    // The model's Connectivity; null once it is destroyed.
    Connectivity* owner() const;
    // The compound body: Dynamic until frozen, then Static.
    rt::physics::Rigidbody* body() const { return m_body.Get(); }

    // The cluster's pieces in its piece list's order (increasing piece index), skipping any that
    // were destroyed. Changes when the cluster splits.
    std::vector<rt::Transform*> Pieces() const;
    size_t PieceCount() const { return m_pieces.size(); }
    float mass() const { return m_mass; } // kg

    bool IsFrozen() const { return m_frozen; }
    // Seconds of fixed-step (scaled) time since it broke off, counted until it froze.
    float age() const { return m_age; }
    // Makes the body static for good and takes the cluster out of the debris budget. Harmless on
    // a frozen cluster.
    void Freeze();

    void OnCollisionEnter(const rt::physics::Collision& collision) override;

private:
    friend class Connectivity;
    friend class FractureManager;
    // Takes the piece list (and mass) from the owner's graph again, after a split.
    void Refresh();

    rt::Ref<Connectivity> m_owner;
    rt::Ref<rt::physics::Rigidbody> m_body;
    ClusterId m_id = 0;
    std::vector<rt::Ref<rt::Transform>> m_pieces;
    float m_mass = 0.0f;
    bool m_frozen = false;
    float m_age = 0.0f;
    int32_t m_restSteps = 0; // consecutive fixed steps below the budget's rest speeds
};

} // namespace kits::fracture
