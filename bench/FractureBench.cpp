// The fracture kit's island search: one break resolved by the incremental search, against the full
// recomputation of the same model, on a 2,000-piece and a 100,000-piece lattice of boxes.
// Budgets: p99 of one resolve ≤ 20 µs on 2,000 pieces and ≤ 100 µs on 100,000, and at least ten
// times faster than the full recomputation. Every benchmark times single iterations itself and
// reports the median and the 99th percentile as counters (p50_us, p99_us); the full recomputation
// also reports how many times slower it was than the incremental resolve of the same kind.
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

} // namespace
