// One fractured model's live connectivity. Sections, in order:
//   construction: the bond graph, Reset, pieces the ground does not hold
//   live state: bonds, anchors, health, the cluster of a piece
//   breaking: bonds, pieces, damage at a point
//   resolving: one pass over the pending search starts, cluster by cluster
//   searches: from each start: to the ground (anchored), until every start is met (loose)
//   relabelling: a cluster over its search budget, labelled from scratch
//   new clusters: the parts found leave their cluster and are announced
//   clusters: pieces, integrity, parent, anchored
//   reference: the clusters computed from scratch, for tests and benchmarks

#include "kits/fracture/ConnectivityGraph.h"

#include "kits/fracture/FractureAsset.h"
#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace kits::fracture {

// --- construction -----------------------------------------------------------------------------

ConnectivityGraph::ConnectivityGraph(std::shared_ptr<const BondGraph> bonds, const ConnectivitySettings& settings)
    : m_graph(std::move(bonds)), m_settings(settings) {
    WRK_ASSERT(m_graph, "a connectivity graph needs a bond graph");
    WRK_ASSERT(m_graph->PieceCount() > 0, "a model has at least one piece");
    WRK_ASSERT(m_settings.pieceHealth > 0.0f, "pieces start with positive health");
    WRK_ASSERT(m_settings.searchBudgetDivisor > 0, "the search budget is a share of the cluster");
    const uint32_t n = m_graph->PieceCount();
    m_seedMark.assign(n, 0);
    m_stack.reserve(n);
    m_frames.reserve(n);
    m_visited.reserve(n);
    m_partPieces.reserve(n);
    m_leaving.reserve(n);
    m_keep.reserve(n);
    m_pendingSeeds.reserve(64);
    m_passSeeds.reserve(64);
    m_seedKeys.reserve(64);
    m_searches.reserve(64);
    m_parts.reserve(64);
    m_leavingGroups.reserve(16);
    Reset();
}

ConnectivityGraph::ConnectivityGraph(const FractureAsset& asset, const ConnectivitySettings& settings)
    : ConnectivityGraph(BondGraph::FromAsset(asset), settings) {}

void ConnectivityGraph::Reset() {
    WRK_ASSERT(!m_resolving, "Reset must not be called from a connectivity call-back");
    const uint32_t n = m_graph->PieceCount();
    const std::span<const BondLink> links = m_graph->AllLinks();
    m_links.resize(links.size());
    for (size_t l = 0; l < links.size(); ++l) m_links[l] = links[l].piece;
    m_liveBonds = m_graph->BondCount();
    m_pieceState.resize(n);
    for (uint32_t p = 0; p < n; ++p) m_pieceState[p] = m_graph->Anchored()[p] ? kAnchoredBit : 0u;
    m_health.assign(n, m_settings.pieceHealth);
    m_pieceCluster.assign(n, kMainCluster);

    m_clusters.resize(1); // keeps the main cluster's buffer
    Cluster& main = m_clusters[kMainCluster];
    main.pieces.resize(n);
    std::iota(main.pieces.begin(), main.pieces.end(), 0u);
    main.initialCount = n;
    main.parent = kMainCluster;
    main.anchored = !m_graph->Anchors().empty();

    m_created.clear();
    m_pendingSeeds.clear();
    SeedUnsupportedPieces();
}

// A model may come with pieces the ground does not hold (or, without anchors, in several parts):
// start a search from each of them so the first Resolve lets them go like any other break.
void ConnectivityGraph::SeedUnsupportedPieces() {
    const uint32_t n = m_graph->PieceCount();
    if (m_clusters[kMainCluster].anchored) {
        for (uint32_t p = 0; p < n; ++p) {
            if (m_graph->AnchorDistance(p) == BondGraph::kUnreachable) QueueSeed(p);
        }
        return;
    }
    std::vector<uint8_t> reached(n, 0);
    std::vector<uint32_t> queue{0};
    reached[0] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        for (const BondLink& link : m_graph->Links(queue[head])) {
            if (!reached[link.piece]) {
                reached[link.piece] = 1;
                queue.push_back(link.piece);
            }
        }
    }
    if (queue.size() == n) return;
    for (uint32_t p = 0; p < n; ++p) QueueSeed(p);
}

