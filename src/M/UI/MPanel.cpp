/*
 * Registers MPanel under the name "M.MPanel"; its behaviour is in the header.
 */
#include "M/UI/MPanel.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(M::MPanel, "M.MPanel");
