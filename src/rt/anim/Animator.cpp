/*
 * Steps layered state machines once a frame and writes the resulting pose to transforms and float
 * component fields. Enabled animators sit in one shared list that AdvanceAll walks; Advance then
 * makes the runtime arrays match the controller, resolves the targets and reads their rest values,
 * moves each layer on, and writes the pose last. m_values, m_layers and m_targets run parallel to
 * the controller's parameters, layers and bindings, so its indices apply to them directly. That
 * holds only while m_runtimeFor is the current controller, which is why EnsureRuntime comes before
 * any write to them.
 */
#include "rt/anim/Animator.h"

#include "rt/core/App.h"
#include "rt/core/FieldReader.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(rt::Animator, "rt.Animator");

namespace rt {
namespace {

// Enabled animators in the order they were enabled. A removal leaves a hole so a walk in progress
// is never disturbed; holes are closed after the walk.
struct AnimatorList {
    std::vector<Animator*> animators;
    bool walking = false;
    bool hasHoles = false;
    bool hookInstalled = false;
};

AnimatorList& List() {
    // Allocated once and not freed, so an Animator destroyed during program exit can still reach
    // the list.
    static auto* list = new AnimatorList();
    return *list;
}

float ClipTime(const AnimatorState& state, float time) {
    // With a duration of 2, a layer time of 5 samples a looping state at 1 and a non-looping one
    // at 2, its end pose. A looping state at exactly 2 samples its start.
    if (state.loop) return std::fmod(time, state.duration);
    return std::min(time, state.duration);
}

} // namespace

Animator::~Animator() {
    // OnDisable has normally unlisted it already; a component freed without it must not stay listed.
    if (m_listIndex >= 0) {
        List().animators[static_cast<size_t>(m_listIndex)] = nullptr;
        List().hasHoles = true;
    }
}

void Animator::Reflect(FieldVisitor& v) {
    v("controller", m_controller);
    v("speed", m_speed);
    v("unscaledTime", m_unscaledTime);
    v("keepStateOnDisable", m_keepStateOnDisable);
}

void Animator::OnEnable() {
    AnimatorList& list = List();
    if (!list.hookInstalled) {
        // The hook is a static function that serves the whole list, so the first animator to be
        // enabled installs it for all of them.
        list.hookInstalled = true;
        App::AddHook(FrameKey::Animators, &Animator::AdvanceAll);
    }
    if (m_resetOnEnable) {
        m_resetOnEnable = false;
        ResetRuntime();
        // Makes the next Advance call Bind again, which reads fresh rest values into the targets
        // ResetRuntime has just emptied.
        m_bound = false;
    }
    // m_listIndex is -1 while unlisted, so enabling twice cannot list an animator twice. Appending
    // keeps the order of enabling.
    if (m_listIndex < 0) {
        m_listIndex = static_cast<int32_t>(list.animators.size());
        list.animators.push_back(this);
    }
}

void Animator::OnDisable() {
    if (m_listIndex >= 0) {
        List().animators[static_cast<size_t>(m_listIndex)] = nullptr;
        List().hasHoles = true;
        m_listIndex = -1;
    }
    if (!m_keepStateOnDisable) {
        // Put the rest pose back so the next start reads it, not a pose of a state left half-way.
        if (m_bound && m_runtimeFor == m_controller.Get()) WritePose(true);
        // The runtime is cleared in the next OnEnable rather than here, so getters still report
        // the old state while disabled, and values set in the meantime are dropped by that reset.
        m_resetOnEnable = true;
    }
}

void Animator::AdvanceAll() {
    AnimatorList& list = List();
    list.walking = true;
    // The count is fixed before the walk: an animator enabled by another's step is appended beyond
    // it and takes its first step in the next walk. Indexing also survives the vector reallocating
    // on such an append.
    const size_t count = list.animators.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* a = list.animators[i];
        if (!a) continue;
        const float dt = a->m_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        // Speed is applied here, so a direct caller of Advance passes time that m_speed does not
        // scale.
        a->Advance(dt * a->m_speed);
    }
    list.walking = false;
    if (list.hasHoles) {
        // Closes holes in place; out never overtakes the read position. [A, null, B] becomes [A,
        // B] and B's m_listIndex drops from 2 to 1, which the destructor and OnDisable rely on to
        // clear the right slot.
        size_t out = 0;
        for (Animator* a : list.animators) {
            if (!a) continue;
            a->m_listIndex = static_cast<int32_t>(out);
            list.animators[out++] = a;
        }
        list.animators.resize(out);
        list.hasHoles = false;
    }
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    m_controller = AssetRef<AnimatorController>(std::move(controller));
    // Clearing this forces a rebuild on next use even when the same controller is set again, so
    // its layers restart in their default states.
    m_runtimeFor = nullptr;
    m_bound = false;
}

