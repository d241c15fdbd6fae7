// The live connectivity of a model: after every break the incremental island search ends with
// exactly the clusters a full recomputation finds, integrity is per cluster and exact, the
// listener hears the documented order, and a loose cluster splits when it is damaged.
#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/FractureAsset.h"

#include "rt/core/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kits::fracture {
namespace {

using PieceLists = std::vector<std::vector<uint32_t>>;

PieceLists Clusters(const ConnectivityGraph& graph) {
    PieceLists lists;
    for (ClusterId c = 0; c < graph.ClusterCount(); ++c) {
        const auto pieces = graph.ClusterPieces(c);
        lists.emplace_back(pieces.begin(), pieces.end());
    }
    return lists;
}

uint32_t BondBetween(const BondGraph& graph, uint32_t a, uint32_t b) {
    for (const BondLink& link : graph.Links(a)) {
        if (link.piece == b) return link.bond;
    }
    ADD_FAILURE() << "no bond between pieces " << a << " and " << b;
    return 0;
}

// Every piece in exactly one cluster, lists increasing, live bonds inside one cluster, and the
// state a fixed point of the full recomputation.
void ExpectConsistent(const ConnectivityGraph& graph, const std::string& where) {
    std::vector<int> seen(graph.PieceCount(), 0);
    for (ClusterId c = 0; c < graph.ClusterCount(); ++c) {
        const auto pieces = graph.ClusterPieces(c);
        EXPECT_TRUE(std::is_sorted(pieces.begin(), pieces.end())) << where << ": cluster " << c;
        for (uint32_t p : pieces) {
            ++seen[p];
            EXPECT_EQ(graph.ClusterOf(p), c) << where << ": piece " << p;
        }
        if (c != kMainCluster) {
            EXPECT_FALSE(pieces.empty()) << where << ": loose cluster " << c << " is empty";
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(seen.size())) << where;
    uint32_t live = 0;
    for (uint32_t b = 0; b < graph.Bonds().BondCount(); ++b) {
        if (!graph.IsBondAlive(b)) continue;
        ++live;
        const BondEnds ends = graph.Bonds().Bonds()[b];
        EXPECT_EQ(graph.ClusterOf(ends.a), graph.ClusterOf(ends.b)) << where << ": live bond " << b;
    }
    EXPECT_EQ(live, graph.LiveBondCount()) << where;
    EXPECT_EQ(graph.FullRecompute(), Clusters(graph)) << where << ": not settled";
}

// Resolves and checks the result against the full recomputation taken just before.
void ResolveAndCompare(ConnectivityGraph& graph, const std::string& where) {
    const PieceLists expected = graph.FullRecompute();
    const uint32_t before = graph.ClusterCount();
    const auto created = graph.Resolve();
    ASSERT_EQ(Clusters(graph), expected) << where;
    ASSERT_EQ(created.size(), graph.ClusterCount() - before) << where;
    for (size_t i = 0; i < created.size(); ++i) EXPECT_EQ(created[i], before + i) << where;
    EXPECT_FALSE(graph.HasPendingBreaks()) << where;
    ExpectConsistent(graph, where);
}

// ----- Small procedural models -----

struct Model {
    std::vector<glm::vec3> centroids;
    std::vector<BondEnds> bonds;
    std::vector<uint32_t> anchors;
    std::shared_ptr<const BondGraph> Build() const { return BondGraph::FromLists(centroids, bonds, anchors); }
};

// Pieces 0..n-1 stacked upwards, piece 0 on the ground.
Model Column(uint32_t n) {
    Model m;
    for (uint32_t i = 0; i < n; ++i) m.centroids.emplace_back(0.0f, i + 0.5f, 0.0f);
    for (uint32_t i = 0; i + 1 < n; ++i) m.bonds.push_back({i, i + 1});
    m.anchors = {0};
    return m;
}

// Two pillars three high at x = 0 and x = 4 (pieces 0-2 and 3-5, bottoms anchored) under a deck of
// five (pieces 6-10, x = 0..4) resting on both pillar tops.
Model Bridge() {
    Model m;
    for (float x : {0.0f, 4.0f}) {
        for (int y = 0; y < 3; ++y) m.centroids.emplace_back(x, y + 0.5f, 0.0f);
    }
    for (int x = 0; x < 5; ++x) m.centroids.emplace_back(static_cast<float>(x), 3.5f, 0.0f);
    m.bonds = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {2, 6}, {5, 10}, {6, 7}, {7, 8}, {8, 9}, {9, 10}};
    m.anchors = {0, 3};
    return m;
}

// Nine stones on a half circle, 0 and 8 on the ground, 4 the keystone.
Model Arch() {
    Model m;
    for (uint32_t i = 0; i < 9; ++i) {
        const float angle = 3.14159265f * static_cast<float>(i) / 8.0f;
        m.centroids.emplace_back(-4.0f * std::cos(angle), 4.0f * std::sin(angle) + 0.5f, 0.0f);
        if (i + 1 < 9) m.bonds.push_back({i, i + 1});
    }
    m.anchors = {0, 8};
    return m;
}

// A wall of w × h bricks (one deep), the bottom row anchored; index x + w·y.
std::shared_ptr<const BondGraph> Wall(uint32_t w, uint32_t h) { return BondGraph::Lattice({w, h, 1}); }

struct Cut {
    enum Kind { Bond, Piece } kind;
    uint32_t a;
    uint32_t b; // the other end of a bond
};
Cut BondCut(uint32_t a, uint32_t b) { return {Cut::Bond, a, b}; }
Cut PieceCut(uint32_t p) { return {Cut::Piece, p, 0}; }

// Cuts every bond between a piece of the wall inside `region` and one outside.
std::vector<Cut> CutAround(uint32_t w, uint32_t h, const std::function<bool(uint32_t, uint32_t)>& region) {
    std::vector<Cut> cuts;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            if (x + 1 < w && region(x, y) != region(x + 1, y)) cuts.push_back(BondCut(x + w * y, x + 1 + w * y));
            if (y + 1 < h && region(x, y) != region(x, y + 1)) cuts.push_back(BondCut(x + w * y, x + w * (y + 1)));
        }
    }
    return cuts;
}