// --- live state -------------------------------------------------------------------------------

bool ConnectivityGraph::IsBondAlive(uint32_t bond) const {
    return (m_links[m_graph->BondSlots(bond)[0]] & kDeadLink) == 0;
}

bool ConnectivityGraph::IsAnchored(uint32_t piece) const {
    WRK_ASSERT(piece < PieceCount(), "ask about a piece of this model");
    return (m_pieceState[piece] & kAnchoredBit) != 0;
}

float ConnectivityGraph::Health(uint32_t piece) const {
    WRK_ASSERT(piece < PieceCount(), "ask about a piece of this model");
    return m_health[piece];
}

ClusterId ConnectivityGraph::ClusterOf(uint32_t piece) const {
    WRK_ASSERT(piece < PieceCount(), "ask about a piece of this model");
    return m_pieceCluster[piece];
}

// --- breaking ---------------------------------------------------------------------------------

void ConnectivityGraph::KillBond(uint32_t bond) {
    const std::span<const uint32_t, 2> slots = m_graph->BondSlots(bond);
    m_links[slots[0]] |= kDeadLink;
    m_links[slots[1]] |= kDeadLink;
    --m_liveBonds;
}

bool ConnectivityGraph::BreakBond(uint32_t bond) {
    if (!IsBondAlive(bond)) return false;
    KillBond(bond);
    const BondEnds ends = m_graph->Bonds()[bond];
    QueueSeed(ends.a);
    QueueSeed(ends.b);
    return true;
}

bool ConnectivityGraph::BreakPiece(uint32_t piece) {
    WRK_ASSERT(piece < PieceCount(), "break a piece of this model");
    bool changed = false;
    const std::span<const BondLink> links = m_graph->AllLinks();
    for (uint32_t l = m_graph->LinkOffsets()[piece]; l < m_graph->LinkOffsets()[piece + 1]; ++l) {
        if (m_links[l] & kDeadLink) continue;
        KillBond(links[l].bond);
        QueueSeed(links[l].piece);
        changed = true;
    }
    if (m_pieceState[piece] & kAnchoredBit) {
        m_pieceState[piece] &= ~kAnchoredBit;
        changed = true;
    }
    if (changed) QueueSeed(piece);
    return changed;
}

bool ConnectivityGraph::DamagePiece(uint32_t piece, float amount) {
    WRK_ASSERT(piece < PieceCount(), "damage a piece of this model");
    WRK_ASSERT(amount >= 0.0f, "damage is not negative");
    float& health = m_health[piece];
    if (health <= 0.0f) return false;
    health = std::max(0.0f, health - amount);
    if (health > 0.0f) return false;
    BreakPiece(piece);
    return true;
}

uint32_t ConnectivityGraph::ApplyDamage(ClusterId cluster, glm::vec3 point, const DamageSettings& settings) {
    WRK_ASSERT(cluster < m_clusters.size(), "damage a cluster of this model");
    WRK_ASSERT(settings.radius >= 0.0f && settings.amount >= 0.0f,
               "damage needs a radius and an amount that are not negative");
    const std::span<const glm::vec3> centroids = m_graph->Centroids();
    const float radius2 = settings.radius * settings.radius;
    uint32_t broken = 0;
    // DamagePiece changes bonds, anchors and health only, never a piece list, so walking is safe.
    for (uint32_t p : m_clusters[cluster].pieces) {
        const glm::vec3 d = centroids[p] - point;
        const float distance2 = glm::dot(d, d);
        if (distance2 > radius2) continue;
        float amount = settings.amount;
        if (settings.falloff == DamageFalloff::Linear && settings.radius > 0.0f) {
            amount *= std::max(0.0f, 1.0f - std::sqrt(distance2) / settings.radius);
        }
        if (DamagePiece(p, amount)) ++broken;
    }
    return broken;
}

// --- resolving --------------------------------------------------------------------------------

