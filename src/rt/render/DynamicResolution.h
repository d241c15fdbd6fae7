#pragma once
// The scale at which the 3D scene is drawn, chosen frame by frame from the measured frame time.
//
// Fragment work on a software rasteriser grows with the pixels drawn, about the square of the
// scale. Each frame takes the last frame's time, smooths it, and when it runs over the aim
// (aimFraction × targetFrameMs) lowers the scale at once by the square root of the excess; when it
// stays well under the aim for a while it raises the scale a step at a time. Scales are whole
// fortieths (18 of 720 pixels, 32 of 1280), so a picture keeps its size across small swings, and
// never leave [minScale, 1]. A fixed scale (`dynamic` false) is used as given. Plain logic: no GL.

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

    static constexpr float kSteps = 40.0f; // a scale is a whole number of fortieths

private:
    static float Quantize(float scale);
    RenderScaleSettings m_settings;
    float m_scale = 1.0f;
    double m_smoothedMs = 0.0;
    int m_calmFrames = 0; // frames in a row well under the aim
};

} // namespace rt::render
