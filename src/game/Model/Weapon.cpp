#include "game/Model/Weapon.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Model::Weapon, "Quarr.Model.Weapon");
