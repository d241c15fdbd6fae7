#pragma once
// A weapon's root component on its template: what the player rig equips. (Magazine, reserve,
// firing and reloading arrive with the player and weapons layer.)

#include "rt/core/Component.h"

namespace Quarr::Model {

class Weapon : public rt::Behaviour {};

} // namespace Quarr::Model