void Animator::SetSpeed(float speed) { m_speed = std::max(0.0f, speed); }

void Animator::WarnOnce(const std::string& message) const {
    if (std::find(m_warned.begin(), m_warned.end(), message) != m_warned.end()) return;
    m_warned.push_back(message);
    Log::Warning("[Animator] '" + (gameObject() ? gameObject()->name() : std::string()) + "': " + message);
}

void Animator::ResetRuntime() {
    const AnimatorController* c = m_controller.Get();
    m_runtimeFor = c;
    m_values.clear();
    m_layers.clear();
    m_targets.clear();
    if (!c) return;
    for (const AnimatorParameter& p : c->parameters()) m_values.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    for (const AnimatorLayer& l : c->layers()) m_layers.push_back({l.defaultState, 0.0f});
    m_targets.resize(c->bindings().size());
}

bool Animator::EnsureRuntime() {
    // Comparing pointers catches a controller that changed through the reflected field as well as
    // through SetController. Parsed controllers have at least one layer, so empty m_layers beside
    // a controller counts as not built.
    if (m_controller.Get() != m_runtimeFor || (m_controller && m_layers.empty())) {
        ResetRuntime();
        m_bound = false;
    }
    return m_runtimeFor != nullptr;
}

int Animator::Parameter(std::string_view name, AnimatorParameterType type, bool warn) const {
    const AnimatorController* c = m_controller.Get();
    if (!c) {
        if (warn) WarnOnce("has no controller");
        return -1;
    }
    const int index = c->FindParameter(name);
    if (index < 0) {
        if (warn) WarnOnce("no parameter '" + std::string(name) + "'");
        return -1;
    }
    if (c->parameters()[static_cast<size_t>(index)].type != type) {
        if (warn) WarnOnce("parameter '" + std::string(name) + "' is of another type");
        return -1;
    }
    return index;
}

// Being const, this cannot build the runtime; until it exists, the default that ResetRuntime would
// store is returned instead. The index must come from Parameter, which has already checked that
// there is a controller.
float Animator::Value(int index) const {
    const size_t i = static_cast<size_t>(index);
    if (m_runtimeFor == m_controller.Get() && i < m_values.size()) return m_values[i];
    const AnimatorParameter& p = m_controller->parameters()[i];
    return p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue;
}

void Animator::SetValue(std::string_view name, AnimatorParameterType type, float value) {
    const int i = Parameter(name, type, true);
    // Building the runtime before the write keeps values set ahead of the first step: Advance then
    // finds it current and does not reset it.
    if (i >= 0 && EnsureRuntime()) m_values[static_cast<size_t>(i)] = value;
}

void Animator::SetTrigger(std::string_view name) { SetValue(name, AnimatorParameterType::Trigger, 1.0f); }
void Animator::ResetTrigger(std::string_view name) { SetValue(name, AnimatorParameterType::Trigger, 0.0f); }
void Animator::SetBool(std::string_view name, bool value) { SetValue(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f); }
void Animator::SetFloat(std::string_view name, float value) { SetValue(name, AnimatorParameterType::Float, value); }
void Animator::SetInteger(std::string_view name, int value) {
    // Integers share the float array, which represents them exactly up to a magnitude of
    // 16,777,216.
    SetValue(name, AnimatorParameterType::Int, static_cast<float>(value));
}

bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Bool, true);
    return i >= 0 && Value(i) != 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Float, true);
    return i >= 0 ? Value(i) : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Int, true);
    return i >= 0 ? static_cast<int>(Value(i)) : 0;
}

bool Animator::HasParameter(std::string_view name) const { return m_controller && m_controller->FindParameter(name) >= 0; }

int Animator::layerCount() const { return m_controller ? static_cast<int>(m_controller->layers().size()) : 0; }

