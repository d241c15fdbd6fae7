// Rendering a game frame: an intact 2,000-piece model (the lattice, built by RigidRoot and bound by
// Connectivity as a level does, with the model's material) under a lit sky, and a 50-element HUD
// (one screen-space canvas with a scaler: 25 images, 25 texts, panels with labels on them).
//   BM_RenderDrawCalls_Lattice2000Hud50  one headless frame (null back end: it plans and counts
//                                        exactly what the GL back end issues). Counters: draw calls
//                                        and the rest of FrameStats. Goal: ≤ 50 draw calls; the
//                                        run fails when it issues more.
//   BM_RenderFramePlan_Lattice2000       planning one frame of that scene (no back end), with the
//                                        heap allocations a steady frame's plan makes
//                                        (allocations_per_frame): its working lists are kept from
//                                        frame to frame, so it stays near the batches' own few.
//   BM_RenderFramePlan_Temple            the same with the largest level model (590 pieces, each
//                                        its own mesh: one merged batch whose piece list is kept too).
//   BM_RenderGlFrame_Lattice2000Hud50    one whole frame of that scene drawn by the GL back end at
//                                        720 × 1280 offscreen (SDL's offscreen driver, EGL, Mesa's
//                                        llvmpipe), waited for with glFinish. Percentiles in
//                                        microseconds. Arg 0: the scene at scale 1 (the picture the
//                                        golden images hold); arg 1: dynamic resolution, the scale
//                                        chosen each frame from the frame time (scale_p50, scale_min).
//                                        Goal with arg 1 on two cores (taskset -c 0,1): median
//                                        ≤ 16.7 ms, p99 ≤ 25 ms. Skipped with the reason when no
//                                        offscreen GL context can be made.
//                                        Args 2 and 3: the same at scale 1 in a real window of the
//                                        screen's size (needs a display: run under xvfb-run), arg 2
//                                        with every frame kept capturable (drawn into the screen
//                                        picture and copied into the window), arg 3 without (drawn
//                                        straight into the window). Counter straight: the share of
//                                        frames drawn straight. Skipped without a display.
//   BM_RenderGlFrame_FullOverEmpty       the same scene's whole frame and an empty frame (the
//                                        camera's sky alone: it sees no layer, the HUD's canvas is
//                                        switched off) drawn in
//                                        turn by the same GL back end offscreen at 720 × 1280,
//                                        scale 1, each waited for with glFinish. Counters: full_p50_us,
//                                        empty_p50_us and full_over_empty, their ratio. Goal on two
//                                        cores: ≤ 4.
//   BM_RenderGlFrame_TempleCut           the largest level model (590 pieces, one merged batch) drawn
//                                        by the GL back end offscreen at 720 × 1280, scale 1: each
//                                        iteration frees one piece (a cut: the set of merged pieces
//                                        changes) and draws that frame, then three frames standing
//                                        still, each waited for with glFinish. Counters: cut_p50_us,
//                                        cut_max_us, still_p50_us and cut_over_still, the ratio of
//                                        the medians (a cut should cost about a still frame).
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/RigidRoot.h"

#include "rt/core/App.h"
#include "rt/app/Window.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Resources.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/render/Camera.h"
#include "rt/render/FramePlan.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/Light.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"
#include "rt/render/Texture.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include "AllocationCount.h"
#include "BenchTiming.h"
#include "OffscreenGl.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fr = kits::fracture;
using bench::Clock;
using bench::Percentile;
using bench::Since;
constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kDrawCallBudget = 50;

// How many HUD graphics the scene holds, by kind.
struct HudCount {
    int images = 0;
    int texts = 0;
};

// Builds the HUD: panels with labels, icons with counts, a row of weapon slots, a crosshair.
// Sprites are separate textures, as the game's icons are.
class HudBuilder {
public:
    explicit HudBuilder(HudCount& count) : m_count(count) {
        rt::GameObject* go = rt::GameObject::CreateUI("HUD");
        go->AddComponent<rt::ui::Canvas>();
        go->AddComponent<rt::ui::CanvasScaler>(); // 720 × 1280 reference, matched by width
        go->AddComponent<rt::ui::GraphicRaycaster>();
        m_root = go->transform();
    }

    rt::Transform* root() const { return m_root; }

