#pragma once
// Connectivity: the live state of one fractured model — which pieces still hold together and rest
// on the ground (the main cluster), which have broken off (loose clusters), each piece's health —
// and the model's integrity.
//
// Binding. The component works on the pieces of a RigidRoot: the one on its own object, else the
// first one below it. Bind (done on first use of anything below, or by the game's call) initialises
// that RigidRoot, builds the ConnectivityGraph over the asset's bonds (shared per asset) and takes
// the piece objects. "asset" may be named on either component (or both, alike). Binding
// fails, with one logged error, without a RigidRoot or asset; an unbound component has integrity 0
// and no pieces.
//
// Processing. Shots (Gun, or ApplyShot) change health and bonds at once; Process, run by the kit
// once per fixed step right after physics (FractureManager), resolves them: the game hears about
// every piece leaving its cluster (before it leaves) and every new cluster (after its body is
// built), in the order FractureCallbacks.h gives. Every new cluster, even a single piece, becomes
// one LooseCluster object under the FractureManager with one dynamic compound body; a shot's
// impulse is shared among the new clusters holding the pieces it broke, in proportion to how many
// of them each holds, and applied at the hit point. A shot that hits a loose cluster still moving
// and breaks nothing off it pushes that cluster at once.
//
// Spreading. A step builds at most the debris budget's maxNewBodiesPerStep cluster objects (over
// every model); the clusters beyond it wait and are built in the next steps, those of an earlier
// step first. Clusters are built in increasing id unless a step made more than it may build: then
// that step's clusters go highest first (by their highest piece in the model's frame), so a model
// that comes loose at once sags from the top. A waiting cluster is
// already a cluster of the graph (integrity counts it gone, its pieces heard onPieceBrokeLoose)
// but has no object yet: its pieces stay where they were, in the frame of the cluster they broke
// from, and onClusterCreated comes when its body is built, with the impulse of the shot that broke
// it.
//
// Crumbling. A moving loose cluster that hits the ground or another body with a contact impulse
// over impactBreakImpulse breaks further along its own bonds: the live bonds of that cluster
// nearest the contact (BreakOnImpact), the more the harder it hit; the next Process splits it and
// every part keeps the cluster's motion. After a pass in which the main cluster lost pieces, the
// load rule (HangingLoad.h) weighs what hangs from above against bondStrength per bond and breaks
// the bonds of what is too heavy, so it comes loose in the same Process. The game hears of every
// bond broken either way (FractureCallbacks::onBondBroke), to show dust and chips there.
//
// Template fields: "asset", "pieceHealth" (health of every piece, > 0; a shot's damage is taken
// from it), "impactBreakImpulse" (N·s, ≥ 0) and "bondStrength" (N one bond holds, ≥ 0); the last
// two must be given. Main thread only.

