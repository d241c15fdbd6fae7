// The support analysis: what each piece holds up, and which piece is best broken first.
#include "kits/fracture/SupportAnalysis.h"

#include "kits/fracture/BondGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kits::fracture::SupportAnalysis;
using kits::fracture::RankSettings;
using kits::fracture::BondEnds;
using kits::fracture::BondGraph;
using kits::fracture::ConnectivityGraph;

// A table on one leg (0 on the ground, 1 above it, top 2-3-4 resting on 1 through 3) and, apart,
// a lamp post (5 on the ground, 6 on it).
ConnectivityGraph TableAndLamp() {
    const std::vector<glm::vec3> centroids = {{0, 0.5f, 0}, {0, 1.5f, 0}, {-1, 2.5f, 0}, {0, 2.5f, 0},
                                              {1, 2.5f, 0}, {3, 0.5f, 0}, {3, 1.5f, 0}};
    const std::vector<BondEnds> bonds = {{0, 1}, {1, 3}, {2, 3}, {3, 4}, {5, 6}};
    const std::vector<uint32_t> anchors = {0, 5};
    return ConnectivityGraph(BondGraph::FromLists(centroids, bonds, anchors));
}

TEST(SupportAnalysis, CountsWhatEachPieceHoldsUp) {
    ConnectivityGraph graph = TableAndLamp();
    SupportAnalysis targeting;
    targeting.Analyse(graph);
    const struct {
        uint32_t piece;
        uint32_t cutOff;
    } cases[] = {{0, 4}, {1, 3}, {2, 0}, {3, 2}, {4, 0}, {5, 1}, {6, 0}};
    for (const auto& c : cases) EXPECT_EQ(targeting.CutOff(c.piece), c.cutOff) << "piece " << c.piece;

    // With the leg's foot gone the leg's top holds nothing up any more: all of it has fallen.
    graph.BreakPiece(0);
    graph.Resolve();
    targeting.Analyse(graph);
    for (uint32_t p = 0; p < 5; ++p) EXPECT_EQ(targeting.CutOff(p), 0u) << "piece " << p;
    EXPECT_EQ(targeting.CutOff(5), 1u);
}

TEST(SupportAnalysis, ALastAnchorHoldsUpEverythingAboveIt) {
    // Three columns of three boxes on the ground, side by side; no single piece is a support
    // until two of the three feet are gone.
    ConnectivityGraph graph(BondGraph::Lattice({3, 3, 1}));
    SupportAnalysis targeting;
    targeting.Analyse(graph);
    for (uint32_t p = 0; p < 9; ++p) EXPECT_EQ(targeting.CutOff(p), 0u) << "piece " << p;
    graph.BreakPiece(0);
    graph.BreakPiece(1);
    graph.Resolve();
    targeting.Analyse(graph);
    EXPECT_EQ(targeting.CutOff(2), 6u); // pieces 3..8
    EXPECT_EQ(targeting.CutOff(5), 5u); // the last column's middle holds the other five
}

TEST(SupportAnalysis, PicksThePieceThatCutsOffTheMost) {
    ConnectivityGraph graph = TableAndLamp();
    SupportAnalysis targeting;
    targeting.Analyse(graph);
    const auto ranked = targeting.Rank(graph, RankSettings{}, std::nullopt);
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked[0].piece, 0u);
    EXPECT_EQ(ranked[0].cutOff, 4u);
    EXPECT_EQ(ranked[1].piece, 1u);

    // A cut below the share of the model that counts as a support is no better than any piece:
    // the lamp's foot (cut 1) is then worth as much as a lone piece, the leg's foot still more.
    RankSettings picky;
    picky.minCutShare = 0.5f; // at least 4 of the 7 pieces
    const auto strict = targeting.Rank(graph, picky, std::nullopt);
    EXPECT_EQ(strict[0].piece, 0u);
    EXPECT_FLOAT_EQ(strict[1].worth, strict.back().worth);
}

TEST(SupportAnalysis, AmongEqualPiecesTakesAnchorsThenTheNearestLowOne) {
    ConnectivityGraph graph(BondGraph::Lattice({3, 3, 1}));
    SupportAnalysis targeting;
    targeting.Analyse(graph);
    RankSettings settings;
    settings.damage = 60.0f; // two shots for every piece at 100
    const glm::vec3 nearRight = graph.Bonds().Centroids()[2];
    auto ranked = targeting.Rank(graph, settings, nearRight);
    ASSERT_EQ(ranked.size(), 9u);
    EXPECT_EQ(ranked[0].piece, 2u); // the foot next to the last target
    EXPECT_EQ(ranked[1].piece, 1u);
    EXPECT_EQ(ranked[2].piece, 0u);
    EXPECT_EQ(ranked[3].piece, 5u); // then the lowest of the rest, nearest first

    // Even when a piece above is much nearer, the feet come first.
    RankSettings nearFirst = settings;
    nearFirst.nearness = 2.0f;
    ranked = targeting.Rank(graph, nearFirst, graph.Bonds().Centroids()[5]);
    EXPECT_TRUE(graph.IsAnchored(ranked[0].piece)) << "piece " << ranked[0].piece;
    EXPECT_EQ(ranked[0].piece, 2u);

    // A piece one shot from breaking is worth twice an intact one, wherever it is.
    graph.DamagePiece(6, 50.0f);
    ranked = targeting.Rank(graph, settings, nearRight);
    EXPECT_EQ(ranked[0].piece, 6u);
}

} // namespace
