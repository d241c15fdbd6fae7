#pragma once
// The live connectivity of one fractured model: which bonds still hold, which pieces still rest
// on the ground, each piece's health, and the clusters the pieces form.
//
// Clusters. Cluster 0 (kMainCluster) is the model as built: it starts with every piece and holds
// the pieces still supported by the ground through live bonds. Every group of pieces that breaks
// off together becomes a new loose cluster (one compound rigid body for the physics side), even a
// single piece. A loose cluster has no anchors; when damage cuts it into several connected parts,
// the part with the most pieces stays (on a tie the part holding the lowest piece index) and the
// others become new clusters. A model without any anchor treats its main cluster the same way.
// Cluster ids are indices, never reused until Reset; a cluster's piece list is kept in increasing
// piece index. Invariant after every Resolve: a live bond only ever joins two pieces of one
// cluster, every loose cluster is connected, and every piece of an anchored main cluster reaches
// a live anchor.
//
// Breaking. BreakBond, BreakPiece and damage change bonds, anchors and health at once but move no
// piece between clusters; Resolve does that, once per fixed step, by an incremental island search
// (see Resolve). A piece broken loose loses all its bonds and, if it was an anchor, its anchor.
//
// Integrity of a cluster: pieces in it ÷ pieces it started with × 100 (the main cluster starts
// with every piece of the model).
//
// Main thread only. Index: settings, construction, live state, breaking, resolving, clusters,
// reference recomputation.

#include "kits/fracture/BondGraph.h"
#include "kits/fracture/ConnectivityListener.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kits::fracture {

class FractureAsset;

inline constexpr ClusterId kMainCluster = 0;

struct ConnectivitySettings {
    float pieceHealth = 100.0f; // health every piece starts with, > 0; at 0 the piece breaks loose
    // The island search's budget in one cluster: its pieces ÷ searchBudgetDivisor (> 0), but at
    // least searchBudgetFloor pieces (see Resolve).
    uint32_t searchBudgetDivisor = 32;
    uint32_t searchBudgetFloor = 128;
};

enum class DamageFalloff {
    Flat,   // every piece in range loses `amount`
    Linear, // a piece loses amount × (1 − distance / radius)
};

struct DamageSettings {
    float radius = 0.5f;   // m; pieces whose centroid lies within it (inclusive) are hit
    float amount = 100.0f; // health removed at the point, ≥ 0
    DamageFalloff falloff = DamageFalloff::Linear;
};

class ConnectivityGraph {
public:
    explicit ConnectivityGraph(std::shared_ptr<const BondGraph> bonds, const ConnectivitySettings& settings = {});
    // Builds the asset's bond graph (not shared with anyone).
    explicit ConnectivityGraph(const FractureAsset& asset, const ConnectivitySettings& settings = {});

    ConnectivityGraph(const ConnectivityGraph&) = delete;
    ConnectivityGraph& operator=(const ConnectivityGraph&) = delete;

    const BondGraph& Bonds() const { return *m_graph; }
    const std::shared_ptr<const BondGraph>& SharedBonds() const { return m_graph; }
    uint32_t PieceCount() const { return m_graph->PieceCount(); }

    // Not owned; must outlive the graph or be replaced first. nullptr for none.
    void SetListener(ConnectivityListener* listener) { m_listener = listener; }

    // Back to the state just after construction: every bond alive, every anchor back, full
    // health, only the main cluster. Loose cluster ids become invalid.
    void Reset();

    // --- Live state ---
    bool IsBondAlive(uint32_t bond) const;
    uint32_t LiveBondCount() const { return m_liveBonds; }
    // Still resting on the ground (an anchor that has not broken loose).
    bool IsAnchored(uint32_t piece) const;
    float Health(uint32_t piece) const; // 0 .. ConnectivitySettings::pieceHealth
    ClusterId ClusterOf(uint32_t piece) const;

