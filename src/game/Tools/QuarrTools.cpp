/*
 * Scales a value to a percentage, with or without a lower bound.
 */
#include "game/Tools/QuarrTools.h"

namespace Quarr::Tools {

float QuarrTools::GetPercent(float value, float max, float percent, float limitMin) {
    const float r = value / max * percent;
    return r < limitMin ? limitMin : r;
}

float QuarrTools::GetPercentMinMax(float value, float min, float max, int percent) {
    // Not clamped: between 10 and 20 with percent 100, 15 gives 50 and 25 gives 150.
    return (value - min) / (max - min) * static_cast<float>(percent);
}

} // namespace Quarr::Tools