std::span<const ClusterId> ConnectivityGraph::Resolve() {
    WRK_ASSERT(!m_resolving, "Resolve must not be called from a connectivity call-back");
    m_created.clear();
    if (m_pendingSeeds.empty()) return m_created;
    m_resolving = true;
    std::swap(m_pendingSeeds, m_passSeeds);
    m_pendingSeeds.clear();

    // Search starts grouped by cluster. Most passes touch one cluster only: its starts stay in the
    // order they came (a repeat finds its piece settled and starts nothing). Otherwise they are
    // sorted by cluster and piece, without repeats.
    const ClusterId firstCluster = m_pieceCluster[m_passSeeds[0]];
    const bool oneCluster = std::all_of(m_passSeeds.begin(), m_passSeeds.end(), [&](uint32_t p) { return m_pieceCluster[p] == firstCluster; });
    m_seedKeys.clear();
    if (!oneCluster) {
        for (uint32_t p : m_passSeeds) m_seedKeys.push_back((uint64_t{m_pieceCluster[p]} << 32) | p);
        std::sort(m_seedKeys.begin(), m_seedKeys.end());
        m_seedKeys.erase(std::unique(m_seedKeys.begin(), m_seedKeys.end()), m_seedKeys.end());
        m_passSeeds.clear();
        for (uint64_t key : m_seedKeys) m_passSeeds.push_back(static_cast<uint32_t>(key));
    }

    // A pass makes at most one search per start, plus one per part when a cluster is relabelled.
    BeginPass(m_passSeeds.size() + PieceCount());
    const auto resolveCluster = [this](ClusterId cluster, std::span<const uint32_t> seeds) {
        const Cluster& searched = m_clusters[cluster];
        const size_t parts = m_parts.size(), partPieces = m_partPieces.size(), visited = m_visited.size();
        const size_t budget = std::max<size_t>(searched.pieces.size() / m_settings.searchBudgetDivisor, m_settings.searchBudgetFloor);
        const auto limit = static_cast<uint32_t>(visited + budget);
        const bool finished = searched.anchored ? SearchAnchored(cluster, seeds, limit) : SearchLoose(cluster, seeds, limit);
        if (!finished) {
            // Over budget: drop what this cluster's searches found and label it from scratch.
            m_parts.resize(parts);
            if (m_keepPart != kNoPart && m_keepPart >= parts) m_keepPart = kNoPart;
            m_partPieces.resize(partPieces);
            m_visited.resize(visited);
            m_frames.clear();
            m_stack.clear();
            RelabelCluster(cluster, seeds);
        }
    };
    if (oneCluster) {
        resolveCluster(firstCluster, m_passSeeds);
    } else {
        for (size_t first = 0; first < m_seedKeys.size();) {
            const auto cluster = static_cast<ClusterId>(m_seedKeys[first] >> 32);
            size_t last = first + 1;
            while (last < m_seedKeys.size() && static_cast<ClusterId>(m_seedKeys[last] >> 32) == cluster) ++last;
            resolveCluster(cluster, std::span<const uint32_t>(m_passSeeds.data() + first, last - first));
            first = last;
        }
    }
    m_nextStamp = m_passBase + static_cast<uint32_t>(m_searches.size()) + 1;

    ApplyParts();
    m_resolving = false;
    return m_created;
}

void ConnectivityGraph::BeginPass(size_t searches) {
    if (uint64_t{m_nextStamp} + searches + 2 >= kAnchoredBit) {
        for (uint32_t& state : m_pieceState) state &= kAnchoredBit;
        std::fill(m_seedMark.begin(), m_seedMark.end(), 0u);
        m_nextStamp = 1;
    }
    m_passBase = m_nextStamp;
    m_searches.clear();
    m_visited.clear();
    m_parts.clear();
    m_partPieces.clear();
    m_keepPart = kNoPart;
}

// --- searches ---------------------------------------------------------------------------------

uint32_t ConnectivityGraph::StartSearch(uint32_t seed) {
    const uint32_t stamp = m_passBase + static_cast<uint32_t>(m_searches.size());
    m_searches.push_back({static_cast<uint32_t>(m_visited.size()), 0, seed, false});
    m_pieceState[seed] = stamp; // never an anchor: searches start only from pieces off the ground
    m_visited.push_back(seed);
    return stamp;
}

