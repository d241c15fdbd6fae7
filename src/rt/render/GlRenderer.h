#pragma once
// The OpenGL 3.3 core back end (loaded through libepoxy; shaders portable to GLES 3.0).
//
// Every frame is drawn into an offscreen picture of the screen's size (rt::Screen); cameras with
// image passes draw into a side picture first. Present copies the picture into the surface's
// default framebuffer, scaled to fit and letterboxed in black, and shows it. Capture reads the
// picture itself, so a screenshot is exactly the screen at its own resolution, whatever the window.
// GPU copies of meshes and textures are made on first use, refreshed when their version changes
// and freed when they are destroyed; merged piece geometry is kept until its set of pieces changes.
// The surface's context must be current on the main thread from Create until destruction.

#include "rt/render/GlSurface.h"
#include "rt/render/Renderer.h"

#include <memory>
#include <string>

namespace rt::render {

class GlRenderer final : public Renderer {
public:
    // nullptr with `fault` set when the context cannot run the renderer (too old, a shader failed).
    static std::unique_ptr<GlRenderer> Create(GlSurface& surface, std::string& fault);
    ~GlRenderer() override;

    const char* name() const override { return "gl"; }
    bool Capture(Image& out, std::string& reason) override;
    // "<GL version> | <renderer>", for logs.
    const std::string& deviceDescription() const;

protected:
    void Execute(const FramePlan& plan) override;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace rt::render
