// The autoplayer's decision on the largest level model (the temple, 590 pieces):
//   BM_BotDecision_Temple   one new choice of target as the bot makes it after a break: the support
//                           analysis of the main cluster, the ranking, and the view rays that find
//                           the best candidate in sight. Every iteration follows a break, so each
//                           one re-analyses (frames without a break only keep their target).
//                           The breaks land on a copy of the model's graph; the rays meet the
//                           whole model's pieces.
//                           Goal: median ≤ 50 µs.
#include "kits/fracture/SupportAnalysis.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/RigidRoot.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_BotDecision_Temple(benchmark::State& state) {
    rt::App::Shutdown();
    rt::GameObject* go = rt::GameObject::Create("Temple");
    auto* root = go->AddComponent<kits::fracture::RigidRoot>();
    root->SetAsset(rt::Resources::Load<kits::fracture::FractureAsset>("Models/Model12"));
    auto* model = go->AddComponent<kits::fracture::Connectivity>();
    if (!model->Bind()) {
        state.SkipWithError("no temple model at Models/Model12");
        return;
    }
    rt::App::Step(1.0f / 60.0f); // the pieces' colliders join the world
    // Breaks happen on a copy of the model's graph: the scene (what the rays meet) stays whole.
    kits::fracture::ConnectivityGraph graph(model->Graph()->SharedBonds(), {model->pieceHealth()});
    const glm::vec3 eye(0.0f, 1.6f, -17.0f); // where the player stands
    kits::fracture::SupportAnalysis targeting;
    kits::fracture::RankSettings settings;
    std::vector<uint8_t> skipped(model->PieceCount(), 0);
    std::mt19937 random(7);
    std::vector<double> us;
    uint32_t chosen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (graph.ClusterPieces(kits::fracture::kMainCluster).size() < 400) graph.Reset();
        const auto main = graph.ClusterPieces(kits::fracture::kMainCluster);
        graph.BreakPiece(main[random() % main.size()]);
        graph.Resolve();
        state.ResumeTiming();
        const auto start = bench::Clock::now();
        targeting.Analyse(graph);
        const auto ranked = targeting.Rank(graph, settings, glm::vec3(0.0f));
        const std::optional<uint32_t> target = kits::fracture::FirstInSight(*model, eye, ranked, skipped);
        us.push_back(bench::Since(start));
        chosen += target.value_or(0);
    }
    benchmark::DoNotOptimize(chosen);
    state.counters["pieces"] = model->PieceCount();
    bench::ReportPercentiles(state, us);
    rt::App::Shutdown();
}
BENCHMARK(BM_BotDecision_Temple)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
