/*
 * Finds which pieces hold up the most of a model and picks one that a shot from a given point can
 * reach. Analyse walks the main cluster from the ground and fills the per-piece arrays, Rank turns
 * them into a short sorted list, and FirstInSight tries that list with rays. Rank reads both m_cut
 * and the walk's reached marks, so an outdated Analyse gives an outdated order.
 */
#include "kits/fracture/SupportAnalysis.h"

#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureShard.h"
#include "rt/core/GameObject.h"
#include "rt/physics/Queries.h"
#include "rt/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace kits::fracture {

void SupportAnalysis::Analyse(const ConnectivityGraph& graph) {
    const uint32_t n = graph.PieceCount();
    constexpr uint32_t ground = AnchorReach::kGround; // the extra node every live anchor is joined to
    m_disc.assign(n, 0);
    m_low.assign(n, 0);
    m_size.assign(n, 0);
    m_cut.assign(n, 0);
    const BondGraph& bonds = graph.Bonds();
    // An unanchored main cluster gives the walk no starting points, so every count stays 0.
    const bool anchored = graph.IsAnchoredCluster(kMainCluster);

    // Over the walk from the ground: discovery times, the earliest time each subtree reaches
    // back to, and the pieces each piece's loss cuts off.
    struct Supports {
        SupportAnalysis& t;
        const ConnectivityGraph& graph;
        uint32_t time = 1; // the ground's
        void Enter(uint32_t piece, uint32_t from) {
            // The ground holds time 1, so the first piece entered gets 2, and a low of 1 means a
            // way to the ground that avoids the parent.
            t.m_disc[piece] = t.m_low[piece] = ++time;
            t.m_size[piece] = 1;
            // An anchor met from another piece still reaches the ground through its own anchor.
            if (from != ground && graph.IsAnchored(piece)) t.m_low[piece] = 1;
        }
        void Met(uint32_t piece, uint32_t other) { t.m_low[piece] = std::min(t.m_low[piece], t.m_disc[other]); }
        void Leave(uint32_t piece, uint32_t from) {
            // The arrays are sized by piece and have no slot for the ground, so nothing is passed
            // up to it.
            if (from == ground) return;
            t.m_size[from] += t.m_size[piece];
            t.m_low[from] = std::min(t.m_low[from], t.m_low[piece]);
            // Equality counts too: a subtree that reaches back to `from` but no higher still falls
            // with it. In a chain anchor A (time 2), B (3), C (4), C leaves with low 4 >= 3, so B
            // cuts 1; B leaves with low 3 >= 2 and size 2, so A cuts 2.
            if (t.m_low[piece] >= t.m_disc[from]) t.m_cut[from] += t.m_size[piece];
        }
    };
    // The main cluster over its live bonds, the pieces broken out of it left out.
    struct MainCluster {
        const ConnectivityGraph& graph;
        bool In(uint32_t p) const { return graph.ClusterOf(p) == kMainCluster && graph.Health(p) > 0.0f; }
        bool Holds(uint32_t anchor) const { return graph.IsAnchored(anchor) && In(anchor); }
        std::span<const BondLink> Links(uint32_t piece) const { return graph.Bonds().Links(piece); }
        uint32_t Piece(const BondLink& link) const { return link.piece; }
        bool Counts(const BondLink& link) const { return graph.IsBondAlive(link.bond) && In(link.piece); }
    };
    m_reach.Walk(n, anchored ? bonds.Anchors() : std::span<const uint32_t>(), MainCluster{graph}, Supports{*this, graph});
}

