#pragma once
// The held weapon as the player sees it: the weapon camera (a camera of the rig's own, at the
// view camera's place, that draws only the held weapon's layer over the scene, without lens shift,
// with the field of view HeldWeaponCamera keeps) draws the weapon, its muzzle flash and its shells,
// so the weapon sits at the same place on every screen whatever the level's framing or zoom does
// to the view camera. The rig's HUD canvas is drawn by it too, in front of the weapon.

#include "rt/core/MathUtil.h"

#include <glm/glm.hpp>

#include <optional>

namespace rt {
class Camera;
class GameObject;
class Transform;
} // namespace rt

namespace Quarr::Game {

// The layer of everything the hand holds (the aim rays pass through it).
inline constexpr const char* HeldWeaponLayer = "Ignore Raycast";

// Puts `root` and everything under it on `layer`.
void SetLayerRecursively(rt::Transform& root, int layer);

// The screen box (pixels, origin bottom-left) of every triangle `camera` draws of the enabled
// meshes under `root`, clipped to the camera's viewport; none when nothing of it is on the
// screen. Triangles that reach behind the camera's near plane are left out.
std::optional<rt::Rect> DrawnScreenRect(const rt::GameObject& root, const rt::Camera& camera);

// The angle (degrees, 0..180) between a held weapon's barrel (its template root's +Z, the axis the
// weapon models are built along) and the direction `camera` looks: near 0 when the barrel points
// into the screen, as a first-person player holds a gun; 90 for a gun seen side-on.
float BarrelAngleFromView(const rt::Transform& weapon, const rt::Camera& camera);

} // namespace Quarr::Game
