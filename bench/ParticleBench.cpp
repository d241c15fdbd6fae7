// Particle systems: cost of one frame's simulation of 20 systems holding 500 live particles each
// (a busy firefight's flashes, sparks and dust), and of planning their draws for one camera.
// Budget: 0.5 ms for the simulation step, which allocates nothing once the pools exist.
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/DrawList2D.h"
#include "rt/render/FramePlan.h"
#include "rt/render/ParticleSystem.h"
#include "rt/render/Screen.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSystems = 20;
constexpr int kParticles = 500;
constexpr float kDt = 1.0f / 60.0f;

// Systems that keep 500 particles alive: 500 live 1 s each and 500 are born each second.
struct ParticleWorld {
    std::vector<rt::render::ParticleSystem*> systems;

    ParticleWorld() {
        rt::App::Shutdown();
        rt::Screen::SetSize(720, 1280);
        rt::GameObject* cam = rt::GameObject::Create("Camera");
        cam->transform()->SetPosition({0.0f, 1.6f, -12.0f});
        cam->AddComponent<rt::Camera>();
        for (int i = 0; i < kSystems; ++i) {
            rt::GameObject* go = rt::GameObject::Create("Particles");
            go->SetActive(false);
            go->transform()->SetPosition({static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5), 0.0f});
            auto* ps = go->AddComponent<rt::render::ParticleSystem>();
            ps->main.maxParticles = kParticles;
            ps->main.startLifetime = {0.8f, 1.2f};
            ps->main.startSpeed = {0.5f, 2.0f};
            ps->main.startSize = {0.05f, 0.1f};
            ps->main.gravityModifier = 0.3f;
            ps->main.simulationSpace = i % 2 ? rt::render::SimulationSpace::World : rt::render::SimulationSpace::Local;
            ps->emission.rateOverTime = static_cast<float>(kParticles);
            ps->shape.shapeType = rt::render::ShapeType::Cone;
            ps->sizeOverLifetime = {true, 1.0f, 0.2f};
            ps->colorOverLifetime = {true, glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)};
            go->SetActive(true);
            systems.push_back(ps);
        }
        // Warm up until every pool is full.
        for (int frame = 0; frame < 120; ++frame) rt::App::Step(kDt);
    }
    ~ParticleWorld() { rt::App::Shutdown(); }

    int Live() const {
        int n = 0;
        for (const auto* ps : systems) n += ps->particleCount();
        return n;
    }
};

void BM_ParticleSimulation20x500(benchmark::State& state) {
    ParticleWorld world;
    for (auto _ : state) {
        for (auto* ps : world.systems) ps->Step(kDt);
        benchmark::ClobberMemory();
    }
    state.counters["live"] = world.Live();
}
BENCHMARK(BM_ParticleSimulation20x500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParticleFramePlan20x500(benchmark::State& state) {
    ParticleWorld world;
    rt::render::DrawList2D list;
    rt::render::FramePlan plan;
    for (auto _ : state) {
        rt::render::BuildFramePlan(list, plan);
        benchmark::DoNotOptimize(plan.stats.particles);
    }
    state.counters["drawn"] = plan.stats.particles;
    state.counters["drawCalls"] = plan.stats.drawCalls;
}
BENCHMARK(BM_ParticleFramePlan20x500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
