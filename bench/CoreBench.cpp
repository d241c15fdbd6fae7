// The runtime core's budgets: a frame with many behaviours, Instantiate of a big template, and
// many tasks resumed in one frame.
#include "kits/task/Awaiters.h"
#include "kits/task/Task.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The body stays empty so that a frame over many of these measures what the runtime spends
// reaching each behaviour, not work done inside it.
class EmptyUpdate : public rt::Behaviour {
public:
    void Update() override {}
};
RT_REGISTER_COMPONENT(EmptyUpdate, "Bench.EmptyUpdate");

class Linked : public rt::Behaviour {
public:
    rt::Ref<rt::GameObject> other;
    float value = 0.0f;
    // The names given here must match the keys under "fields" in the JSON that MakeBigTemplate
    // writes.
    void Reflect(rt::FieldVisitor& v) override {
        v("other", other);
        v("value", value);
    }
};
RT_REGISTER_COMPONENT(Linked, "Bench.Linked");

void BM_FrameWith10kEmptyUpdates(benchmark::State& state) {
    rt::App::Shutdown();
    for (int i = 0; i < 10000; ++i) rt::GameObject::Create("b")->AddComponent<EmptyUpdate>();
    // Runs before the loop so that first-frame work stays out of the measured steps.
    rt::App::Step(1.0f / 60.0f); // starts everything
    for (auto _ : state) rt::App::Step(1.0f / 60.0f);
    rt::App::Shutdown();
}
BENCHMARK(BM_FrameWith10kEmptyUpdates)->Unit(benchmark::kMicrosecond);

// A template of 1,000 objects: a root with 999 children, each child's component pointing at
// another object of the tree (1,000 internal references).
std::shared_ptr<rt::Prefab> MakeBigTemplate() {
    // The root refers forward to the last child, o999, while child i refers back to o(i-1): n1
    // points at the root o0, n2 at o1. Together the 1,000 references form one ring through the
    // whole tree.
    std::string json = R"({"name": "Root", "id": "o0", "components": [{"type": "Linked", "fields": {"other": "#o999"}}], "children": [)";
    for (int i = 1; i < 1000; ++i) {
        if (i > 1) json += ",";
        json += R"({"name": "n)" + std::to_string(i) + R"(", "id": "o)" + std::to_string(i) +
                R"(", "components": [{"type": "Linked", "fields": {"other": "#o)" + std::to_string(i - 1) +
                R"(", "value": 1.5}}]})";
    }
    json += "]}";
    return rt::LoadTemplate(json, "bench.json");
}

void BM_Instantiate1000ObjectsWith1000References(benchmark::State& state) {
    rt::App::Shutdown();
    auto prefab = MakeBigTemplate();
    if (!prefab) {
        state.SkipWithError("template failed to load");
        return;
    }
    for (auto _ : state) {
        rt::GameObject* clone = rt::Instantiate(*prefab);
        benchmark::DoNotOptimize(clone);
        // Only Instantiate is timed; removing the clone and stepping a frame happen with the clock
        // stopped, so clones don't pile up between iterations.
        state.PauseTiming();
        rt::Destroy(clone);
        rt::App::Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    prefab.reset();
    rt::App::Shutdown();
}
BENCHMARK(BM_Instantiate1000ObjectsWith1000References)->Unit(benchmark::kMicrosecond);

// Loops without end, adding one per resumption, so a task stops only by being cancelled or
// destroyed. `counter` is a raw pointer and must outlive the task.
kits::task::Task<> WaitFrames(int* counter) {
    for (;;) {
        co_await kits::task::NextFrame();
        ++*counter;
    }
}

void BM_Resume10kTasksInOneFrame(benchmark::State& state) {
    rt::App::Shutdown();
    // Declared before `tasks`, so it is destroyed after them and their pointers to it stay valid.
    int counter = 0;
    std::vector<kits::task::Task<>> tasks;
    tasks.reserve(10000);
    for (int i = 0; i < 10000; ++i) tasks.push_back(WaitFrames(&counter));
    rt::App::Step(1.0f / 60.0f);
    for (auto _ : state) rt::App::Step(1.0f / 60.0f); // the task phase resumes all 10,000
    benchmark::DoNotOptimize(counter);
    rt::App::Shutdown(); // cancels the tasks
    tasks.clear();
}
BENCHMARK(BM_Resume10kTasksInOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
