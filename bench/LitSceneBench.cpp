// The game's lit arena with the largest level model (the temple, 590 pieces), standing, drawn by
// the GL back end at 720 × 1280 offscreen (Mesa's llvmpipe), each frame waited for with glFinish:
//   BM_LitArenaFrame_Temple/0  everything: the sun's shadow map, surface textures, the textured
//                              ground fading into the horizon, the sky's bands
//   /1                         the same without shadows (the light's "shadows" off)
//   /2                         without surface textures (no SurfaceSet: pieces in plain colours)
//   /3                         with neither
//   /4                         everything, the ground looking the shadow map up on every pixel
//                              (not only within the shadows' reach on screen)
// Run the four in one go on two cores (taskset -c 0,1) and read them as ratios to each other: the
// shadows' and the textures' share of a frame. Percentiles in microseconds. Skipped with the reason
// when no offscreen GL context can be made.
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/RigidRoot.h"

#include "rt/app/Window.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/Light.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"
#include "rt/render/SurfaceSet.h"

#include "BenchTiming.h"
#include "OffscreenGl.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fr = kits::fracture;
constexpr float kStep = 1.0f / 60.0f;

void BM_LitArenaFrame_Temple(benchmark::State& state) {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::Screen::SetSize(720, 1280);
    bench::OffscreenGl offscreen = bench::OpenOffscreenGl();
    std::unique_ptr<rt::Window>& window = offscreen.window;
    std::unique_ptr<rt::render::GlRenderer>& gl = offscreen.gl;
    auto arena = rt::Resources::Load<rt::Prefab>("Prefabs/Environment/Arena");
    auto temple = rt::Resources::Load<fr::FractureAsset>("Models/Model12");
    if (!gl || !arena || !temple) {
        bench::SkipWith(state, !gl ? "no offscreen GL context: " + offscreen.fault : "no arena or temple model");
        return;
    }
    gl->SetShadowReachUsed(state.range(0) != 4);
    rt::render::RenderSystem::Install(std::move(gl));
    rt::GameObject* env = rt::Instantiate(*arena);
    const bool shadows = state.range(0) == 0 || state.range(0) == 2 || state.range(0) == 4;
    const bool surfaces = state.range(0) <= 1 || state.range(0) == 4;
    rt::Light* light = env->GetComponentInChildren<rt::Light>();
    rt::ShadowSettings s = light->shadows();
    s.enabled = shadows;
    light->SetShadows(s);
    if (!surfaces) rt::Destroy(env->GetComponentInChildren<rt::SurfaceSet>()->gameObject());
    rt::App::Step(kStep); // the set is gone before the pieces are made
    rt::GameObject* model = rt::GameObject::Create("Model");
    model->transform()->SetPosition({0.0f, 0.0f, 7.0f}); // where the model pivot puts it
    model->AddComponent<fr::RigidRoot>()->SetAsset(temple);
    model->AddComponent<fr::Connectivity>()->Bind();
    rt::GameObject* eye = rt::GameObject::Create("Main Camera");
    eye->transform()->SetPosition({0.0f, 1.6f, 0.0f});
    auto* camera = eye->AddComponent<rt::Camera>();
    camera->SetFieldOfView(60.0f);
    camera->SetFarClipPlane(300.0f);
    camera->SetClearFlags(rt::CameraClearFlags::Skybox);
    for (int i = 0; i < 5; ++i) rt::App::Step(kStep);
    glFinish();
    std::vector<double> samples;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        rt::App::Step(kStep);
        glFinish(); // the frame counts once llvmpipe has drawn it
        const double us = bench::Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
    }
    bench::ReportPercentiles(state, samples);
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    window.reset();
}

} // namespace

BENCHMARK(BM_LitArenaFrame_Temple)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
