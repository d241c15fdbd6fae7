#pragma once
// What the GL back end draws into: a window's (or an offscreen surface's) default framebuffer,
// whose GL context is current on the main thread for the back end's whole life.

#include <glm/glm.hpp>

namespace rt::render {

class GlSurface {
public:
    virtual ~GlSurface() = default;
    // Size of the default framebuffer in pixels (may differ from the window size on high-DPI screens).
    virtual glm::ivec2 DrawableSize() const = 0;
    // Shows what was drawn into the default framebuffer (swaps buffers; waits for vsync when on).
    virtual void Present() = 0;
    // True when the default framebuffer still holds the picture after Present (a single-buffered
    // offscreen surface): a frame drawn straight into it can be read back afterwards.
    virtual bool KeepsPictureAfterPresent() const { return false; }
};

} // namespace rt::render