    // An object whose rectangle is `r` in the parent's, counted from its bottom-left corner (canvas units).
    static rt::GameObject* Rect(rt::Transform* parent, const rt::Rect& r, const std::string& name) {
        rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
        go->rectTransform()->SetRectInParent(r);
        return go;
    }

    rt::ui::Image* Image(rt::Transform* parent, const rt::Rect& r, const glm::vec4& color, std::shared_ptr<rt::Texture> sprite = nullptr) {
        auto* image = Rect(parent, r, "Image" + std::to_string(m_count.images))->AddComponent<rt::ui::Image>();
        image->SetColor(color);
        if (sprite) image->SetSprite(std::move(sprite));
        ++m_count.images;
        return image;
    }

    rt::ui::Text* Text(rt::Transform* parent, const rt::Rect& r, std::string text, int size = 28,
                       rt::TextAnchor alignment = rt::TextAnchor::MiddleCenter) {
        auto* label = Rect(parent, r, "Text" + std::to_string(m_count.texts))->AddComponent<rt::ui::Text>();
        label->SetText(std::move(text));
        label->SetFontSize(size);
        label->SetAlignment(alignment);
        label->SetRaycastTarget(false);
        ++m_count.texts;
        return label;
    }

private:
    HudCount& m_count;
    rt::Transform* m_root = nullptr;
};

std::shared_ptr<rt::Texture> Sprite(const glm::u8vec4& color) { return rt::Texture::Create(64, 64, color); }

HudCount MakeHud() {
    HudCount count;
    HudBuilder hud(count);
    rt::Transform* root = hud.root();
    const glm::vec4 panel(0.08f, 0.09f, 0.12f, 0.75f);
    const glm::vec4 white(1.0f);

    // Top bar: level, score, the model's integrity, coins, pause.
    rt::Transform* bar = hud.Image(root, {0, 1160, 720, 120}, panel)->transform();
    hud.Text(bar, {16, 64, 220, 48}, "LEVEL 7", 32, rt::TextAnchor::MiddleLeft);
    hud.Text(bar, {16, 12, 260, 44}, "SCORE 12,450", 26, rt::TextAnchor::MiddleLeft);
    rt::Transform* integrity = hud.Image(bar, {290, 30, 220, 28}, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f))->transform();
    rt::ui::Image* fill = hud.Image(integrity, {2, 2, 216, 24}, glm::vec4(0.9f, 0.3f, 0.2f, 1.0f));
    fill->SetType(rt::ui::ImageType::Filled);
    fill->SetFillMethod(rt::ui::FillMethod::Horizontal);
    fill->SetFillAmount(0.8f);
    hud.Text(bar, {290, 64, 220, 40}, "INTEGRITY 80%", 22);
    hud.Image(bar, {530, 40, 40, 40}, white, Sprite({250, 200, 40, 255}));
    hud.Text(bar, {572, 36, 70, 48}, "1,280", 24, rt::TextAnchor::MiddleLeft);
    hud.Image(bar, {650, 40, 56, 56}, white, Sprite({230, 230, 230, 255}));

    // Objective and timer under the bar.
    hud.Text(root, {40, 1100, 640, 48}, "Bring the tower down", 30);
    hud.Text(root, {300, 1060, 120, 40}, "00:42", 28);

    // The crosshair: four ticks around the middle of the screen.
    for (const rt::Rect& tick : {rt::Rect{356, 650, 8, 24}, rt::Rect{356, 606, 8, 24}, rt::Rect{316, 636, 24, 8}, rt::Rect{380, 636, 24, 8}}) {
        hud.Image(root, tick, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    }

    // Messages on the left.
    for (int i = 0; i < 5; ++i) {
        hud.Text(root, {20, 980 - 36.0f * static_cast<float>(i), 420, 32}, "Piece " + std::to_string(41 + i * 7) + " broke loose", 20,
                 rt::TextAnchor::MiddleLeft);
    }
    hud.Text(root, {480, 980, 220, 40}, "x3 COMBO", 30, rt::TextAnchor::MiddleRight);
    hud.Text(root, {480, 940, 220, 32}, "BEST 15,000", 22, rt::TextAnchor::MiddleRight);

    // A hint panel above the weapons.
    rt::Transform* hint = hud.Image(root, {110, 330, 500, 60}, panel)->transform();
    hud.Text(hint, {10, 6, 480, 48}, "Aim low: the base holds it up", 24);

    // Ammo, shots left and the reload button on the right.
    rt::Transform* ammo = hud.Image(root, {500, 220, 200, 90}, panel)->transform();
    hud.Text(ammo, {10, 40, 180, 44}, "12 / 36", 34);
    hud.Text(ammo, {10, 6, 180, 32}, "Desert Eagle", 22);
    rt::Transform* reload = hud.Image(root, {20, 220, 180, 90}, white, Sprite({60, 120, 220, 255}))->transform();
    hud.Text(reload, {0, 20, 180, 50}, "RELOAD", 32);
    hud.Text(root, {220, 250, 120, 40}, "SHOTS", 22);
    hud.Text(root, {340, 250, 120, 40}, "8", 30);

    // Weapon slots along the bottom: a frame, the gun's icon and its name.
    for (int i = 0; i < 6; ++i) {
        const float x = 12.0f + 118.0f * static_cast<float>(i);
        rt::Transform* slot = hud.Image(root, {x, 40, 110, 150}, panel)->transform();
        const auto shade = static_cast<uint8_t>(90 + 25 * i);
        hud.Image(slot, {15, 50, 80, 80}, white, Sprite({shade, 180, static_cast<uint8_t>(255 - shade), 255}));
        hud.Text(slot, {0, 8, 110, 34}, "GUN " + std::to_string(i + 1), 20);
    }
    hud.Image(root, {590, 1000, 120, 120}, white, Sprite({40, 160, 90, 200})); // minimap
    return count;
}

