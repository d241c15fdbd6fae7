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
#include "rt/render/FramePlan.h"
#include "rt/render/Image.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rt::render {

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

    // "gl" or "null".
    virtual const char* name() const = 0;
    // Copies what the screen shows after the last rendered frame, top row first, at the screen's size.
    // False with `reason` set when this back end keeps no picture.
    [[nodiscard]] virtual bool Capture(Image& out, std::string& reason) = 0;

protected:
    Renderer() = default;
    virtual void Execute(const FramePlan& plan) = 0;

private:
    DrawList2D m_list2D;
    FramePlan m_plan;
    uint64_t m_frames = 0;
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
