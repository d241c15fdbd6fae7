#pragma once
// HangingLoad: the load rule of an anchored model — what hangs from above gives way when it is
// too heavy for the bonds it hangs from.
//
// Standing and hanging. A piece of the anchored main cluster stands when a path of live bonds
// leads to it from an anchor along which the height (centroid y, model frame) never falls more
// than `dropTolerance` below the highest piece passed so far: it rests on the ground directly, or
// through a wall, a beam (bonds across), an arch or the rim of a hole. Every other piece of the
// main cluster hangs: it reaches the ground only through a path that first goes down from above
// (a column whose foot was shot away, hanging from its lintel).
//
// Giving way. Each connected group of hanging pieces (over live bonds) hangs from its top bonds:
// the live bonds joining it to standing pieces. When its weight (mass × gravity, N) is more than
// bondStrength × its top bonds, every top bond breaks, and the group comes loose at the next
// ConnectivityGraph::Resolve. A group light enough for its bonds stays (a chip under a lintel).
//
// Cost: one search over the main cluster, O(n log n) in its pieces, run only after a pass that
// broke something; allocates nothing once the buffers have grown. Main thread only.

#include "kits/fracture/ConnectivityGraph.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kits::fracture {

struct HangingLoadSettings {
    float bondStrength = 0.0f;  // N one bond holds; ≥ 0 (0: nothing may hang)
    float gravity = 9.81f;      // m/s², > 0
    float dropTolerance = 0.1f; // m a standing path may fall below its highest piece, ≥ 0
};

class HangingLoad {
public:
    // The bonds of `graph` that give way under the groups hanging from them now (see the header),
    // increasing; empty when the main cluster is not anchored or nothing is too heavy. `masses`
    // holds one mass per piece, kg. Changes nothing; the span is valid until the next call.
    std::span<const uint32_t> FindOverloaded(const ConnectivityGraph& graph, std::span<const float> masses,
                                             const HangingLoadSettings& settings);

    // The pieces the last FindOverloaded found hanging (in any group, heavy or not), increasing.
    std::span<const uint32_t> Hanging() const { return m_hanging; }
    // The largest weight per top bond (N) of the groups the last FindOverloaded found hanging,
    // heavy or not; 0 when none hangs. What a bond strength must pass for all of them to stay.
    float HeaviestLoadPerBond() const { return m_heaviest; }

    // The mean length of the graph's bonds (centroid to centroid), m; 0 without bonds.
    static float MeanBondLength(const BondGraph& bonds);
    // kToleranceBonds mean bond lengths, m: a drop tolerance that lets a standing path run
    // across a wall over the unevenness of cut pieces, but not down a column.
    static constexpr float kToleranceBonds = 1.0f;
    static float SuggestedDropTolerance(const BondGraph& bonds) { return kToleranceBonds * MeanBondLength(bonds); }

private:
    std::vector<float> m_peak;                       // by piece; +inf: not reached
    std::vector<std::pair<float, uint32_t>> m_heap;  // (peak, piece), smallest peak on top
    std::vector<uint32_t> m_hanging;
    std::vector<uint32_t> m_group;  // by piece: group stamp
    std::vector<uint32_t> m_stack;
    std::vector<uint32_t> m_members;
    std::vector<uint32_t> m_topBonds;
    std::vector<uint32_t> m_overloaded;
    uint32_t m_stamp = 0;
    float m_heaviest = 0.0f;
};

} // namespace kits::fracture
