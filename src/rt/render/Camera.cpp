/*
 * Turns a camera's settings into matrices, viewport rectangles and conversions between world and
 * screen points, and keeps the registry's list of enabled cameras. Nothing derived is stored:
 * pixelRect() reads the target texture or screen size on each call, aspect() follows from it, and
 * the projection and point conversions build on both. OnEnable puts the camera in the list,
 * OnDisable and the destructor take it out, and main() and allCameras() read it.
 */
#include "rt/render/Camera.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/RenderRegistry.h"
#include "rt/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(rt::Camera, "rt.Camera");

namespace {
// Does nothing for a camera that is not listed, so the destructor may run after OnDisable has
// already removed it.
void Leave(Camera* camera) {
    auto& cameras = render::detail::Registry().cameras;
    cameras.erase(std::remove(cameras.begin(), cameras.end(), camera), cameras.end());
}
} // namespace

Camera::~Camera() { Leave(this); }

// At 0 or 180 degrees the half-angle's tangent is zero or unbounded, and the perspective matrix
// divides by it.
void Camera::SetFieldOfView(float degrees) { m_fieldOfView = std::clamp(degrees, 0.01f, 179.0f); }

Texture* Camera::targetTexture() const {
    Texture* texture = m_targetTexture.Get();
    return texture && texture->isRenderTarget() ? texture : nullptr;
}

Rect Camera::pixelRect() const {
    const Texture* target = targetTexture();
    const glm::vec2 screen = target ? glm::vec2(target->width(), target->height()) : glm::vec2(Screen::size());
    // Corners are clamped, not the size: a rect of x 0.5 and width 1 on an 800-pixel-wide screen
    // spans 400 to 800, so its width is 400.
    const glm::vec2 lo = glm::clamp(glm::vec2(m_rect.x, m_rect.y), glm::vec2(0.0f), glm::vec2(1.0f)) * screen;
    const glm::vec2 hi = glm::clamp(glm::vec2(m_rect.x + m_rect.z, m_rect.y + m_rect.w), glm::vec2(0.0f), glm::vec2(1.0f)) * screen;
    return {lo.x, lo.y, std::max(hi.x - lo.x, 0.0f), std::max(hi.y - lo.y, 0.0f)};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    // An empty viewport takes the screen's aspect, which avoids a division by zero.
    return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : Screen::aspect();
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // The conjugate of a unit quaternion is its inverse; the translation is applied to the point
    // first, then the rotation.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t->rotation()));
    return glm::translate(rotation, -t->position());
}

glm::mat4 Camera::Perspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearPlane, farPlane);
}

glm::mat4 Camera::Orthographic(float size, float aspectRatio, float nearPlane, float farPlane) {
    return glm::orthoLH_NO(-size * aspectRatio, size * aspectRatio, -size, size, nearPlane, farPlane);
}

glm::mat4 Camera::projectionMatrix() const {
    glm::mat4 p = m_orthographic ? Orthographic(m_orthographicSize, aspect(), m_nearClipPlane, m_farClipPlane)
                                 : Perspective(m_fieldOfView, aspect(), m_nearClipPlane, m_farClipPlane);
    if (m_lensShift != glm::vec2(0.0f)) {
        // Clip x and y move by the shift (in normalised units, twice the viewport fraction) times w.
        const glm::vec2 ndc = m_lensShift * 2.0f;
        // Adding a multiple of the w row becomes a constant offset after the divide by w, at every
        // depth: a y shift of 0.1 adds 0.2, moving the centre from 0.5 to 0.6 of the viewport.
        for (int column = 0; column < 4; ++column) {
            p[column][0] += ndc.x * p[column][3];
            p[column][1] += ndc.y * p[column][3];
        }
    }
    return p;
}

glm::vec2 Camera::ViewCentre() const {
    const Rect r = pixelRect();
    return {r.x + (0.5f + m_lensShift.x) * r.width, r.y + (0.5f + m_lensShift.y) * r.height};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // Keeps the divide finite for points in the camera's plane. Points behind a perspective camera
    // keep their negative w and come out mirrored, so check z before using x and y.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const Rect r = pixelRect();
    const glm::vec2 ndc = glm::vec2((screen.x - r.x) / std::max(r.width, 1e-6f), (screen.y - r.y) / std::max(r.height, 1e-6f)) * 2.0f -
                          1.0f - m_lensShift * 2.0f;
    glm::vec3 view;
    if (m_orthographic) {
        view = {ndc.x * m_orthographicSize * aspect(), ndc.y * m_orthographicSize, screen.z};
    } else {
        // Half the view's height at distance 1, so the offset grows with screen.z: at 90 degrees
        // it is 1, and the top edge at z 10 lies 10 units up.
        const float halfHeight = std::tan(glm::radians(m_fieldOfView) * 0.5f);
        view = {ndc.x * halfHeight * aspect() * screen.z, ndc.y * halfHeight * screen.z, screen.z};
    }
    const Transform* t = transform();
    return t->position() + t->rotation() * view;
}

ViewRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen, m_nearClipPlane});
    ViewRay ray;
    ray.origin = nearPoint;
    if (m_orthographic) {
        ray.direction = transform()->forward();
    } else {
        // The point at depth 1 is never the camera's own position, so the difference can be
        // normalised.
        ray.direction = glm::normalize(ScreenToWorldPoint({screen, 1.0f}) - transform()->position());
    }
    return ray;
}

Camera* Camera::main() {
    // The list is in enabling order, so among several tagged cameras the earliest enabled wins,
    // whatever its depth.
    for (Camera* camera : render::detail::Registry().cameras) {
        if (camera->gameObject()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, because main() relies on the registry's own order; the stable sort keeps equal
    // depths in enabling order.
    std::vector<Camera*> cameras = render::detail::Registry().cameras;
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return cameras;
}

void Camera::OnEnable() {
    auto& cameras = render::detail::Registry().cameras;
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void Camera::OnDisable() { Leave(this); }

void Camera::Reflect(FieldVisitor& v) {
    v("fieldOfView", m_fieldOfView);
    v("orthographic", m_orthographic);
    v("orthographicSize", m_orthographicSize);
    v("nearClipPlane", m_nearClipPlane);
    v("farClipPlane", m_farClipPlane);
    v("clearFlags", m_clearFlags);
    v("backgroundColor", m_backgroundColor);
    v("cullingMask", m_cullingMask);
    v("depth", m_depth);
    v("rect", m_rect);
    v("allowMSAA", m_allowMSAA);
    v("allowHDR", m_allowHDR);
    v("targetTexture", m_targetTexture);
    v("lensShift", m_lensShift);
}

} // namespace rt
