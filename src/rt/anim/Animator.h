#pragma once
// Animator: plays an AnimatorController's state machine on its object.
//
// Timing: every enabled animator on an active object advances once a frame in the frame's Tweens
// slot (after Update, the task kit and routines, before LateUpdate), in the order the animators
// were enabled, by deltaTime × speed (unscaledDeltaTime with `unscaledTime`). One step of a layer:
// the current state's time advances; then at most one transition is taken — "any" transitions
// first, then the state's own, in file order; the first whose conditions hold and whose exit time
// has been reached wins and consumes the triggers it tested; without one, a non-looping state
// that has run its duration goes to its "next" state; the entered state starts at time 0. Then
// the pose is written: every target any state animates gets its rest value (read when the
// animator first stepped after being enabled), and then each layer's current state, in layer
// order, writes its tracks. Transitions are instant (no cross-fading).
//
// A trigger stays set until a transition consumes it or ResetTrigger clears it. Parameters and
// states are kept while the animator is disabled only with `keepStateOnDisable`; otherwise
// disabling writes the rest pose back and it starts over (default states, default parameter
// values, rest pose read again) when enabled again.
// Names of parameters and states are case-sensitive. Asking for a parameter the controller lacks
// (or of another type) logs a warning once per name and does nothing.

#include "rt/anim/AnimatorController.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Transform;

class Animator : public Behaviour {
public:
    void SetController(std::shared_ptr<AnimatorController> controller);
    const AnimatorController* controller() const { return m_controller.Get(); }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    int layerCount() const;
    // The current state's name on `layer`; empty without a controller or for a layer it lacks.
    std::string_view GetCurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view stateName, int layer = 0) const { return GetCurrentStateName(layer) == stateName; }
    // Time in the current state over its duration: 0 on entry, 1 after one run; loops count on.
    float GetNormalizedTime(int layer = 0) const;
    // Enters `stateName` on `layer` at once, at `normalizedTime`; unknown names log a warning.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);

    // Multiplies the animator's time step; not below 0.
    float speed() const { return m_speed; }
    void SetSpeed(float speed);
    bool unscaledTime() const { return m_unscaledTime; }
    void SetUnscaledTime(bool unscaled) { m_unscaledTime = unscaled; }

    // Steps the state machine by `seconds` of animation time and writes the pose (the frame does
    // this; tools and tests may call it directly).
    void Advance(float seconds);
    // Forgets the resolved targets and their rest values; they are read again on the next step.
    void Rebind();

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

    // Advances every enabled animator (the Tweens slot calls it once a frame).
    static void AdvanceAll();

private:
    struct LayerState {
        int state = 0;
        float time = 0.0f; // seconds in the current state
    };
    struct Target {
        Ref<Transform> transform;
        Ref<Component> component; // Float bindings
        bool found = false;
        glm::vec3 restVector{0.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float restFloat = 0.0f;
    };

    // Makes parameters and layer states match the controller (after a change of controller).
    bool EnsureRuntime();
    void ResetRuntime();
    // Index of `name` when it is a parameter of `type`, else -1 (and a warning when asked).
    int Parameter(std::string_view name, AnimatorParameterType type, bool warn) const;
    // The value of parameter `index` (its default before the state machine first ran).
    float Value(int index) const;
    void SetValue(std::string_view name, AnimatorParameterType type, float value);
    void WarnOnce(const std::string& message) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Enter(size_t layer, int state, float normalizedTime);
    void Bind();
    // Writes the current states' pose, or only the rest values.
    void WritePose(bool restOnly);

    AssetRef<AnimatorController> m_controller;
    float m_speed = 1.0f;
    bool m_unscaledTime = false;
    bool m_keepStateOnDisable = false;

    const AnimatorController* m_runtimeFor = nullptr;
    std::vector<float> m_values; // parameter values; triggers and bools are 0 or 1
    std::vector<LayerState> m_layers;
    std::vector<Target> m_targets; // one per controller binding
    bool m_bound = false;
    bool m_resetOnEnable = false;
    int32_t m_listIndex = -1;
    mutable std::vector<std::string> m_warned;
};

} // namespace rt
