/*
 * Registers MRaycastTarget under "M.MRaycastTarget"; its drawing override is in the header.
 */
#include "M/UI/MRaycastTarget.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(M::MRaycastTarget, "M.MRaycastTarget");
