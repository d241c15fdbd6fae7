/*
 * Makes the VisualGroup component known to the type registry by name.
 */
#include "game/Game/VisualGroup.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(VisualGroup, "VisualGroup");
