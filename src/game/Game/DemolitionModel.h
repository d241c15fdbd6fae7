#pragma once
// Sits on the root of every level model's template: prepares the model's fracture parts and
// watches its integrity. (The integrity watch arrives with the fracture kit's components.)

#include "rt/core/Component.h"

class DemolitionModel : public rt::Behaviour {};
