// The render scale chosen from frame times, fed synthetic frames whose cost is a fixed part, a part
// that goes with the pixels (the square of the scale) and the upscale pass's own cost below scale 1:
// a lower scale only where it pays, no drop on a slow frame or two, straight back up when the load
// goes, whole fortieths within [minScale, 1], a fixed scale used as given.
#include "rt/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using rt::render::DynamicResolution;
using rt::render::RenderScaleSettings;

RenderScaleSettings Dynamic(float minScale = 0.5f) {
    RenderScaleSettings s;
    s.dynamic = true;
    s.minScale = minScale;
    return s;
}

constexpr double kAim = 0.85 * 16.7;

// What a frame costs at a scale (ms).
struct Cost {
    double fixed = 0.0, pixels = 0.0, upscale = 0.0;
    double At(float scale) const {
        const double s = static_cast<double>(scale);
        return fixed + pixels * s * s + (scale < 1.0f ? upscale : 0.0);
    }
};

// A sequence of frames: `frames` frames costing `cost`, each with a few per cent of repeatable
// jitter; every `spikeEvery`-th frame takes `spikeMs` instead.
struct Phase {
    Cost cost;
    int frames = 0;
    int spikeEvery = 0;
    double spikeMs = 0.0;
};

// Plays the phases; the scales and costs frame by frame.
struct Played {
    std::vector<float> scales;
    std::vector<double> costs;
};
Played Play(DynamicResolution& r, const std::vector<Phase>& phases) {
    Played out;
    uint32_t seed = 12345;
    int n = 0;
    for (const Phase& phase : phases) {
        for (int i = 0; i < phase.frames; ++i, ++n) {
            seed = seed * 1664525u + 1013904223u;
            const double jitter = 1.0 + 0.04 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
            const bool spike = phase.spikeEvery > 0 && n % phase.spikeEvery == phase.spikeEvery - 1;
            const double ms = spike ? phase.spikeMs : phase.cost.At(r.scale()) * jitter;
            out.costs.push_back(ms);
            r.Update(ms);
            out.scales.push_back(r.scale());
        }
    }
    return out;
}

bool WholeFortieths(float scale) { return std::abs(scale * 40.0f - std::round(scale * 40.0f)) < 1e-4f; }

TEST(DynamicResolution, ScalesOnlyWhereItPaysAndSettles) {
    struct Case {
        const char* what;
        float minScale;
        std::vector<Phase> phases;
        float lowestEnd, highestEnd;   // the scale over the last 200 frames stays within these
        double mostFramesBelowOne;     // share of all frames drawn below scale 1
        bool endsUnderAim;             // the last 200 frames cost at most the aim
    };
    const Cost pixelBound{4.0, 20.0, 1.0};   // 24 ms at scale 1, most of it pixels
    const Cost vertexBound{18.0, 1.0, 2.5};  // 19 ms at scale 1, a lower scale costs more
    const Cost light{3.0, 5.0, 1.0};         // 8 ms at scale 1
    const Cost heavy{10.0, 80.0, 1.0};       // 90 ms at scale 1: no scale fits
    const Case cases[] = {
        {"pixel-bound frames drop to the highest scale that fits", 0.5f, {{pixelBound, 1200}}, 0.6f, 0.7f, 1.0, true},
        {"cost that does not go with pixels keeps scale 1", 0.5f, {{vertexBound, 2400}}, 1.0f, 1.0f, 0.06, false},
        {"light frames never leave scale 1", 0.5f, {{light, 1200}}, 1.0f, 1.0f, 0.0, true},
        {"a slow frame now and then moves nothing", 0.5f, {{light, 1200, 30, 45.0}}, 1.0f, 1.0f, 0.0, false},
        {"two slow frames in a row move nothing", 0.5f, {{light, 1200, 15, 45.0}}, 1.0f, 1.0f, 0.0, false},
        {"frames no scale can save sit at the floor", 0.5f, {{heavy, 600}}, 0.5f, 0.5f, 1.0, false},
        {"a raised floor holds", 0.7f, {{heavy, 600}}, 0.7f, 0.7f, 1.0, false},
        {"the scale climbs back when the load goes", 0.5f, {{pixelBound, 600}, {light, 600}}, 1.0f, 1.0f, 0.6, true},
    };
    for (const Case& c : cases) {
        DynamicResolution r(Dynamic(c.minScale));
        const Played played = Play(r, c.phases);
        const size_t n = played.scales.size();
        size_t below = 0;
        for (size_t i = 0; i < n; ++i) {
            below += played.scales[i] < 1.0f ? 1 : 0;
            ASSERT_TRUE(WholeFortieths(played.scales[i])) << c.what << " at frame " << i;
            ASSERT_GE(played.scales[i], c.minScale) << c.what << " at frame " << i;
        }
        for (size_t i = n - 200; i < n; ++i) {
            EXPECT_GE(played.scales[i], c.lowestEnd) << c.what << " at frame " << i;
            EXPECT_LE(played.scales[i], c.highestEnd) << c.what << " at frame " << i;
            if (c.endsUnderAim) {
                EXPECT_LE(played.costs[i], kAim * 1.03) << c.what << " at frame " << i;
            }
        }
        EXPECT_LE(static_cast<double>(below) / static_cast<double>(n), c.mostFramesBelowOne) << c.what;
    }
}

TEST(DynamicResolution, LearnsThePixelShareAndClimbsBackPromptly) {
    DynamicResolution r(Dynamic());
    Play(r, {{{4.0, 20.0, 1.0}, 600}});
    EXPECT_GT(r.pixelShare(), 0.6) << "most of that frame goes with the pixels";
    const Played back = Play(r, {{{3.0, 5.0, 1.0}, 120}});
    size_t firstAtOne = back.scales.size();
    for (size_t i = 0; i < back.scales.size(); ++i) {
        if (back.scales[i] == 1.0f) {
            firstAtOne = i;
            break;
        }
    }
    EXPECT_LE(firstAtOne, static_cast<size_t>(DynamicResolution::kWindow + DynamicResolution::kSettleFrames + 5))
        << "back at scale 1 within about one window of light frames, not step by step";

    DynamicResolution flat(Dynamic());
    Play(flat, {{{18.0, 1.0, 2.5}, 200}});
    EXPECT_GE(flat.pixelShare(), 0.0);
    EXPECT_LT(flat.pixelShare(), DynamicResolution::kMinPixelShare) << "the upscale's cost outweighs the pixels saved";
}

TEST(DynamicResolution, AFixedScaleIsUsedAsGivenWithinItsRange) {
    struct Case {
        float fixed, expected;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.75f, 0.75f}, Case{0.2f, 0.5f}, Case{1.5f, 1.0f}}) {
        RenderScaleSettings s;
        s.fixedScale = c.fixed;
        DynamicResolution r(s);
        for (int i = 0; i < 100; ++i) r.Update(100.0);
        EXPECT_EQ(r.scale(), c.expected) << c.fixed;
    }
}

TEST(DynamicResolution, StallsAndUnmeasuredFramesAreIgnored) {
    DynamicResolution r(Dynamic());
    for (int i = 0; i < 30; ++i) r.Update(8.0);
    for (int i = 0; i < 100; ++i) {
        for (double ms : {0.0, -3.0, 5000.0}) r.Update(ms);
    }
    EXPECT_EQ(r.scale(), 1.0f);
}

} // namespace
