#pragma once
// MRaycastTarget: a graphic that draws nothing but takes pointer hits over its whole rectangle.
// Put it on a full-screen object to catch presses aimed at whatever lies behind (the popup dim).
// Template fields: those of rt::ui::Graphic ("raycastTarget"; "color" is ignored).

#include "rt/ui/Graphic.h"

namespace M {

class MRaycastTarget : public rt::ui::Graphic {
public:
    void Populate(rt::ui::UiMesh& out) const override { out.Clear(); }
};

} // namespace M
