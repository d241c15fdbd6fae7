/*
 * Maps linear progress to eased progress with closed-form curves. Evaluate settles both ends and
 * the default ease first, so Curve sees only values strictly between 0 and 1. Most in-out curves
 * run the in shape at half scale up to the midpoint and its mirrored out shape after it, meeting
 * at 0.5.
 */
#include "kits/tween/Ease.h"

#include "kits/tween/Tween.h"

#include <cmath>
#include <numbers>

namespace kits::tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;     // overshoot of the back curves (about 10 %)
constexpr float kPeriod = 0.3f;       // period of the elastic curves
constexpr float kInOutPeriod = 0.45f; // the in-out elastic period, stretched over two halves

// Four parabolas of equal steepness, 7.5625 being 2.75 squared, that meet at height 1. The last
// three bottom out at 0.75, 0.9375 and 0.984375: each of these arcs is half as wide as the one
// before, so its dip is a quarter as deep.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float Curve(Ease ease, float t) {
    switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    // The second branch equals 1 - 2(1 - t)^2: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        const float u = 2.0f * t - 2.0f;
        return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
        const float u = t - 1.0f;
        // An even power of the negative u is positive, so it is subtracted from 1; the cubic and
        // quintic forms add theirs.
        return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f) return 8.0f * t * t * t * t;
        const float u = t - 1.0f;
        // The factor 8 with t - 1 matches 0.5 with 2t - 2, as 2^4 / 2 = 8.
        return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
        const float u = t - 1.0f;
        return u * u * u * u * u + 1.0f;
    }
    case Ease::InOutQuint: {
        if (t < 0.5f) return 16.0f * t * t * t * t * t;
        const float u = 2.0f * t - 2.0f;
        return 0.5f * u * u * u * u * u + 1.0f;
    }
    // Tends to 2^-10, about 0.001, near t = 0 and not to 0; Evaluate's early return supplies the
    // exact end value. The other two expo curves rely on it likewise.
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    // The root needs t at most 1, which Evaluate guarantees.
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
        const float u = t - 1.0f;
        return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
        if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
        const float u = 2.0f * t - 2.0f;
        return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::InElastic: {
        // A quarter-period shift puts the sine at -1 when u is 0, so the negated product arrives
        // at 1.
        const float s = kPeriod / 4.0f;
        const float u = t - 1.0f;
        return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / kPeriod);
    }
    case Ease::OutElastic: {
        const float s = kPeriod / 4.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / kPeriod) + 1.0f;
    }
    case Ease::InOutElastic: {
        const float s = kInOutPeriod / 4.0f;
        // Runs from -1 to 1. At u = 0 the wave is -1 and both branches give 0.5, so the halves
        // join.
        const float u = 2.0f * t - 1.0f;
        const float wave = std::sin((u - s) * 2.0f * kPi / kInOutPeriod);
        return u < 0.0f ? -0.5f * std::pow(2.0f, 10.0f * u) * wave : 0.5f * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
    }
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
    }
    case Ease::InOutBack: {
        // The halves are scaled by 0.5, so a larger constant is needed to keep the overshoot near
        // 10 %.
        const float s = kBack * 1.525f;
        const float u = 2.0f * t;
        if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
        const float v = u - 2.0f;
        return 0.5f * (v * v * ((s + 1.0f) * v + s) + 2.0f);
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    // Both halves reuse OutBounce: t = 0.25 gives about 0.117 and t = 0.75 about 0.883, which add
    // up to 1.
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached by integers outside the enum, which therefore ease linearly.
    return t;
}

} // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f; // also NaN
    if (t >= 1.0f) return 1.0f;
    // A default that is itself Unset falls back to Linear.
    if (ease == Ease::Unset) ease = Defaults().ease == Ease::Unset ? Ease::Linear : Defaults().ease;
    return Curve(ease, t);
}

} // namespace kits::tween
