#pragma once
// The model's weakest supports, from its connectivity: what each piece holds up, and which pieces
// are best broken first (the autoplayer's choice of target).
//
// Support analysis. Over the main (anchored) cluster's live bonds, with the ground as one extra
// node joined to every live anchor, one depth-first walk from the ground (AnchorReach) finds for every piece how many other
// pieces lose their last path to the ground when that piece goes (the articulation points of the
// graph and the sizes of what hangs below them). A piece whose loss cuts nothing off counts 0.
//
// Ranking. Every piece of the main cluster is worth (1 + pieces it cuts off) ÷ (shots it still
// needs at the weapon's damage), where a cut smaller than minCutShare of the main cluster counts
// as none (a lamp or a merlon is no support worth a shot). Better worth first; among pieces of
// equal worth anchors first (a model comes loose only once its anchors go), then the lowest by
// height plus nearness × distance to the last target, so the pieces along the foot of a support
// are taken in a row and the sweep cuts a line before it moves on.
//
// Buffers are kept between calls: after the first call on a model, Analyse and Rank allocate
// nothing. Main thread only.

#include "kits/fracture/AnchorReach.h"
#include "kits/fracture/ConnectivityGraph.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kits::fracture {

class Connectivity;

// Debris in the line of sight faster than this (m/s) is on its way past; slower, it is in the way.
inline constexpr float kDebrisPassingSpeed = 0.5f;

struct RankSettings {
    float damage = 60.0f;     // health one shot takes from the piece it hits, > 0
    float nearness = 0.5f;    // m of height one metre of distance from the last target is worth
    float minCutShare = 0.05f; // of the main cluster's pieces
    uint32_t candidates = 32; // how many of the best pieces Rank orders and returns
};

struct RankedPiece {
    uint32_t piece = 0;
    uint32_t cutOff = 0; // other pieces that lose the ground with it
    float worth = 0.0f;  // (1 + cutOff) ÷ shots needed
};

class SupportAnalysis {
public:
    // Runs the support analysis on the graph's main cluster. Call again after the graph changed.
    void Analyse(const ConnectivityGraph& graph);
    // Pieces cut off by the loss of `piece` at the last Analyse (0 for pieces outside the main
    // cluster or not reached from the ground).
    uint32_t CutOff(uint32_t piece) const { return piece < m_cut.size() ? m_cut[piece] : 0u; }

    // The best `settings.candidates` pieces of the main cluster, best first (see the header); `near` is the last target's rest-frame
    // position, if any. Valid until the next Rank or Analyse. Needs Analyse on the same graph first.
    std::span<const RankedPiece> Rank(const ConnectivityGraph& graph, const RankSettings& settings, std::optional<glm::vec3> near);

private:
    AnchorReach m_reach; // the walk from the ground over the main cluster's live bonds
    std::vector<uint32_t> m_disc, m_low, m_size, m_cut; // by piece, at the last Analyse
    std::vector<RankedPiece> m_ranked;
    struct Key {
        float worth;
        bool anchored;
        float place; // height + nearness × distance, m
        uint32_t piece;
        uint32_t cutOff;
    };
    std::vector<Key> m_keys;
};

// The first of `ranked` (skipping pieces marked in `skipped`, one entry per piece) that a ray from
// `eye` reaches, or the model's piece in front of it when another piece of the main cluster hides
// it (shooting that opens the way), or the candidate itself when the ray meets a loose piece of the
// model that is still moving (falling debris passes; debris at rest blocks); none when every ray
// ends on something else.
std::optional<uint32_t> FirstInSight(const Connectivity& model, const glm::vec3& eye,
                                     std::span<const RankedPiece> ranked, std::span<const uint8_t> skipped);

} // namespace kits::fracture