struct CutCase {
    std::string name;
    std::shared_ptr<const BondGraph> graph;
    std::vector<std::vector<Cut>> steps; // one Resolve after each step
    PieceLists expected;                 // every cluster at the end, by id
};

std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
    std::vector<uint32_t> v;
    for (uint32_t i = from; i < to; ++i) v.push_back(i);
    return v;
}

std::vector<CutCase> CutCases() {
    std::vector<CutCase> cases;
    cases.push_back({"column cut in the middle", Column(5).Build(), {{BondCut(1, 2)}}, {{0, 1}, {2, 3, 4}}});
    cases.push_back({"column loses its middle piece", Column(5).Build(), {{PieceCut(2)}}, {{0, 1}, {2}, {3, 4}}});
    cases.push_back({"column loses its anchor", Column(5).Build(), {{PieceCut(0)}}, {{}, {0}, {1, 2, 3, 4}}});
    cases.push_back({"column cut twice in one step", Column(5).Build(), {{BondCut(3, 4), BondCut(1, 2)}},
                     {{0, 1}, {2, 3}, {4}}});
    cases.push_back({"column cut top then bottom", Column(5).Build(), {{BondCut(3, 4)}, {BondCut(0, 1)}},
                     {{0}, {4}, {1, 2, 3}}});
    cases.push_back({"column bond broken twice", Column(5).Build(), {{BondCut(2, 3), BondCut(2, 3)}, {BondCut(2, 3)}},
                     {{0, 1, 2}, {3, 4}}});

    // 6 × 5 wall. Above the diagonal y > x nothing touches the ground.
    {
        const auto upperLeft = [](uint32_t x, uint32_t y) { return y > x; };
        PieceLists expected(2);
        for (uint32_t y = 0; y < 5; ++y) {
            for (uint32_t x = 0; x < 6; ++x) expected[upperLeft(x, y) ? 1 : 0].push_back(x + 6 * y);
        }
        std::sort(expected[1].begin(), expected[1].end());
        cases.push_back({"wall cut along the diagonal", Wall(6, 5), {CutAround(6, 5, upperLeft)}, expected});
    }
    {
        // The diagonal corner y − x ≥ 2 comes off; the cut is made one bond per step.
        const auto corner = [](uint32_t x, uint32_t y) { return y >= x + 2; };
        std::vector<std::vector<Cut>> steps;
        for (const Cut& cut : CutAround(6, 5, corner)) steps.push_back({cut});
        PieceLists expected(2);
        for (uint32_t p = 0; p < 30; ++p) expected[corner(p % 6, p / 6) ? 1 : 0].push_back(p);
        cases.push_back({"wall corner cut bond by bond", Wall(6, 5), steps, expected});
    }
    {
        // A block cut out of the middle falls; the wall around it stands.
        const auto core = [](uint32_t x, uint32_t y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3; };
        cases.push_back({"wall core cut out", Wall(6, 5), {CutAround(6, 5, core)},
                         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29},
                          {14, 15, 20, 21}}});
    }

    cases.push_back({"bridge cut at one pillar", Bridge().Build(), {{BondCut(1, 2)}}, {Range(0, 11)}});
    cases.push_back({"bridge cut at both pillars", Bridge().Build(), {{BondCut(1, 2)}, {BondCut(4, 5)}},
                     {{0, 1, 3, 4}, {2, 5, 6, 7, 8, 9, 10}}});
    cases.push_back({"bridge deck cut then pillar", Bridge().Build(), {{BondCut(8, 9)}, {BondCut(0, 1)}},
                     {{0, 3, 4, 5, 9, 10}, {1, 2, 6, 7, 8}}});
    cases.push_back({"bridge loses both pillar bases", Bridge().Build(), {{PieceCut(0), PieceCut(3)}},
                     {{}, {0}, {1, 2, 4, 5, 6, 7, 8, 9, 10}, {3}}});

    cases.push_back({"arch loses its keystone", Arch().Build(), {{PieceCut(4)}}, {{0, 1, 2, 3, 5, 6, 7, 8}, {4}}});
    cases.push_back({"arch cut on both sides of the top", Arch().Build(), {{BondCut(2, 3), BondCut(5, 6)}},
                     {{0, 1, 2, 6, 7, 8}, {3, 4, 5}}});
    cases.push_back({"arch cut at a foot and the top", Arch().Build(), {{BondCut(0, 1)}, {BondCut(4, 5)}},
                     {{0, 5, 6, 7, 8}, {1, 2, 3, 4}}});
    cases.push_back({"arch cut at a foot only", Arch().Build(), {{BondCut(7, 8)}}, {Range(0, 9)}});
    return cases;
}

