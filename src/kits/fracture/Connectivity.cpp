// Connectivity. Sections: binding, queries, shots, processing (call-backs and new clusters).
#include "kits/fracture/Connectivity.h"

#include "kits/fracture/FractureAssetCache.h"
#include "kits/fracture/FractureManager.h"
#include "kits/fracture/FractureShard.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Rigidbody.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

RT_REGISTER_COMPONENT(kits::fracture::Connectivity, "kits.fracture.Connectivity");

namespace kits::fracture {
namespace {

// Calls a game call-back; a failure is logged and the kit goes on.
template <class F, class... Args>
void Notify(const F& callback, Args&&... args) {
    // An empty callback is skipped. A std::exception ends here, so one failing call-back does not
    // stop Process from building the remaining clusters.
    if (!callback) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("[Connectivity] a fracture call-back failed: ") + e.what());
    }
}

} // namespace

Connectivity::Connectivity() = default;
Connectivity::~Connectivity() = default;

// ----- Binding -----

void Connectivity::SetAsset(std::shared_ptr<FractureAsset> asset) {
    // The graph, masses and piece list are derived from the asset in Bind, so a later change would
    // leave them describing the old model. Clearing m_bindFailed lets Bind try again after an
    // earlier failure.
    WRK_ASSERT(!m_graph, "change a Connectivity's asset before it binds");
    m_asset = rt::AssetRef<FractureAsset>(std::move(asset));
    m_bindFailed = false;
}

void Connectivity::SetPieceHealth(float health) {
    // Health is handed to the graph once, when Bind creates it; unlike the two thresholds below,
    // which are read at each use, it cannot change afterwards.
    WRK_ASSERT(!m_graph, "change a Connectivity's piece health before it binds");
    WRK_ASSERT(health > 0.0f, "pieces start with some health");
    m_pieceHealth = health;
}

void Connectivity::SetImpactBreakImpulse(float impulse) {
    WRK_ASSERT(impulse >= 0.0f, "an impact threshold is not negative");
    m_impactBreakImpulse = impulse;
}

void Connectivity::SetBondStrength(float strength) {
    WRK_ASSERT(strength >= 0.0f, "a bond strength is not negative");
    m_bondStrength = strength;
}

// Binds on first use: finds the root, settles which model both sides use, then builds the graph
// and the per-piece arrays. Success is remembered by m_graph and failure by m_bindFailed, so a
// broken setup is reported once and not on every query or shot.
bool Connectivity::Bind() {
    if (m_graph) return true;
    if (m_bindFailed) return false;
    const std::string who = "[Connectivity] '" + gameObject()->name() + "' ";
    RigidRoot* root = gameObject()->GetComponent<RigidRoot>();
    if (!root) root = gameObject()->GetComponentInChildren<RigidRoot>(true);
    if (!root) {
        m_bindFailed = true;
        rt::Log::Error(who + "has no RigidRoot on its object or below");
        return false;
    }
    // Without a model of its own the component takes the root's.
    if (!m_asset) m_asset = rt::AssetRef<FractureAsset>(root->sharedAsset());
    std::shared_ptr<FractureAsset> asset = m_asset.Shared();
    if (asset && !root->asset() && !root->IsInitialised()) root->SetAsset(asset); // one model named once is enough
    if (!asset || !asset->IsFinalized()) {
        m_bindFailed = true;
        rt::Log::Error(who + "has no fractured model");
        return false;
    }
    // Two different asset objects are accepted when their piece counts match, since pieces are
    // paired by index: a root with 40 pieces accepts another 40-piece asset, but not one with 41.
    if (root->asset() != asset.get() && (!root->asset() || root->asset()->pieces.size() != asset->pieces.size())) {
        m_bindFailed = true;
        rt::Log::Error(who + "names another model than its RigidRoot '" + root->gameObject()->name() + "'");
        return false;
    }
    if (!root->Initialise()) {
        m_bindFailed = true;
        return false;
    }
    // Reflect can load a value that SetPieceHealth would have asserted on. The negated comparison
    // also catches NaN.
    if (!(m_pieceHealth > 0.0f)) {
        rt::Log::Warning(who + "has a piece health that is not positive; using 100");
        m_pieceHealth = 100.0f;
    }
    m_root = root;
    m_graph = std::make_unique<ConnectivityGraph>(FractureAssetCache::Bonds(asset), ConnectivitySettings{m_pieceHealth});
    // From here on the graph reports back through OnPieceBrokeLoose and OnClusterCreated, the
    // latter while Process resolves breaks.
    m_graph->SetListener(this);
    // The model's own length scale: impact reach and the load rule's drop tolerance are multiples
    // of it, so both adapt to coarse and fine cuts.
    m_bondLength = HangingLoad::MeanBondLength(m_graph->Bonds());
    const uint32_t count = root->PieceCount();
    m_pieces.resize(count);
    m_masses.resize(count);
    for (uint32_t p = 0; p < count; ++p) {
        // Index p means the same piece in the root, the asset, the graph and these arrays. A
        // missing transform is stored as an empty reference, so users of m_pieces must check for
        // null.
        rt::Transform* t = root->Piece(p);
        m_pieces[p] = t;
        m_masses[p] = asset->pieces[p].mass;
        if (FractureShard* shard = t ? t->gameObject()->GetComponent<FractureShard>() : nullptr) shard->m_owner = this;
    }
    // One empty slot to start with; MakeCluster grows the list so that a cluster's id is its
    // index.
    m_clusters.assign(1, {});
    return true;
}