    // --- Breaking: takes effect on clusters at the next Resolve ---
    // False when the bond was already broken.
    bool BreakBond(uint32_t bond);
    // Breaks every live bond of `piece` and takes away its anchor. False when it had neither.
    bool BreakPiece(uint32_t piece);
    // Removes `amount` (≥ 0) of the piece's health; when the health reaches 0 the piece breaks
    // loose (BreakPiece). True when this call brought the health to 0.
    bool DamagePiece(uint32_t piece, float amount);
    // Damages the pieces of `cluster` whose centroids lie within settings.radius of `point`. The
    // point is in the cluster's rest frame: the model frame in which the pieces were cut (for a
    // loose cluster, map the world point back through the cluster body's motion since it broke
    // off). Walks the cluster's piece list once. Returns the number of pieces brought to 0 health.
    uint32_t ApplyDamage(ClusterId cluster, glm::vec3 point, const DamageSettings& settings = {});
    // Breaks are waiting for Resolve.
    bool HasPendingBreaks() const { return !m_pendingSeeds.empty(); }

    // --- Resolving ---
    // Finds what the breaks since the last Resolve cut off, moves it into new clusters and calls
    // the listener (order in ConnectivityListener.h). Returns the ids of the clusters made,
    // increasing; the span is valid until the next Resolve or Reset.
    //
    // Search: from every piece next to a broken bond, a depth-first search over live bonds inside
    // that piece's cluster. In the anchored main cluster it takes the links nearest the ground
    // first and stops as soon as it meets an anchor or a piece an earlier search of this pass
    // proved connected, so a break costs about one path down to the ground; a search that runs
    // out has found an island, which breaks off whole. In a loose cluster a search stops once it
    // has met every search start not yet visited (the rest of the cluster is then one part); each
    // search that runs out before has found a part that may split off. New clusters are numbered
    // by their parent cluster, then by their lowest piece index. Searching allocates nothing once
    // the buffers have grown to the largest pass; each new cluster allocates its piece list.
    //
    // Bound. The searches in one cluster may visit at most a share of its pieces (settings: a
    // thirty-second, but 128 at least, so small breaks in small models stay searches)
    // (a search that cuts off a large island walks all of it). Past that the cluster's searches are
    // dropped and its parts are labelled from scratch instead: a breadth-first flood from its live
    // anchors, then one flood from each search start not reached yet. Either way the result is the
    // same; the bound keeps a pass's worst case near the cost of recomputing the cluster, however
    // the break falls. A large part's pieces are put in order by one walk up the cluster's list.
    std::span<const ClusterId> Resolve();
    // How many clusters Resolve has labelled from scratch since construction (for tests and
    // benchmarks: shows which way a pass went).
    uint64_t RelabelCount() const { return m_relabels; }

    // --- Clusters ---
    uint32_t ClusterCount() const { return static_cast<uint32_t>(m_clusters.size()); }
    // Increasing piece indices; may be empty (a main cluster that lost everything).
    std::span<const uint32_t> ClusterPieces(ClusterId cluster) const;
    uint32_t InitialPieceCount(ClusterId cluster) const;
    // Percent, 0..100, computed so that whole results are exact (3 of 20 pieces gives exactly 15).
    float Integrity(ClusterId cluster) const;
    // The cluster it broke off from; kMainCluster for the main cluster itself.
    ClusterId ParentCluster(ClusterId cluster) const;
    // Held by anchors (only ever the main cluster of a model that has anchors).
    bool IsAnchoredCluster(ClusterId cluster) const;

    // --- Reference ---
    // The piece lists every cluster would have after Resolve, indexed by cluster id (the present
    // clusters, then the ones Resolve would make, in its numbering), computed from scratch: a
    // breadth-first search from all live anchors over live bonds, and plain connected components
    // for the loose clusters. Does not change the state; allocates. For tests and benchmarks.
    std::vector<std::vector<uint32_t>> FullRecompute() const;

private:
    struct Cluster {
        std::vector<uint32_t> pieces; // increasing
        uint32_t initialCount = 0;
        ClusterId parent = kMainCluster;
        bool anchored = false;
    };
    // One depth-first search of a pass; its pieces are m_visited[begin, end).
    struct Search {
        uint32_t begin = 0;
        uint32_t end = 0;
        uint32_t lowest = 0; // lowest piece index met
        bool reachedSupport = false;
    };
    // A piece on the path of a depth-first search; its links [first link, cursor) are still to see.
    struct Frame {
        uint32_t piece = 0;
        uint32_t cursor = 0;
    };
    // A group of pieces that leaves `from` in this pass; its pieces are m_partPieces[begin, end).
    struct Part {
        ClusterId from = kMainCluster;
        uint32_t begin = 0;
        uint32_t end = 0;
        uint32_t lowest = 0;
        bool keepsReady = false; // m_keep holds the pieces `from` keeps when this part alone leaves it
    };