TEST(Connectivity, CutPatternsMatchTheFullRecomputationAfterEveryStep) {
    for (const CutCase& c : CutCases()) {
        SCOPED_TRACE(c.name);
        ConnectivityGraph graph(c.graph);
        ExpectConsistent(graph, c.name + ", untouched");
        for (size_t s = 0; s < c.steps.size(); ++s) {
            for (const Cut& cut : c.steps[s]) {
                if (cut.kind == Cut::Bond) {
                    graph.BreakBond(BondBetween(*c.graph, cut.a, cut.b));
                } else {
                    graph.BreakPiece(cut.a);
                }
            }
            ResolveAndCompare(graph, c.name + ", step " + std::to_string(s));
        }
        EXPECT_EQ(Clusters(graph), c.expected);
    }
}

// Breaks every bond that crosses the plane through `at` with normal `n` within `reach` of `at`:
// a local slice that cuts off parts of every size.
void Slice(ConnectivityGraph& graph, glm::vec3 at, glm::vec3 n, float reach) {
    const BondGraph& bonds = graph.Bonds();
    for (uint32_t b = 0; b < bonds.BondCount(); ++b) {
        const glm::vec3 pa = bonds.Centroids()[bonds.Bonds()[b].a];
        const glm::vec3 pb = bonds.Centroids()[bonds.Bonds()[b].b];
        const bool crosses = (glm::dot(pa - at, n) < 0.0f) != (glm::dot(pb - at, n) < 0.0f);
        if (crosses && glm::length(0.5f * (pa + pb) - at) < reach) graph.BreakBond(b);
    }
}

// What the random runs went through, so the tests can show they split more than single pieces.
struct Coverage {
    int partsOfSeveralPieces = 0;     // new clusters of more than one piece
    int partsFromLooseClusters = 0;   // new clusters split off a loose cluster
    int searchedPasses = 0;           // passes that made clusters by the island search alone
    int relabelledPasses = 0;         // passes in which a search ran over budget
};