std::span<const RankedPiece> SupportAnalysis::Rank(const ConnectivityGraph& graph, const RankSettings& settings,
                                                  std::optional<glm::vec3> near) {
    m_keys.clear();
    m_ranked.clear();
    const std::span<const glm::vec3> centroids = graph.Bonds().Centroids();
    const std::span<const uint32_t> main = graph.ClusterPieces(kMainCluster);
    // The floor keeps the division below finite when damage is zero or negative.
    const float damage = std::max(settings.damage, 1e-3f);
    // Rounded up: 30 pieces at a share of 0.05 give 1.5, so a cut must reach 2 to count.
    const auto minCut = static_cast<uint32_t>(std::ceil(settings.minCutShare * static_cast<float>(main.size())));
    for (uint32_t p : main) {
        const float health = graph.Health(p);
        if (health <= 0.0f || !m_reach.Reached(p)) continue;
        // The small slack stops rounding from adding a shot when health is a whole multiple of
        // damage. Health 100 at damage 60 takes 2 shots, and so does 120.
        const float shots = std::max(1.0f, std::ceil(health / damage - 1e-4f));
        const uint32_t cut = m_cut[p] >= std::max(minCut, 1u) ? m_cut[p] : 0u;
        const glm::vec3 c = centroids[p];
        const float distance = near ? glm::length(c - *near) : 0.0f;
        // Worth uses the filtered cut, while the last field keeps the raw count for the caller.
        // With nearness 0.5, a piece 1 m high and 4 m away has place 3 and loses to one 2 m high
        // and 1 m away, at 2.5.
        m_keys.push_back({static_cast<float>(1 + cut) / shots, graph.IsAnchored(p), c.y + settings.nearness * distance, p, m_cut[p]});
    }
    const auto better = [](const Key& a, const Key& b) {
        if (a.worth != b.worth) return a.worth > b.worth;
        if (a.anchored != b.anchored) return a.anchored;
        if (a.place != b.place) return a.place < b.place;
        // The piece index settles full ties, so the order does not depend on how the cluster lists
        // its pieces.
        return a.piece < b.piece;
    };
    const size_t count = std::min<size_t>(settings.candidates, m_keys.size());
    std::partial_sort(m_keys.begin(), m_keys.begin() + static_cast<std::ptrdiff_t>(count), m_keys.end(), better);
    for (size_t i = 0; i < count; ++i) m_ranked.push_back({m_keys[i].piece, m_keys[i].cutOff, m_keys[i].worth});
    return m_ranked;
}

std::optional<uint32_t> FirstInSight(const Connectivity& model, const glm::vec3& eye,
                                     std::span<const RankedPiece> ranked, std::span<const uint8_t> skipped) {
    const ConnectivityGraph* graph = model.Graph();
    if (!graph) return std::nullopt;
    const auto skip = [&](uint32_t p) { return p < skipped.size() && skipped[p] != 0; };
    for (const RankedPiece& c : ranked) {
        if (skip(c.piece)) continue;
        const rt::Transform* piece = model.PieceTransform(c.piece);
        if (!piece) continue;
        const glm::vec3 to = piece->position() - eye;
        const float distance = glm::length(to);
        // A direction cannot be formed reliably when the eye is practically at the piece's
        // position.
        if (distance < 1e-3f) continue;
        // The ray runs a metre past the piece's position, so a surface lying slightly behind that
        // point can still be hit.
        const auto hit = rt::physics::Raycast(eye, to / distance, distance + 1.0f);
        if (!hit || !hit->gameObject) continue;
        if (hit->gameObject.Get() == piece->gameObject()) return c.piece;
        const auto* shard = hit->gameObject->GetComponent<FractureShard>();
        // Scenery or another model's shard blocks this candidate, and the next one is tried.
        if (!shard || shard->owner() != &model) continue;
        if (graph->ClusterOf(shard->piece()) == kMainCluster) {
            if (!skip(shard->piece())) return shard->piece();
            continue;
        }
        // Debris of the model on its way down passes: the candidate stays the best one.
        if (hit->rigidbody && glm::length(hit->rigidbody->velocity()) > kDebrisPassingSpeed) return c.piece;
    }
    return std::nullopt;
}

} // namespace kits::fracture