// A true depth-first search: it looks at a new piece's neighbours for one already holding, then
// steps to the first open neighbour, taking the links nearest the ground first, so in a standing
// structure it mostly walks one path straight down and reads little besides that path.
bool ConnectivityGraph::SearchAnchored(ClusterId cluster, std::span<const uint32_t> seeds, uint32_t budget) {
    const uint32_t* offsets = m_graph->LinkOffsets().data();
    const uint32_t* links = m_links.data();
    uint32_t* state = m_pieceState.data();
    const uint32_t passBase = m_passBase;

    for (uint32_t seed : seeds) {
        if (state[seed] >= passBase) continue; // on the ground, or settled earlier in this pass
        const uint32_t stamp = StartSearch(seed);
        m_frames.push_back({seed, offsets[seed + 1]});
        uint32_t lowest = seed;
        bool supported = false;
        while (!m_frames.empty()) {
            Frame& frame = m_frames.back();
            const uint32_t begin = offsets[frame.piece];
            if (frame.cursor == offsets[frame.piece + 1]) {
                // A piece just reached: does any neighbour already hold? Looking before stepping
                // on keeps searches from walking down beside a column proven connected.
                for (uint32_t l = begin; l < frame.cursor; ++l) {
                    const uint32_t n = links[l];
                    if (n & kDeadLink) continue;
                    const uint32_t m = state[n];
                    if (m >= passBase && m != stamp) {
                        WRK_ASSERT(((m & kAnchoredBit) || m_searches[m - passBase].reachedSupport), "a search of this pass can only meet pieces proven connected");
                        supported = true;
                        break;
                    }
                }
                if (supported) break;
            }
            uint32_t next = kDeadLink;
            while (frame.cursor > begin) {
                const uint32_t n = links[--frame.cursor];
                if (n & kDeadLink) continue;
                const uint32_t m = state[n];
                if (m == stamp) continue;
                if (m >= passBase) { // an anchor, or a piece an earlier search proved connected
                    WRK_ASSERT(((m & kAnchoredBit) || m_searches[m - passBase].reachedSupport),
                               "a search of this pass can only meet pieces proven connected");
                    supported = true;
                    break;
                }
                next = n;
                break;
            }
            if (supported) break;
            if (next == kDeadLink) {
                m_frames.pop_back(); // every link of this piece is done
                continue;
            }
            state[next] = stamp;
            m_visited.push_back(next);
            if (m_visited.size() > budget) return false;
            lowest = std::min(lowest, next);
            m_frames.push_back({next, offsets[next + 1]});
        }
        m_frames.clear();
        Search& search = m_searches.back();
        search.end = static_cast<uint32_t>(m_visited.size());
        search.lowest = lowest;
        search.reachedSupport = supported;
        if (!supported) AddPart(cluster, search, stamp);
    }
    return true;
}

