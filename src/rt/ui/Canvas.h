#pragma once
// Canvas: the root of a UI tree, which it lays out over the screen, draws and hit-tests.
//
// Render modes:
//   ScreenSpaceOverlay  the canvas covers the screen and draws over everything; one canvas unit is
//                       scaleFactor() screen pixels; world units of its tree are screen pixels.
//   ScreenSpaceCamera   the canvas covers worldCamera's viewport, `planeDistance` in front of it,
//                       facing it, and draws and takes pointer events through that camera. Without a
//                       camera it behaves as an overlay; with a camera that is disabled it is neither
//                       drawn nor hit.
//   WorldSpace          the canvas stays where its transform puts it (units are world units) and is
//                       drawn by every camera that renders its layer; pointer events go through
//                       worldCamera, or the main camera when none is set.
// A root canvas (no canvas above it) in a screen mode drives its own RectTransform every
// time the UI is laid out (before pointer events are handled and before drawing): size = the area
// in pixels ÷ scaleFactor(), position, rotation and scale to match the area.
//
// Canvases below a root canvas take part in its drawing; with `overrideSorting` they are drawn as a
// canvas of their own sorting layer and order. A disabled canvas hides its whole tree, nested
// canvases included. A canvas receives pointer events only with an
// enabled GraphicRaycaster on its object: a nested canvas needs its own.
//
// Canvases draw back to front: screen-space-camera and world canvases (by camera depth, then
// sorting layer, then sorting order), then overlay canvases (by sorting layer, then order); equal
// keys keep the scene's hierarchy order. Pointer events test them in the reverse order.
// Template fields: renderMode (0 overlay, 1 camera, 2 world), sortingOrder, sortingLayerName,
// overrideSorting, planeDistance, worldCamera (a Ref to a camera), scaleFactor (without a scaler).

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Object.h"
#include "rt/render/Camera.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"; false for any other name.
bool ParseRenderMode(std::string_view name, RenderMode& out);
const char* RenderModeName(RenderMode mode);

class Canvas : public Behaviour {
public:
    ~Canvas() override;

    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode) { m_renderMode = mode; }
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    const std::string& sortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name) { m_sortingLayerName = std::move(name); }
    // The sorting layer's order; an unknown name counts as "Default" (logged once per name).
    int sortingLayerOrder() const;
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }
    // Distance along the camera's view axis, world units (ScreenSpaceCamera).
    float planeDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float distance) { m_planeDistance = distance; }
    Camera* worldCamera() const { return m_worldCamera.Get(); }
    void SetWorldCamera(Camera* camera) { m_worldCamera = camera; }

    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    // The nearest canvas above this one (enabled or not), or nullptr.
    Canvas* parentCanvas() const;
    Canvas* rootCanvas() const;
    // The render mode in effect: a nested canvas follows its root; the camera mode without a camera
    // is an overlay.
    RenderMode effectiveRenderMode() const;

    // Screen pixels per canvas unit for a screen-space canvas: the CanvasScaler's on the root
    // canvas's object, else the root's own `scaleFactor` field (default 1).
    float scaleFactor() const;
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }

    // The camera pointer events and drawing go through: nullptr for an overlay.
    Camera* eventCamera() const;
    // Whether the canvas is drawn and hit at all (a camera canvas needs its camera enabled and active).
    bool isShown() const;
    // The screen rectangle a screen-space canvas covers (pixels): the screen, or the camera's viewport.
    Rect pixelRect() const;

    // Places a screen-space root canvas over its area (see above); world canvases are left alone.
    void UpdatePlacement();
    // The ray through a screen point as this canvas sees it: for an overlay it runs along +Z from
    // far in front of the screen; otherwise it is the event camera's ray.
    ViewRay ScreenPointToRay(const glm::vec2& screen) const;
    // Where a world point of this canvas's tree shows on the screen (pixels); nullopt behind the camera
    // or without one.
    std::optional<glm::vec2> WorldToScreenPoint(const glm::vec3& world) const;

    // Every enabled and active canvas, root or nested, in the order they were enabled.
    static const std::vector<Canvas*>& AllCanvases();
    // Lays out every root canvas (the event system and the drawing call this).
    static void UpdateAllPlacements();

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    int32_t m_sortingOrder = 0;
    std::string m_sortingLayerName = "Default";
    bool m_overrideSorting = false;
    float m_planeDistance = 100.0f;
    Ref<Camera> m_worldCamera;
    float m_scaleFactor = 1.0f;
};

} // namespace rt::ui

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::RenderMode> = 3;
