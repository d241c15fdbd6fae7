/*
 * Converts between screen points and world or rectangle space. The tests build on each other:
 * containment uses the local point, that uses the world point, and that uses the pointer ray, so a
 * null camera means an overlay in each of them and a missed plane makes them all return false.
 */
#include "rt/ui/RectTransformUtility.h"

#include <cmath>

namespace rt::ui {

ViewRay RectTransformUtility::ScreenPointToRay(const Camera* camera, const glm::vec2& screen) {
    if (camera) return camera->ScreenPointToRay(screen);
    ViewRay ray;
    ray.origin = glm::vec3(screen, 0.0f);
    ray.direction = glm::vec3(0.0f, 0.0f, 1.0f);
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screen, const Camera* camera,
                                                              glm::vec3& world) {
    const ViewRay ray = ScreenPointToRay(camera, screen);
    const glm::mat4 toLocal = rect.worldToLocalMatrix();
    // In local space the rectangle's plane is z = 0. The w of 1 lets translation move the origin;
    // the w of 0 keeps it off the direction.
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    // Written as a negated test so that NaN is rejected too.
    if (!(std::abs(d.z) > 1e-12f)) return false;
    const float t = -o.z / d.z;
    // An overlay ray starts at z = 0 and the rectangle may lie on either side of it, so a negative
    // t counts there.
    if (camera && t < 0.0f) return false;
    world = ray.origin + ray.direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screen, const Camera* camera,
                                                              glm::vec2& local) {
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    local = glm::vec2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screen, const Camera* camera) {
    glm::vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(world);
}

} // namespace rt::ui