// ----- Queries -----

float Connectivity::Integrity() { return Bind() ? m_graph->Integrity(kMainCluster) : 0.0f; }

// Pieces that are gone or about to be destroyed are left out, so the result can be shorter than
// the graph's own list. It is empty when binding fails.
std::vector<rt::Transform*> Connectivity::ClusterPieces() {
    std::vector<rt::Transform*> pieces;
    if (!Bind()) return pieces;
    const auto main = m_graph->ClusterPieces(kMainCluster);
    pieces.reserve(main.size());
    for (uint32_t p : main) {
        if (rt::Transform* t = m_pieces[p].Get(); t && !t->IsDestroyRequested()) pieces.push_back(t);
    }
    return pieces;
}

std::vector<LooseCluster*> Connectivity::LooseClusters() const {
    std::vector<LooseCluster*> clusters;
    for (const rt::Ref<LooseCluster>& ref : m_clusters) {
        if (LooseCluster* c = ref.Get(); c && !c->IsDestroyRequested()) clusters.push_back(c);
    }
    return clusters;
}

// Returns null for an id beyond the list, for a cluster still waiting for its object, and for one
// whose object is destroyed or about to be.
LooseCluster* Connectivity::FindCluster(ClusterId cluster) const {
    if (cluster >= m_clusters.size()) return nullptr;
    LooseCluster* c = m_clusters[cluster].Get();
    return c && !c->IsDestroyRequested() ? c : nullptr;
}

rt::Transform* Connectivity::PieceTransform(uint32_t piece) const {
    WRK_ASSERT(piece < m_pieces.size(), "ask about a piece of this model");
    return m_pieces[piece].Get();
}

float Connectivity::PieceMass(uint32_t piece) const {
    WRK_ASSERT(piece < m_masses.size(), "ask about a piece of this model");
    return m_masses[piece];
}

// Gives the transform in whose space the cluster's centroids currently lie. If cluster 5 split
// from cluster 3, which split from the main one, and both still wait, the loop climbs 5, 3, main
// and returns the root's transform. Null when the object that should provide the frame is gone.
rt::Transform* Connectivity::RestFrame(ClusterId cluster) const {
    // A waiting cluster's pieces are still where they were, in the frame of the cluster they left.
    while (IsWaiting(cluster)) cluster = m_graph->ParentCluster(cluster);
    if (cluster == kMainCluster) {
        RigidRoot* root = m_root.Get();
        return root ? root->transform() : nullptr;
    }
    LooseCluster* c = FindCluster(cluster);
    return c ? c->transform() : nullptr;
}

glm::vec3 Connectivity::ToRestFrame(ClusterId cluster, const glm::vec3& world) const {
    const rt::Transform* frame = RestFrame(cluster);
    return frame ? frame->InverseTransformPoint(world) : world;
}

