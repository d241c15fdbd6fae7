#pragma once
// Slow motion: eases the global time scale from 1 down to `timeScale` over `easeIn` seconds,
// holds it, and eases it back to 1 over the last `easeOut` seconds of `duration`. It runs on
// unscaled time, so its own slowing does not stretch it: it ends `duration` real seconds after
// Play. Stopping it, disabling it or destroying its object while it runs puts the time scale
// back to 1 at once. A Play while it runs starts it again from the current scale.
//
// Fields (scene or template): duration, timeScale (0..1, the slow-motion scale), easeIn and
// easeOut (seconds; when they add up to more than duration both shrink in proportion), ease
// (kits::tween::Ease as an integer, the curve of both ramps).

#include "kits/feedback/Feedback.h"
#include "kits/tween/Ease.h"

namespace kits::feedback {

class TimeScaleFeedback : public Feedback {
public:
    void Play() override;
    void Stop() override;
    bool IsPlaying() const override { return m_playing; }

    float timeScale = 0.2f;
    float easeIn = 0.1f;
    float easeOut = 0.25f;
    kits::tween::Ease ease = kits::tween::Ease::Linear;

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    // The scale this feedback wants `elapsed` seconds after Play, starting from `from`.
    float ScaleAt(float elapsed) const;

private:
    void Restore();

    bool m_playing = false;
    float m_elapsed = 0.0f;
    float m_from = 1.0f;
};

} // namespace kits::feedback
