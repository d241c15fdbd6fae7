#pragma once
// GraphicRaycaster: the UI hit-tester. A canvas whose object carries an enabled raycaster takes
// pointer events: its graphics that are ray targets are tested against a screen point by their
// rectangles (rotated and scaled as their transforms say), inside their masks, in draw order. A
// canvas without one is drawn but never hit; a nested canvas needs its own.
//
// Hits are ordered front to back: the reverse of the drawing order (see CanvasWalk.h). Graphics
// under a canvas group that does not block rays are passed through; a group's alpha does not
// matter. With ignoreReversedGraphics, graphics seen from behind are not hit.
// Template fields: ignoreReversedGraphics.

#include "rt/core/Component.h"
#include "rt/ui/RaycastResult.h"

#include <glm/glm.hpp>

#include <vector>

namespace rt::ui {

class GraphicRaycaster : public Behaviour {
public:
    bool ignoreReversedGraphics() const { return m_ignoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool ignore) { m_ignoreReversedGraphics = ignore; }

    // Every graphic under `screen` (pixels) on every canvas that takes pointer events, front to
    // back. Lays the canvases out first. `out` is cleared.
    static void RaycastAll(const glm::vec2& screen, std::vector<RaycastResult>& out);
    // The front-most of them; an invalid result when nothing is hit.
    static RaycastResult RaycastTop(const glm::vec2& screen);

    void Reflect(FieldVisitor& v) override;

private:
    bool m_ignoreReversedGraphics = true;
};

} // namespace rt::ui