// ----- Shots -----

DamageReport Connectivity::ApplyShot(uint32_t hitPiece, const glm::vec3& worldPoint, const glm::vec3& worldImpulse,
                                     const DamageSettings& damage) {
    DamageReport report;
    if (!Bind()) return report;
    WRK_ASSERT(hitPiece < m_graph->PieceCount(), "shoot a piece of this model");
    WRK_ASSERT(damage.radius >= 0.0f && damage.amount >= 0.0f,
               "damage needs a radius and an amount that are not negative");
    // Damage stays within the cluster that was hit; pieces of other clusters are not touched,
    // however near they lie.
    const ClusterId cluster = m_graph->ClusterOf(hitPiece);
    // Centroids are in the model's frame, so the hit point is brought there too, and the radius is
    // measured in that frame's units.
    const glm::vec3 point = ToRestFrame(cluster, worldPoint);
    const std::span<const glm::vec3> centroids = m_graph->Bonds().Centroids();
    const float radius2 = damage.radius * damage.radius;
    const std::span<const uint32_t> pieces = m_graph->ClusterPieces(cluster);
    PendingShot shot{worldImpulse, worldPoint, {}};
    // Damage changes health and bonds, never a piece list: walking the list is safe.
    for (uint32_t p : pieces) {
        float amount = damage.amount;
        // The hit piece takes the full amount, even when its centroid lies outside the radius.
        if (p != hitPiece) {
            const glm::vec3 d = centroids[p] - point;
            const float distance2 = glm::dot(d, d);
            if (distance2 > radius2) continue;
            // Linear falloff with amount 50 and radius 2 gives a piece at distance 0.5 the share 1
            // - 0.25, so 37.5. The radius test avoids dividing by zero.
            if (damage.falloff == DamageFalloff::Linear && damage.radius > 0.0f) {
                amount *= std::max(0.0f, 1.0f - std::sqrt(distance2) / damage.radius);
            }
        }
        // Pieces already at zero health are skipped, so a later shot neither counts them again nor
        // claims a share of its push for them.
        if (amount <= 0.0f || m_graph->Health(p) <= 0.0f) continue;
        ++report.damaged;
        if (m_graph->DamagePiece(p, amount)) shot.broken.push_back(p);
    }
    // Counted before the shot is moved into the queue below, which may empty its list.
    report.broken = static_cast<uint32_t>(shot.broken.size());

    // A lone piece breaks off nothing: what it hits is the piece's own body.
    const bool breaksOff = !shot.broken.empty() && !(cluster != kMainCluster && pieces.size() == 1);
    // A shot that breaks pieces keeps its impulse until Process, where OnClusterCreated divides it
    // among the new clusters. Otherwise a loose, unfrozen cluster is pushed right away, while the
    // main cluster has no LooseCluster to push.
    if (breaksOff) {
        m_pendingShots.push_back(std::move(shot));
    } else if (LooseCluster* hit = FindCluster(cluster); hit && !hit->IsFrozen() && glm::dot(worldImpulse, worldImpulse) > 0.0f) {
        if (rt::physics::Rigidbody* rb = hit->body()) rb->AddImpulseAtPosition(worldImpulse, worldPoint);
    }
    return report;
}

// ----- Crumbling -----

