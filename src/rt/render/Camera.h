#pragma once
// Camera: renders the layers of its culling mask from its object's position, looking along the
// object's forward (+Z) axis, into its viewport on the screen. Every frame the enabled cameras
// render in order of `depth` (lowest first; ties in the order they were enabled), then the
// screen-space 2D overlay is drawn on top.
//
// Units: field of view is the vertical angle in degrees; orthographic size is half the view's
// height in world units; clip planes are distances along the view axis. `rect` is the viewport as
// fractions of the screen (x, y, width, height), origin bottom-left. Screen points are pixels of
// rt::Screen, origin bottom-left; their z is the distance in front of the camera.
// Template fields: fieldOfView, orthographic, orthographicSize, nearClipPlane, farClipPlane,
// clearFlags (1 skybox, 2 solid colour, 3 depth only, 4 nothing), backgroundColor, cullingMask
// (layer bits, -1 for every layer), depth, rect, allowMSAA, allowHDR (accepted, no effect),
// targetTexture (a render texture's resource path, see rt::RenderTexture), lensShift.
//
// `lensShift` moves the picture's centre off the middle of the viewport without turning the view:
// (0, 0.1) shows what lies straight ahead 10 % of the viewport's height above the middle. The view
// axis (forward) then meets the screen at ViewCentre(); projections and rays follow the shift.
//
// A camera with a target texture draws into that texture instead of the screen: its viewport is
// rect × the texture's size, its aspect the texture's, and it renders before every screen camera
// (by depth among the other texture cameras). Image passes apply to screen cameras only.

#include "rt/core/Component.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Reflect.h"
#include "rt/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace rt {

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A ray from a camera: a start point on the near plane and a unit direction.
struct ViewRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
public:
    ~Camera() override;

    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    float nearClipPlane() const { return m_nearClipPlane; }
    void SetNearClipPlane(float distance) { m_nearClipPlane = distance; }
    float farClipPlane() const { return m_farClipPlane; }
    void SetFarClipPlane(float distance) { m_farClipPlane = distance; }
    CameraClearFlags clearFlags() const { return m_clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_clearFlags = flags; }
    const glm::vec4& backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const glm::vec4& color) { m_backgroundColor = color; }
    uint32_t cullingMask() const { return static_cast<uint32_t>(m_cullingMask); }
    void SetCullingMask(uint32_t mask) { m_cullingMask = static_cast<int32_t>(mask); }
    float depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }
    // Viewport as fractions of the screen.
    Rect rect() const { return {m_rect.x, m_rect.y, m_rect.z, m_rect.w}; }
    void SetRect(const Rect& r) { m_rect = {r.x, r.y, r.width, r.height}; }
    // Fractions of the viewport's width and height (see above).
    const glm::vec2& lensShift() const { return m_lensShift; }
    void SetLensShift(const glm::vec2& shift) { m_lensShift = shift; }
    // Where the view axis meets the screen, pixels.
    glm::vec2 ViewCentre() const;
    bool allowMSAA() const { return m_allowMSAA; }
    void SetAllowMSAA(bool allow) { m_allowMSAA = allow; }
    bool allowHDR() const { return m_allowHDR; }
    void SetAllowHDR(bool allow) { m_allowHDR = allow; }

    // The render texture it draws into, or nullptr when it draws on the screen. A texture that is
    // not a render texture is refused (the camera keeps drawing on the screen).
    Texture* targetTexture() const;
    void SetTargetTexture(std::shared_ptr<Texture> texture) { m_targetTexture = AssetRef<Texture>(std::move(texture)); }

    // Whether objects on `layer` (0..31) are drawn by this camera.
    bool RendersLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask() >> layer) & 1u) != 0; }

    // The viewport in pixels of what it draws into (rect × screen or target size, clipped to it).
    Rect pixelRect() const;
    float aspect() const;
    // World to view space (left-handed, +Z forward); ignores the object's scale.
    glm::mat4 worldToCameraMatrix() const;
    // View to clip space for the current aspect (OpenGL clip depth -1..1).
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Fractions of the viewport (0..1), z the distance in front.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    ViewRay ScreenPointToRay(const glm::vec2& screen) const;

    // The projection for a vertical field of view (degrees) or an orthographic half-height.
    static glm::mat4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
    static glm::mat4 Orthographic(float size, float aspect, float nearPlane, float farPlane);

    // The first enabled and active camera whose object is tagged "MainCamera", or nullptr.
    static Camera* main();
    // Every enabled and active camera, in render order.
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    float m_fieldOfView = 60.0f;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.0f;
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    glm::vec4 m_backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    int32_t m_cullingMask = -1;
    float m_depth = 0.0f;
    glm::vec4 m_rect{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 m_lensShift{0.0f};
    bool m_allowMSAA = true;
    bool m_allowHDR = true;
    AssetRef<Texture> m_targetTexture;
};

} // namespace rt
