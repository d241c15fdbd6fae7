// The fracture kit's components in a scene (each benchmark times single iterations itself and
// reports percentiles as counters, in microseconds):
//   BM_FractureWholeShot_Model11     one shot at the 500-piece "Office Block": ray, damage around
//                                    the hit, island search, the loose clusters' bodies built and
//                                    the game's call-backs (ray_damage: the ray and the damage
//                                    alone). Goal: p99 ≤ 500 µs.
//   BM_FractureCollapseStep_Model11  one fixed step (physics, then the kit) over 10 s while the
//                                    model collapses on a ground: its base shot away (arg 0: a wide
//                                    shot straight at a piece below 1.2 m every 3 steps for 6 s, the
//                                    rest falls in large clusters) or all of it at once (arg 1: every
//                                    piece loose in one step), with the default debris budget.
//                                    Goal: every step ≤ 4,000 µs, the first included (max_us);
//                                    first_us is the step the model came loose in; peak_contact_pairs
//                                    the most shape pairs the world tested for contact in a step.
//   BM_FractureCollapseStep_Model12  the same all at once for the 590-piece "Temple".
//   BM_FractureIdleStep_Lattice2000  one fixed step with an intact 2,000-piece model and nothing
//                                    moving (kit_only: the kit's share). Goal: p99 ≤ 100 µs.
//   BM_FractureRaycast_Lattice2000   one closest-hit ray cast at that model (arg 0), and one whole
//                                    gun shot that hits it without damage (arg 1). Goal: ≤ 10 µs.
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/FractureManager.h"
#include "kits/fracture/FractureShard.h"
#include "kits/fracture/Gun.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"

#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/physics/BoxCollider.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Queries.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fr = kits::fracture;
namespace ph = rt::physics;
using bench::Clock;
using bench::Percentile;
using bench::Since;
constexpr float kStep = 1.0f / 60.0f;

// A fresh runtime with a ground box, the game's call-backs standing in (they tag what they hear).
void FreshScene() {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::GameObject* ground = rt::GameObject::Create("Ground");
    ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<ph::BoxCollider>()->SetSize({60.0f, 1.0f, 60.0f});
    fr::FractureCallbacks::Global().onPieceBrokeLoose = [](rt::Transform* piece) { piece->gameObject()->SetTag("UnDemolitionModel"); };
    fr::FractureCallbacks::Global().onClusterCreated = [](fr::LooseCluster& cluster) {
        for (rt::Transform* piece : cluster.Pieces()) piece->gameObject()->SetTag("UnDemolitionModel");
    };
}

void EndScene() {
    fr::FractureCallbacks::Global() = {};
    rt::App::Shutdown();
}

fr::Connectivity* MakeModel(std::shared_ptr<fr::FractureAsset> asset) {
    rt::GameObject* go = rt::GameObject::Create("Model");
    go->AddComponent<fr::RigidRoot>()->SetAsset(std::move(asset));
    auto* model = go->AddComponent<fr::Connectivity>();
    model->Bind();
    ph::PhysicsWorld::Get().SyncBodies(); // the static pieces' bodies, built as a level load would
    return model;
}

// The kit's fixed step as the frame runs it: physics, then the kit.
void FixedStep() {
    ph::PhysicsWorld::Get().Step(kStep);
    fr::FractureManager::Step(kStep);
}

// A random piece of the main cluster (below `belowY` metres when there is one), or none when the
// cluster is empty.
rt::Transform* RandomPiece(fr::Connectivity& model, std::mt19937& rng, float belowY = 1e9f) {
    const auto pieces = model.Graph()->ClusterPieces(fr::kMainCluster);
    if (pieces.empty()) return nullptr;
    const auto centroids = model.Graph()->Bonds().Centroids();
    std::vector<uint32_t> low;
    for (uint32_t p : pieces) {
        if (centroids[p].y < belowY) low.push_back(p);
    }
    const std::span<const uint32_t> from = low.empty() ? pieces : std::span<const uint32_t>(low);
    return model.PieceTransform(from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)]);
}

fr::Gun* MakeGun(float radius, float damage) {
    rt::GameObject* go = rt::GameObject::Create("Gun");
    auto* gun = go->AddComponent<fr::Gun>();
    gun->radius = radius;
    gun->damage = damage;
    gun->SetTarget(rt::GameObject::Create("AimPoint")->transform());
    return gun;
}

// Points the gun at `piece` from 12 m in front of the model.
void AimAt(fr::Gun& gun, const rt::Transform& piece) {
    const glm::vec3 at = piece.position();
    gun.transform()->SetPosition({at.x, at.y, -12.0f});
    gun.target()->SetPosition(at);
}

