#pragma once
// RectMask2D: clips the graphics on its object and below it to its rectangle, both when drawn and
// when hit-tested (a list item scrolled out of a scroll view's viewport cannot be tapped). The
// clip is the screen-aligned bounds of the rectangle on the screen; nested masks intersect.
// No template fields.

#include "rt/core/Component.h"

namespace rt::ui {

class RectMask2D : public Behaviour {};

} // namespace rt::ui
