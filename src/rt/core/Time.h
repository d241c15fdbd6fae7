#pragma once
// Frame time. All values are seconds. deltaTime = unscaledDeltaTime * timeScale; the scaled clock
// `time` advances by deltaTime each frame, `unscaledTime` by the real (or fixed headless) step.
// frameCount is the number of frames completed before the current one (0 during the first frame).
// Written only by rt::App::Step; read anywhere on the main thread.

namespace rt {

class Time {
public:
    static float deltaTime() { return s_deltaTime; }
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    static double time() { return s_time; }
    static double unscaledTime() { return s_unscaledTime; }
    static float timeScale() { return s_timeScale; }
    // Clamped to [0, 100].
    static void SetTimeScale(float scale);
    static float fixedDeltaTime() { return s_fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    static long long frameCount() { return s_frameCount; }
    // True between the start and the end of a frame's step.
    static bool inFrame() { return s_inFrame; }

    // The frame's clock step; called by the frame only.
    static void BeginFrame(float unscaledDelta);
    static void EndFrame() {
        ++s_frameCount;
        s_inFrame = false;
    }
    static void Reset();

private:
    static inline float s_deltaTime = 0.0f;
    static inline float s_unscaledDeltaTime = 0.0f;
    static inline double s_time = 0.0;
    static inline double s_unscaledTime = 0.0;
    static inline float s_timeScale = 1.0f;
    static inline float s_fixedDeltaTime = 1.0f / 60.0f;
    static inline long long s_frameCount = 0;
    static inline bool s_inFrame = false;
};

} // namespace rt
