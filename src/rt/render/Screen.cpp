/*
 * Sets the logical screen size and fits that screen, centred, into a given area.
 */
#include "rt/render/Screen.h"

#include "rt/core/Assert.h"

#include <algorithm>

namespace rt {

void Screen::SetSize(int width, int height) {
    WRK_ASSERT(width > 0 && height > 0, "The screen needs a positive width and height.");
    s_width = width > 0 ? width : 1;
    s_height = height > 0 ? height : 1;
}

Rect Screen::Letterbox(const glm::vec2& area) {
    // The smaller ratio lets both sides fit: 720 × 1280 in 1440 × 1280 gives scale 1 and x = 360.
    const float scale = std::min(area.x / static_cast<float>(s_width), area.y / static_cast<float>(s_height));
    const float w = static_cast<float>(s_width) * scale, h = static_cast<float>(s_height) * scale;
    return {(area.x - w) * 0.5f, (area.y - h) * 0.5f, w, h};
}

} // namespace rt
