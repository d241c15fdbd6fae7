/*
 * Checks the easing functions as plain maths, without a runtime or any frames. A table pairs the
 * curves with their expected value at half progress, and one loop runs the same end, midpoint,
 * clamping and continuity checks over it. Further tests compare in and out curves with each other
 * and pin down what an unset ease evaluates to.
 */
#include "kits/tween/Ease.h"
#include "kits/tween/Tween.h"

#include <gtest/gtest.h>

namespace {

using kits::tween::Ease;
using kits::tween::Evaluate;

struct EaseCase {
    Ease ease;
    const char* name;
    float half; // value at t = 0.5
};

// The midpoints follow from the formulas: InQuad is 0.5 * 0.5 = 0.25 and OutQuad is 1 - 0.25 =
// 0.75, while the InOut curves cross at 0.5. Elastic and Back overshoot, so values below 0 and
// above 1 are intended. A curve has to be listed here to be covered by the loop below.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InSine, "InSine", 0.2928932f},      {Ease::OutSine, "OutSine", 0.7071068f},
    {Ease::InOutSine, "InOutSine", 0.5f},       {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},          {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},         {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f},     {Ease::InQuart, "InQuart", 0.0625f},
    {Ease::OutQuart, "OutQuart", 0.9375f},      {Ease::InOutQuart, "InOutQuart", 0.5f},
    {Ease::InQuint, "InQuint", 0.03125f},       {Ease::OutQuint, "OutQuint", 0.96875f},
    {Ease::InOutQuint, "InOutQuint", 0.5f},     {Ease::InExpo, "InExpo", 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.96875f},       {Ease::InOutExpo, "InOutExpo", 0.5f},
    {Ease::InCirc, "InCirc", 0.1339746f},       {Ease::OutCirc, "OutCirc", 0.8660254f},
    {Ease::InOutCirc, "InOutCirc", 0.5f},       {Ease::InElastic, "InElastic", -0.015625f},
    {Ease::OutElastic, "OutElastic", 1.015625f}, {Ease::InOutElastic, "InOutElastic", 0.5f},
    {Ease::InBack, "InBack", -0.0876975f},      {Ease::OutBack, "OutBack", 1.0876975f},
    {Ease::InOutBack, "InOutBack", 0.5f},       {Ease::InBounce, "InBounce", 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.765625f},  {Ease::InOutBounce, "InOutBounce", 0.5f},
};

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    for (const EaseCase& c : kCases) {
        // The ends are compared exactly, without a tolerance, because a finished tween must land
        // on its target value.
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f) << c.name;
        EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f) << c.name;
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f) << c.name;
        // Out of range progress is clamped.
        EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f) << c.name;
        EXPECT_EQ(Evaluate(c.ease, 2.0f), 1.0f) << c.name;
        // Near the ends the curves meet their end values (no jump at completion).
        EXPECT_NEAR(Evaluate(c.ease, 1.0f - 1e-6f), 1.0f, 0.01f) << c.name;
        // A progress of 1e-6 is still inside the range, so the curve itself is evaluated and not
        // the clamp. The 0.01 margin is needed for steep starts: a circular out curve is already
        // near sqrt(2e-6), about 0.0014.
        EXPECT_NEAR(Evaluate(c.ease, 1e-6f), 0.0f, 0.01f) << c.name;
    }
}

TEST(Ease, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic}, {Ease::InExpo, Ease::OutExpo},
                             {Ease::InElastic, Ease::OutElastic}, {Ease::InBack, Ease::OutBack},
                             {Ease::InBounce, Ease::OutBounce}};
    for (const auto& p : pairs) {
        for (float t : {0.1f, 0.3f, 0.7f}) {
            // An in curve is its out curve turned by half a turn: InQuad(0.3) = 0.09 and 1 -
            // OutQuad(0.7) = 1 - 0.91 = 0.09. The pairs carry no names, so a failure prints the
            // enum's number.
            EXPECT_NEAR(Evaluate(p[0], t), 1.0f - Evaluate(p[1], 1.0f - t), 1e-5f) << static_cast<int>(p[0]) << " at " << t;
        }
    }
}

TEST(Ease, UnsetMeansTheKitsDefault) {
    EXPECT_EQ(kits::tween::Defaults().ease, Ease::OutQuad);
    // 0.75 is OutQuad at one half, so this value and the default checked above have to change
    // together.
    EXPECT_FLOAT_EQ(Evaluate(Ease::Unset, 0.5f), 0.75f);
}

} // namespace