uint32_t Connectivity::BreakOnImpact(ClusterId cluster, const glm::vec3& worldPoint, float impulse) {
    // Only loose clusters that already have their object crumble. This does not bind: without a
    // graph there are no loose clusters yet.
    if (!m_graph || cluster == kMainCluster || cluster >= m_graph->ClusterCount() || IsWaiting(cluster)) return 0;
    // An impulse equal to the threshold breaks nothing, and the negated form rejects NaN as well.
    if (!(impulse > m_impactBreakImpulse)) return 0;
    // Each threshold's worth of impulse past the first reaches one bond length further.
    const float excess = m_impactBreakImpulse > 0.0f ? impulse / m_impactBreakImpulse - 1.0f : kImpactReachLimit;
    // With a threshold of 10, an impulse of 25 gives an excess of 1.5 and a reach of 2 bond
    // lengths, unless kImpactReachLimit is lower. Just past the threshold the reach is half a bond
    // length. A threshold of 0 gives the full limit for any positive impulse.
    const float reach = m_bondLength * std::min(0.5f + excess, kImpactReachLimit);
    const glm::vec3 point = ToRestFrame(cluster, worldPoint);
    const BondGraph& bonds = m_graph->Bonds();
    const std::span<const glm::vec3> centroids = bonds.Centroids();
    float nearest = std::numeric_limits<float>::infinity();
    uint32_t nearestBond = 0;
    m_nearBonds.clear();
    for (uint32_t p : m_graph->ClusterPieces(cluster)) {
        for (const BondLink& link : bonds.Links(p)) {
            // A bond is listed at both of its pieces; taking it only from the lower index keeps it
            // from being collected twice.
            if (link.piece < p || !m_graph->IsBondAlive(link.bond)) continue; // each bond once
            const float d = glm::distance(0.5f * (centroids[p] + centroids[link.piece]), point);
            if (d <= reach) m_nearBonds.push_back(link.bond);
            if (d < nearest) {
                nearest = d;
                nearestBond = link.bond;
            }
        }
    }
    // An impact past the threshold breaks at least the nearest live bond, even if no bond's middle
    // is within reach. A lone piece has no live bond, so its list stays empty.
    if (m_nearBonds.empty() && nearest < std::numeric_limits<float>::infinity()) m_nearBonds.push_back(nearestBond);
    // The span walked above is not changed by breaking: bonds break now, pieces part at Process.
    uint32_t broken = 0;
    for (uint32_t bond : m_nearBonds) {
        if (!m_graph->BreakBond(bond)) continue;
        ++broken;
        NotifyBondBroke(cluster, bond);
    }
    m_impactBreaks += broken;
    return broken;
}

// Breaks the main cluster's bonds that HangingLoad finds overloaded. The pieces part only at the
// next Resolve, which Process runs straight after this.
void Connectivity::ApplyLoadRule() {
    HangingLoadSettings settings;
    settings.bondStrength = m_bondStrength;
    settings.dropTolerance = HangingLoad::kToleranceBonds * m_bondLength;
    // Settings hold gravity as a vector, the load rule wants a positive downward magnitude: y =
    // -9.81 becomes 9.81. With zero or upward gravity the default in HangingLoadSettings stays.
    if (const float g = -rt::physics::PhysicsWorld::Settings().gravity.y; g > 0.0f) settings.gravity = g;
    const std::span<const uint32_t> overloaded = m_load.FindOverloaded(*m_graph, m_masses, settings);
    for (uint32_t bond : overloaded) {
        if (!m_graph->BreakBond(bond)) continue;
        ++m_loadBreaks;
        NotifyBondBroke(kMainCluster, bond);
    }
}

void Connectivity::NotifyBondBroke(ClusterId cluster, uint32_t bond) {
    const auto& own = m_callbacks.onBondBroke;
    // The component's own call-back replaces the global one; they are not both called. The same
    // holds for the other two events.
    const auto& callback = own ? own : FractureCallbacks::Global().onBondBroke;
    if (!callback) return;
    const BondEnds ends = m_graph->Bonds().Bonds()[bond];
    const std::span<const glm::vec3> centroids = m_graph->Bonds().Centroids();
    const rt::Transform* frame = RestFrame(cluster);
    // Reports the point halfway between the two centroids, taken to world space through the frame
    // the pieces still rest in. This works because bonds break before their pieces are moved to a
    // new object.
    const glm::vec3 middle = 0.5f * (centroids[ends.a] + centroids[ends.b]);
    Notify(callback, frame ? frame->TransformPoint(middle) : middle);
}

// ----- Processing -----