// The scene: a sun, a camera 14 m in front of the model looking at
// it, the model and the HUD. Returns the model.
fr::Connectivity* MakeScene(HudCount& hud, std::shared_ptr<fr::FractureAsset> asset = nullptr) {
    rt::GameObject* light = rt::GameObject::Create("Sun");
    light->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    light->AddComponent<rt::Light>()->SetType(rt::LightType::Directional);

    rt::GameObject* cameraGo = rt::GameObject::Create("Main Camera");
    cameraGo->transform()->SetPosition({0.0f, 4.0f, -14.0f});
    cameraGo->transform()->SetEulerAngles({8.0f, 0.0f, 0.0f});
    cameraGo->AddComponent<rt::Camera>()->SetClearFlags(rt::CameraClearFlags::Skybox);

    rt::GameObject* modelGo = rt::GameObject::Create("Model");
    modelGo->AddComponent<fr::RigidRoot>()->SetAsset(asset ? asset : fr::MakeLatticeAsset({20, 20, 5}, glm::vec3(0.4f)));
    auto* model = modelGo->AddComponent<fr::Connectivity>();
    model->Bind();
    rt::physics::PhysicsWorld::Get().SyncBodies();

    hud = MakeHud();
    return model;
}

void FreshRuntime() {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::Screen::SetSize(720, 1280);
}

void SetStatCounters(benchmark::State& state, const rt::render::FrameStats& stats, const HudCount& hud, uint32_t pieces) {
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["quads"] = stats.quads;
    state.counters["pieces"] = pieces;
    state.counters["hud_images"] = hud.images;
    state.counters["hud_texts"] = hud.texts;
}

void BM_RenderDrawCalls_Lattice2000Hud50(benchmark::State& state) {
    FreshRuntime();
    rt::render::Renderer* renderer = rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    HudCount hud;
    const fr::Connectivity* model = MakeScene(hud);
    for (int i = 0; i < 3; ++i) rt::App::Step(kStep);
    const rt::render::FrameStats first = renderer->stats();
    if (first.drawCalls > kDrawCallBudget) {
        const std::string fault = "the frame issued " + std::to_string(first.drawCalls) + " draw calls, over the budget of " +
                                  std::to_string(kDrawCallBudget);
        state.SkipWithError(fault.c_str());
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        rt::App::Step(kStep);
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
    }
    SetStatCounters(state, renderer->stats(), hud, model->PieceCount());
    bench::ReportPercentiles(state, samples);
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
}

