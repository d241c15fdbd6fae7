#pragma once
// Screen points and UI rectangles. `camera` is the event camera of the rectangle's canvas
// (PointerEventData::pressEventCamera, Canvas::eventCamera); nullptr means an overlay canvas, whose
// world units are screen pixels.

#include "rt/core/RectTransform.h"
#include "rt/render/Camera.h"

#include <glm/glm.hpp>

namespace rt::ui {

class RectTransformUtility {
public:
    // The pointer ray: the camera's, or along +Z through (x, y) for an overlay.
    static ViewRay ScreenPointToRay(const Camera* camera, const glm::vec2& screen);
    // Where the ray through `screen` meets the rectangle's plane, in its local space (canvas
    // units, pivot at the origin). False when the ray runs parallel to the plane or meets it
    // behind the camera; `local` is then untouched.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screen, const Camera* camera,
                                                   glm::vec2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screen, const Camera* camera,
                                                   glm::vec3& world);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screen, const Camera* camera);
    // Screen pixels of a world point: its x and y for an overlay.
    static glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
};

} // namespace rt::ui