size_t Connectivity::Process(size_t maxNewBodies) {
    // Shots fired from a call-back during this pass wait in m_pendingShots for the next one.
    m_resolvingShots.clear();
    // OnClusterCreated reads m_resolvingShots during Resolve, so the shots must be moved over
    // before it runs.
    m_resolvingShots.swap(m_pendingShots);
    if (m_graph && m_graph->HasPendingBreaks()) {
        const size_t queued = m_waiting.size();
        const size_t mainBefore = m_graph->ClusterPieces(kMainCluster).size();
        m_graph->Resolve(); // queues the new clusters
        // What the main cluster lost may leave parts hanging from above: those too heavy for
        // their bonds come loose in this pass too.
        if (m_graph->ClusterPieces(kMainCluster).size() < mainBefore) {
            ApplyLoadRule();
            if (m_graph->HasPendingBreaks()) m_graph->Resolve();
        }
        // When they cannot all be built now, the highest first: what is built first falls first,
        // onto what still waits below it, so a model coming loose at once sags from the top
        // instead of being pushed from below.
        if (m_waiting.size() - m_waitingHead > maxNewBodies) {
            std::stable_sort(m_waiting.begin() + static_cast<std::ptrdiff_t>(queued), m_waiting.end(),
                             [](const WaitingCluster& a, const WaitingCluster& b) { return a.top > b.top; });
        }
    }
    size_t made = 0;
    // Clusters beyond the budget stay queued: with 5 waiting and a budget of 2, this call builds
    // two and leaves the head at 2, and later calls build the other three.
    while (made < maxNewBodies && m_waitingHead < m_waiting.size()) {
        // Moved out first: a call-back may shoot, but clusters only queue during Resolve.
        const WaitingCluster next = std::move(m_waiting[m_waitingHead++]);
        // Cleared before building, so that RestFrame stops climbing to the parent and finds the
        // cluster's own object once MakeCluster has stored it.
        m_isWaiting[next.id] = 0;
        MakeCluster(next);
        ++made;
    }
    // The list is emptied only when wholly consumed; until then the built entries stay in front of
    // m_waitingHead.
    if (m_waitingHead == m_waiting.size()) {
        m_waiting.clear();
        m_waitingHead = 0;
    }
    return made;
}

void Connectivity::OnPieceBrokeLoose(uint32_t piece) {
    rt::Transform* t = m_pieces[piece].Get();
    if (!t || t->IsDestroyRequested()) return;
    const auto& own = m_callbacks.onPieceBrokeLoose;
    Notify(own ? own : FractureCallbacks::Global().onPieceBrokeLoose, t);
}

// Queues the cluster for its object, with the pushes of the shots that broke it.
void Connectivity::OnClusterCreated(ClusterId cluster) {
    WaitingCluster waiting{cluster, {}, -1e30f};
    const std::span<const uint32_t> pieces = m_graph->ClusterPieces(cluster);
    const std::span<const glm::vec3> centroids = m_graph->Bonds().Centroids();
    // Height of the highest centroid in the model's frame, by which Process orders clusters when
    // it cannot build them all at once.
    for (uint32_t p : pieces) waiting.top = std::max(waiting.top, centroids[p].y);
    for (const PendingShot& shot : m_resolvingShots) {
        size_t shared = 0;
        auto it = shot.broken.begin();
        for (uint32_t p : pieces) {
            // Counts the pieces common to both lists in a single forward pass, which needs both in
            // increasing order; the search resumes where the last one stopped.
            it = std::lower_bound(it, shot.broken.end(), p);
            if (it == shot.broken.end()) break;
            if (*it == p) ++shared;
        }
        if (shared == 0) continue;
        // Each cluster gets the part of the impulse that matches its part of the broken pieces:
        // with 4 broken and 1 of them here, a quarter. Clusters holding none of them get no push
        // from that shot.
        waiting.pushes.push_back({shot.impulse * (static_cast<float>(shared) / static_cast<float>(shot.broken.size())), shot.point});
    }
    if (m_isWaiting.size() <= cluster) m_isWaiting.resize(size_t{cluster} + 1, 0);
    m_isWaiting[cluster] = 1;
    m_waiting.push_back(std::move(waiting));
}