std::string_view Animator::GetCurrentStateName(int layer) const {
    const AnimatorController* c = m_controller.Get();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers().size())) return {};
    const AnimatorLayer& l = c->layers()[static_cast<size_t>(layer)];
    // Before the runtime is built, this names the state the layer will start in. The returned view
    // points into the controller's own string, so it must not outlive the controller.
    const int state = m_runtimeFor == c ? m_layers[static_cast<size_t>(layer)].state : l.defaultState;
    return l.states[static_cast<size_t>(state)].name;
}

float Animator::GetNormalizedTime(int layer) const {
    const AnimatorController* c = m_controller.Get();
    if (!c || m_runtimeFor != c || layer < 0 || layer >= static_cast<int>(m_layers.size())) return 0.0f;
    const LayerState& ls = m_layers[static_cast<size_t>(layer)];
    return ls.time / c->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)].duration;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!EnsureRuntime()) {
        WarnOnce("has no controller");
        return;
    }
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) {
        WarnOnce("no layer " + std::to_string(layer));
        return;
    }
    const int state = m_controller->layers()[static_cast<size_t>(layer)].FindState(stateName);
    if (state < 0) {
        WarnOnce("no state '" + std::string(stateName) + "' on layer " + std::to_string(layer));
        return;
    }
    // Jumps without testing transitions or consuming triggers, and the pose changes only at the
    // next Advance. Negative times start at 0.
    Enter(static_cast<size_t>(layer), state, std::max(0.0f, normalizedTime));
}

void Animator::Enter(size_t layer, int state, float normalizedTime) {
    const AnimatorState& s = m_controller->layers()[layer].states[static_cast<size_t>(state)];
    m_layers[layer] = {state, normalizedTime * s.duration};
}

