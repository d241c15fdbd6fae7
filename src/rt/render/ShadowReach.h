#pragma once
// Where on screen a surface can lie in the sun's shadow. A shadow falls only where a ray towards
// the light meets something that casts one: on the points of the casters' box swept along the
// light's direction. Cut by the height range of a receiver's box, that sweep's screen rectangle
// holds every pixel of the receiver that can be in shadow, so the rest of the receiver (most of
// the ground) is drawn without looking the shadow map up. Plain geometry: no GL.

#include "rt/render/Bounds.h"

#include <glm/glm.hpp>

namespace rt::render {

// The reach of the shadows on screen, in the pixels of a viewport (x, y, width, height from its
// bottom-left corner): every pixel where the swept casters' part inside the receiver's height
// range shows, with a pixel of margin.
struct ShadowReach {
    bool bounded = false; // false: no rectangle could be worked out (draw all of it with the map)
    glm::ivec4 rect{0};   // x, y, width, height within the viewport; width or height 0: no pixel at all
};

// `casters`: world box of everything the map holds; `lightDirection`: the direction the light
// travels, unit; `receiver`: world box of the surface; `viewProjection` and `viewportSize`: the
// camera drawing it. Unbounded when the light runs almost level (the sweep runs far off) or a
// point of the reach lies behind the camera.
ShadowReach FindShadowReach(const Bounds& casters, const glm::vec3& lightDirection, const Bounds& receiver,
                            const glm::mat4& viewProjection, const glm::ivec2& viewportSize);

} // namespace rt::render
