/*
 * Holds the frame clocks as static state; the step is scaled once as a frame begins, so a scale
 * set mid-frame counts from the next one.
 */
#include "rt/core/Time.h"

#include "rt/core/Assert.h"

#include <algorithm>

namespace rt {

void Time::SetTimeScale(float scale) { s_timeScale = std::clamp(scale, 0.0f, 100.0f); }

void Time::SetFixedDeltaTime(float seconds) {
    WRK_ASSERT(seconds > 0.0f, "The fixed step must be positive.");
    s_fixedDeltaTime = seconds;
}

void Time::BeginFrame(float unscaledDelta) {
    s_inFrame = true;
    s_unscaledDeltaTime = unscaledDelta;
    s_deltaTime = unscaledDelta * s_timeScale;
    s_unscaledTime += unscaledDelta;
    // A 0.02 step at scale 0.5 adds 0.01 here.
    s_time += s_deltaTime;
}

void Time::Reset() {
    s_deltaTime = s_unscaledDeltaTime = 0.0f;
    s_time = s_unscaledTime = 0.0;
    s_timeScale = 1.0f;
    s_fixedDeltaTime = 1.0f / 60.0f;
    s_frameCount = 0;
    s_inFrame = false;
}

} // namespace rt