void BM_FractureWholeShot_Model11(benchmark::State& state) {
    std::vector<double> samples;
    std::mt19937 rng(11);
    fr::Connectivity* model = nullptr;
    fr::Gun* gun = nullptr;
    uint64_t broken = 0;
    uint64_t clusters = 0;
    std::vector<double> shotPart;
    for (auto _ : state) {
        if (!model || model->Integrity() < 50.0f) {
            FreshScene();
            model = MakeModel(rt::Resources::Load<fr::FractureAsset>("Models/Model11"));
            gun = MakeGun(0.5f, 100.0f);
        }
        rt::Transform* piece = RandomPiece(*model, rng);
        AimAt(*gun, *piece);
        const Clock::time_point start = Clock::now();
        const fr::ShotResult shot = gun->Shoot(1);
        const double tShot = Since(start);
        clusters += model->Process();
        ph::PhysicsWorld::Get().SyncBodies();
        const double us = Since(start);
        shotPart.push_back(tShot);
        broken += shot.piecesBroken;
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        // Clear the debris so that every shot meets the model itself, then let a frame pass.
        fr::FractureManager::Instance().DestroyFragments();
        rt::App::Step(kStep);
    }
    const auto shots = static_cast<double>(std::max<size_t>(1, samples.size()));
    state.counters["broken_per_shot"] = static_cast<double>(broken) / shots;
    state.counters["clusters_per_shot"] = static_cast<double>(clusters) / shots;
    std::sort(shotPart.begin(), shotPart.end());
    state.counters["ray_damage_p50_us"] = Percentile(shotPart, 0.5);
    state.counters["ray_damage_p99_us"] = Percentile(shotPart, 0.99);
    bench::ReportPercentiles(state, samples);
    EndScene();
}

void CollapseSteps(benchmark::State& state, const char* modelName, bool allAtOnce) {
    std::vector<double> samples;
    double first = 0.0;
    size_t peakDynamic = 0;
    size_t peakPairs = 0;
    std::mt19937 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        FreshScene();
        fr::Connectivity* model = MakeModel(rt::Resources::Load<fr::FractureAsset>(modelName));
        fr::Gun* gun = MakeGun(1.0f, 100.0f);
        FixedStep();
        if (allAtOnce) {
            for (uint32_t p = 0; p < model->PieceCount(); ++p) model->Graph()->BreakPiece(p);
        }
        state.ResumeTiming();
        for (int step = 0; step < 600; ++step) { // 10 s
            if (!allAtOnce && step % 3 == 0 && step < 360) {
                // Straight at a low piece, as if the debris in front did not block the shot.
                if (rt::Transform* piece = RandomPiece(*model, rng, 1.2f)) {
                    const uint32_t index = piece->gameObject()->GetComponent<fr::FractureShard>()->piece();
                    model->ApplyShot(index, piece->position(), glm::vec3(0.0f, 0.0f, 150.0f),
                                     {gun->radius, gun->damage, fr::DamageFalloff::Linear});
                }
            }
            const Clock::time_point start = Clock::now();
            FixedStep();
            samples.push_back(Since(start));
            if (step == 0) first = std::max(first, samples.back());
            peakDynamic = std::max(peakDynamic, ph::PhysicsWorld::Get().DynamicBodyCount());
            peakPairs = std::max(peakPairs, ph::PhysicsWorld::Get().ContactPairCount());
        }
        state.counters["integrity_end"] = model->Integrity();
    }
    state.counters["peak_dynamic_bodies"] = static_cast<double>(peakDynamic);
    state.counters["peak_contact_pairs"] = static_cast<double>(peakPairs);
    state.counters["first_us"] = first;
    bench::ReportPercentiles(state, samples);
    EndScene();
}

void BM_FractureCollapseStep_Model11(benchmark::State& state) { CollapseSteps(state, "Models/Model11", state.range(0) == 1); }
void BM_FractureCollapseStep_Model12(benchmark::State& state) { CollapseSteps(state, "Models/Model12", true); }

void BM_FractureIdleStep_Lattice2000(benchmark::State& state) {
    FreshScene();
    MakeModel(fr::MakeLatticeAsset({20, 20, 5}, glm::vec3(0.4f)));
    FixedStep();
    std::vector<double> samples;
    std::vector<double> kit;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ph::PhysicsWorld::Get().Step(kStep);
        const Clock::time_point physicsDone = Clock::now();
        fr::FractureManager::Step(kStep);
        const double us = Since(start);
        kit.push_back(Since(physicsDone));
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
    }
    std::sort(kit.begin(), kit.end());
    state.counters["kit_only_p99_us"] = Percentile(kit, 0.99);
    bench::ReportPercentiles(state, samples);
    EndScene();
}

void BM_FractureRaycast_Lattice2000(benchmark::State& state) {
    const bool wholeShot = state.range(0) == 1;
    FreshScene();
    fr::Connectivity* model = MakeModel(fr::MakeLatticeAsset({20, 20, 5}, glm::vec3(0.4f)));
    fr::Gun* gun = MakeGun(0.5f, 0.0f);
    FixedStep();
    std::mt19937 rng(3);
    std::vector<double> samples;
    size_t hits = 0;
    for (auto _ : state) {
        const rt::Transform* piece = RandomPiece(*model, rng);
        AimAt(*gun, *piece);
        const glm::vec3 origin = gun->transform()->position();
        const glm::vec3 direction = piece->position() - origin;
        const Clock::time_point start = Clock::now();
        bool hit;
        if (wholeShot) {
            hit = gun->Shoot(1).piece != nullptr;
        } else {
            hit = ph::Raycast(origin, direction, 200.0f).has_value();
        }
        const double us = Since(start);
        hits += hit;
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(1, samples.size()));
    bench::ReportPercentiles(state, samples);
    EndScene();
}

BENCHMARK(BM_FractureWholeShot_Model11)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FractureCollapseStep_Model11)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FractureCollapseStep_Model12)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FractureIdleStep_Lattice2000)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FractureRaycast_Lattice2000)->Arg(0)->Arg(1)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
