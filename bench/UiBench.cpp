// The UI without a renderer's help (null back end):
//   BM_UiLayoutHitTest_500   500 graphics in nested, stretched rect transforms (5 panels × 9 rows ×
//                            10 cells) under a canvas with a scaler. Each iteration changes the
//                            screen's height and moves a panel, so the canvas and every rectangle
//                            are laid out again, then sends a pointer move through the event
//                            system, which hit-tests it with the GraphicRaycaster. Percentiles in
//                            microseconds; hit_rate says the pointer hit the cell under it.
//                            Goal: median ≤ 200 µs.
//   BM_UiUnchangedText_50    one whole frame with 50 texts that do not change. Counters per frame:
//                            glyph layouts in the frame, heap allocations while the 50 texts make
//                            their quads (as the canvas drawing asks them), and, for reference, heap
//                            allocations in the whole frame. Goal: no glyph layout and no allocation
//                            in the text path; the run fails when there is any.
#include "rt/core/App.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Time.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"
#include "rt/render/TextLayout.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include "AllocationCount.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::CountAllocations;
using bench::Percentile;
using bench::Since;
constexpr float kStep = 1.0f / 60.0f;

void FreshRuntime() {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::Screen::SetSize(720, 1280);
    rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
}

void EndRuntime() {
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    rt::Screen::SetSize(720, 1280);
}

rt::GameObject* MakeCanvas() {
    rt::GameObject* go = rt::GameObject::CreateUI("Canvas");
    go->AddComponent<rt::ui::Canvas>();
    go->AddComponent<rt::ui::CanvasScaler>(); // 720 × 1280 reference, matched by width
    go->AddComponent<rt::ui::GraphicRaycaster>();
    return go;
}

// A rect transform covering [min, max] of its parent's rectangle (fractions), inset by `inset`
// canvas units on every side.
rt::GameObject* MakeStretched(rt::Transform* parent, const glm::vec2& min, const glm::vec2& max, float inset, const std::string& name) {
    rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
    rt::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(min);
    rt->SetAnchorMax(max);
    rt->SetSizeDelta(glm::vec2(-2.0f * inset));
    return go;
}

// Where the centre of an object's rectangle shows on the screen (an overlay canvas: world = pixels).
glm::vec2 CentreOnScreen(const rt::GameObject& go) {
    return glm::vec2(go.transform()->TransformPoint(glm::vec3(go.rectTransform()->rect().center(), 0.0f)));
}

constexpr int kPanels = 5;
constexpr int kRows = 9;
constexpr int kCells = 10;

void BM_UiLayoutHitTest_500(benchmark::State& state) {
    FreshRuntime();
    rt::Transform* canvas = MakeCanvas()->transform();
    std::vector<rt::RectTransform*> panels;
    std::vector<rt::GameObject*> cells;
    int graphics = 0;
    for (int p = 0; p < kPanels; ++p) {
        const float y0 = static_cast<float>(p) / kPanels, y1 = static_cast<float>(p + 1) / kPanels;
        rt::GameObject* panel = MakeStretched(canvas, {0.0f, y0}, {1.0f, y1}, 10.0f, "Panel" + std::to_string(p));
        panel->AddComponent<rt::ui::Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.8f});
        panels.push_back(panel->rectTransform());
        ++graphics;
        for (int r = 0; r < kRows; ++r) {
            const float r0 = static_cast<float>(r) / kRows, r1 = static_cast<float>(r + 1) / kRows;
            rt::GameObject* row = MakeStretched(panel->transform(), {0.0f, r0}, {1.0f, r1}, 2.0f, "Row");
            row->AddComponent<rt::ui::Image>()->SetColor({0.2f, 0.2f, 0.2f, 1.0f});
            ++graphics;
            for (int c = 0; c < kCells; ++c) {
                const float c0 = static_cast<float>(c) / kCells, c1 = static_cast<float>(c + 1) / kCells;
                rt::GameObject* cell = MakeStretched(row->transform(), {c0, 0.0f}, {c1, 1.0f}, 2.0f, "Cell");
                cell->AddComponent<rt::ui::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1.0f});
                cells.push_back(cell);
                ++graphics;
            }
        }
    }
    rt::App::Step(kStep);

    std::mt19937 rng(7);
    std::vector<double> samples;
    uint64_t hits = 0;
    uint64_t iteration = 0;
    for (auto _ : state) {
        // The pointer over a random cell's centre, as the cell stood before this iteration's change.
        const bool tall = iteration % 2 == 0;
        const float nudge = static_cast<float>(iteration % 8);
        rt::GameObject* target = cells[std::uniform_int_distribution<size_t>(0, cells.size() - 1)(rng)];
        const glm::vec2 before = CentreOnScreen(*target);
        const Clock::time_point start = Clock::now();
        rt::Screen::SetSize(720, tall ? 1440 : 1280);
        panels[0]->SetAnchoredPosition({nudge, 0.0f});
        rt::ui::EventSystem::HandlePointerEvent({rt::PointerPhase::Move, 0, before});
        const double us = Since(start);
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        ++iteration;
        // The layout has followed the change: the cell's new centre must hit that cell (not timed).
        const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop(CentreOnScreen(*target));
        hits += hit.isValid() && hit.gameObject.Get() == target;
    }
    state.counters["graphics"] = graphics;
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(std::max<uint64_t>(1, iteration));
    bench::ReportPercentiles(state, samples);
    EndRuntime();
}