// Random bond breaks, piece breaks, blasts and slices, one to four before each Resolve.
void RandomCuts(const std::shared_ptr<const BondGraph>& bonds, uint32_t seed, int steps, Coverage& coverage, uint32_t budgetFloor = 128) {
    std::mt19937 rng(seed);
    const auto below = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); };
    const auto unit = [&] { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng); };
    ConnectivityGraph graph(bonds, ConnectivitySettings{.pieceHealth = 10.0f, .searchBudgetFloor = budgetFloor});
    ExpectConsistent(graph, "untouched");
    for (int step = 0; step < steps; ++step) {
        const uint32_t operations = 1 + below(4);
        for (uint32_t i = 0; i < operations; ++i) {
            const uint32_t kind = below(10);
            const ClusterId cluster = below(graph.ClusterCount());
            const auto pieces = graph.ClusterPieces(cluster);
            if (pieces.empty()) continue;
            const glm::vec3 at = bonds->Centroids()[pieces[below(static_cast<uint32_t>(pieces.size()))]];
            if (kind < 4 && bonds->BondCount() > 0) {
                graph.BreakBond(below(bonds->BondCount()));
            } else if (kind < 6) {
                graph.BreakPiece(below(graph.PieceCount()));
            } else if (kind < 8) {
                const DamageSettings blast{.radius = 0.2f + 0.1f * static_cast<float>(below(10)),
                                           .amount = static_cast<float>(below(30)),
                                           .falloff = below(2) ? DamageFalloff::Flat : DamageFalloff::Linear};
                graph.ApplyDamage(cluster, at, blast);
            } else {
                Slice(graph, at, glm::vec3(unit(), unit(), unit()), 0.5f + 0.25f * static_cast<float>(below(10)));
            }
        }
        const uint32_t before = graph.ClusterCount();
        const uint64_t relabels = graph.RelabelCount();
        ResolveAndCompare(graph, "seed " + std::to_string(seed) + ", step " + std::to_string(step));
        if (::testing::Test::HasFatalFailure()) return;
        if (graph.RelabelCount() != relabels) {
            ++coverage.relabelledPasses;
        } else if (graph.ClusterCount() != before) {
            ++coverage.searchedPasses;
        }
        for (ClusterId c = before; c < graph.ClusterCount(); ++c) {
            if (graph.ClusterPieces(c).size() > 1) ++coverage.partsOfSeveralPieces;
            if (graph.ParentCluster(c) != kMainCluster) ++coverage.partsFromLooseClusters;
        }
    }
}

TEST(Connectivity, RandomCutsOnRealModelsMatchTheFullRecomputation) {
    for (const char* name : {"Models/Model01", "Models/Model07", "Models/Model12"}) {
        const auto asset = rt::Resources::Load<FractureAsset>(name);
        ASSERT_TRUE(asset) << name;
        const auto bonds = BondGraph::FromAsset(*asset);
        Coverage coverage;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            RandomCuts(bonds, seed, 30, coverage);
            if (HasFatalFailure()) return;
        }
        EXPECT_GE(coverage.partsOfSeveralPieces, 20) << name;
        EXPECT_GE(coverage.partsFromLooseClusters, 10) << name;
    }
}

