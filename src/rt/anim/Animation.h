#pragma once
// Animation: plays keyframed clips on its object without a state machine — one clip at a time,
// forwards or backwards, until it reaches an end. The clips are the states of the first layer of
// an AnimatorController asset (its "duration", "loop", "speed" and "tracks"; parameters and
// transitions are ignored); the layer's default state is the default clip.
//
// Each clip has its own state (time, speed); Play starts a clip from its current time, at its
// speed (negative: backwards). Every frame, in the frame's Tweens slot, a playing clip advances by
// the frame's unscaled (with `unscaledTime`, the default) or scaled delta time × its speed and
// writes its pose; a non-looping clip that reaches its end (its length going forwards, 0 going
// backwards) writes that end pose and stops. Stop stops and rewinds every clip to 0 without
// writing anything; Sample writes the pose of the current clip at its time.
// Tracks write as the Animator's do; a position track on a rectangle transform inside a rectangle
// moves its anchored position, so the layout keeps it.
// Template fields: clips (an animator controller's resource path), unscaledTime, playAutomatically.
// Main thread only.

#include "rt/anim/AnimatorController.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// One clip of an Animation and where it is.
struct AnimationState {
    std::string name;
    float length = 1.0f; // seconds, > 0
    float speed = 1.0f;
    float time = 0.0f; // seconds from the clip's start
    bool loop = false;
    int index = 0; // the state in the controller's first layer

    float normalizedTime() const { return time / length; }
    void SetNormalizedTime(float t) { time = t * length; }
};

class Animation : public Behaviour {
public:
    void SetClips(std::shared_ptr<AnimatorController> clips);
    // The clip states, in the controller's order (empty without a controller).
    std::vector<AnimationState>& states();

    // Plays the default clip (or the named one) from its current time; false when there is none.
    bool Play();
    bool Play(std::string_view name);
    // Stops and rewinds every clip.
    void Stop();
    // Writes the current clip's pose at its time.
    void Sample();
    bool isPlaying() const { return m_playing; }
    // The clip that plays or played last; null without clips.
    const AnimationState* current() const;

    bool unscaledTime() const { return m_unscaledTime; }
    void SetUnscaledTime(bool unscaled) { m_unscaledTime = unscaled; }

    // Advances the playing clip by `seconds` of its time base and writes the pose.
    void Advance(float seconds);
    // Advances every playing animation (the Tweens slot calls it once a frame).
    static void AdvanceAll();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Reflect(FieldVisitor& v) override;
    ~Animation() override;

private:
    bool EnsureStates();
    void WritePose(const AnimationState& state);

    AssetRef<AnimatorController> m_clips;
    bool m_unscaledTime = true;
    bool m_playAutomatically = false;

    const AnimatorController* m_statesFor = nullptr;
    std::vector<AnimationState> m_states;
    int m_current = -1;
    bool m_playing = false;
    int32_t m_listIndex = -1;
};

} // namespace rt
