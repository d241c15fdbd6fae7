// The fracture kit's island search: one break resolved by the incremental search, against the full
// recomputation of the same model, on a 2,000-piece and a 100,000-piece lattice of boxes.
// Budgets: p99 of one resolve ≤ 20 µs on 2,000 pieces and ≤ 100 µs on 100,000, and at least ten
// times faster than the full recomputation. Every benchmark times single iterations itself and
// reports the median and the 99th percentile as counters (p50_us, p99_us); the full recomputation
// also reports how many times slower it was than the incremental resolve of the same kind.
//
// Islands: breaks that cut a piece of the model off whole, timed against the full recomputation of
// the very same state (taken first, without changing it), each reported apart:
//   BM_ResolveIsland/<pieces>/0  a small island: a 3 × 3 × 3 block at a random place on the top
//                                layer, its sides and bottom cut;
//   BM_ResolveIsland/<pieces>/1  a large island: every vertical bond between two layers at a
//                                random height in the middle half cut, the whole top falls.
// Counters: p50_us and p99_us of the resolve, full_p50_us of the recomputation, x_of_full_p50 (the
// resolve's median ÷ the recomputation's; goal ≤ 1.0 for large islands) and relabelled (share of
// the resolves that went past the search budget and labelled the cluster anew).
#include "kits/fracture/BondGraph.h"
#include "kits/fracture/ConnectivityGraph.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kits::fracture::BondGraph;
using kits::fracture::ConnectivityGraph;
using bench::Clock;
using bench::Since;

// Model size by benchmark argument: 20 × 20 × 5 (2,000 pieces) or 50 × 80 × 25 (100,000).
const std::shared_ptr<const BondGraph>& Lattice(int64_t pieces) {
    static const auto small = BondGraph::Lattice({20, 20, 5}, glm::vec3(0.5f));
    static const auto large = BondGraph::Lattice({50, 80, 25}, glm::vec3(0.5f));
    return pieces == 2000 ? small : large;
}

// Breaks between two resets of the model, so it stays close to whole.
constexpr int kBreaksPerReset = 200;

// Median of the incremental resolves already measured, by kind and model size.
std::map<std::string, double>& IncrementalMedians() {
    static std::map<std::string, double> medians;
    return medians;
}

struct Percentiles {
    double p50 = 0.0;
    double p99 = 0.0;
};

Percentiles Report(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty()) return {};
    std::sort(microseconds.begin(), microseconds.end());
    const Percentiles p{bench::Percentile(microseconds, 0.50), bench::Percentile(microseconds, 0.99)};
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["pieces"] = static_cast<double>(state.range(0));
    return p;
}

enum class Break { Bond, Piece };

// One random break of the kind at a piece of the main cluster (a whole model when it is empty).
void BreakSomething(ConnectivityGraph& graph, Break kind, std::mt19937& rng) {
    if (graph.ClusterPieces(kits::fracture::kMainCluster).empty()) graph.Reset();
    const auto main = graph.ClusterPieces(kits::fracture::kMainCluster);
    const uint32_t piece = main[std::uniform_int_distribution<size_t>(0, main.size() - 1)(rng)];
    if (kind == Break::Piece) {
        graph.BreakPiece(piece);
        return;
    }
    for (const kits::fracture::BondLink& link : graph.Bonds().Links(piece)) {
        if (graph.BreakBond(link.bond)) return;
    }
    graph.BreakPiece(piece); // no live bond left there: let the piece go instead
}

std::string Key(Break kind, int64_t pieces) { return (kind == Break::Bond ? "bond/" : "piece/") + std::to_string(pieces); }

void IncrementalResolve(benchmark::State& state, Break kind) {
    ConnectivityGraph graph(Lattice(state.range(0)));
    std::mt19937 rng(7);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    int breaks = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        BreakSomething(graph, kind, rng);
        const auto created = graph.Resolve();
        benchmark::DoNotOptimize(created.data());
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        if (++breaks == kBreaksPerReset) {
            graph.Reset();
            breaks = 0;
        }
    }
    IncrementalMedians()[Key(kind, state.range(0))] = Report(state, samples).p50;
}

void FullRecompute(benchmark::State& state, Break kind) {
    ConnectivityGraph graph(Lattice(state.range(0)));
    std::mt19937 rng(7);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    int breaks = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        BreakSomething(graph, kind, rng);
        const auto clusters = graph.FullRecompute();
        benchmark::DoNotOptimize(clusters.data());
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        graph.Resolve(); // keep the live state settled for the next break
        if (++breaks == kBreaksPerReset) {
            graph.Reset();
            breaks = 0;
        }
    }
    const Percentiles p = Report(state, samples);
    const auto incremental = IncrementalMedians().find(Key(kind, state.range(0)));
    if (incremental != IncrementalMedians().end() && incremental->second > 0.0) {
        state.counters["x_slower_p50"] = p.p50 / incremental->second;
    }
}

