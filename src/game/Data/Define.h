#pragma once
// Display constants of the game's data.

#include "game/Data/ItemGrade.h"

#include <glm/vec4.hpp>

class Define {
public:
    Define() = delete;

    // The grade's colour (red, green, blue, alpha in 0..1; alpha 1): S "#FFEA4A", R "#4AC1FF",
    // C "#52FF49". A value outside the named grades gets all zeros (black, fully transparent).
    static glm::vec4 GetGradeColor(ItemGrade grade);
};
