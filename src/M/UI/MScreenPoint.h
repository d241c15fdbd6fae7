#pragma once
// Screen pixels and the world space of a UI object's canvas, for widgets that follow the finger.
// On an overlay canvas the two agree (world units are pixels, z 0); on a camera canvas a screen
// point maps onto the canvas's plane through its camera. Without a canvas above the object the
// mapping is the overlay's.

#include <glm/glm.hpp>

namespace rt {
class Transform;
}

namespace M {

class MScreenPoint {
public:
    // The world point under `screen` on the plane of the canvas that holds `onCanvas`.
    static glm::vec3 ToWorld(const rt::Transform* onCanvas, const glm::vec2& screen);
    // Where the world point shows on the screen, seen through the canvas that holds `onCanvas`.
    static glm::vec2 ToScreen(const rt::Transform* onCanvas, const glm::vec3& world);
};

} // namespace M
