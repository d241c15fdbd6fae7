#include "rt/render/Renderer.h"

#include "rt/core/App.h"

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

} // namespace

Renderer::~Renderer() = default;

void Renderer::RenderFrame() {
    Draw2D::Collect(m_list2D);
    BuildFramePlan(m_list2D, m_plan);
    Execute(m_plan);
    m_list2D.Clear(); // drop texture references until the next frame
    ++m_frames;
}

Renderer* RenderSystem::Install(std::unique_ptr<Renderer> renderer) {
    Uninstall();
    SystemState& s = System();
    s.renderer = std::move(renderer);
    if (s.renderer) {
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
