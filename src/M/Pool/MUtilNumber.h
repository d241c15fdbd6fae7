#pragma once
// Float comparison with a tolerance.

#include <cmath>

namespace M {

class MUtilNumber {
public:
    // Whether |a - b| < epsilon (strictly below, so equal values need epsilon > 0).
    static bool FloatsEqual(float a, float b, float epsilon = 0.001f) { return std::fabs(a - b) < epsilon; }
};

} // namespace M