TEST(Connectivity, RandomCutsOnALatticeMatchTheFullRecomputation) {
    const auto bonds = BondGraph::Lattice({7, 6, 4}, glm::vec3(0.5f));
    Coverage coverage;
    for (uint32_t seed = 100; seed < 140; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomCuts(bonds, seed, 40, coverage, 0); // no floor: a small model goes both ways
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(coverage.partsOfSeveralPieces, 50);
    EXPECT_GE(coverage.partsFromLooseClusters, 50);
    EXPECT_GE(coverage.searchedPasses, 50);
    EXPECT_GE(coverage.relabelledPasses, 50);
}

// Cuts every vertical bond between layers y and y + 1 of an nx × ny × nz lattice.
void CutLayer(ConnectivityGraph& graph, glm::uvec3 n, uint32_t y) {
    const auto index = [&](uint32_t x, uint32_t yy, uint32_t z) { return x + n.x * (yy + n.y * z); };
    for (uint32_t z = 0; z < n.z; ++z) {
        for (uint32_t x = 0; x < n.x; ++x) graph.BreakBond(BondBetween(graph.Bonds(), index(x, y, z), index(x, y + 1, z)));
    }
}

TEST(Connectivity, ALargeIslandGoesPastTheSearchBudgetAndIsLabelledAnewWithTheSameResult) {
    const glm::uvec3 n(8, 8, 8);
    const auto index = [&](uint32_t x, uint32_t y, uint32_t z) { return x + n.x * (y + n.y * z); };
    ConnectivityGraph graph(BondGraph::Lattice(n, glm::vec3(0.5f)), ConnectivitySettings{.searchBudgetFloor = 0});
    // One bond at the top: the search walks one path down and stays within budget.
    graph.BreakBond(BondBetween(graph.Bonds(), index(0, 7, 0), index(1, 7, 0)));
    ResolveAndCompare(graph, "one bond");
    EXPECT_EQ(graph.RelabelCount(), 0u);

    // The top half falls: the search would walk all 256 pieces of it, far past the budget.
    CutLayer(graph, n, 3);
    ResolveAndCompare(graph, "top half");
    EXPECT_EQ(graph.RelabelCount(), 1u);
    ASSERT_EQ(graph.ClusterCount(), 2u);
    EXPECT_EQ(graph.ClusterPieces(1).size(), 256u);

    // The fallen half cut in two equal quarters: the one holding the lowest piece stays.
    CutLayer(graph, n, 5);
    ResolveAndCompare(graph, "fallen half halved");
    EXPECT_EQ(graph.RelabelCount(), 2u);
    ASSERT_EQ(graph.ClusterCount(), 3u);
    EXPECT_EQ(graph.ClusterPieces(1).front(), index(0, 4, 0));
    EXPECT_EQ(graph.ClusterPieces(2).front(), index(0, 6, 0));
    EXPECT_EQ(graph.ParentCluster(2), 1u);
}

// ----- Integrity -----

TEST(Connectivity, IntegrityIsExactWhenTheRatioIsWhole) {
    struct Case {
        uint32_t pieces, kept;
        float integrity;
    };
    // 3 of 20 as (3 / 20) × 100 in floats gives 15.000001.
    for (const Case c : {Case{20, 3, 15.0f}, Case{200, 30, 15.0f}, Case{580, 87, 15.0f}, Case{8, 4, 50.0f},
                         Case{7, 7, 100.0f}, Case{3, 1, 100.0f / 3.0f}}) {
        ConnectivityGraph graph(Column(c.pieces).Build());
        if (c.kept < c.pieces) graph.BreakBond(c.kept - 1); // bond i joins pieces i and i + 1
        graph.Resolve();
        EXPECT_EQ(graph.Integrity(kMainCluster), c.integrity) << c.kept << " of " << c.pieces;
    }
}

TEST(Connectivity, IntegrityIsPerClusterAndThreeClustersAverageToFifty) {
    ConnectivityGraph whole(Column(4).Build());
    ConnectivityGraph half(Column(4).Build());
    ConnectivityGraph none(Column(4).Build());
    half.BreakBond(1);
    none.BreakPiece(0);
    for (ConnectivityGraph* g : {&whole, &half, &none}) g->Resolve();
    const float integrities[] = {whole.Integrity(kMainCluster), half.Integrity(kMainCluster), none.Integrity(kMainCluster)};
    EXPECT_EQ(integrities[0], 100.0f);
    EXPECT_EQ(integrities[1], 50.0f);
    EXPECT_EQ(integrities[2], 0.0f);
    EXPECT_EQ((integrities[0] + integrities[1] + integrities[2]) / (3 * 100) * 100.0f, 50.0f);
    // The broken-off halves start whole.
    EXPECT_EQ(half.Integrity(1), 100.0f);
    EXPECT_EQ(half.InitialPieceCount(1), 2u);
    EXPECT_EQ(none.InitialPieceCount(kMainCluster), 4u);
}

// ----- Listener -----

class RecordingListener : public ConnectivityListener {
public:
    explicit RecordingListener(ConnectivityGraph& graph) : m_graph(graph) { graph.SetListener(this); }
    ~RecordingListener() override { m_graph.SetListener(nullptr); }

    void OnPieceBrokeLoose(uint32_t piece) override {
        const ClusterId from = m_graph.ClusterOf(piece);
        const auto pieces = m_graph.ClusterPieces(from);
        const bool stillThere = std::binary_search(pieces.begin(), pieces.end(), piece);
        record.push_back("loose " + std::to_string(piece) + " from " + std::to_string(from) + (stillThere ? "" : " (gone)"));
    }
    void OnClusterCreated(ClusterId cluster) override {
        std::string text = "created " + std::to_string(cluster) + ":";
        for (uint32_t p : m_graph.ClusterPieces(cluster)) {
            text += " " + std::to_string(p);
            if (m_graph.ClusterOf(p) != cluster) text += "(elsewhere)";
        }
        record.push_back(text);
        if (onCreated) onCreated(cluster);
    }

    std::vector<std::string> record;
    std::function<void(ClusterId)> onCreated;

private:
    ConnectivityGraph& m_graph;
};

// A fork: 0 on the ground, branches 0-1-3 and 0-2-4.
Model Fork() {
    Model m;
    m.centroids = {{0, 0.5f, 0}, {-1, 1.5f, 0}, {1, 1.5f, 0}, {-1, 2.5f, 0}, {1, 2.5f, 0}};
    m.bonds = {{0, 1}, {0, 2}, {1, 3}, {2, 4}};
    m.anchors = {0};
    return m;
}

TEST(Connectivity, ListenerHearsPiecesLastFirstBeforeTheyLeaveThenTheNewClusters) {
    const auto bonds = Fork().Build();
    ConnectivityGraph graph(bonds);
    RecordingListener listener(graph);
    graph.BreakBond(BondBetween(*bonds, 0, 2));
    graph.BreakBond(BondBetween(*bonds, 0, 1));
    graph.Resolve();
    EXPECT_EQ(listener.record, (std::vector<std::string>{"loose 4 from 0", "loose 3 from 0", "loose 2 from 0",
                                                         "loose 1 from 0", "created 1: 1 3", "created 2: 2 4"}));
}

TEST(Connectivity, BreaksFromACallbackWaitForTheNextResolve) {
    const auto bonds = Fork().Build();
    ConnectivityGraph graph(bonds);
    RecordingListener listener(graph);
    listener.onCreated = [&](ClusterId cluster) {
        if (cluster == 1) graph.BreakBond(BondBetween(*bonds, 1, 3));
    };
    graph.BreakBond(BondBetween(*bonds, 0, 1));
    graph.Resolve();
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 2, 4}, {1, 3}}));
    EXPECT_TRUE(graph.HasPendingBreaks());
    listener.record.clear();
    graph.Resolve();
    // Two single pieces: the one with the lower index stays.
    EXPECT_EQ(listener.record, (std::vector<std::string>{"loose 3 from 1", "created 2: 3"}));
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 2, 4}, {1}, {3}}));
    EXPECT_EQ(graph.ParentCluster(2), 1u);
}