// The lattice's dimensions by piece count (see Lattice).
glm::uvec3 LatticeCounts(int64_t pieces) { return pieces == 2000 ? glm::uvec3(20, 20, 5) : glm::uvec3(50, 80, 25); }

// Cuts an island off the whole model (see the header); `large` picks the kind.
void CutIsland(ConnectivityGraph& graph, bool large, std::mt19937& rng) {
    const glm::uvec3 n = LatticeCounts(graph.PieceCount());
    const auto index = [&](uint32_t x, uint32_t y, uint32_t z) { return x + n.x * (y + n.y * z); };
    const auto cut = [&](uint32_t a, uint32_t b) {
        for (const kits::fracture::BondLink& link : graph.Bonds().Links(a)) {
            if (link.piece == b) graph.BreakBond(link.bond);
        }
    };
    const auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    if (large) {
        const uint32_t y = pick(n.y / 4, 3 * n.y / 4 - 1);
        for (uint32_t z = 0; z < n.z; ++z) {
            for (uint32_t x = 0; x < n.x; ++x) cut(index(x, y, z), index(x, y + 1, z));
        }
        return;
    }
    const uint32_t x0 = pick(0, n.x - 3), z0 = pick(0, n.z - 3), y0 = n.y - 3;
    for (uint32_t z = z0; z < z0 + 3; ++z) {
        for (uint32_t y = y0; y < n.y; ++y) {
            for (uint32_t x = x0; x < x0 + 3; ++x) {
                const uint32_t p = index(x, y, z);
                if (y == y0) cut(p, index(x, y - 1, z));
                if (x == x0 && x > 0) cut(p, index(x - 1, y, z));
                if (x == x0 + 2 && x + 1 < n.x) cut(p, index(x + 1, y, z));
                if (z == z0 && z > 0) cut(p, index(x, y, z - 1));
                if (z == z0 + 2 && z + 1 < n.z) cut(p, index(x, y, z + 1));
            }
        }
    }
}

void BM_ResolveIsland(benchmark::State& state) {
    const bool large = state.range(1) == 1;
    ConnectivityGraph graph(Lattice(state.range(0)));
    std::mt19937 rng(11);
    std::vector<double> resolve, full;
    const uint64_t relabelsBefore = graph.RelabelCount();
    for (auto _ : state) {
        graph.Reset();
        CutIsland(graph, large, rng);
        Clock::time_point start = Clock::now();
        const auto clusters = graph.FullRecompute();
        benchmark::DoNotOptimize(clusters.data());
        full.push_back(Since(start));
        start = Clock::now();
        const auto created = graph.Resolve();
        benchmark::DoNotOptimize(created.data());
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        resolve.push_back(us);
        if (created.empty()) state.SkipWithError("the cut broke nothing off");
    }
    const double relabels = static_cast<double>(graph.RelabelCount() - relabelsBefore);
    const Percentiles p = Report(state, resolve);
    std::sort(full.begin(), full.end());
    if (full.empty()) return;
    const double fullP50 = bench::Percentile(full, 0.5);
    state.counters["full_p50_us"] = fullP50;
    state.counters["x_of_full_p50"] = fullP50 > 0.0 ? p.p50 / fullP50 : 0.0;
    state.counters["relabelled"] = relabels / static_cast<double>(resolve.size());
}

void BM_ResolveAfterBondBreak(benchmark::State& state) { IncrementalResolve(state, Break::Bond); }
void BM_ResolveAfterPieceBreak(benchmark::State& state) { IncrementalResolve(state, Break::Piece); }
void BM_FullRecomputeAfterBondBreak(benchmark::State& state) { FullRecompute(state, Break::Bond); }
void BM_FullRecomputeAfterPieceBreak(benchmark::State& state) { FullRecompute(state, Break::Piece); }

BENCHMARK(BM_ResolveAfterBondBreak)->Arg(2000)->Arg(100000)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveAfterPieceBreak)->Arg(2000)->Arg(100000)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRecomputeAfterBondBreak)->Arg(2000)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRecomputeAfterBondBreak)->Arg(100000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRecomputeAfterPieceBreak)->Arg(2000)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRecomputeAfterPieceBreak)->Arg(100000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveIsland)->Args({2000, 0})->Args({2000, 1})->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveIsland)->Args({100000, 0})->Args({100000, 1})->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
