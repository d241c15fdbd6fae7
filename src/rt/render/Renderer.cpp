/*
 * Times frames, hands their plans to the back end, and holds the one installed renderer with its
 * render hook. RenderFrame measures the gap between two frame starts, feeds it to dynamic
 * resolution, collects the 2D list, builds the plan and passes it to Execute. Waits reported while
 * a frame runs are subtracted at the start of the next one.
 */
#include "rt/render/Renderer.h"

#include "rt/core/App.h"
#include "rt/render/StatsOverlay.h"

#include <algorithm>
#include <chrono>

namespace rt::render {
namespace {

struct SystemState {
    std::unique_ptr<Renderer> renderer;
    HookId hook = 0;
};

SystemState& System() {
    static SystemState state;
    return state;
}

const Renderer* g_current = nullptr;

} // namespace

Renderer::~Renderer() = default;

const Renderer* Renderer::Current() { return g_current; }

bool Renderer::gpuTiming() const { return m_gpuTiming || StatsOverlay::visible(); }

void Renderer::RenderFrame() {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (m_lastStartNs != 0) {
        m_timing.frameMs = static_cast<double>(now - m_lastStartNs) * 1e-6;
        // A 16 ms frame with 10 ms of reported waiting gives 6 ms; the clamp keeps waits longer
        // than the frame from going negative.
        m_timing.cpuMs = std::max(0.0, m_timing.frameMs - m_waitMs);
        m_resolution.Update(m_timing.frameMs);
    }
    m_lastStartNs = now;
    m_waitMs = 0.0;
    if (!gpuTiming()) m_timing.gpuMs = -1.0;
    // Must be set before Collect, because 2D sources such as the stats overlay read Current()
    // while they are collected.
    g_current = this;
    Draw2D::Collect(m_list2D);
    BuildFramePlan(m_list2D, m_plan);
    m_plan.renderScale = m_resolution.scale();
    m_plan.gpuTiming = gpuTiming();
    m_plan.timed = frameTimesUsed();
    m_timing.renderScale = m_plan.renderScale;
    Execute(m_plan);
    g_current = nullptr;
    m_list2D.Clear(); // drop texture references until the next frame
    ++m_frames;
}

Renderer* RenderSystem::Install(std::unique_ptr<Renderer> renderer) {
    Uninstall();
    SystemState& s = System();
    s.renderer = std::move(renderer);
    if (s.renderer) {
        // The hook looks the renderer up on each call, so it holds no pointer that a later Install
        // could leave dangling.
        s.hook = App::AddHook(FrameKey::Render, [] {
            if (Renderer* r = System().renderer.get()) r->RenderFrame();
        });
    }
    return s.renderer.get();
}

Renderer* RenderSystem::Active() { return System().renderer.get(); }

void RenderSystem::Uninstall() {
    SystemState& s = System();
    if (s.hook) App::RemoveHook(s.hook);
    s.hook = 0;
    s.renderer.reset();
}

bool SaveScreenshot(const std::filesystem::path& file, std::string& fault) {
    Renderer* renderer = RenderSystem::Active();
    if (!renderer) {
        fault = "no renderer is running";
        return false;
    }
    Image image;
    if (!renderer->Capture(image, fault)) return false;
    return WritePng(file, image, fault);
}

} // namespace rt::render
