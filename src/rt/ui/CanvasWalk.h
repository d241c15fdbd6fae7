#pragma once
// Internal to rt/ui: what the canvases draw and hit-test, in one walk of their trees, so drawing
// and pointer events always agree on the order.
//
// A sort group is a root canvas, or a nested canvas with overrideSorting, with the graphics it
// draws in draw order (depth first, siblings in order, components in order). Groups come back to
// front: camera and world canvases by camera depth, then overlay canvases; within those by sorting
// layer, then sorting order, then the scene's hierarchy order. Inactive objects, disabled
// components and canvases that are not shown are left out. Pointers are valid until the hierarchy
// changes (use them at once).

#include "rt/core/MathUtil.h"

#include <optional>
#include <vector>

namespace rt::ui {
class Canvas;
class Graphic;
} // namespace rt::ui

namespace rt::ui::detail {

struct WalkEntry {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;    // the nearest canvas: its raycaster decides whether the entry is hit-tested
    float alpha = 1.0f;          // product of the canvas groups' alphas above it
    bool blocksRaycasts = true;  // false when a canvas group above it lets rays through
    std::optional<Rect> clip;    // screen pixels: rect masks and a camera canvas's viewport
};

struct SortGroup {
    Canvas* canvas = nullptr;    // whose sorting layer and order place the group
    Canvas* root = nullptr;      // whose render mode, camera and placement apply
    std::vector<WalkEntry> entries; // back to front
};

// Lays out every root canvas, then lists the groups back to front.
std::vector<SortGroup> CollectSortGroups();

// Whether a clip leaves anything visible.
inline bool IsEmptyClip(const std::optional<Rect>& clip) { return clip && (clip->width <= 0.0f || clip->height <= 0.0f); }

} // namespace rt::ui::detail
