// Physics costs per fixed step and per query (medians of 5 repetitions):
//   BM_PhysicsIdleStep_StaticBoxes    one step with 2,000 static boxes and nothing moving
//   BM_PhysicsIdleStep_SleepingBoxes  one step with 2,000 dynamic boxes, all asleep
//   BM_PhysicsRaycast_2000Boxes       one closest-hit ray cast into a field of 2,000 boxes
//   BM_PhysicsStep_500FallingHulls    one step while 500 convex hulls fall and pile on a ground
//   BM_PhysicsStep_ShrinkingDebris    one step while 400 loose pieces (a body each) shrink away
//                                     beside a model of 1,500 static pieces, as after a collapse
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Transform.h"
#include "rt/physics/BoxCollider.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Queries.h"
#include "rt/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace ph = rt::physics;
constexpr float kStep = 1.0f / 60.0f;

// A 2,000-box field: 50 × 40 boxes, 2 m apart, on three heights.
std::vector<rt::GameObject*> BoxField(bool dynamic) {
    std::vector<rt::GameObject*> boxes;
    for (int i = 0; i < 2000; ++i) {
        rt::GameObject* go = rt::GameObject::Create("Box");
        go->transform()->SetPosition({static_cast<float>(i % 50) * 2.0f, static_cast<float>(i % 3) * 2.0f + 1.0f,
                                      static_cast<float>(i / 50) * 2.0f});
        go->AddComponent<ph::BoxCollider>();
        if (dynamic) go->AddComponent<ph::Rigidbody>();
        boxes.push_back(go);
    }
    return boxes;
}

