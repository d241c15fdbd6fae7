/*
 * Works out how many screen pixels one canvas unit covers. ScaleFactorFor picks the fixed factor
 * or the ratio-based rule by mode, then replaces an unusable result with 1.
 */
#include "rt/ui/CanvasScaler.h"

#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::CanvasScaler, "rt.CanvasScaler");

float CanvasScaler::ScaleWithScreenSize(const glm::vec2& area, const glm::vec2& reference, ScreenMatchMode mode, float match) {
    // Zero or negative sizes would break the divisions and logarithms below, so they give the
    // neutral scale.
    if (reference.x <= 0.0f || reference.y <= 0.0f || area.x <= 0.0f || area.y <= 0.0f) return 1.0f;
    const float ratioX = area.x / reference.x;
    const float ratioY = area.y / reference.y;
    switch (mode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Blending the logarithms makes 0.5 the geometric mean, so a screen twice as wide and half
        // as tall as the reference keeps the scale at 1.
        const float t = std::clamp(match, 0.0f, 1.0f);
        // For an area of 1440 x 1280 and a reference of 720 x 1280 the ratios are 2 and 1; a match
        // of 0.5 gives 2^0.5, about 1.41.
        return std::exp2(std::log2(ratioX) * (1.0f - t) + std::log2(ratioY) * t);
    }
    case ScreenMatchMode::Expand: return std::min(ratioX, ratioY);
    case ScreenMatchMode::Shrink: return std::max(ratioX, ratioY);
    }
    return 1.0f;
}

float CanvasScaler::ScaleFactorFor(const glm::vec2& area) const {
    const float s = m_uiScaleMode == ScaleMode::ScaleWithScreenSize
                        ? ScaleWithScreenSize(area, m_referenceResolution, m_screenMatchMode, m_matchWidthOrHeight)
                        : m_scaleFactor;
    // NaN fails the first comparison and infinity the second test, so callers can divide by the
    // result.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

void CanvasScaler::Reflect(FieldVisitor& v) {
    v("uiScaleMode", m_uiScaleMode);
    v("scaleFactor", m_scaleFactor);
    v("referenceResolution", m_referenceResolution);
    v("screenMatchMode", m_screenMatchMode);
    v("matchWidthOrHeight", m_matchWidthOrHeight);
}

} // namespace rt::ui
