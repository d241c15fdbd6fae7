// The render scale chosen from frame times: down at once when frames run long, up slowly when they
// run short, whole fortieths between 0.5 and 1, a fixed scale used as given.
#include "rt/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using rt::render::DynamicResolution;
using rt::render::RenderScaleSettings;

RenderScaleSettings Dynamic() {
    RenderScaleSettings s;
    s.dynamic = true;
    return s;
}

// The scales after feeding `frames` frames of `ms` each.
float After(DynamicResolution& r, int frames, double ms) {
    for (int i = 0; i < frames; ++i) r.Update(ms);
    return r.scale();
}

bool WholeFortieths(float scale) { return std::abs(scale * 40.0f - std::round(scale * 40.0f)) < 1e-4f; }

TEST(DynamicResolution, AFixedScaleIsUsedAsGivenWithinItsRange) {
    struct Case {
        float fixed, expected;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.75f, 0.75f}, Case{0.2f, 0.5f}, Case{1.5f, 1.0f}}) {
        RenderScaleSettings s;
        s.fixedScale = c.fixed;
        DynamicResolution r(s);
        EXPECT_EQ(After(r, 30, 100.0), c.expected) << c.fixed;
    }
}

TEST(DynamicResolution, LongFramesLowerTheScaleAtOnceButNeverBelowTheFloor) {
    DynamicResolution r(Dynamic());
    EXPECT_EQ(r.scale(), 1.0f);
    r.Update(28.0); // one frame far over 16.7 ms
    EXPECT_LT(r.scale(), 0.9f) << "the first long frame already counts";
    EXPECT_TRUE(WholeFortieths(r.scale()));
    EXPECT_EQ(After(r, 60, 80.0), 0.5f);
}

TEST(DynamicResolution, ShortFramesRaiseTheScaleStepByStepUpToOne) {
    DynamicResolution r(Dynamic());
    ASSERT_EQ(After(r, 20, 60.0), 0.5f);
    std::vector<float> seen;
    for (int i = 0; i < 400; ++i) seen.push_back((r.Update(4.0), r.scale()));
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LE(seen[i] - seen[i - 1], 1.0f / 40.0f + 1e-6f) << "one step at a time";
        EXPECT_GE(seen[i], seen[i - 1]);
        EXPECT_TRUE(WholeFortieths(seen[i]));
    }
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_GT(std::count(seen.begin(), seen.begin() + 10, 0.5f), 5) << "it waits for a calm spell before it rises";
}

TEST(DynamicResolution, FramesNearTheAimKeepTheScaleAndStallsAreIgnored) {
    DynamicResolution r(Dynamic());
    const float settled = After(r, 30, 0.8 * 16.7); // under the aim (0.85 × 16.7), over the calm mark
    EXPECT_EQ(settled, 1.0f);
    for (double ms : {0.0, -3.0, 5000.0}) EXPECT_EQ((r.Update(ms), r.scale()), settled) << ms;
    RenderScaleSettings floor = Dynamic();
    floor.minScale = 0.7f;
    DynamicResolution high(floor);
    EXPECT_GE(After(high, 50, 90.0), 0.7f);
}

} // namespace
