// The routine manager's budget: 1,000 registered routines stepped in one frame within 0.2 ms.
// The routines are a mix of what the UI runs: enumerator routines that wait one step at a time,
// timers that are not due yet, and flags that are not set. Each iteration is one whole frame of an
// otherwise empty scene, so the figure is an upper bound for the pass itself.
#include "BenchTiming.h"

#include "M/Routine/MCoroutineBool.h"
#include "M/Routine/MCoroutineManager.h"
#include "M/Routine/MCoroutineTime.h"
#include "M/Routine/MCoroutiner.h"
#include "rt/core/App.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

M::MEnumerator EveryStep(int* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

void BM_Frame1000RegisteredRoutines(benchmark::State& state) {
    rt::App::Shutdown();
    int counter = 0;
    std::vector<std::shared_ptr<M::IMCoroutine>> routines;
    for (int i = 0; i < 1000; ++i) {
        switch (i % 3) {
        case 0: routines.push_back(M::MCoroutiner::StartCoroutine(EveryStep(&counter))); break;
        case 1: routines.push_back(M::MCoroutineTime::StartCoroutine(1.0e6f)); break;
        default: routines.push_back(std::make_shared<M::MCoroutineBool>()->Start()); break;
        }
    }
    rt::App::Step(1.0f / 60.0f); // takes the routines in
    if (M::MCoroutineManager::TotalCount() != 1000) {
        state.SkipWithError("the manager does not hold 1000 routines");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        rt::App::Step(1.0f / 60.0f);
        us.push_back(bench::Since(start));
    }
    bench::ReportPercentiles(state, us);
    benchmark::DoNotOptimize(counter);
    for (auto& r : routines) r->Dispose();
    rt::App::Shutdown();
}
BENCHMARK(BM_Frame1000RegisteredRoutines)->Unit(benchmark::kMicrosecond);

// The same frame without routines, for comparison.
void BM_FrameWithoutRoutines(benchmark::State& state) {
    rt::App::Shutdown();
    rt::App::Step(1.0f / 60.0f);
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        rt::App::Step(1.0f / 60.0f);
        us.push_back(bench::Since(start));
    }
    bench::ReportPercentiles(state, us);
    rt::App::Shutdown();
}
BENCHMARK(BM_FrameWithoutRoutines)->Unit(benchmark::kMicrosecond);

} // namespace