void BM_PhysicsIdleStep_StaticBoxes(benchmark::State& state) {
    rt::App::Shutdown();
    BoxField(false);
    ph::PhysicsWorld& world = ph::PhysicsWorld::Get();
    world.Step(kStep);
    for (auto _ : state) world.Step(kStep);
    state.counters["bodies"] = static_cast<double>(world.BodyCount());
    rt::App::Shutdown();
}
BENCHMARK(BM_PhysicsIdleStep_StaticBoxes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PhysicsIdleStep_SleepingBoxes(benchmark::State& state) {
    rt::App::Shutdown();
    for (rt::GameObject* go : BoxField(true)) go->GetComponent<ph::Rigidbody>()->Sleep();
    ph::PhysicsWorld& world = ph::PhysicsWorld::Get();
    world.Step(kStep);
    for (auto _ : state) world.Step(kStep);
    state.counters["awake"] = static_cast<double>(world.AwakeDynamicBodyCount());
    rt::App::Shutdown();
}
BENCHMARK(BM_PhysicsIdleStep_SleepingBoxes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PhysicsRaycast_2000Boxes(benchmark::State& state) {
    rt::App::Shutdown();
    BoxField(false);
    ph::PhysicsWorld::Get().Step(kStep);
    rt::Random::Seed(1);
    // Rays from above the field towards random points on it, as a gun's aim would sweep it.
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;
    for (int i = 0; i < 1024; ++i) {
        const glm::vec3 from{rt::Random::Range(0.0f, 100.0f), 30.0f, rt::Random::Range(-20.0f, 0.0f)};
        const glm::vec3 to{rt::Random::Range(0.0f, 100.0f), 0.0f, rt::Random::Range(0.0f, 80.0f)};
        rays.emplace_back(from, to - from);
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& ray = rays[i++ & 1023];
        const auto hit = ph::Raycast(ray.first, ray.second, 200.0f);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    rt::App::Shutdown();
}
BENCHMARK(BM_PhysicsRaycast_2000Boxes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PhysicsStep_500FallingHulls(benchmark::State& state) {
    rt::App::Shutdown();
    rt::Random::Seed(2);
    rt::GameObject* ground = rt::GameObject::Create("Ground");
    ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<ph::BoxCollider>()->SetSize({60.0f, 1.0f, 60.0f});

    // Shard-like hulls of 12 random points in a 0.6 m box, in a 10 × 10 × 5 lattice above the ground.
    std::vector<rt::GameObject*> hulls;
    std::vector<glm::vec3> starts;
    for (int i = 0; i < 500; ++i) {
        std::vector<glm::vec3> points;
        for (int p = 0; p < 12; ++p) {
            points.push_back({rt::Random::Range(-0.3f, 0.3f), rt::Random::Range(-0.3f, 0.3f), rt::Random::Range(-0.3f, 0.3f)});
        }
        rt::GameObject* go = rt::GameObject::Create("Shard");
        const glm::vec3 start{static_cast<float>(i % 10) * 0.9f - 4.5f, 1.0f + static_cast<float>(i / 100) * 0.9f,
                              static_cast<float>((i / 10) % 10) * 0.9f - 4.5f};
        go->transform()->SetPosition(start);
        go->AddComponent<ph::ConvexHullCollider>()->SetPoints(points);
        go->AddComponent<ph::Rigidbody>();
        hulls.push_back(go);
        starts.push_back(start);
    }
    ph::PhysicsWorld& world = ph::PhysicsWorld::Get();
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 240 == 0) {
            // Four seconds in, the pile has settled: drop it again.
            state.PauseTiming();
            for (size_t i = 0; i < hulls.size(); ++i) {
                hulls[i]->transform()->SetPosition(starts[i]);
                hulls[i]->transform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
                auto* rb = hulls[i]->GetComponent<ph::Rigidbody>();
                rb->SetVelocity(glm::vec3(0.0f));
                rb->SetAngularVelocity(glm::vec3(0.0f));
            }
            state.ResumeTiming();
        }
        world.Step(kStep);
    }
    state.counters["awake"] = static_cast<double>(world.AwakeDynamicBodyCount());
    rt::App::Shutdown();
}
BENCHMARK(BM_PhysicsStep_500FallingHulls)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);


// A model of 1,500 static pieces (a 30 × 50 wall of cubes) and 400 loose pieces of it lying in
// front, each a body of one hull on a child object; every step all of them shrink a little (the
// loose look's shrinking), and every 120 steps they are full size again.
void BM_PhysicsStep_ShrinkingDebris(benchmark::State& state) {
    rt::App::Shutdown();
    rt::GameObject* ground = rt::GameObject::Create("Ground");
    ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<ph::BoxCollider>()->SetSize({80.0f, 1.0f, 80.0f});
    std::vector<glm::vec3> cube;
    for (int i = 0; i < 8; ++i) cube.push_back({i & 1 ? 0.25f : -0.25f, i & 2 ? 0.25f : -0.25f, i & 4 ? 0.25f : -0.25f});
    rt::GameObject* model = rt::GameObject::Create("Model");
    for (int i = 0; i < 1500; ++i) {
        rt::GameObject* piece = rt::GameObject::Create("Piece", model->transform());
        piece->transform()->SetLocalPosition({static_cast<float>(i % 50) * 0.5f - 12.5f, static_cast<float>(i / 50) * 0.5f + 0.25f, 0.0f});
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(cube);
    }
    std::vector<rt::Transform*> debris;
    for (int i = 0; i < 400; ++i) {
        rt::GameObject* cluster = rt::GameObject::Create("Cluster");
        cluster->transform()->SetPosition({static_cast<float>(i % 40) * 0.6f - 12.0f, 0.25f, -2.0f - static_cast<float>(i / 40) * 0.6f});
        rt::GameObject* piece = rt::GameObject::Create("Piece", cluster->transform());
        piece->AddComponent<ph::ConvexHullCollider>()->SetPoints(cube);
        cluster->AddComponent<ph::Rigidbody>();
        debris.push_back(piece->transform());
    }
    ph::PhysicsWorld& world = ph::PhysicsWorld::Get();
    world.Step(kStep);
    int steps = 0;
    for (auto _ : state) {
        const float scale = 1.0f - 0.007f * static_cast<float>(++steps % 120);
        for (rt::Transform* piece : debris) piece->SetLocalScale(glm::vec3(scale));
        world.Step(kStep);
    }
    state.counters["bodies"] = static_cast<double>(world.BodyCount());
    state.counters["broadphaseRebuilds"] = static_cast<double>(world.BroadphaseRebuildCount());
    rt::App::Shutdown();
}
BENCHMARK(BM_PhysicsStep_ShrinkingDebris)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
