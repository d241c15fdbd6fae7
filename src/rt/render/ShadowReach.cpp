#include "rt/render/ShadowReach.h"

#include <algorithm>
#include <cmath>

namespace rt::render {

ShadowReach FindShadowReach(const Bounds& casters, const glm::vec3& lightDirection, const Bounds& receiver,
                            const glm::mat4& viewProjection, const glm::ivec2& viewportSize) {
    ShadowReach reach;
    // Below this the light is nearly level: the casters' shadows run far away.
    constexpr float kLowestLightY = 0.05f;
    // Nearer the eye than this (clip w) a point counts as behind it.
    constexpr float kNearestW = 1e-3f;
    if (std::abs(lightDirection.y) < kLowestLightY) return reach;
    const float bottom = receiver.min().y, top = receiver.max().y;
    const glm::vec3 lo = casters.min(), hi = casters.max();
    // The sweep cut by the height range is a convex solid; its corners are among: the box's
    // corners within the range, its upright edges where they cross the range's planes, and the
    // rays from its corners along the light where they cross those planes.
    glm::vec2 ndcLo(1e30f), ndcHi(-1e30f);
    bool any = false, behind = false;
    const auto add = [&](const glm::vec3& p) {
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
        if (clip.w < kNearestW) {
            behind = true;
            return;
        }
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        ndcLo = glm::min(ndcLo, ndc);
        ndcHi = glm::max(ndcHi, ndc);
        any = true;
    };
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        if (corner.y >= bottom && corner.y <= top) add(corner);
        for (const float y : {bottom, top}) {
            const float t = (y - corner.y) / lightDirection.y;
            if (t >= 0.0f) add(corner + lightDirection * t);
            if ((i & 2) == 0 && y >= lo.y && y <= hi.y) add({corner.x, y, corner.z}); // its upright edge
        }
    }
    if (behind) return reach;
    reach.bounded = true;
    if (!any) return reach; // the shadows never come down to the receiver's heights
    // Normalised device coordinates to whole pixels of the viewport, a pixel of margin each side.
    const glm::vec2 size(viewportSize);
    const glm::vec2 pixelLo = glm::clamp(glm::floor((ndcLo * 0.5f + 0.5f) * size) - 1.0f, glm::vec2(0.0f), size);
    const glm::vec2 pixelHi = glm::clamp(glm::ceil((ndcHi * 0.5f + 0.5f) * size) + 1.0f, glm::vec2(0.0f), size);
    const glm::ivec2 from(pixelLo), to(pixelHi);
    if (to.x > from.x && to.y > from.y) reach.rect = {from.x, from.y, to.x - from.x, to.y - from.y};
    return reach;
}

} // namespace rt::render
