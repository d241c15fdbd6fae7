/*
 * Ties a loose group of pieces to its model: the owner's graph decides which pieces belong, and
 * Refresh copies that list and its mass here, while impacts go the other way, to the owner, until
 * the body is frozen.
 */
#include "kits/fracture/LooseCluster.h"

#include "kits/fracture/Connectivity.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(kits::fracture::LooseCluster, "kits.fracture.LooseCluster");

namespace kits::fracture {

Connectivity* LooseCluster::owner() const { return m_owner.Get(); }

std::vector<rt::Transform*> LooseCluster::Pieces() const {
    std::vector<rt::Transform*> pieces;
    pieces.reserve(m_pieces.size());
    for (const rt::Ref<rt::Transform>& ref : m_pieces) {
        if (rt::Transform* t = ref.Get(); t && !t->IsDestroyRequested()) pieces.push_back(t);
    }
    return pieces;
}

void LooseCluster::Freeze() {
    if (m_frozen) return;
    m_frozen = true;
    if (rt::physics::Rigidbody* rb = m_body.Get()) rb->SetBodyType(rt::physics::BodyType::Static);
}

void LooseCluster::OnCollisionEnter(const rt::physics::Collision& collision) {
    // A single piece has no bonds left inside the cluster to break, and a frozen cluster no longer
    // splits.
    if (m_frozen || m_pieces.size() < 2) return;
    if (Connectivity* owner = m_owner.Get()) owner->BreakOnImpact(m_id, collision.point, collision.impulse);
}

void LooseCluster::Refresh() {
    Connectivity* owner = m_owner.Get();
    if (!owner) return;
    m_pieces.clear();
    m_mass = 0.0f;
    for (uint32_t p : owner->Graph()->ClusterPieces(m_id)) {
        m_pieces.emplace_back(owner->PieceTransform(p));
        m_mass += owner->PieceMass(p);
    }
    // A cluster without pieces sums to 0, so its body keeps the last mass.
    if (rt::physics::Rigidbody* rb = m_body.Get(); rb && m_mass > 0.0f) rb->SetMass(m_mass);
}

} // namespace kits::fracture