void BM_UiUnchangedText_50(benchmark::State& state) {
    FreshRuntime();
    rt::Transform* canvas = MakeCanvas()->transform();
    std::vector<rt::ui::Text*> texts;
    for (int i = 0; i < 50; ++i) {
        const float y = 1240.0f - 24.0f * static_cast<float>(i);
        rt::GameObject* go = MakeStretched(canvas, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, "Text" + std::to_string(i));
        rt::RectTransform* rt = go->rectTransform();
        rt->SetPivot({0.0f, 0.0f});
        rt->SetAnchoredPosition({20.0f, y});
        rt->SetSizeDelta({680.0f, 24.0f});
        auto* text = go->AddComponent<rt::ui::Text>();
        text->SetText("Line " + std::to_string(i) + ": the tower's west wall lost " + std::to_string(3 * i + 1) + " pieces");
        text->SetFontSize(20);
        texts.push_back(text);
    }
    for (int i = 0; i < 3; ++i) rt::App::Step(kStep);

    std::vector<double> samples;
    uint64_t layouts = 0;
    uint64_t textAllocations = 0;
    uint64_t frameAllocations = 0;
    uint64_t frames = 0;
    rt::ui::UiMesh mesh; // kept across frames, as the canvas drawing keeps its own: grown once here
    for (const rt::ui::Text* text : texts) text->Populate(mesh);
    for (auto _ : state) {
        const uint64_t layoutsBefore = rt::TextLayoutCount();
        const Clock::time_point start = Clock::now();
        {
            const CountAllocations count(frameAllocations);
            rt::App::Step(kStep);
        }
        const double us = Since(start);
        {
            const CountAllocations count(textAllocations);
            for (const rt::ui::Text* text : texts) text->Populate(mesh);
        }
        layouts += rt::TextLayoutCount() - layoutsBefore;
        state.SetIterationTime(us * 1e-6);
        samples.push_back(us);
        ++frames;
    }
    const auto perFrame = [&](uint64_t n) { return static_cast<double>(n) / static_cast<double>(std::max<uint64_t>(1, frames)); };
    state.counters["glyph_layouts_per_frame"] = perFrame(layouts);
    state.counters["text_allocs_per_frame"] = perFrame(textAllocations);
    state.counters["frame_allocs_per_frame"] = perFrame(frameAllocations);
    state.counters["quads"] = rt::render::RenderSystem::Active()->stats().quads;
    bench::ReportPercentiles(state, samples);
    if (layouts != 0 || textAllocations != 0) {
        const std::string fault = "unchanged texts cost " + std::to_string(layouts) + " glyph layouts and " + std::to_string(textAllocations) +
                                  " heap allocations in " + std::to_string(frames) + " frames";
        state.SkipWithError(fault.c_str());
    }
    EndRuntime();
}

BENCHMARK(BM_UiLayoutHitTest_500)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiUnchangedText_50)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