// Only tests: triggers are cleared in Advance once a transition is chosen, so one that fails on a
// later condition leaves them set. An empty list holds, which lets an exit time alone drive a
// transition.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = m_values[static_cast<size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::If: holds = v != 0.0f; break;
        case ConditionMode::IfNot: holds = v == 0.0f; break;
        case ConditionMode::Greater: holds = v > c.threshold; break;
        case ConditionMode::Less: holds = v < c.threshold; break;
        case ConditionMode::Equals: holds = v == c.threshold; break;
        case ConditionMode::NotEquals: holds = v != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::Advance(float seconds) {
    if (!EnsureRuntime()) return;
    const AnimatorController& c = *m_controller.Get();
    // Must follow EnsureRuntime, which sizes m_targets, and precede WritePose, so that rest values
    // are read before this binding's first pose is written.
    if (!m_bound) Bind();
    for (size_t li = 0; li < m_layers.size(); ++li) {
        const AnimatorLayer& layer = c.layers()[li];
        LayerState& ls = m_layers[li];
        const AnimatorState& state = layer.states[static_cast<size_t>(ls.state)];
        // Time is not wrapped for loops, so exit times above 1 work: 2.5 on a looping 2-second
        // state is reached at 5 seconds. A negative state speed runs back to 0 and stays there.
        ls.time = std::max(0.0f, ls.time + seconds * state.speed);
        const float normalized = ls.time / state.duration;
        const AnimatorTransition* taken = nullptr;
        for (const AnimatorTransition& t : layer.transitions) {
            if (t.from >= 0 && t.from != ls.state) continue;
            // Without this, an "any" transition on a bool would re-enter its own target and
            // restart it at every step while the bool stays true.
            if (t.from < 0 && t.to == ls.state && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && normalized < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            taken = &t;
            break;
        }
        if (taken) {
            // Values are shared by all layers and layers step in order, so a trigger consumed by
            // layer 0 is already clear when layer 1 tests it in the same step.
            for (const AnimatorCondition& cond : taken->conditions) {
                if (c.parameters()[static_cast<size_t>(cond.parameter)].type == AnimatorParameterType::Trigger) {
                    m_values[static_cast<size_t>(cond.parameter)] = 0.0f;
                }
            }
            Enter(li, taken->to, 0.0f);
        } else if (!state.loop && normalized >= 1.0f && state.next >= 0) {
            // Time beyond the end is not carried over: a 1-second state at 1.02 enters the next
            // one at 0. With next at -1 the state stays and ClipTime holds its end pose.
            Enter(li, state.next, 0.0f);
        }
    }
    WritePose(false);
}

void Animator::Rebind() { m_bound = false; }

void Animator::Bind() {
    // Set even if some targets turn out to be missing, so failed lookups are not repeated each
    // frame; they are retried after Rebind, a controller change or a resetting re-enable.
    m_bound = true;
    const AnimatorController& c = *m_controller.Get();
    for (size_t i = 0; i < c.bindings().size(); ++i) {
        const ClipBinding& b = c.bindings()[i];
        Target& t = m_targets[i];
        t = Target{};
        Transform* tr = b.path.empty() ? transform() : transform()->Find(b.path);
        if (!tr) {
            WarnOnce("no object '" + b.path + "' below it for an animation track");
            continue;
        }
        t.transform = tr;
        switch (b.property) {
        case TrackProperty::Position: t.restVector = tr->localPosition(); break;
        case TrackProperty::Rotation: t.restRotation = tr->localRotation(); break;
        case TrackProperty::Scale: t.restVector = tr->localScale(); break;
        case TrackProperty::Float: {
            Component* comp = FindComponentByTypeName(*tr->gameObject(), b.component);
            if (!comp) {
                WarnOnce("no " + b.component + " on '" + b.path + "' for an animation track");
                continue;
            }
            const std::optional<float> rest = AccessFloatField(*comp, b.field);
            if (!rest) {
                WarnOnce("no float field '" + b.field + "' on " + b.component + " for an animation track");
                continue;
            }
            t.component = comp;
            t.restFloat = *rest;
            break;
        }
        }
        // Reached only when everything resolved. The continue statements above leave found false,
        // and WritePose then skips that target.
        t.found = true;
    }
}

void Animator::WritePose(bool restOnly) {
    const AnimatorController& c = *m_controller.Get();
    const size_t n = m_targets.size();
    if (n == 0) return;
    // Which layer's state wrote each target last (-1: rest value) and the value it wrote.
    struct Value {
        bool animated = false;
        glm::vec3 v{0.0f};
        float f = 0.0f;
    };
    std::vector<Value> values(n);
    // Poses are gathered first and written afterwards, so a target animated by several layers is
    // written once, with the last layer's value. With restOnly nothing is gathered and each target
    // falls back to its rest value.
    for (size_t li = 0; li < m_layers.size() && !restOnly; ++li) {
        const AnimatorState& state = c.layers()[li].states[static_cast<size_t>(m_layers[li].state)];
        const float time = ClipTime(state, m_layers[li].time);
        for (const ClipTrack& track : state.clip.tracks) {
            Value& value = values[static_cast<size_t>(track.binding)];
            value.animated = true;
            // The parser fills exactly one of the two key lists and rejects tracks without keys,
            // so empty floatKeys means a vector track.
            if (track.floatKeys.empty()) {
                value.v = Sample(track.vectorKeys, time);
            } else {
                value.f = Sample(track.floatKeys, time);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Target& t = m_targets[i];
        if (!t.found) continue;
        Transform* tr = t.transform.Get();
        if (!tr) continue;
        const Value& value = values[i];
        switch (c.bindings()[i].property) {
        // Unchanged values are not written again: a write moves the object (and lays out a UI
        // object's whole tree), which an animator resting in a still state must not cost each frame.
        case TrackProperty::Position: {
            const glm::vec3 p = value.animated ? value.v : t.restVector;
            if (tr->localPosition() != p) tr->SetLocalPosition(p);
            break;
        }
        case TrackProperty::Rotation: {
            // Keys are interpolated as Euler degrees before conversion, so going from 0 to 350 on
            // one axis passes through 175 rather than turning 10 degrees the short way.
            const glm::quat q = value.animated ? EulerToQuat(value.v) : t.restRotation;
            if (tr->localRotation() != q) tr->SetLocalRotation(q);
            break;
        }
        case TrackProperty::Scale: {
            const glm::vec3 v = value.animated ? value.v : t.restVector;
            if (tr->localScale() != v) tr->SetLocalScale(v);
            break;
        }
        case TrackProperty::Float:
            if (Component* comp = t.component.Get()) {
                const float f = value.animated ? value.f : t.restFloat;
                AccessFloatField(*comp, c.bindings()[i].field, &f);
            }
            break;
        }
    }
}

} // namespace rt
