#pragma once
// The frame-statistics overlay: a small panel on the screen's left edge, its top a fifth of the
// screen's height down (below a portrait HUD's top bar, so it hides none of it), with frames per
// second, frame milliseconds (the whole frame, the main thread's part, and the GPU's where the
// back end measures it), the 3D scene's render scale, the draw calls of the last frame and the
// physics bodies alive (moving / all). F3 in a window toggles it (rt::Window). While it is shown
// renderers time their GPU work; hidden, it costs nothing. Main thread only.

#include <string>
#include <vector>

namespace rt::render {

class Renderer;

class StatsOverlay {
public:
    static void SetVisible(bool visible);
    static bool visible();
    static void Toggle() { SetVisible(!visible()); }

    // The panel's lines for `renderer`'s last frame, top first ("60 fps", "frame 16.4 ms", ...).
    static std::vector<std::string> Lines(const Renderer& renderer);
};

} // namespace rt::render
