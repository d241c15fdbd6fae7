#pragma once
// The play area: the part of the screen the in-game HUD leaves free for the model, between the
// lowest edge of the HUD's top bar and the highest edge of its bottom buttons, across the whole
// width. It is read from the HUD screen's template layout, so it follows the template when the
// HUD is redrawn:
//   - the template's root fills the screen; a child that stretches over all of its parent (a
//     group such as "Controls") is looked into, every other active child is one HUD element;
//   - an element whose centre lies in the upper half of the screen belongs to the top bar, any
//     other to the bottom buttons.
// Layout units are those of the screens' canvas: the 720 × 1280 reference layout scaled to the
// screen's width (M::MUIManager). Rectangles are screen pixels, origin bottom-left.

#include "rt/core/MathUtil.h"

#include <glm/glm.hpp>

#include <optional>

namespace rt {
class GameObject;
class RectTransform;
} // namespace rt

namespace Quarr::View {

// `element`'s rectangle inside `parent` (both in the same units), from its anchors, pivot,
// anchored position and size delta.
rt::Rect RectInParent(const rt::RectTransform& element, const rt::Rect& parent);

// The play area of the HUD layout under `root` on a screen of `screen` pixels drawn at `scale`
// pixels per layout unit; none when the layout has no element above or none below the middle, or
// leaves no room between them.
std::optional<rt::Rect> PlayAreaOfLayout(const rt::GameObject& root, const glm::vec2& screen, float scale);

// The in-game HUD's play area on the current screen (rt::Screen), from the GameUI template; none,
// after one error naming the template, when it is missing or has no play area.
std::optional<rt::Rect> GameHudPlayArea();

// Where the in-game HUD's fire button (GameUI::m_attackBtn) sits on the current screen, pixels,
// from the GameUI template; none when the template or its button is missing.
std::optional<rt::Rect> GameHudFireButton();

} // namespace Quarr::View
