/*
 * Registers this component type under the name "M.MLayer".
 */
#include "M/UI/MLayer.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(M::MLayer, "M.MLayer");