// Turns a queued cluster into a scene object: reads the parent's motion, moves the pieces under a
// new object, builds the body, applies motion and pushes, and only then announces it.
void Connectivity::MakeCluster(const WaitingCluster& waiting) {
    namespace physics = rt::physics;
    const ClusterId id = waiting.id;
    const std::span<const uint32_t> pieces = m_graph->ClusterPieces(id);
    const ClusterId parentId = m_graph->ParentCluster(id);
    LooseCluster* parent = parentId == kMainCluster ? nullptr : FindCluster(parentId);
    const rt::Transform* frame = parent ? parent->transform() : RestFrame(kMainCluster);
    WRK_ASSERT(frame, "a model that breaks has a frame to break from");

    // Pieces leaving a moving body keep its motion: read it before they leave it.
    bool inherit = false;
    glm::vec3 velocity(0.0f), spin(0.0f), centre(0.0f);
    // A cluster leaving the main one, or a frozen or non-dynamic parent, starts at rest.
    if (parent && !parent->IsFrozen()) {
        if (physics::Rigidbody* rb = parent->body(); rb && rb->bodyType() == physics::BodyType::Dynamic) {
            inherit = true;
            velocity = rb->velocity();
            spin = rb->angularVelocity();
            centre = rb->worldCenterOfMass();
        }
    }

    FractureManager& manager = FractureManager::Instance();
    rt::GameObject* go = rt::GameObject::Create("Cluster_" + std::to_string(id), manager.transform());
    go->SetLayer(gameObject()->layer());
    rt::Transform* t = go->transform();
    // The cluster's object takes the frame the pieces are in, so their local poses stay the cut ones.
    t->SetPosition(frame->position());
    t->SetRotation(frame->rotation());
    t->SetLocalScale(frame->lossyScale());

    auto* cluster = go->AddComponent<LooseCluster>();
    cluster->m_owner = this;
    cluster->m_id = id;
    cluster->m_pieces.reserve(pieces.size());
    for (uint32_t p : pieces) {
        if (rt::Transform* piece = m_pieces[p].Get()) piece->SetParent(t, true);
        // Added even when the transform is gone, so the cluster's list matches the graph's piece
        // list entry for entry.
        cluster->m_pieces.emplace_back(m_pieces[p]);
        cluster->m_mass += m_masses[p];
    }
    auto* rb = go->AddComponent<physics::Rigidbody>();
    // The floor keeps the body's mass above zero when the pieces' masses add up to nothing.
    rb->SetMass(std::max(cluster->m_mass, 1e-3f));
    cluster->m_body = rb;
    rb->HasBody(); // builds the compound body now: the game hears of the cluster once it exists
    if (inherit) {
        rb->SetAngularVelocity(spin);
        // A part away from the parent's centre of mass also moves with its rotation: with spin 2
        // about z and an offset of 1.5 along x, the cross product adds 3 along y.
        rb->SetVelocity(velocity + glm::cross(spin, rb->worldCenterOfMass() - centre));
    }
    // Pushes come after the inherited velocity, because setting the velocity afterwards would
    // overwrite their effect.
    for (const Push& push : waiting.pushes) rb->AddImpulseAtPosition(push.impulse, push.point);

    if (m_clusters.size() <= id) m_clusters.resize(size_t{id} + 1);
    // Stored before the call-back runs, so a game that shoots the new cluster from there already
    // finds it through FindCluster.
    m_clusters[id] = cluster;
    // The parent is refreshed only after all leaving pieces have been moved out from under it.
    if (parent) parent->Refresh();
    manager.Track(cluster);

    const auto& own = m_callbacks.onClusterCreated;
    Notify(own ? own : FractureCallbacks::Global().onClusterCreated, *cluster);
}

// The manager knows this component only while it is enabled; OnDisable takes it out again.
void Connectivity::OnEnable() { FractureManager::Register(this); }

void Connectivity::OnDisable() { FractureManager::Unregister(this); }

void Connectivity::Reflect(rt::FieldVisitor& v) {
    v("asset", m_asset);
    // No range is given here; Bind replaces a value that is not positive with 100.
    v("pieceHealth", m_pieceHealth);
    v("impactBreakImpulse", m_impactBreakImpulse, 0.0f, kUnbreakable);
    v.Required("impactBreakImpulse");
    v("bondStrength", m_bondStrength, 0.0f, kUnbreakable);
    v.Required("bondStrength");
}

} // namespace kits::fracture