TEST(Connectivity, ListenerHearsClustersLosingPiecesInIdOrder) {
    // A column of six cut above its ground piece: 1..5 fall as cluster 1.
    const auto bonds = Column(6).Build();
    ConnectivityGraph graph(bonds);
    graph.BreakBond(BondBetween(*bonds, 0, 1)); // {1..5} falls
    graph.Resolve();
    RecordingListener listener(graph);
    graph.BreakBond(BondBetween(*bonds, 2, 3)); // loose cluster splits: {3, 4, 5} is the bigger part
    graph.BreakPiece(0);                        // the main cluster loses its only piece
    graph.Resolve();
    EXPECT_EQ(listener.record, (std::vector<std::string>{"loose 0 from 0", "loose 2 from 1", "loose 1 from 1",
                                                         "created 2: 0", "created 3: 1 2"}));
    EXPECT_EQ(Clusters(graph), (PieceLists{{}, {3, 4, 5}, {0}, {1, 2}}));
}

// ----- Damage -----

TEST(Connectivity, DamageFallsOffWithDistanceOrIsFlat) {
    struct Case {
        DamageFalloff falloff;
        float health[4];
    };
    // Centroids 0, 1, 2 and 3 m from the point; radius 2, amount 10.
    for (const Case c : {Case{DamageFalloff::Linear, {90.0f, 95.0f, 100.0f, 100.0f}},
                         Case{DamageFalloff::Flat, {90.0f, 90.0f, 90.0f, 100.0f}}}) {
        ConnectivityGraph graph(BondGraph::Lattice({4, 1, 1}));
        EXPECT_EQ(graph.ApplyDamage(kMainCluster, {0.5f, 0.5f, 0.5f}, {.radius = 2.0f, .amount = 10.0f, .falloff = c.falloff}), 0u);
        for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(graph.Health(p), c.health[p]) << "piece " << p;
        EXPECT_FALSE(graph.HasPendingBreaks());
    }
}

