#pragma once
// Percentage arithmetic shared by the model's integrity, the HUD and the player rig.

namespace Quarr::Tools {

class QuarrTools {
public:
    // value / max * percent, in single precision in that order; at least limitMin.
    // A result that is not a number is returned as it is.
    static float GetPercent(float value, float max, float percent, float limitMin);
    // (value - min) / (max - min) * percent.
    static float GetPercentMinMax(float value, float min, float max, int percent);
};

} // namespace Quarr::Tools
