#pragma once
// The game's screen: the logical portrait resolution everything is laid out and rendered at
// (720 × 1280 unless the command line says otherwise). Screen and pointer positions are pixels of
// this resolution, origin bottom-left, y upwards. A window shows it scaled to fit, letterboxed;
// screenshots are taken at exactly this size. Main thread only; set once at start-up.

#include "rt/core/MathUtil.h"

#include <glm/glm.hpp>

namespace rt {

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    static glm::ivec2 size() { return {s_width, s_height}; }
    static float aspect() { return static_cast<float>(s_width) / static_cast<float>(s_height); }
    // Both at least 1.
    static void SetSize(int width, int height);
    // Where the screen sits in an area of `area` pixels when scaled to fit and centred
    // (the letterbox): origin at the area's bottom-left.
    static Rect Letterbox(const glm::vec2& area);

private:
    static inline int s_width = 720;
    static inline int s_height = 1280;
};

} // namespace rt