bool ConnectivityGraph::SearchLoose(ClusterId cluster, std::span<const uint32_t> seeds, uint32_t budget) {
    const std::vector<uint32_t>& pieces = m_clusters[cluster].pieces;
    if (pieces.size() <= 1) return true;
    const uint32_t* offsets = m_graph->LinkOffsets().data();
    const uint32_t* links = m_links.data();
    uint32_t* state = m_pieceState.data();
    const uint32_t passBase = m_passBase;

    // Every part of a connected cluster touches a broken bond, so holds a search start: once a
    // search has met every start not met before, whatever no search has covered is one part.
    uint32_t unmet = 0;
    for (uint32_t seed : seeds) {
        if (m_seedMark[seed] != passBase) {
            m_seedMark[seed] = passBase;
            ++unmet;
        }
    }
    const size_t firstSearch = m_searches.size();
    for (uint32_t seed : seeds) {
        if (state[seed] >= passBase) continue;
        const uint32_t stamp = StartSearch(seed);
        m_stack.push_back(seed);
        uint32_t lowest = seed;
        bool metAll = --unmet == 0;
        while (!metAll && !m_stack.empty()) {
            const uint32_t p = m_stack.back();
            m_stack.pop_back();
            for (uint32_t l = offsets[p], end = offsets[p + 1]; l < end; ++l) {
                const uint32_t n = links[l];
                if (n & kDeadLink) continue;
                if (state[n] == stamp) continue;
                WRK_ASSERT(state[n] < passBase, "parts of a loose cluster found in this pass are closed");
                state[n] = stamp;
                m_visited.push_back(n);
                if (m_visited.size() > budget) return false;
                m_stack.push_back(n);
                lowest = std::min(lowest, n);
                if (m_seedMark[n] == passBase && --unmet == 0) {
                    metAll = true;
                    break;
                }
            }
        }
        m_stack.clear();
        Search& search = m_searches.back();
        search.end = static_cast<uint32_t>(m_visited.size());
        search.lowest = lowest;
        search.reachedSupport = metAll;
        if (metAll) break;
    }
    WRK_ASSERT(!m_searches.empty() && m_searches.back().reachedSupport,
               "the last search of a loose cluster meets the last start");

    // Closed parts are the searches [firstSearch, restSearch); the rest is everything else.
    const size_t restSearch = m_searches.size() - 1;
    if (restSearch == firstSearch) return true; // no split: the cluster is still one part
    const uint32_t closedLo = passBase + static_cast<uint32_t>(firstSearch);
    const uint32_t closedHi = passBase + static_cast<uint32_t>(restSearch);
    const auto inClosedPart = [&](uint32_t p) { return state[p] >= closedLo && state[p] < closedHi; };

    size_t closedPieces = 0;
    for (size_t s = firstSearch; s < restSearch; ++s) closedPieces += m_searches[s].end - m_searches[s].begin;
    const size_t restSize = pieces.size() - closedPieces;
    uint32_t restLowest = 0;
    for (uint32_t p : pieces) {
        if (!inClosedPart(p)) {
            restLowest = p;
            break;
        }
    }

    // The biggest part stays; on a tie the one holding the lowest piece.
    size_t keeper = restSearch;
    size_t keeperSize = restSize;
    uint32_t keeperLowest = restLowest;
    for (size_t s = firstSearch; s < restSearch; ++s) {
        const size_t size = m_searches[s].end - m_searches[s].begin;
        if (size > keeperSize || (size == keeperSize && m_searches[s].lowest < keeperLowest)) {
            keeper = s;
            keeperSize = size;
            keeperLowest = m_searches[s].lowest;
        }
    }
    for (size_t s = firstSearch; s < restSearch; ++s) {
        if (s == keeper) continue;
        const Search& search = m_searches[s];
        AddPart(cluster, search, passBase + static_cast<uint32_t>(s));
    }
    if (keeper != restSearch) {
        const auto begin = static_cast<uint32_t>(m_partPieces.size());
        for (uint32_t p : pieces) {
            if (!inClosedPart(p)) m_partPieces.push_back(p); // already increasing
        }
        m_parts.push_back({cluster, begin, static_cast<uint32_t>(m_partPieces.size()), restLowest});
    }
    return true;
}

// --- relabelling ------------------------------------------------------------------------------

uint32_t ConnectivityGraph::Flood(uint32_t head, uint32_t stamp, uint32_t settled, uint32_t& lowest) {
    const uint32_t* offsets = m_graph->LinkOffsets().data();
    const uint32_t* links = m_links.data();
    uint32_t* state = m_pieceState.data();
    for (; head < m_visited.size(); ++head) {
        const uint32_t p = m_visited[head];
        for (uint32_t l = offsets[p], end = offsets[p + 1]; l < end; ++l) {
            const uint32_t n = links[l];
            if ((n & kDeadLink) || state[n] >= settled) continue;
            state[n] = stamp;
            lowest = std::min(lowest, n);
            m_visited.push_back(n);
        }
    }
    return static_cast<uint32_t>(m_visited.size());
}