#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/ConnectivityListener.h"
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/HangingLoad.h"

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace kits::fracture {

class LooseCluster;
class RigidRoot;

// What one shot did to a model.
struct DamageReport {
    uint32_t damaged = 0; // pieces that lost health
    uint32_t broken = 0;  // pieces brought to 0 health (they break loose at the next Process)
};

class Connectivity final : public rt::Behaviour, private ConnectivityListener {
public:
    Connectivity();
    ~Connectivity() override;

    // Before binding only.
    void SetAsset(std::shared_ptr<FractureAsset> asset);
    float pieceHealth() const { return m_pieceHealth; }
    void SetPieceHealth(float health);

    // The contact impulse (N·s) over which a loose cluster breaks on impact, and the pull (N) one
    // bond holds for what hangs from it (see the header); both ≥ 0. Settable at any time. A
    // component made in code starts with both at kUnbreakable: no crumbling until they are set.
    static constexpr float kUnbreakable = 1e9f;
    float impactBreakImpulse() const { return m_impactBreakImpulse; }
    void SetImpactBreakImpulse(float impulse);
    float bondStrength() const { return m_bondStrength; }
    void SetBondStrength(float strength);

    // Takes the model's pieces (see the header). True when bound, now or before.
    bool Bind();
    bool IsBound() const { return m_graph != nullptr; }

    // Pieces in the main cluster ÷ pieces of the model × 100, 0..100; 0 when unbound.
    float Integrity();
    // The transforms of the pieces still in the main cluster, by increasing piece index (skipping
    // destroyed ones); empty when unbound.
    std::vector<rt::Transform*> ClusterPieces();
    // The live loose clusters, by increasing cluster id.
    std::vector<LooseCluster*> LooseClusters() const;
    // The loose cluster of that id, or null (the main cluster, an unknown id, a destroyed object).
    LooseCluster* FindCluster(ClusterId cluster) const;

    // Null until bound. Breaking through the graph directly is allowed; Process resolves it.
    ConnectivityGraph* Graph() const { return m_graph.get(); }
    uint32_t PieceCount() const { return static_cast<uint32_t>(m_pieces.size()); }
    rt::Transform* PieceTransform(uint32_t piece) const;
    float PieceMass(uint32_t piece) const; // kg
    // Where a cluster's pieces keep their cut poses: the RigidRoot's transform for the main
    // cluster, the cluster's object for a loose one; null when there is none.
    rt::Transform* RestFrame(ClusterId cluster) const;
    // A world point in the cluster's rest frame (the model frame the graph's centroids are in).
    glm::vec3 ToRestFrame(ClusterId cluster, const glm::vec3& world) const;

    // One shot's effect at a world point on piece `hitPiece`: the hit piece loses damage.amount;
    // the other pieces of its cluster whose centroids lie within damage.radius of the point lose
    // damage.amount, times (1 − distance / radius) with linear falloff. `worldImpulse` (N·s) goes
    // to what the shot breaks off (see the header). Binds first; nothing happens when unbound.
    DamageReport ApplyShot(uint32_t hitPiece, const glm::vec3& worldPoint, const glm::vec3& worldImpulse,
                           const DamageSettings& damage);

    // A hit on loose cluster `cluster` at a world point with a contact impulse (N·s): over the
    // threshold, breaks the cluster's live bonds whose middles lie within a reach of the point —
    // half the mean bond length, growing by that length for each further threshold's worth of
    // impulse, at most kImpactReachLimit lengths — and at least the bond nearest the point. The
    // next Process splits the cluster. Returns the bonds broken; 0 at or under the threshold, for
    // the main cluster, a waiting or unknown cluster, or when unbound.
    static constexpr float kImpactReachLimit = 3.0f;
    uint32_t BreakOnImpact(ClusterId cluster, const glm::vec3& worldPoint, float impulse);
    // Bonds broken by impacts and by the load rule since binding.
    uint64_t ImpactBreakCount() const { return m_impactBreaks; }
    uint64_t LoadBreakCount() const { return m_loadBreaks; }

    // Replaces this component's call-backs; empty slots fall back to FractureCallbacks::Global().
    void SetCallbacks(FractureCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    const FractureCallbacks& callbacks() const { return m_callbacks; }

    // Resolves the breaks made since the last call and builds new clusters' objects, the waiting
    // ones first, at most `maxNewBodies` of them (see the header). The kit calls it once per fixed
    // step; tests and benchmarks may call it directly. Never from a call-back. Returns the number of
    // cluster objects built.
    static constexpr size_t kNoBodyLimit = static_cast<size_t>(-1);
    size_t Process(size_t maxNewBodies = kNoBodyLimit);
    // Clusters of the graph whose objects are not built yet.
    size_t WaitingClusterCount() const { return m_waiting.size() - m_waitingHead; }

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    // A shot's impulse waiting for the clusters it broke off.
    struct PendingShot {
        glm::vec3 impulse{0.0f}; // world, N·s
        glm::vec3 point{0.0f};   // world, m
        std::vector<uint32_t> broken; // increasing
    };

    // A shot's push on one new cluster: its share of the impulse, at the hit point.
    struct Push {
        glm::vec3 impulse{0.0f}; // world, N·s
        glm::vec3 point{0.0f};   // world, m
    };
    struct WaitingCluster {
        ClusterId id = 0;
        std::vector<Push> pushes;
        float top = 0.0f; // its highest piece's centroid height in the model's frame, m
    };

    void OnPieceBrokeLoose(uint32_t piece) override;
    void OnClusterCreated(ClusterId cluster) override;
    void MakeCluster(const WaitingCluster& waiting);
    bool IsWaiting(ClusterId cluster) const { return cluster < m_isWaiting.size() && m_isWaiting[cluster] != 0; }

    void ApplyLoadRule();
    // Tells the game of a broken bond at its middle, in the rest frame of `cluster`.
    void NotifyBondBroke(ClusterId cluster, uint32_t bond);

    rt::AssetRef<FractureAsset> m_asset;
    float m_pieceHealth = 100.0f;
    float m_impactBreakImpulse = kUnbreakable; // N·s
    float m_bondStrength = kUnbreakable;       // N
    float m_bondLength = 0.0f;         // mean bond length, m
    HangingLoad m_load;
    std::vector<uint32_t> m_nearBonds; // BreakOnImpact's scratch
    uint64_t m_impactBreaks = 0;
    uint64_t m_loadBreaks = 0;
    FractureCallbacks m_callbacks;

    rt::Ref<RigidRoot> m_root;
    std::unique_ptr<ConnectivityGraph> m_graph;
    std::vector<rt::Ref<rt::Transform>> m_pieces; // by piece index
    std::vector<float> m_masses;                  // by piece index, kg
    std::vector<rt::Ref<LooseCluster>> m_clusters; // by cluster id; entry 0 (main) stays empty
    std::vector<PendingShot> m_pendingShots;   // fired since the last Process
    std::vector<PendingShot> m_resolvingShots; // of the pass Process is running
    std::vector<WaitingCluster> m_waiting;     // [m_waitingHead, end) wait for their objects, oldest first
    size_t m_waitingHead = 0;
    std::vector<uint8_t> m_isWaiting;          // by cluster id
    bool m_bindFailed = false; // logged once
};

} // namespace kits::fracture
