#include "game/Game/DemolitionModel.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(DemolitionModel, "DemolitionModel");