void TimeFramePlan(benchmark::State& state, std::shared_ptr<fr::FractureAsset> asset) {
    FreshRuntime();
    rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    HudCount hud;
    const fr::Connectivity* model = MakeScene(hud, std::move(asset));
    for (int i = 0; i < 3; ++i) rt::App::Step(kStep);
    const rt::render::DrawList2D noOverlay;
    rt::render::FramePlan plan;
    rt::render::BuildFramePlan(noOverlay, plan); // the first plan sizes its lists
    uint64_t allocations = 0;
    for (auto _ : state) {
        const bench::CountAllocations count(allocations);
        rt::render::BuildFramePlan(noOverlay, plan);
        benchmark::DoNotOptimize(plan.stats);
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["pieces"] = model->PieceCount();
    state.counters["instances"] = plan.stats.instances;
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
}

void BM_RenderFramePlan_Lattice2000(benchmark::State& state) { TimeFramePlan(state, nullptr); }

void BM_RenderFramePlan_Temple(benchmark::State& state) {
    auto temple = rt::Resources::Load<fr::FractureAsset>("Models/Model12");
    if (!temple) {
        state.SkipWithError("no temple model at Models/Model12");
        return;
    }
    TimeFramePlan(state, temple);
}

void BM_RenderGlFrame_Lattice2000Hud50(benchmark::State& state) {
    FreshRuntime();
    const bool windowed = state.range(0) >= 2;
    rt::WindowSettings settings;
    if (windowed) {
        ::unsetenv("SDL_VIDEODRIVER");
        settings.vsync = false;
    } else {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        settings.offscreen = true;
    }
    std::string fault;
    std::unique_ptr<rt::Window> window = rt::Window::Open(settings, fault);
    std::unique_ptr<rt::render::GlRenderer> gl;
    if (window) gl = rt::render::GlRenderer::Create(*window, fault);
    if (gl) gl->SetFramesCapturable(state.range(0) != 3);
    if (!gl) {
        const std::string reason = (windowed ? "no window: " : "no offscreen GL context: ") + fault;
        state.SkipWithError(reason.c_str());
        for (auto _ : state) {
        }
        return;
    }
    const std::string device = gl->deviceDescription();
    const rt::render::GlRenderer* glRenderer = gl.get();
    rt::render::Renderer* renderer = rt::render::RenderSystem::Install(std::move(gl));
    rt::render::RenderScaleSettings scaling;
    scaling.dynamic = state.range(0) == 1;
    renderer->SetRenderScale(scaling);
    HudCount hud;
    const fr::Connectivity* model = MakeScene(hud);
    // Warm up: meshes, merged geometry and textures reach the GPU in the first frames.
    for (int i = 0; i < 5; ++i) rt::App::Step(kStep);
    glFinish();

    std::vector<double> samples;
    std::vector<double> cpu;
    std::vector<double> scales;
    double straight = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (windowed) window->PollEvents();
        rt::App::Step(kStep);
        cpu.push_back(Since(start));
        scales.push_back(renderer->timing().renderScale);
        straight += glRenderer->lastFrameDrawnStraight() ? 1.0 : 0.0;
        glFinish(); // the frame counts once llvmpipe has drawn it
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
    }
    std::sort(cpu.begin(), cpu.end());
    if (!cpu.empty()) state.counters["submit_p50_us"] = Percentile(cpu, 0.5);
    std::sort(scales.begin(), scales.end());
    if (!scales.empty()) {
        state.counters["scale_p50"] = Percentile(scales, 0.5);
        state.counters["scale_min"] = scales.front();
    }
    if (!samples.empty()) state.counters["straight"] = straight / static_cast<double>(samples.size());
    SetStatCounters(state, renderer->stats(), hud, model->PieceCount());
    bench::ReportPercentiles(state, samples);
    state.SetLabel(device + (windowed ? " | " + window->videoDriver() : ""));
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    window.reset();
}

