#pragma once
// The 2D overlay kept as a picture while it stands still.
//
// A screen full of 2D (a popup over its dim, over the screen behind) blends every pixel several
// times a frame, which a software rasteriser pays for dearly. When a frame's overlay is exactly
// the one the frame before drew (the same quads, textures, texture pictures and screen size), the
// back end draws it once into a layer picture (premultiplied colour, cleared to transparent) and
// from then on only blends that layer over the scene inside the overlay's bounds, one pass, until
// anything in it changes. An overlay that blends fewer pixels than the layer pass would (a HUD in
// the corners of a playing frame) is always drawn quad by quad.

#include "rt/render/FramePlan.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>

namespace rt::render {

// What one frame's overlay would draw, worked out without any GPU.
struct OverlayLook {
    uint64_t key = 0;        // identity of its picture; 0 for an empty overlay
    glm::ivec4 bounds{0};    // x, y, width, height in screen pixels of what it covers
    double blended = 0.0;    // pixels its quads blend, summed (overdraw counts again)
    bool empty() const { return key == 0; }
};

// `pictureOf` says which picture a render texture holds now (it changes whenever a camera draws
// into it); ordinary textures count by their version.
OverlayLook LookOfOverlay(const std::vector<Vertex2D>& vertices, const std::vector<QuadBatch>& batches,
                          const glm::ivec2& screen, const std::function<uint64_t(const Texture&)>& pictureOf);

enum class OverlayDraw : uint8_t {
    Direct,    // quad by quad into the frame
    IntoLayer, // into the layer, then the layer into the frame
    FromLayer, // the layer as it is into the frame
};

// Decides, frame by frame, how the overlay is drawn: an overlay seen in two frames running that is
// worth keeping goes into the layer in the second, and is drawn from it while it stays the same.
class OverlayKeeper {
public:
    // Blended pixels per pixel of the bounds from which a kept layer is cheaper than the quads.
    static constexpr double kMinOverdraw = 1.5;

    OverlayDraw Decide(const OverlayLook& look);
    // The layer's picture is gone (its target was remade or released).
    void Forget() { m_layerKey = 0; }
    uint64_t layerKey() const { return m_layerKey; }

private:
    uint64_t m_layerKey = 0; // the overlay the layer holds; 0: none
    uint64_t m_lastKey = 0;  // the overlay of the frame before
};

} // namespace rt::render
