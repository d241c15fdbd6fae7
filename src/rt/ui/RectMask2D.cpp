/*
 * Registers RectMask2D as a component type under the name rt.RectMask2D.
 */
#include "rt/ui/RectMask2D.h"

#include "rt/core/TypeRegistry.h"

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::RectMask2D, "rt.RectMask2D");

} // namespace rt::ui
