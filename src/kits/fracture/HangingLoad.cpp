/*
 * Finds the bonds that carry more hanging weight than they can hold. FindOverloaded first spreads
 * from the main cluster's anchored pieces to mark what stands, then floods the remaining pieces
 * into groups and weighs each against its live bonds to standing pieces. The graph is only read,
 * so breaking the bonds is left to the caller. The work buffers are members reused between calls,
 * and the returned span views one of them, so it holds until the next call.
 */
#include "kits/fracture/HangingLoad.h"

#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kits::fracture {

// Averages over the whole bond graph, broken bonds included, as no alive state is consulted; gives
// 0 when there are no bonds.
float HangingLoad::MeanBondLength(const BondGraph& bonds) {
    const std::span<const glm::vec3> centroids = bonds.Centroids();
    double sum = 0.0;
    for (const BondEnds& b : bonds.Bonds()) sum += glm::distance(centroids[b.a], centroids[b.b]);
    return bonds.BondCount() == 0 ? 0.0f : static_cast<float>(sum / bonds.BondCount());
}

std::span<const uint32_t> HangingLoad::FindOverloaded(const ConnectivityGraph& graph, std::span<const float> masses,
                                                      const HangingLoadSettings& settings) {
    WRK_ASSERT(masses.size() == graph.PieceCount(), "give one mass per piece of the graph");
    WRK_ASSERT(settings.bondStrength >= 0.0f && settings.gravity > 0.0f && settings.dropTolerance >= 0.0f,
               "a load rule needs a strength and a tolerance that are not negative and a positive gravity");
    m_hanging.clear();
    m_overloaded.clear();
    m_heaviest = 0.0f;
    if (!graph.IsAnchoredCluster(kMainCluster)) return {};
    const BondGraph& bonds = graph.Bonds();
    const std::span<const glm::vec3> centroids = bonds.Centroids();
    const std::span<const uint32_t> main = graph.ClusterPieces(kMainCluster);
    constexpr float kUnreached = std::numeric_limits<float>::infinity();
    m_peak.assign(graph.PieceCount(), kUnreached);

    // Standing pieces: the smallest peak any admissible path from an anchor reaches them with. A
    // lower peak admits every step a higher one does, so settling pieces in increasing peak order
    // (as shortest paths settle by distance) finds every standing piece once.
    const auto later = std::greater<std::pair<float, uint32_t>>();
    m_heap.clear();
    for (uint32_t p : main) {
        if (!graph.IsAnchored(p)) continue;
        m_peak[p] = centroids[p].y;
        m_heap.emplace_back(centroids[p].y, p);
    }
    // The greater-than order puts the lowest peak at the front; each push and pop must use the
    // same comparator.
    std::make_heap(m_heap.begin(), m_heap.end(), later);
    while (!m_heap.empty()) {
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        const auto [peak, p] = m_heap.back();
        m_heap.pop_back();
        if (peak > m_peak[p]) continue; // settled already with a lower peak
        for (const BondLink& link : bonds.Links(p)) {
            if (!graph.IsBondAlive(link.bond)) continue;
            const float y = centroids[link.piece].y;
            // The drop is measured from the highest point of the path, not from the previous
            // piece, so small steps down add up. With peak 3.0 and tolerance 0.5, a piece at 2.6
            // is reached and keeps peak 3.0, while one at 2.4 is not.
            if (y < peak - settings.dropTolerance) continue;
            const float next = std::max(peak, y);
            if (next >= m_peak[link.piece]) continue;
            m_peak[link.piece] = next;
            m_heap.emplace_back(next, link.piece);
            std::push_heap(m_heap.begin(), m_heap.end(), later);
        }
    }
    for (uint32_t p : main) {
        if (m_peak[p] == kUnreached) m_hanging.push_back(p);
    }
    if (m_hanging.empty()) return {};

    // Groups of hanging pieces, each weighed against its top bonds.
    if (m_group.size() < graph.PieceCount()) m_group.assign(graph.PieceCount(), 0);
    // Stamps keep rising across calls so that m_group needs no clearing each time. A call uses at
    // most one per piece; if that could overflow, numbering restarts from zero.
    if (m_stamp > std::numeric_limits<uint32_t>::max() - graph.PieceCount()) {
        std::fill(m_group.begin(), m_group.end(), 0u);
        m_stamp = 0;
    }
    const uint32_t base = m_stamp;
    for (uint32_t seed : m_hanging) {
        // Stamps above base were given in this call: with base 12 the first group gets 13, and a
        // leftover 9 counts as ungrouped.
        if (m_group[seed] > base) continue;
        const uint32_t stamp = ++m_stamp;
        m_group[seed] = stamp;
        m_stack.assign(1, seed);
        m_members.clear();
        m_topBonds.clear();
        double mass = 0.0;
        while (!m_stack.empty()) {
            const uint32_t p = m_stack.back();
            m_stack.pop_back();
            m_members.push_back(p);
            mass += masses[p];
            for (const BondLink& link : bonds.Links(p)) {
                if (!graph.IsBondAlive(link.bond)) continue;
                if (m_peak[link.piece] != kUnreached) {
                    m_topBonds.push_back(link.bond);
                } else if (m_group[link.piece] != stamp) {
                    m_group[link.piece] = stamp;
                    m_stack.push_back(link.piece);
                }
            }
        }
        const double weight = mass * settings.gravity;
        // A group without top bonds reports its whole weight, which also avoids dividing by zero.
        const double perBond = m_topBonds.empty() ? weight : weight / static_cast<double>(m_topBonds.size());
        m_heaviest = std::max(m_heaviest, static_cast<float>(perBond));
        // A group's top bonds share the load and fail together. For 30 kg at gravity 10 the weight
        // is 300: two bonds of strength 100 hold 200 and are overloaded, while two of 150 just
        // hold.
        if (weight > static_cast<double>(settings.bondStrength) * static_cast<double>(m_topBonds.size())) {
            m_overloaded.insert(m_overloaded.end(), m_topBonds.begin(), m_topBonds.end());
        }
    }
    // Sorting makes the result ascend by bond index, whatever order the flood met them in, and
    // lets unique drop repeats.
    std::sort(m_overloaded.begin(), m_overloaded.end());
    m_overloaded.erase(std::unique(m_overloaded.begin(), m_overloaded.end()), m_overloaded.end());
    return m_overloaded;
}

} // namespace kits::fracture
