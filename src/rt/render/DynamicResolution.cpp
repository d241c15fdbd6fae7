#include "rt/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace rt::render {
namespace {

constexpr double kSmoothing = 0.3;    // weight of the newest frame in the smoothed time
constexpr double kCalmFraction = 0.7; // a frame this far under the aim counts as calm
constexpr int kCalmFramesToRise = 10; // calm frames in a row before one step up
constexpr double kLongestFrameMs = 1000.0; // longer frames are stalls (loading), not load

} // namespace

void DynamicResolution::Configure(const RenderScaleSettings& settings) {
    m_settings = settings;
    m_settings.minScale = std::clamp(m_settings.minScale, 0.25f, 1.0f);
    m_scale = m_settings.dynamic ? 1.0f : std::clamp(m_settings.fixedScale, m_settings.minScale, 1.0f);
    m_smoothedMs = 0.0;
    m_calmFrames = 0;
}

float DynamicResolution::Quantize(float scale) { return std::round(scale * kSteps) / kSteps; }

float DynamicResolution::Update(double frameMs) {
    if (!m_settings.dynamic) return m_scale;
    if (!(frameMs > 0.0) || frameMs > kLongestFrameMs) return m_scale;
    m_smoothedMs = m_smoothedMs <= 0.0 ? frameMs : m_smoothedMs + kSmoothing * (frameMs - m_smoothedMs);
    const double aim = m_settings.aimFraction * m_settings.targetFrameMs;
    // A frame over the target itself reacts at once, without waiting for the smoothed time.
    const double load = std::max(m_smoothedMs, frameMs > m_settings.targetFrameMs ? frameMs : 0.0);
    float next = m_scale;
    if (load > aim) {
        next = Quantize(static_cast<float>(m_scale * std::sqrt(aim / load)));
        if (next >= m_scale) next = m_scale - 1.0f / kSteps;
        m_calmFrames = 0;
    } else if (load < kCalmFraction * aim) {
        if (++m_calmFrames >= kCalmFramesToRise) {
            next = m_scale + 1.0f / kSteps;
            m_calmFrames = 0;
        }
    } else {
        m_calmFrames = 0;
    }
    m_scale = std::clamp(Quantize(next), Quantize(m_settings.minScale), 1.0f);
    if (m_scale < m_settings.minScale) m_scale = std::min(1.0f, m_scale + 1.0f / kSteps);
    return m_scale;
}

} // namespace rt::render