TEST(Connectivity, APieceAtZeroHealthBreaksLooseOnce) {
    const auto bonds = Column(3).Build();
    ConnectivityGraph graph(bonds, ConnectivitySettings{.pieceHealth = 5.0f});
    EXPECT_FALSE(graph.DamagePiece(1, 4.0f));
    EXPECT_EQ(graph.Health(1), 1.0f);
    EXPECT_TRUE(graph.DamagePiece(1, 4.0f));
    EXPECT_EQ(graph.Health(1), 0.0f);
    EXPECT_FALSE(graph.DamagePiece(1, 4.0f));
    EXPECT_EQ(graph.LiveBondCount(), 0u);
    graph.Resolve();
    EXPECT_EQ(Clusters(graph), (PieceLists{{0}, {1}, {2}}));
    graph.Reset();
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 1, 2}}));
    EXPECT_EQ(graph.Health(1), 5.0f);
    EXPECT_EQ(graph.LiveBondCount(), 2u);
}

TEST(Connectivity, ADamagedLooseClusterSplitsAndTheBiggestPartStays) {
    // 5 × 3 wall; cutting it off its bottom row drops the upper 5 × 2 as one cluster.
    const auto bonds = Wall(5, 3);
    ConnectivityGraph graph(bonds);
    for (uint32_t x = 0; x < 5; ++x) graph.BreakBond(BondBetween(*bonds, x, x + 5));
    ResolveAndCompare(graph, "cut off the ground");
    ASSERT_EQ(graph.ClusterCount(), 2u);
    EXPECT_EQ(Clusters(graph)[1], (std::vector<uint32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

    // Smash the middle column (7 and 12): two halves of four remain, the one with piece 5 stays.
    RecordingListener listener(graph);
    EXPECT_EQ(graph.ApplyDamage(1, {2.5f, 2.0f, 0.5f}, {.radius = 0.6f, .amount = 1000.0f, .falloff = DamageFalloff::Flat}), 2u);
    ResolveAndCompare(graph, "smashed");
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 1, 2, 3, 4}, {5, 6, 10, 11}, {7}, {8, 9, 13, 14}, {12}}));
    EXPECT_EQ(graph.Integrity(1), 40.0f);
    for (ClusterId c = 2; c < 5; ++c) EXPECT_EQ(graph.ParentCluster(c), 1u);
    EXPECT_EQ(listener.record.size(), 6u + 3u);
    EXPECT_EQ(listener.record.front(), "loose 14 from 1");
}

TEST(Connectivity, ALooseClusterKeepsItsBiggestPartEvenWhenFoundFirst) {
    // A loose column 1..5 cut at 1-2 and 4-5: {2, 3, 4} stays, though it is neither the first part
    // the search closes ({1}) nor the part left over ({5}).
    const auto bonds = Column(6).Build();
    ConnectivityGraph graph(bonds);
    graph.BreakBond(BondBetween(*bonds, 0, 1));
    graph.Resolve();
    graph.BreakBond(BondBetween(*bonds, 4, 5));
    graph.BreakBond(BondBetween(*bonds, 1, 2));
    ResolveAndCompare(graph, "two cuts");
    EXPECT_EQ(Clusters(graph), (PieceLists{{0}, {2, 3, 4}, {1}, {5}}));
}

// ----- Models without a hold on the ground -----

TEST(Connectivity, AModelWithoutAnchorsSplitsLikeALooseCluster) {
    Model chain = Column(4);
    chain.anchors.clear();
    ConnectivityGraph graph(chain.Build());
    EXPECT_FALSE(graph.IsAnchoredCluster(kMainCluster));
    graph.BreakBond(1);
    ResolveAndCompare(graph, "chain cut");
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 1}, {2, 3}}));
}

TEST(Connectivity, PiecesTheGroundNeverHeldLeaveAtTheFirstResolve) {
    Model m;
    m.centroids.assign(5, glm::vec3(0.0f));
    m.bonds = {{0, 1}, {2, 3}};
    m.anchors = {0};
    ConnectivityGraph graph(m.Build());
    EXPECT_TRUE(graph.HasPendingBreaks());
    ResolveAndCompare(graph, "first");
    EXPECT_EQ(Clusters(graph), (PieceLists{{0, 1}, {2, 3}, {4}}));
    EXPECT_EQ(graph.Integrity(kMainCluster), 40.0f);
}

} // namespace
} // namespace kits::fracture