// Every piece of the cluster gets the stamp of its part: the ground's part first (anchors keep
// their state and count as settled), then one part per search start not yet reached (every part
// cut off in this pass touches a broken bond, so holds a start). Stamps of the searches dropped
// for this cluster lie below `settled` and count as unvisited.
void ConnectivityGraph::RelabelCluster(ClusterId cluster, std::span<const uint32_t> seeds) {
    ++m_relabels;
    const Cluster& c = m_clusters[cluster];
    uint32_t* state = m_pieceState.data();
    const uint32_t settled = m_passBase + static_cast<uint32_t>(m_searches.size());
    if (c.anchored) {
        const auto begin = static_cast<uint32_t>(m_visited.size());
        const uint32_t stamp = m_passBase + static_cast<uint32_t>(m_searches.size());
        m_searches.push_back({begin, begin, 0, true});
        for (uint32_t p : m_graph->Anchors()) {
            if (state[p] & kAnchoredBit) m_visited.push_back(p); // still on the ground, so in this cluster
        }
        uint32_t lowest = 0;
        m_searches.back().end = Flood(begin, stamp, settled, lowest);
    }
    const size_t firstFree = m_searches.size();
    for (uint32_t seed : seeds) {
        if (state[seed] >= settled) continue;
        const auto begin = static_cast<uint32_t>(m_visited.size());
        const uint32_t stamp = m_passBase + static_cast<uint32_t>(m_searches.size());
        m_searches.push_back({begin, begin, seed, false});
        state[seed] = stamp;
        m_visited.push_back(seed);
        uint32_t lowest = seed;
        m_searches.back().end = Flood(begin, stamp, settled, lowest);
        m_searches.back().lowest = lowest;
    }
    const size_t freeParts = m_searches.size() - firstFree;
    if (freeParts == 0 || (!c.anchored && freeParts == 1)) return; // nothing leaves

    // Without ground the biggest part stays; on a tie the one holding the lowest piece.
    size_t keeper = freeParts;
    if (!c.anchored) {
        keeper = 0;
        for (size_t i = 1; i < freeParts; ++i) {
            const Search& s = m_searches[firstFree + i];
            const Search& k = m_searches[firstFree + keeper];
            const uint32_t size = s.end - s.begin, keeperSize = k.end - k.begin;
            if (size > keeperSize || (size == keeperSize && s.lowest < k.lowest)) keeper = i;
        }
    }
    for (size_t i = 0; i < freeParts; ++i) {
        if (i != keeper) AddPart(cluster, m_searches[firstFree + i], m_passBase + static_cast<uint32_t>(firstFree + i));
    }
}

// --- new clusters -----------------------------------------------------------------------------

void ConnectivityGraph::AddPart(ClusterId from, const Search& search, uint32_t stamp) {
    const auto begin = static_cast<uint32_t>(m_partPieces.size());
    const uint32_t count = search.end - search.begin;
    const std::vector<uint32_t>& all = m_clusters[from].pieces;
    // A second part leaving the same cluster: the pieces kept are no longer the walk's.
    if (m_keepPart != kNoPart && m_parts[m_keepPart].from == from) {
        m_parts[m_keepPart].keepsReady = false;
        m_keepPart = kNoPart;
    }
    bool keepsReady = false;
    if (uint64_t{count} * 16 < all.size()) {
        m_partPieces.insert(m_partPieces.end(), m_visited.begin() + search.begin, m_visited.begin() + search.end);
        std::sort(m_partPieces.begin() + begin, m_partPieces.end());
    } else {
        // A large part: one walk up the cluster's list picks its pieces in order, cheaper than
        // sorting, and sets the rest aside, which is what the cluster keeps if no other part leaves.
        if (m_keepPart != kNoPart) m_parts[m_keepPart].keepsReady = false; // m_keep is taken over
        m_keepPart = m_parts.size();
        const uint32_t* state = m_pieceState.data();
        m_keep.clear();
        for (uint32_t p : all) {
            if (state[p] == stamp) {
                m_partPieces.push_back(p);
            } else {
                m_keep.push_back(p);
            }
        }
        keepsReady = true;
    }
    WRK_ASSERT(m_partPieces.size() - begin == count, "a part holds the pieces its search visited");
    m_parts.push_back({from, begin, static_cast<uint32_t>(m_partPieces.size()), search.lowest, keepsReady});
}

