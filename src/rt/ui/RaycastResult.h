#pragma once
// One graphic found under a screen point by the UI hit-tester.

#include "rt/core/GameObject.h"
#include "rt/core/Object.h"
#include "rt/render/Camera.h"

#include <glm/glm.hpp>

namespace rt::ui {

class Canvas;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;   // the graphic's object; empty when nothing was hit
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;           // the graphic's nearest canvas
    Ref<Camera> camera;           // the event camera; empty for an overlay canvas
    glm::vec2 screenPosition{0.0f};
    glm::vec3 worldPosition{0.0f};
    float distance = 0.0f;        // along the camera's view axis, world units; 0 for overlays
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = 0;                // draw index within its canvas's sort group

    bool isValid() const { return static_cast<bool>(gameObject); }
};

} // namespace rt::ui
