// The bond graph: lattices come out as documented, lists are normalised, and every piece's links
// lead towards the ground first.
#include "kits/fracture/BondGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace kits::fracture {
namespace {

// Builds small graphs with Lattice and FromLists and compares counts, bond ends, anchors, link
// order and ground distances with values worked out by hand. Lattice pieces are numbered x first,
// then y, then z. A ground distance counts bonds to the nearest anchor, not metres.
TEST(BondGraph, LatticeHasFaceBondsAndAnchorsOnTheGround) {
    const auto graph = BondGraph::Lattice({3, 4, 2}, {1.0f, 0.5f, 2.0f});
    ASSERT_EQ(graph->PieceCount(), 24u);
    // x-bonds 2·4·2, y-bonds 3·3·2, z-bonds 3·4·1.
    EXPECT_EQ(graph->BondCount(), 16u + 18u + 12u);
    EXPECT_EQ(graph->Anchors().size(), 6u);
    // Dividing by the x count drops x, and the remainder by the y count drops z: anchor 14 gives
    // 14 / 3 = 4, then 4 % 4 = 0.
    for (uint32_t a : graph->Anchors()) EXPECT_EQ((a / 3) % 4, 0u) << "anchor " << a << " is not in the lowest layer";
    // Piece (2, 3, 1): index 2 + 3·(3 + 4·1) = 23.
    EXPECT_EQ(graph->Centroids()[23], glm::vec3(2.5f, 1.75f, 3.0f));
    EXPECT_EQ(graph->AnchorDistance(23), 3u);
    EXPECT_EQ(graph->AnchorDistance(1), 0u);
}

TEST(BondGraph, LinksListTheNeighbourNearestTheGroundLast) {
    const auto graph = BondGraph::Lattice({3, 5, 1});
    for (uint32_t p = 0; p < graph->PieceCount(); ++p) {
        const auto links = graph->Links(p);
        // Sideways neighbours have equal distances, so ties must pass; only a step away from the
        // ground fails.
        for (size_t i = 1; i < links.size(); ++i) {
            EXPECT_GE(graph->AnchorDistance(links[i - 1].piece), graph->AnchorDistance(links[i].piece)) << "piece " << p;
        }
        for (const BondLink& link : links) {
            const BondEnds ends = graph->Bonds()[link.bond];
            EXPECT_TRUE((ends.a == p && ends.b == link.piece) || (ends.b == p && ends.a == link.piece));
        }
    }
    // Piece (1, 2): links to (1, 3), then (0, 2) and (2, 2), then (1, 1).
    const auto links = graph->Links(1 + 3 * 2);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].piece, 10u);
    // The four distances are 3, 2, 2, 1; the tie between 6 and 8 comes out lower index first.
    EXPECT_EQ(links[1].piece, 6u);
    EXPECT_EQ(links[2].piece, 8u);
    EXPECT_EQ(links[3].piece, 4u);
}

TEST(BondGraph, ListsKeepBondIndicesAndOrderTheirEnds) {
    const std::vector<glm::vec3> centroids(4, glm::vec3(0.0f));
    const std::vector<BondEnds> bonds = {{2, 1}, {0, 1}, {3, 2}};
    const std::vector<uint32_t> anchors = {3, 0};
    const auto graph = BondGraph::FromLists(centroids, bonds, anchors);
    // Bond 0 went in as {2, 1}: its ends are swapped, but it keeps its slot, so callers' bond
    // indices stay valid.
    EXPECT_EQ(graph->Bonds()[0].a, 1u);
    EXPECT_EQ(graph->Bonds()[0].b, 2u);
    EXPECT_EQ(graph->Bonds()[2].a, 2u);
    EXPECT_EQ((std::vector<uint32_t>(graph->Anchors().begin(), graph->Anchors().end())), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(graph->AnchorDistance(1), 1u);
    // Piece 2 is two bonds from anchor 0 but one from anchor 3, and the nearer one counts.
    EXPECT_EQ(graph->AnchorDistance(2), 1u);
}

TEST(BondGraph, PiecesWithoutAPathToTheGroundAreUnreachable) {
    const std::vector<glm::vec3> centroids(3, glm::vec3(0.0f));
    const std::vector<BondEnds> bonds = {{1, 2}};
    const std::vector<uint32_t> anchors = {0};
    const auto graph = BondGraph::FromLists(centroids, bonds, anchors);
    // Pieces 1 and 2 hold each other, but no bond leads to anchor 0.
    EXPECT_EQ(graph->AnchorDistance(1), BondGraph::kUnreachable);
    EXPECT_EQ(graph->AnchorDistance(2), BondGraph::kUnreachable);
}

} // namespace
} // namespace kits::fracture
