#pragma once
// Internal to rt/ui: the canvases' drawing. One 2D source (rt::render::Draw2D) draws every shown
// canvas during the frame's render phase, after the 3D cameras, back to front as CanvasWalk.h
// orders them: overlay and camera canvases as screen quads (a camera canvas is projected through
// its camera and clipped to its viewport), world canvases as world quads on the canvas's layer.
// Every UI quad has sort order 0, so other 2D sources draw over the UI with a positive order.
// With the null renderer the same quads are produced and counted, only not drawn.

namespace rt::render {
class DrawList2D;
}

namespace rt::ui::detail {

// Adds the source once; later calls do nothing.
void EnsureCanvasDrawing();
// What the source adds: every canvas's quads, appended to `list`.
void DrawCanvases(rt::render::DrawList2D& list);

} // namespace rt::ui::detail