    void QueueSeed(uint32_t piece) { m_pendingSeeds.push_back(piece); }
    void KillBond(uint32_t bond);
    void SeedUnsupportedPieces();
    void BeginPass(size_t searches);
    // False when the searches visited more than `budget` pieces (the cluster is then half done).
    bool SearchAnchored(ClusterId cluster, std::span<const uint32_t> seeds, uint32_t budget);
    bool SearchLoose(ClusterId cluster, std::span<const uint32_t> seeds, uint32_t budget);
    // Labels every part of `cluster` from scratch (from its live anchors and from `seeds`, the
    // pass's search starts in it) and adds the ones that leave it.
    void RelabelCluster(ClusterId cluster, std::span<const uint32_t> seeds);
    // Breadth-first over live bonds from m_visited[head..], stamping with `stamp` every piece whose
    // state is below `settled` and lowering `lowest` to the lowest piece met; returns where
    // m_visited ends.
    uint32_t Flood(uint32_t head, uint32_t stamp, uint32_t settled, uint32_t& lowest);
    uint32_t StartSearch(uint32_t seed);
    // Adds the pieces `search` visited (all stamped `stamp`) as a part leaving `from`, in increasing order.
    void AddPart(ClusterId from, const Search& search, uint32_t stamp);
    void ApplyParts();
    static void RemoveSorted(std::vector<uint32_t>& pieces, std::span<const uint32_t> leaving);

    std::shared_ptr<const BondGraph> m_graph;
    ConnectivitySettings m_settings;
    ConnectivityListener* m_listener = nullptr;
    bool m_resolving = false;

    // Live state. m_links mirrors the bond graph's flat links, each the neighbour's index with
    // kDeadLink set once the bond broke, so a search reads one small array per piece. m_pieceState
    // holds kAnchoredBit while the piece rests on the ground, and in its low bits the search stamp:
    // a piece whose state is ≥ m_passBase is settled in this pass (an anchor, or visited by search
    // stamp − m_passBase); smaller stamps are left over from earlier passes.
    static constexpr uint32_t kDeadLink = 0x80000000u;
    static constexpr uint32_t kAnchoredBit = 0x80000000u;
    std::vector<uint32_t> m_links;
    std::vector<uint32_t> m_pieceState;
    std::vector<float> m_health;
    std::vector<ClusterId> m_pieceCluster;
    uint32_t m_liveBonds = 0;

    std::vector<Cluster> m_clusters;
    std::vector<ClusterId> m_created;

    // Search scratch, reused pass after pass.
    std::vector<uint32_t> m_pendingSeeds;
    std::vector<uint32_t> m_passSeeds;
    std::vector<uint64_t> m_seedKeys; // cluster << 32 | piece
    std::vector<uint32_t> m_seedMark; // == m_passBase: the piece starts a search in this pass
    uint32_t m_passBase = 1;
    uint32_t m_nextStamp = 1;
    std::vector<uint32_t> m_stack;  // pieces to expand (loose clusters)
    std::vector<Frame> m_frames;    // the path (anchored cluster)
    std::vector<uint32_t> m_visited;
    std::vector<Search> m_searches;
    std::vector<Part> m_parts;
    std::vector<uint32_t> m_partPieces;
    std::vector<uint32_t> m_leaving;      // per cluster losing pieces, increasing
    std::vector<Part> m_leavingGroups;    // one per such cluster, ranges of m_leaving
    std::vector<uint32_t> m_keep;         // see Part::keepsReady; at most one part of a pass has it
    size_t m_keepPart = kNoPart;          // that part's index in m_parts (before ApplyParts sorts them)
    static constexpr size_t kNoPart = static_cast<size_t>(-1);
    uint64_t m_relabels = 0;
};

} // namespace kits::fracture
