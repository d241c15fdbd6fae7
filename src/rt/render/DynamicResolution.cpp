#include "rt/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace rt::render {
namespace {

constexpr double kLongestFrameMs = 1000.0; // longer frames are stalls (loading), not load
constexpr int kLoadRank = 17;              // the window's 90th percentile: its 18th of 20 frames, shortest first
constexpr double kRaiseMargin = 0.95;      // a rise must be predicted this far under the aim, so it does not swing back
constexpr float kLeastProbeStep = 4.0f;    // fortieths: a probe goes at least this far down, so its load differs
constexpr double kLeastLearnSpan = 0.1;    // two loads teach a pixel share when their scales² differ this much
static_assert(kLoadRank < DynamicResolution::kWindow);

} // namespace

void DynamicResolution::Configure(const RenderScaleSettings& settings) {
    m_settings = settings;
    m_settings.minScale = std::clamp(m_settings.minScale, 0.25f, 1.0f);
    m_scale = m_settings.dynamic ? 1.0f : std::clamp(m_settings.fixedScale, m_settings.minScale, 1.0f);
    m_windowCount = m_windowNext = 0;
    m_settle = 0;
    m_frame = 0;
    m_holdUntil = 0;
    m_pixelShare = -1.0;
    m_fromScale = 0.0f;
    m_fromLoad = 0.0;
}

float DynamicResolution::Quantize(float scale) { return std::round(scale * kSteps) / kSteps; }

void DynamicResolution::MoveTo(float scale) {
    const float floor = std::ceil(m_settings.minScale * kSteps - 1e-3f) / kSteps;
    scale = std::clamp(Quantize(scale), floor, 1.0f);
    if (scale == m_scale) return;
    m_fromScale = m_scale; // its load is the window's that led here (Update sets it)
    m_scale = scale;
    m_windowCount = m_windowNext = 0;
    m_settle = kSettleFrames;
}

double DynamicResolution::Predict(double load, float scale) const {
    if (m_pixelShare < 0.0) return load;
    const double p = m_pixelShare;
    const double here = 1.0 - p + p * static_cast<double>(m_scale) * static_cast<double>(m_scale);
    const double there = 1.0 - p + p * static_cast<double>(scale) * static_cast<double>(scale);
    return here > 0.0 ? load * there / here : load;
}

float DynamicResolution::HighestFitting(double load, double limit) const {
    const int lowest = static_cast<int>(std::ceil(m_settings.minScale * kSteps - 1e-3f));
    for (int step = static_cast<int>(kSteps); step > lowest; --step) {
        const float scale = static_cast<float>(step) / kSteps;
        if (Predict(load, scale) <= limit) return scale;
    }
    return static_cast<float>(lowest) / kSteps;
}

// From the loads before and after the last move: c(s) = L × (1 - p + p s²), so with r the ratio of
// the two loads, p = (r - 1) / (r (1 - s²) - (1 - f²)), f the scale before and s the one after.
void DynamicResolution::LearnShare(double load) {
    if (m_fromScale <= 0.0f) return;
    const double f2 = static_cast<double>(m_fromScale) * static_cast<double>(m_fromScale);
    const double s2 = static_cast<double>(m_scale) * static_cast<double>(m_scale);
    const double fromLoad = m_fromLoad;
    m_fromScale = 0.0f;
    if (std::abs(f2 - s2) < kLeastLearnSpan || load <= 0.0 || fromLoad <= 0.0) return;
    const double r = fromLoad / load;
    const double denominator = r * (1.0 - s2) - (1.0 - f2);
    double share = 0.0; // loads that did not move the way pixels would: nothing goes with the pixels
    if (std::abs(denominator) > 1e-9) share = std::clamp((r - 1.0) / denominator, 0.0, 1.0);
    if ((r - 1.0) * (f2 - s2) <= 0.0) share = 0.0; // fewer pixels cost as much or more
    m_pixelShare = m_pixelShare < 0.0 ? share : 0.5 * (m_pixelShare + share);
}

float DynamicResolution::Update(double frameMs) {
    if (!m_settings.dynamic) return m_scale;
    if (!(frameMs > 0.0) || frameMs > kLongestFrameMs) return m_scale;
    ++m_frame;
    if (m_settle > 0) {
        --m_settle;
        return m_scale;
    }
    m_window[static_cast<size_t>(m_windowNext)] = frameMs;
    m_windowNext = (m_windowNext + 1) % kWindow;
    m_windowCount = std::min(m_windowCount + 1, kWindow);
    if (m_windowCount < kWindow) return m_scale;

    std::array<double, kWindow> sorted = m_window;
    std::nth_element(sorted.begin(), sorted.begin() + kLoadRank, sorted.end());
    const double load = sorted[kLoadRank];
    LearnShare(load);
    const double aim = static_cast<double>(m_settings.aimFraction) * static_cast<double>(m_settings.targetFrameMs);
    const bool pays = m_pixelShare >= kMinPixelShare;
    const float before = m_scale;
    if (m_scale >= 1.0f) {
        if (load <= aim || m_frame < m_holdUntil) return m_scale;
        if (pays) {
            MoveTo(HighestFitting(load, aim));
        } else {
            // Probe: a scale that would fit were the frame all pixels, at least a few steps down.
            const float fit = std::floor(static_cast<float>(std::sqrt(aim / load)) * kSteps) / kSteps;
            MoveTo(std::min(fit, 1.0f - kLeastProbeStep / kSteps));
        }
    } else if (!pays) {
        MoveTo(1.0f);
        m_holdUntil = m_frame + kHoldOffFrames;
    } else if (load > aim) {
        MoveTo(std::min(HighestFitting(load, aim), m_scale - 1.0f / kSteps));
    } else {
        const float up = HighestFitting(load, kRaiseMargin * aim);
        if (up > m_scale) MoveTo(up);
    }
    if (m_scale != before) m_fromLoad = load;
    return m_scale;
}

} // namespace rt::render
