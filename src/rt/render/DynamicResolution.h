#pragma once
// The scale at which the 3D scene is drawn, chosen from the measured frame times.
//
// A lower scale pays only where the frame's cost depends on the pixels drawn: on a software
// rasteriser a frame can as well be bound by triangle set-up or the CPU, and the upscaling pass
// that stretches the smaller picture costs time of its own. So the controller measures:
//   - The load of a scale is the 90th percentile of a window of frames drawn at it (the two
//     frames after a change, which still carry the old scale's work, are left out). One slow
//     frame, or two in a window, moves nothing.
//   - When the load at scale 1 runs over the aim (aimFraction × targetFrameMs) it probes a lower
//     scale, and from the two loads learns the pixel share: the part of the frame's cost that
//     goes with the square of the scale, the upscale's own cost counted against it. A share
//     below kMinPixelShare means scaling does not pay: back to scale 1, and no new probe for
//     kHoldOffFrames.
//   - Otherwise, from the load at the current scale and the pixel share, it goes straight to the
//     highest scale predicted to stay under the aim: down when frames run long, and back up as
//     soon as a window says they would fit (the share is refreshed at each move).
// Scales are whole fortieths (18 of 720 pixels, 32 of 1280), so a picture keeps its size across
// small swings, and never leave [minScale, 1]. A fixed scale (`dynamic` false) is used as given.
// Plain logic: no GL.

#include <array>
#include <cstdint>

namespace rt::render {

struct RenderScaleSettings {
    bool dynamic = false;
    float fixedScale = 1.0f;     // used when not dynamic; clamped to [minScale, 1]
    float minScale = 0.5f;       // never drawn smaller; ≥ 0.25
    float targetFrameMs = 16.7f; // the frame time to stay under (60 frames a second)
    float aimFraction = 0.85f;   // aim this far under the target, so swings stay under it
};

class DynamicResolution {
public:
    explicit DynamicResolution(const RenderScaleSettings& settings = {}) { Configure(settings); }

    void Configure(const RenderScaleSettings& settings);
    const RenderScaleSettings& settings() const { return m_settings; }

    // Takes the time of the frame just finished (ms; ≤ 0 or absurd values are ignored) and
    // returns the scale for the next one.
    float Update(double frameMs);
    float scale() const { return m_scale; }
    // The measured share of the frame's cost that goes with the pixels drawn (0..1), or < 0 before
    // a probe measured it.
    double pixelShare() const { return m_pixelShare; }

    static constexpr float kSteps = 40.0f;         // a scale is a whole number of fortieths
    static constexpr int kWindow = 20;             // frames in the window a load is taken from
    static constexpr int kSettleFrames = 2;        // frames left out after a change
    static constexpr double kMinPixelShare = 0.25; // below it a lower scale does not pay
    static constexpr int kHoldOffFrames = 600;     // frames at scale 1 after a probe that did not pay

private:
    static float Quantize(float scale);
    void MoveTo(float scale);
    // The load predicted at `scale` from `load` measured at m_scale, by the pixel share.
    double Predict(double load, float scale) const;
    // The highest scale in [minScale, 1] predicted to stay at or under `limit` (the floor if none).
    float HighestFitting(double load, double limit) const;
    void LearnShare(double load);

    RenderScaleSettings m_settings;
    float m_scale = 1.0f;
    std::array<double, kWindow> m_window{};
    int m_windowCount = 0, m_windowNext = 0;
    int m_settle = 0;
    uint64_t m_frame = 0;
    uint64_t m_holdUntil = 0;      // no probe before this frame
    double m_pixelShare = -1.0;
    float m_fromScale = 0.0f;      // the scale before the last move and its load there; 0 for none
    double m_fromLoad = 0.0;
};

} // namespace rt::render
