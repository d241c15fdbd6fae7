#pragma once
// MRaycastTarget: a text element without content. It draws nothing but takes pointer hits over its
// rectangle (like any graphic that is a ray target), so an invisible area can block or catch
// presses: the dim overlay behind popups uses it.

#include "rt/ui/Text.h"

namespace M {

class MRaycastTarget : public rt::ui::Text {
public:
    void Populate(rt::ui::UiMesh& out) const override { out.Clear(); }
};

} // namespace M
