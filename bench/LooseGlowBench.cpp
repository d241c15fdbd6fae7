// The loose pieces' glow cooling over the shipped assets (null renderer):
//   BM_LooseGlowFrame/N   one frame step while N pieces that have just broken loose cool from the
//                         glow's hot look to their own (each a colour tween, then its own material
//                         back). Pieces are marked again, untimed, every second, so every timed
//                         frame is inside a fade. /0 is the same frame with nothing cooling.
//                         Goal: 500 cooling pieces add ≤ 0.5 ms to the median frame.
// Percentiles in microseconds.
#include "BenchTiming.h"
#include "GameBenchWorld.h"
#include "game/Control/ModelControl.h"
#include "game/Manager/LoadManager.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/render/Material.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshPrimitives.h"
#include "rt/render/MeshRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quarr::Control::ModelControl;

void BM_LooseGlowFrame(benchmark::State& state) {
    bench::GameBenchWorld::ResetRun();
    const fs::path data = fs::temp_directory_path() / ("wreckoning-bench-glow-" + std::to_string(::getpid()));
    bench::GameBenchWorld world(fs::path(WRECKONING_ASSET_DIR), data);
    if (!Quarr::Manager::LoadManager::instance()->m_glowMat) {
        state.SkipWithError("no glow material in the shipped assets");
        return;
    }
    const auto own = rt::Material::Create(rt::MaterialShader::Lit);
    const auto cube = rt::Primitives::Get(rt::PrimitiveType::Cube);
    const int count = static_cast<int>(state.range(0));
    std::vector<rt::GameObject*> pieces;
    const auto markAnew = [&] {
        for (rt::GameObject* piece : pieces) rt::Destroy(piece);
        pieces.clear();
        rt::App::Step(bench::kGameStep); // the old pieces go at the end of this frame
        for (int i = 0; i < count; ++i) {
            rt::GameObject* piece = rt::GameObject::Create("Piece");
            piece->AddComponent<rt::MeshFilter>()->SetMesh(cube);
            piece->AddComponent<rt::MeshRenderer>()->SetMaterial(own);
            pieces.push_back(piece);
            ModelControl::AddUnSards(piece->transform());
        }
    };
    constexpr int kFadeFrames = static_cast<int>(ModelControl::GlowFadeDuration * 60.0f) - 2;
    std::vector<double> us;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kFadeFrames == 0) {
            state.PauseTiming();
            markAnew();
            state.ResumeTiming();
        }
        const bench::Clock::time_point start = bench::Clock::now();
        rt::App::Step(bench::kGameStep);
        us.push_back(bench::Since(start));
    }
    bench::ReportPercentiles(state, us);
    for (rt::GameObject* piece : pieces) rt::Destroy(piece);
    rt::App::Step(bench::kGameStep);
}

} // namespace

BENCHMARK(BM_LooseGlowFrame)->Arg(0)->Arg(500)->Iterations(600)->Unit(benchmark::kMicrosecond);
