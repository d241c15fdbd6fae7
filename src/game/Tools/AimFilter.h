#pragma once
// What the aim and the shots see: pieces that came loose from the model (tag "UnDemolitionModel")
// never block them; the view ray and the bullet pass through to what lies behind.

#include "rt/physics/RaycastHit.h"

namespace Quarr::Tools {

// A filter for rt::physics::Raycast: true when `hit` stops the aim, false for a loose piece.
bool StopsAim(const rt::physics::RaycastHit& hit);

} // namespace Quarr::Tools
