/*
 * Moves the global time scale through a ramp down, a hold and a ramp back up. Play records the
 * current scale as the start, Update writes the value ScaleAt gives for the elapsed time, and
 * Restore ends every run.
 */
#include "kits/feedback/TimeScaleFeedback.h"

#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>

RT_REGISTER_COMPONENT(kits::feedback::TimeScaleFeedback, "kits.feedback.TimeScaleFeedback");

namespace kits::feedback {

void TimeScaleFeedback::Reflect(rt::FieldVisitor& v) {
    Feedback::Reflect(v);
    v("timeScale", timeScale);
    v("easeIn", easeIn);
    v("easeOut", easeOut);
    v("ease", ease);
}

void TimeScaleFeedback::Play() {
    m_from = rt::Time::timeScale();
    m_elapsed = 0.0f;
    m_playing = true;
    rt::Time::SetTimeScale(ScaleAt(0.0f));
    if (duration <= 0.0f) Restore();
}

void TimeScaleFeedback::Stop() {
    // The check keeps an idle feedback from resetting a scale that something else has set.
    if (m_playing) Restore();
}

float TimeScaleFeedback::ScaleAt(float elapsed) const {
    const float total = std::max(duration, 0.0f);
    float in = std::max(easeIn, 0.0f), out = std::max(easeOut, 0.0f);
    if (in + out > total && in + out > 0.0f) {
        // With duration 0.2, easeIn 0.1 and easeOut 0.3, shrink is 0.5: the ramps become 0.05 and
        // 0.15, with no hold between.
        const float shrink = total / (in + out);
        in *= shrink;
        out *= shrink;
    }
    const float slow = std::clamp(timeScale, 0.0f, 1.0f);
    if (elapsed >= total) return 1.0f;
    // Getting here means `in` is above zero, so the division is sound.
    if (elapsed < in) return m_from + (slow - m_from) * kits::tween::Evaluate(ease, elapsed / in);
    const float outStart = total - out;
    if (elapsed < outStart) return slow;
    return slow + (1.0f - slow) * kits::tween::Evaluate(ease, out > 0.0f ? (elapsed - outStart) / out : 1.0f);
}

void TimeScaleFeedback::Update() {
    if (!m_playing) return;
    m_elapsed += rt::Time::unscaledDeltaTime();
    if (m_elapsed >= duration) {
        Restore();
        return;
    }
    rt::Time::SetTimeScale(ScaleAt(m_elapsed));
}

void TimeScaleFeedback::Restore() {
    m_playing = false;
    rt::Time::SetTimeScale(1.0f);
}

void TimeScaleFeedback::OnDisable() { Stop(); }
void TimeScaleFeedback::OnDestroy() { Stop(); }

} // namespace kits::feedback
