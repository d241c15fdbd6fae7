#pragma once
// Framing a model for the player's opening view: how far back the camera stands, looking
// horizontally at the model's centre, so that every point of the model shows inside an area of the
// screen, and the lens shift that puts the view's centre (the crosshair) in the middle of that area.
// Units: metres, degrees, screen pixels (origin bottom-left).

#include "rt/core/MathUtil.h"

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace rt {
class GameObject;
}

namespace Quarr::Game {

struct FramingLens {
    float fieldOfView = 60.0f; // vertical, degrees
    glm::vec2 screen{720.0f, 1280.0f};
    rt::Rect area;             // where the model must show, inside the screen
    float nearPlane = 0.05f;   // no point may come nearer than this to the camera
};

struct Framing {
    float distance = 0.0f;      // from the camera to the centre, along the view
    glm::vec2 lensShift{0.0f};  // for rt::Camera::SetLensShift: the area's middle as the view's centre
};

// The nearest camera placement `distance` behind `centre` along the unit horizontal direction
// `forward` (camera at centre - forward * distance, upright, looking along forward) that shows
// every one of `points` inside lens.area.
Framing FrameFromBehind(std::span<const glm::vec3> points, const glm::vec3& centre, const glm::vec3& forward, const FramingLens& lens);

// The corners of the world boxes of every mesh drawn under `root` (the model's pieces), appended
// to `corners`; a conservative outline of the model for FrameFromBehind and for screen bounds.
// With `centres`, the centre of each box is appended there.
void CollectOutline(const rt::GameObject& root, std::vector<glm::vec3>& corners, std::vector<glm::vec3>* centres = nullptr);

// Points to look at for a model whose box centre is `centre`, seen along `forward`: the centre
// itself moved across the view (never along it) onto each of `pieceCentres`, nearest first; at most
// `count`. A model with a hole at its centre (columns, an arch) is looked at where it is solid.
std::vector<glm::vec3> LookPoints(std::span<const glm::vec3> pieceCentres, const glm::vec3& centre, const glm::vec3& forward, size_t count);

} // namespace Quarr::Game
