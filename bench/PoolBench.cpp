// Object pool: cost of handing out and taking back a pooled copy (one Spawn + one Recycle per
// iteration), the path every shot, shell and particle effect takes. Budget: 1 µs per pair.
#include "M/Pool/MObjectPool.h"
#include "rt/core/App.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchSpinner : public rt::Behaviour {
public:
    float speed = 90.0f;
    int enables = 0;
    void OnEnable() override { ++enables; }
    void Reflect(rt::FieldVisitor& v) override { v("speed", speed); }
};
RT_REGISTER_COMPONENT(BenchSpinner, "Bench.Pool.Spinner");

class BenchMarker : public rt::Component {
public:
    int32_t value = 0;
    void Reflect(rt::FieldVisitor& v) override { v("value", value); }
};
RT_REGISTER_COMPONENT(BenchMarker, "Bench.Pool.Marker");

constexpr const char* kShell = R"({"name": "Shell",
  "transform": {"position": [0, 1, 0]},
  "components": [{"type": "Bench.Pool.Spinner", "fields": {"speed": 180}},
                 {"type": "Bench.Pool.Marker", "fields": {"value": 3}}]})";

// A fresh runtime with one small template; the frame is stepped now and then outside the timing
// so the runtime's per-frame bookkeeping (update-list compaction) stays as in a running game.
struct PoolWorld {
    std::shared_ptr<rt::Prefab> shell;
    rt::GameObject* holder = nullptr;
    PoolWorld() {
        rt::App::Shutdown();
        shell = rt::LoadTemplate(kShell, "bench-shell.json");
        holder = rt::GameObject::Create("Holder");
        holder->transform()->SetPosition({0, 0, 5});
    }
    ~PoolWorld() {
        rt::App::Shutdown();
        shell.reset();
    }
};

constexpr int64_t kFrameEvery = 4096;

void StepOutsideTiming(benchmark::State& state) {
    state.PauseTiming();
    rt::App::Step(1.0f / 60.0f);
    state.ResumeTiming();
}

void BM_PoolSpawnRecycle(benchmark::State& state) {
    PoolWorld world;
    rt::GameObject* templ = world.shell->root();
    MObjectPool::CreatePool(templ, 1);
    int64_t i = 0;
    for (auto _ : state) {
        rt::GameObject* copy = MObjectPool::Spawn(templ);
        benchmark::DoNotOptimize(copy);
        MObjectPool::Recycle(copy);
        if (++i % kFrameEvery == 0) StepOutsideTiming(state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolSpawnRecycle);

void BM_PoolSpawnRecycleUnderParent(benchmark::State& state) {
    PoolWorld world;
    rt::GameObject* templ = world.shell->root();
    MObjectPool::CreatePool(templ, 1);
    rt::Transform* parent = world.holder->transform();
    int64_t i = 0;
    for (auto _ : state) {
        rt::GameObject* copy = MObjectPool::Spawn(templ, parent);
        benchmark::DoNotOptimize(copy);
        MObjectPool::Recycle(copy);
        if (++i % kFrameEvery == 0) StepOutsideTiming(state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolSpawnRecycleUnderParent);

// A burst: `range(0)` copies out, then all back; time per spawn+recycle pair.
void BM_PoolBurst(benchmark::State& state) {
    PoolWorld world;
    rt::GameObject* templ = world.shell->root();
    const int count = static_cast<int>(state.range(0));
    MObjectPool::CreatePool(templ, count);
    std::vector<rt::GameObject*> out(static_cast<size_t>(count));
    for (auto _ : state) {
        for (auto& copy : out) copy = MObjectPool::Spawn(templ);
        for (rt::GameObject* copy : out) MObjectPool::Recycle(copy);
        StepOutsideTiming(state);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PoolBurst)->Arg(64)->Arg(512);

} // namespace
