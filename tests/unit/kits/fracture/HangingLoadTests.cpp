// The load rule on small lattices: what hangs from above is found, weighed against its top bonds,
// and only what is too heavy gives way; what stands on the ground through walls and beams is left.
#include "kits/fracture/HangingLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kits::fracture {
namespace {

// Lattice piece (x, y) of a 5 × 4 × 1 lattice of 1 m boxes.
constexpr uint32_t At(uint32_t x, uint32_t y) { return x + 5 * y; }

uint32_t BondBetween(const BondGraph& bonds, uint32_t a, uint32_t b) {
    for (const BondLink& link : bonds.Links(a)) {
        if (link.piece == b) return link.bond;
    }
    ADD_FAILURE() << "no bond between " << a << " and " << b;
    return 0;
}

struct Case {
    const char* name;
    bool portal;                       // columns at x = 0, 2, 4 under a lintel (else a full wall)
    std::vector<uint32_t> shot;        // pieces broken loose before the rule runs
    float strength;                    // N per bond; pieces weigh 1 kg under 10 m/s²
    std::vector<uint32_t> hanging;     // pieces found hanging, increasing
    std::vector<std::pair<uint32_t, uint32_t>> giving; // bonds that give way, as piece pairs
};

TEST(HangingLoad, WeighsWhatHangsFromAboveAgainstItsTopBonds) {
    const Case cases[] = {
        {"an intact portal stands, lintel and all", true, {}, 0.0f, {}, {}},
        {"a column whose foot is shot hangs from the lintel and comes loose", true, {At(2, 0)}, 10.0f,
         {At(2, 1), At(2, 2)}, {{At(2, 2), At(2, 3)}}},
        {"a hanging column its bond can hold stays", true, {At(2, 0)}, 25.0f, {At(2, 1), At(2, 2)}, {}},
        {"a weight exactly what the bond holds stays", true, {At(2, 0)}, 20.0f, {At(2, 1), At(2, 2)}, {}},
        {"an end column hangs; the beam over it stands on the next column", true, {At(4, 0)}, 10.0f,
         {At(4, 1), At(4, 2)}, {{At(4, 2), At(4, 3)}}},
        {"the wall above a hole stands on its sides", false, {At(2, 1)}, 0.0f, {}, {}},
        {"a wall cut at its foot but held at one side stands", false, {At(1, 0), At(2, 0), At(3, 0), At(4, 0)}, 0.0f, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bonds = BondGraph::Lattice({5, 4, 1});
        ConnectivityGraph graph(bonds);
        if (c.portal) {
            for (uint32_t x : {1u, 3u}) {
                for (uint32_t y = 0; y < 3; ++y) graph.BreakPiece(At(x, y));
            }
        }
        for (uint32_t p : c.shot) graph.BreakPiece(p);
        graph.Resolve();
        const std::vector<float> masses(bonds->PieceCount(), 1.0f);
        HangingLoad load;
        const std::span<const uint32_t> giving = load.FindOverloaded(graph, masses, {c.strength, 10.0f, 0.25f});
        EXPECT_EQ(std::vector<uint32_t>(load.Hanging().begin(), load.Hanging().end()), c.hanging);
        std::vector<uint32_t> expected;
        for (const auto& [a, b] : c.giving) expected.push_back(BondBetween(*bonds, a, b));
        EXPECT_EQ(std::vector<uint32_t>(giving.begin(), giving.end()), expected);
        for (uint32_t bond : giving) EXPECT_TRUE(graph.IsBondAlive(bond)) << "finding changes nothing";
    }
}

// Cut pieces are uneven: a path that dips a little on its way stands; one that goes down a
// column's length from its top does not.
TEST(HangingLoad, AStandingPathMayDipByTheToleranceOnly) {
    // Anchor 0 at 0.5 m; 1 beside it a little higher; 2 beside 1 a little lower than 1; 3 hangs
    // under 2 by a bond's length.
    const glm::vec3 centroids[] = {{0.0f, 0.5f, 0.0f}, {1.0f, 1.2f, 0.0f}, {2.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
    const BondEnds links[] = {{0, 1}, {1, 2}, {2, 3}};
    const uint32_t anchors[] = {0};
    const auto bonds = BondGraph::FromLists(centroids, links, anchors);
    const ConnectivityGraph graph(bonds);
    const std::vector<float> masses(4, 1.0f);
    HangingLoad load;
    load.FindOverloaded(graph, masses, {1000.0f, 10.0f, 0.3f});
    EXPECT_EQ(std::vector<uint32_t>(load.Hanging().begin(), load.Hanging().end()), std::vector<uint32_t>{3});
    load.FindOverloaded(graph, masses, {1000.0f, 10.0f, 0.1f});
    EXPECT_EQ(std::vector<uint32_t>(load.Hanging().begin(), load.Hanging().end()), (std::vector<uint32_t>{2, 3}));
    EXPECT_FLOAT_EQ(load.HeaviestLoadPerBond(), 20.0f);
}

} // namespace
} // namespace kits::fracture