void BM_RenderGlFrame_FullOverEmpty(benchmark::State& state) {
    FreshRuntime();
    bench::OffscreenGl offscreen = bench::OpenOffscreenGl();
    std::unique_ptr<rt::Window>& window = offscreen.window;
    std::unique_ptr<rt::render::GlRenderer>& gl = offscreen.gl;
    if (!gl) {
        bench::SkipWith(state, "no offscreen GL context: " + offscreen.fault);
        return;
    }
    gl->SetFramesCapturable(false);
    const std::string device = gl->deviceDescription();
    rt::render::RenderSystem::Install(std::move(gl));
    HudCount hud;
    const fr::Connectivity* model = MakeScene(hud);
    (void)model;
    // The empty frame: the camera sees nothing and the HUD's canvas draws nothing, so neither the
    // model nor the HUD is built again when they come back.
    rt::Camera* camera = rt::SceneManager::FindObjectOfType<rt::Camera>();
    rt::ui::Canvas* canvas = rt::SceneManager::FindObjectOfType<rt::ui::Canvas>();
    const uint32_t everything = camera->cullingMask();
    const auto show = [&](bool shown) {
        camera->SetCullingMask(shown ? everything : 0u);
        canvas->SetEnabled(shown);
    };
    // Warm up both frames: programs, meshes, merged geometry and textures reach the GPU.
    for (int i = 0; i < 10; ++i) {
        show(i % 2 == 0);
        rt::App::Step(kStep);
    }
    glFinish();

    std::vector<double> full, empty;
    for (auto _ : state) {
        double total = 0.0;
        for (const bool shown : {true, false}) {
            show(shown);
            const Clock::time_point start = Clock::now();
            rt::App::Step(kStep);
            glFinish();
            const double us = Since(start);
            (shown ? full : empty).push_back(us);
            total += us;
        }
        state.SetIterationTime(total * 1e-6);
    }
    std::sort(full.begin(), full.end());
    std::sort(empty.begin(), empty.end());
    if (!full.empty() && !empty.empty()) {
        state.counters["full_p50_us"] = Percentile(full, 0.5);
        state.counters["empty_p50_us"] = Percentile(empty, 0.5);
        state.counters["full_over_empty"] = Percentile(full, 0.5) / Percentile(empty, 0.5);
    }
    state.SetLabel(device);
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    window.reset();
}

void BM_RenderGlFrame_TempleCut(benchmark::State& state) {
    FreshRuntime();
    auto temple = rt::Resources::Load<fr::FractureAsset>("Models/Model12");
    if (!temple) {
        state.SkipWithError("no temple model at Models/Model12");
        return;
    }
    bench::OffscreenGl offscreen = bench::OpenOffscreenGl();
    std::unique_ptr<rt::Window>& window = offscreen.window;
    std::unique_ptr<rt::render::GlRenderer>& gl = offscreen.gl;
    if (!gl) {
        bench::SkipWith(state, "no offscreen GL context: " + offscreen.fault);
        return;
    }
    gl->SetFramesCapturable(false);
    const std::string device = gl->deviceDescription();
    const rt::render::GlRenderer* glRenderer = gl.get();
    rt::render::RenderSystem::Install(std::move(gl));
    HudCount hud;
    MakeScene(hud, temple);
    // Warm up until the model's hidden faces are known: a cut starts from a settled model.
    for (int i = 0; i < 10 || (i < 400 && glRenderer->mergedFaces().searching > 0); ++i) {
        rt::App::Step(kStep);
        glFinish();
    }
    std::vector<rt::MeshRenderer*> pieces = rt::SceneManager::FindObjectsOfType<rt::MeshRenderer>();
    size_t next = pieces.size() / 2;
    std::vector<double> cut, still;
    for (auto _ : state) {
        double total = 0.0;
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 0 && !pieces.empty()) {
                next = (next + 37) % pieces.size(); // pieces all over the model, each once
                pieces[next]->gameObject()->SetActive(false);
            }
            const Clock::time_point start = Clock::now();
            rt::App::Step(kStep);
            glFinish();
            const double us = Since(start);
            (frame == 0 ? cut : still).push_back(us);
            total += us;
        }
        state.SetIterationTime(total * 1e-6);
    }
    std::sort(cut.begin(), cut.end());
    std::sort(still.begin(), still.end());
    if (!cut.empty() && !still.empty()) {
        state.counters["cut_p50_us"] = Percentile(cut, 0.5);
        state.counters["cut_max_us"] = cut.back();
        state.counters["still_p50_us"] = Percentile(still, 0.5);
        state.counters["cut_over_still"] = Percentile(cut, 0.5) / Percentile(still, 0.5);
    }
    state.SetLabel(device);
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    window.reset();
}

BENCHMARK(BM_RenderDrawCalls_Lattice2000Hud50)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFramePlan_Lattice2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderFramePlan_Temple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderGlFrame_TempleCut)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGlFrame_FullOverEmpty)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGlFrame_Lattice2000Hud50)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