void ConnectivityGraph::ApplyParts() {
    if (m_parts.empty()) return;
    std::sort(m_parts.begin(), m_parts.end(),
              [](const Part& l, const Part& r) { return l.from != r.from ? l.from < r.from : l.lowest < r.lowest; });

    // The pieces leaving each cluster, increasing (the order of the cluster's list).
    m_leaving.clear();
    m_leavingGroups.clear();
    for (size_t first = 0; first < m_parts.size();) {
        const ClusterId from = m_parts[first].from;
        const bool keepsReady = m_parts[first].keepsReady;
        const auto begin = static_cast<uint32_t>(m_leaving.size());
        size_t last = first;
        for (; last < m_parts.size() && m_parts[last].from == from; ++last) {
            m_leaving.insert(m_leaving.end(), m_partPieces.begin() + m_parts[last].begin,
                             m_partPieces.begin() + m_parts[last].end);
        }
        if (last - first > 1) std::sort(m_leaving.begin() + begin, m_leaving.end()); // one part is in order already
        m_leavingGroups.push_back({from, begin, static_cast<uint32_t>(m_leaving.size()), 0, keepsReady && last - first == 1});
        first = last;
    }

    // 1. Every leaving piece is announced while it is still in its cluster, last entry first.
    if (m_listener) {
        for (const Part& group : m_leavingGroups) {
            for (uint32_t i = group.end; i > group.begin; --i) m_listener->OnPieceBrokeLoose(m_leaving[i - 1]);
        }
    }

    // 2. The pieces leave and the new clusters are made.
    for (const Part& group : m_leavingGroups) {
        std::vector<uint32_t>& pieces = m_clusters[group.from].pieces;
        if (group.keepsReady) {
            pieces.swap(m_keep); // set aside by the walk that found the part
            continue;
        }
        RemoveSorted(pieces, std::span(m_leaving).subspan(group.begin, group.end - group.begin));
    }
    for (const Part& part : m_parts) {
        const auto id = static_cast<ClusterId>(m_clusters.size());
        Cluster cluster;
        cluster.pieces.assign(m_partPieces.begin() + part.begin, m_partPieces.begin() + part.end);
        cluster.initialCount = part.end - part.begin;
        cluster.parent = part.from;
        for (uint32_t p : cluster.pieces) m_pieceCluster[p] = id;
        m_clusters.push_back(std::move(cluster));
        m_created.push_back(id);
    }

    // 3. The new clusters are announced.
    if (m_listener) {
        for (ClusterId id : m_created) m_listener->OnClusterCreated(id);
    }
}

// Removes `leaving` (increasing, all present) from `pieces` (increasing), moving each run between
// two leaving pieces once.
void ConnectivityGraph::RemoveSorted(std::vector<uint32_t>& pieces, std::span<const uint32_t> leaving) {
    if (leaving.empty()) return;
    if (leaving.size() * 16 > pieces.size()) {
        // Many leave: one merge-like walk beats a binary search per leaving piece.
        size_t next = 0, write = 0;
        for (const uint32_t p : pieces) {
            if (next < leaving.size() && leaving[next] == p) {
                ++next;
            } else {
                pieces[write++] = p;
            }
        }
        WRK_ASSERT(next == leaving.size(), "every leaving piece is in its cluster");
        pieces.resize(write);
        return;
    }
    auto write = std::lower_bound(pieces.begin(), pieces.end(), leaving[0]);
    WRK_ASSERT(write != pieces.end() && *write == leaving[0], "a leaving piece is in its cluster");
    auto read = write + 1;
    for (size_t i = 1; i < leaving.size(); ++i) {
        const auto next = std::lower_bound(read, pieces.end(), leaving[i]);
        WRK_ASSERT(next != pieces.end() && *next == leaving[i], "a leaving piece is in its cluster");
        write = std::copy(read, next, write);
        read = next + 1;
    }
    write = std::copy(read, pieces.end(), write);
    pieces.erase(write, pieces.end());
}

// --- clusters ---------------------------------------------------------------------------------

std::span<const uint32_t> ConnectivityGraph::ClusterPieces(ClusterId cluster) const {
    WRK_ASSERT(cluster < m_clusters.size(), "ask about a cluster of this model");
    return m_clusters[cluster].pieces;
}

