// The load rule's search after a pass that broke something: one FindOverloaded over the main
// cluster of a 600-piece (the largest level model's size) and a 2,000-piece lattice of boxes, a
// few pieces shot away since the last reset, as a model in play is. It runs only in a step in
// which the main cluster lost pieces, never in a step where nothing breaks.
// Budget: p99 ≤ 100 µs on 600 pieces and ≤ 400 µs on 2,000 (a 60 Hz frame is 16,700 µs).
// Counters: p50_us, p95_us, p99_us, max_us, hanging (mean pieces found hanging).
#include "kits/fracture/BondGraph.h"
#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/HangingLoad.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using kits::fracture::BondGraph;
using kits::fracture::ConnectivityGraph;
using kits::fracture::HangingLoad;

void BM_HangingLoad(benchmark::State& state) {
    const glm::uvec3 counts = state.range(0) == 600 ? glm::uvec3(12, 10, 5) : glm::uvec3(20, 20, 5);
    const auto bonds = BondGraph::Lattice(counts, glm::vec3(0.5f));
    ConnectivityGraph graph(bonds);
    const std::vector<float> masses(bonds->PieceCount(), 62.5f);
    const kits::fracture::HangingLoadSettings settings{500.0f, 9.81f, HangingLoad::SuggestedDropTolerance(*bonds)};
    HangingLoad load;
    std::mt19937 rng(11);
    std::vector<double> samples;
    double hanging = 0.0;
    int shots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++shots == 40) {
            graph.Reset();
            shots = 0;
        }
        const auto main = graph.ClusterPieces(kits::fracture::kMainCluster);
        if (!main.empty()) graph.BreakPiece(main[std::uniform_int_distribution<size_t>(0, main.size() - 1)(rng)]);
        graph.Resolve();
        state.ResumeTiming();
        const bench::Clock::time_point start = bench::Clock::now();
        const auto giving = load.FindOverloaded(graph, masses, settings);
        benchmark::DoNotOptimize(giving.data());
        const double us = bench::Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        hanging += static_cast<double>(load.Hanging().size());
    }
    bench::ReportPercentiles(state, samples);
    state.counters["hanging"] = samples.empty() ? 0.0 : hanging / static_cast<double>(samples.size());
}
BENCHMARK(BM_HangingLoad)->Arg(600)->Arg(2000)->UseManualTime()->Iterations(2000);

} // namespace
