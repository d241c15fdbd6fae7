/*
 * Refuses each screenshot request with a fixed, readable reason and leaves the caller's image
 * untouched.
 */
#include "rt/render/NullRenderer.h"

namespace rt::render {

bool NullRenderer::Capture(Image&, std::string& reason) {
    reason = "nothing is rendered in a headless run; run with a window, or headless with SDL_VIDEODRIVER=offscreen "
             "(or --offscreen) to render offscreen";
    return false;
}

} // namespace rt::render