uint32_t ConnectivityGraph::InitialPieceCount(ClusterId cluster) const {
    WRK_ASSERT(cluster < m_clusters.size(), "ask about a cluster of this model");
    return m_clusters[cluster].initialCount;
}

float ConnectivityGraph::Integrity(ClusterId cluster) const {
    WRK_ASSERT(cluster < m_clusters.size(), "ask about a cluster of this model");
    const Cluster& c = m_clusters[cluster];
    if (c.initialCount == 0) return 0.0f;
    // 100 × count is exact in double, so one rounding gives the nearest float to the true ratio.
    return static_cast<float>(100.0 * static_cast<double>(c.pieces.size()) / static_cast<double>(c.initialCount));
}

ClusterId ConnectivityGraph::ParentCluster(ClusterId cluster) const {
    WRK_ASSERT(cluster < m_clusters.size(), "ask about a cluster of this model");
    return m_clusters[cluster].parent;
}

bool ConnectivityGraph::IsAnchoredCluster(ClusterId cluster) const {
    WRK_ASSERT(cluster < m_clusters.size(), "ask about a cluster of this model");
    return m_clusters[cluster].anchored;
}

// --- reference --------------------------------------------------------------------------------

std::vector<std::vector<uint32_t>> ConnectivityGraph::FullRecompute() const {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const uint32_t* offsets = m_graph->LinkOffsets().data();
    std::vector<uint32_t> component(PieceCount(), kNone); // one id per connected part, all clusters
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> queue;
    queue.reserve(PieceCount());
    // Breadth-first over live bonds from the pieces in `queue`, which already carry the id.
    const auto flood = [&](uint32_t id) {
        for (size_t head = 0; head < queue.size(); ++head) {
            const uint32_t p = queue[head];
            for (uint32_t l = offsets[p]; l < offsets[p + 1]; ++l) {
                const uint32_t neighbour = m_links[l];
                if ((neighbour & kDeadLink) || component[neighbour] != kNone) continue;
                WRK_ASSERT(m_pieceCluster[neighbour] == m_pieceCluster[p], "a live bond stays inside one cluster");
                component[neighbour] = id;
                queue.push_back(neighbour);
            }
        }
        sizes[id] = static_cast<uint32_t>(queue.size());
        queue.clear();
    };

    std::vector<std::vector<uint32_t>> result(m_clusters.size());
    std::vector<std::vector<uint32_t>> made;
    for (ClusterId c = 0; c < m_clusters.size(); ++c) {
        const Cluster& cluster = m_clusters[c];
        const auto first = static_cast<uint32_t>(sizes.size());
        if (cluster.anchored) { // the part the ground holds comes first, even when empty
            sizes.push_back(0);
            for (uint32_t p : cluster.pieces) {
                if (m_pieceState[p] & kAnchoredBit) {
                    component[p] = first;
                    queue.push_back(p);
                }
            }
            flood(first);
        }
        for (uint32_t p : cluster.pieces) { // the other parts, by increasing lowest piece
            if (component[p] != kNone) continue;
            const auto id = static_cast<uint32_t>(sizes.size());
            sizes.push_back(0);
            component[p] = id;
            queue.push_back(p);
            flood(id);
        }
        const auto count = static_cast<uint32_t>(sizes.size()) - first;
        if (count == 0) continue;
        uint32_t keeper = 0;
        if (!cluster.anchored) {
            for (uint32_t i = 1; i < count; ++i) {
                if (sizes[first + i] > sizes[first + keeper]) keeper = i; // the first of the biggest holds the lowest piece
            }
        }
        std::vector<std::vector<uint32_t>> parts(count);
        for (uint32_t i = 0; i < count; ++i) parts[i].reserve(sizes[first + i]);
        for (uint32_t p : cluster.pieces) parts[component[p] - first].push_back(p); // increasing
        for (uint32_t i = 0; i < count; ++i) {
            if (i == keeper) {
                result[c] = std::move(parts[i]);
            } else {
                made.push_back(std::move(parts[i]));
            }
        }
    }
    for (auto& part : made) result.push_back(std::move(part));
    return result;
}

} // namespace kits::fracture
