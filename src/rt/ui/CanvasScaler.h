#pragma once
// CanvasScaler: how big a canvas unit is on the screen, for the screen-space canvas on its object.
//
//   ConstantPixelSize    scaleFactor screen pixels per unit, whatever the screen.
//   ScaleWithScreenSize  the layout is authored at referenceResolution and scaled with the screen:
//                        MatchWidthOrHeight blends the width and height ratios logarithmically by
//                        matchWidthOrHeight (0 follows the width, 1 the height); Expand takes the
//                        smaller ratio (the whole reference layout stays visible), Shrink the larger.
// Our house default is a 720 × 1280 portrait reference matched by width. World-space canvases
// ignore the scaler.
// Template fields: uiScaleMode (0 constant, 1 scale with screen size), scaleFactor,
// referenceResolution, screenMatchMode (0 match, 1 expand, 2 shrink), matchWidthOrHeight.

#include "rt/core/Component.h"
#include "rt/core/EnumValues.h"

#include <glm/glm.hpp>

namespace rt::ui {

enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Behaviour {
public:
    ScaleMode uiScaleMode() const { return m_uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { m_uiScaleMode = mode; }
    float scaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    const glm::vec2& referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(const glm::vec2& resolution) { m_referenceResolution = resolution; }
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { m_screenMatchMode = mode; }
    // 0..1: 0 matches the width, 1 the height.
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }

    // Screen pixels per canvas unit for a canvas covering `area` pixels. Always > 0.
    float ScaleFactorFor(const glm::vec2& area) const;
    // The ScaleWithScreenSize rule on its own.
    static float ScaleWithScreenSize(const glm::vec2& area, const glm::vec2& reference, ScreenMatchMode mode, float match);

    void Reflect(FieldVisitor& v) override;

private:
    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float m_scaleFactor = 1.0f;
    glm::vec2 m_referenceResolution{720.0f, 1280.0f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.0f;
};

} // namespace rt::ui

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::ScaleMode> = 2;
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::ScreenMatchMode> = 3;
