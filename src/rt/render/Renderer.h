#pragma once
// The renderer interface and the one installed renderer.
//
// A Renderer turns the scene into a picture once per frame: RenderFrame collects the 2D sources
// (Draw2D), builds the frame plan (cameras by depth, batches, then the screen overlay) and hands it
// to its back end. Back ends: GlRenderer (OpenGL 3.3 core, in a window or offscreen) and
// NullRenderer (headless: draws nothing, plans and counts exactly the same).
//
// RenderSystem::Install makes a renderer the one the frame's render phase (rt::FrameKey::Render)
// calls; Uninstall removes and destroys it. Main thread only.

#include "rt/render/DrawList2D.h"
#include "rt/render/DynamicResolution.h"
#include "rt/render/FramePlan.h"
#include "rt/render/Image.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rt::render {

// How long frames take, measured by the renderer itself.
struct FrameTiming {
    double frameMs = 0.0;     // wall time from the start of the frame before to the start of the last one
    double cpuMs = 0.0;       // the part of it the main thread was not waiting for the GPU
    double gpuMs = -1.0;      // GPU time of the last measured frame's commands; < 0 when not measured
    float renderScale = 1.0f; // the scale the last frame's 3D scene was drawn at
};

class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders one frame of the current scenes.
    void RenderFrame();
    // What the last rendered frame issued (zeros before the first).
    const FrameStats& stats() const { return m_plan.stats; }
    // The last frame's plan; its pointers are stale once that frame has ended.
    const FramePlan& lastPlan() const { return m_plan; }
    uint64_t framesRendered() const { return m_frames; }
    const FrameTiming& timing() const { return m_timing; }

    // The 3D scene's resolution: a fixed scale (1 unless set) or one chosen each frame from the
    // measured frame time (see DynamicResolution.h). The 2D overlay is always drawn at full size.
    void SetRenderScale(const RenderScaleSettings& settings) { m_resolution.Configure(settings); }
    const RenderScaleSettings& renderScaleSettings() const { return m_resolution.settings(); }
    // Asks the back end to time its GPU work; off by default, as the queries cost a little every
    // frame. On as well while the stats overlay is shown.
    void SetGpuTiming(bool on) { m_gpuTiming = on; }
    bool gpuTiming() const;
    // Whether someone reads the frame times (a run printing them). A back end that could leave
    // frames queued, undrawn, hands each one over as it ends while frame times are used: when they
    // are read, under dynamic resolution, or while GPU time is measured.
    void SetFrameTimesRead(bool on) { m_frameTimesRead = on; }
    bool frameTimesUsed() const { return m_frameTimesRead || m_resolution.settings().dynamic || gpuTiming(); }
    // The renderer whose frame is being collected and drawn, or null between frames (2D sources
    // that show renderer figures read it).
    static const Renderer* Current();

    // Whether every program has been drawn once in each state the frames use, so that no frame
    // pays for compiling one (a back end warms them over its first frames). A loading screen
    // waits for it.
    virtual bool warmedUp() const { return true; }

    // "gl" or "null".
    virtual const char* name() const = 0;
    // Copies what the screen shows after the last rendered frame, top row first, at the screen's size.
    // False with `reason` set when this back end keeps no picture.
    [[nodiscard]] virtual bool Capture(Image& out, std::string& reason) = 0;

protected:
    Renderer() = default;
    virtual void Execute(const FramePlan& plan) = 0;
    // Back ends report what they learn while executing a frame.
    void ReportWait(double ms) { m_waitMs += ms; }  // time spent blocked on the GPU or the display
    void ReportGpuTime(double ms) { m_timing.gpuMs = ms; }

private:
    DrawList2D m_list2D;
    FramePlan m_plan;
    uint64_t m_frames = 0;
    DynamicResolution m_resolution;
    FrameTiming m_timing;
    bool m_gpuTiming = false;
    bool m_frameTimesRead = false;
    double m_waitMs = 0.0;     // of the frame being measured
    int64_t m_lastStartNs = 0; // steady clock, 0 before the first frame
};

class RenderSystem {
public:
    // Installs `renderer` (replacing any installed one) and returns it.
    static Renderer* Install(std::unique_ptr<Renderer> renderer);
    // The installed renderer, or nullptr.
    static Renderer* Active();
    static void Uninstall();
};

// Writes what the screen shows as a PNG. False with `fault` set when no installed renderer keeps a
// picture or the file cannot be written.
[[nodiscard]] bool SaveScreenshot(const std::filesystem::path& file, std::string& fault);

} // namespace rt::render
