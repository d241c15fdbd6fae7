// The UI root (null renderer, the shipped alert template and settings):
//   BM_UiRootOpenPooledPopup    opening a pooled alert with the dim: the spawn from the pool, the
//                               registration and the show transition's first step (ShowPopup
//                               returns after it). Between iterations, untimed, the alert is
//                               closed and frames run until it is back in the pool. Percentiles in
//                               microseconds. Goal: median ≤ 500 µs.
//   BM_UiRootTransitionFrames   one show and one hide of a warm pooled alert (SCALE) with its dim.
//                               Counters: heap allocations of an idle frame with the alert shown
//                               (the runtime's own), and what a frame of a playing transition adds
//                               to that (median and most), and per transition in all (its first
//                               and last frames start and finish things). Goal: a playing
//                               transition adds no allocation per frame; the run fails when the
//                               median frame adds any.
#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Time.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include "AllocationCount.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::CountAllocations;
using bench::Since;
constexpr float kStep = 1.0f / 60.0f;

// A fresh runtime over the shipped assets with the UI root built; returns the alert template.
rt::GameObject* FreshUiRoot() {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::Screen::SetSize(720, 1280);
    rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
    rt::Resources::UnloadAll();
    ResourceCache::ResetForTests();
    M::MXMLProperty::ResetForTests();
    rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    rt::App::SetPlaying(true);
    M::MUIManager::instance();
    return M::MUIManager::GetUI("Alert");
}

void EndUiRoot() {
    rt::App::Shutdown();
    rt::App::SetPlaying(false);
    rt::render::RenderSystem::Uninstall();
}

void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) rt::App::Step(kStep);
}

// Opens and closes the popup until everything it touches has grown its tables.
void Warm(rt::GameObject* prefab, int cycles) {
    for (int i = 0; i < cycles; ++i) {
        M::MUIItem* item = M::MUIManager::instance()->ShowPopup(prefab, true, true);
        Run(0.4f);
        item->Close();
        Run(0.6f);
    }
}

void BM_UiRootOpenPooledPopup(benchmark::State& state) {
    rt::GameObject* prefab = FreshUiRoot();
    if (!prefab) {
        state.SkipWithError("no Alert template");
        EndUiRoot();
        return;
    }
    Warm(prefab, 3);
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        M::MUIItem* item = M::MUIManager::instance()->ShowPopup(prefab, true, true);
        const double us = Since(start);
        benchmark::DoNotOptimize(item);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        item->Close();
        Run(0.3f);
    }
    bench::ReportPercentiles(state, samples);
    EndUiRoot();
}

void BM_UiRootTransitionFrames(benchmark::State& state) {
    rt::GameObject* prefab = FreshUiRoot();
    if (!prefab) {
        state.SkipWithError("no Alert template");
        EndUiRoot();
        return;
    }
    Warm(prefab, 3);
    std::vector<double> transitionFrames, idleFrames, samples;
    uint64_t transitions = 0;
    auto frame = [&](std::vector<double>& counts) {
        uint64_t allocations = 0;
        const Clock::time_point start = Clock::now();
        {
            const CountAllocations count(allocations);
            rt::App::Step(kStep);
        }
        samples.push_back(Since(start));
        counts.push_back(static_cast<double>(allocations));
    };
    for (auto _ : state) {
        M::MUIItem* item = M::MUIManager::instance()->ShowPopup(prefab, true, true);
        while (item->state() != M::MUIItem::STATE::SHOW) frame(transitionFrames);
        // Let the dim's fade (0.5 s) end too, then the shown alert sits idle.
        Run(0.5f);
        for (int i = 0; i < 10; ++i) frame(idleFrames);
        M::MUIManager::instance()->Close(item);
        while (item->state() != M::MUIItem::STATE::REMOVED) frame(transitionFrames);
        Run(0.6f);
        transitions += 2;
        state.SetIterationTime(1e-6);
    }
    std::vector<double> idleSorted = idleFrames;
    std::sort(idleSorted.begin(), idleSorted.end());
    const double idle = bench::Percentile(idleSorted, 0.5);
    std::vector<double> added;
    double extra = 0.0;
    for (double n : transitionFrames) {
        added.push_back(n - idle);
        extra += n - idle;
    }
    std::sort(added.begin(), added.end());
    const double addedMedian = bench::Percentile(added, 0.5);
    state.counters["transition_frames"] = static_cast<double>(transitionFrames.size());
    state.counters["idle_allocs_per_frame"] = idle;
    state.counters["added_allocs_per_frame_p50"] = addedMedian;
    state.counters["added_allocs_per_frame_max"] = added.empty() ? 0.0 : added.back();
    state.counters["added_allocs_per_transition"] = extra / static_cast<double>(std::max<uint64_t>(1, transitions));
    bench::ReportPercentiles(state, samples);
    if (addedMedian > 0.0) {
        const std::string fault = "a playing transition adds " + std::to_string(addedMedian) + " heap allocations per frame";
        state.SkipWithError(fault.c_str());
    }
    EndUiRoot();
}

BENCHMARK(BM_UiRootOpenPooledPopup)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiRootTransitionFrames)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
