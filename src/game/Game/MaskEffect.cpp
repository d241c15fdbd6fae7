/*
 * Registers the camera filter, whose behaviour is defined inline.
 */
#include "game/Game/MaskEffect.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(MaskEffect, "MaskEffect");
