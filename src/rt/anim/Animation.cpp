/*
 * Plays one clip at a time on a transform hierarchy, using the states of the controller's first
 * layer. OnEnable puts the component in a shared list; AdvanceAll, a frame hook, walks that list,
 * steps the current state's time and writes the pose sampled there. Play, Stop, Sample and Advance
 * go through EnsureStates, which rebuilds the states when the controller pointer differs. Each
 * listed component keeps its own slot index, which has to stay correct until OnDisable or the
 * destructor empties the slot.
 */
#include "rt/anim/Animation.h"

#include "rt/core/App.h"
#include "rt/core/FieldReader.h"
#include "rt/core/GameObject.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Time.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(rt::Animation, "rt.Animation");

namespace rt {
namespace {

// Enabled animations in the order they were enabled; a removal during a walk leaves a hole that
// is closed after it.
struct AnimationList {
    std::vector<Animation*> animations;
    bool walking = false;
    bool hasHoles = false;
    bool hookInstalled = false;
};

AnimationList& List() {
    static auto* list = new AnimationList();
    return *list;
}

} // namespace

// Covers destruction while still listed: a stale pointer in the slot would be dereferenced by the
// next AdvanceAll.
Animation::~Animation() {
    if (m_listIndex >= 0) {
        List().animations[static_cast<size_t>(m_listIndex)] = nullptr;
        List().hasHoles = true;
    }
}

void Animation::Reflect(FieldVisitor& v) {
    v("clips", m_clips);
    v("unscaledTime", m_unscaledTime);
    v("playAutomatically", m_playAutomatically);
}

void Animation::SetClips(std::shared_ptr<AnimatorController> clips) {
    m_clips = AssetRef<AnimatorController>(std::move(clips));
    // Without this, a new controller at the old one's address would pass for the one already
    // built.
    m_statesFor = nullptr;
    m_playing = false;
    m_current = -1;
}

bool Animation::EnsureStates() {
    const AnimatorController* controller = m_clips.Get();
    if (controller == m_statesFor) return !m_states.empty();
    m_statesFor = controller;
    // A rebuild discards times and speeds changed through states() and invalidates references into
    // the vector. m_playing stays as it is, so running playback goes on with the default state.
    m_states.clear();
    m_current = -1;
    if (!controller || controller->layers().empty()) return false;
    const AnimatorLayer& layer = controller->layers().front();
    for (size_t i = 0; i < layer.states.size(); ++i) {
        const AnimatorState& s = layer.states[i];
        AnimationState state;
        state.name = s.name;
        // The floor keeps the fmod in Advance from dividing by zero, which would give NaN.
        state.length = std::max(s.duration, 1e-4f);
        state.speed = s.speed;
        state.loop = s.loop;
        state.index = static_cast<int>(i);
        m_states.push_back(std::move(state));
    }
    // An out-of-range default is pulled in: of 3 states, 7 picks the last (2) and -1 the first
    // (0).
    if (!m_states.empty()) m_current = std::clamp(layer.defaultState, 0, static_cast<int>(m_states.size()) - 1);
    return !m_states.empty();
}

std::vector<AnimationState>& Animation::states() {
    EnsureStates();
    return m_states;
}

// Being const, it cannot build the states, so it gives null until another call has done so.
const AnimationState* Animation::current() const {
    return m_current >= 0 && m_current < static_cast<int>(m_states.size()) ? &m_states[static_cast<size_t>(m_current)] : nullptr;
}

bool Animation::Play() {
    if (!EnsureStates()) return false;
    const AnimatorLayer& layer = m_clips->layers().front();
    m_current = std::clamp(layer.defaultState, 0, static_cast<int>(m_states.size()) - 1);
    // The state's time is left alone, so playback goes on from where it stood; Stop is what
    // rewinds.
    m_playing = true;
    return true;
}

bool Animation::Play(std::string_view name) {
    if (!EnsureStates()) return false;
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].name == name) {
            m_current = static_cast<int>(i);
            m_playing = true;
            return true;
        }
    }
    return false;
}

// Rewinds every state, not just the current one, but writes no pose, so the transforms keep their
// last one.
void Animation::Stop() {
    EnsureStates();
    for (AnimationState& state : m_states) state.time = 0.0f;
    m_playing = false;
}

void Animation::Sample() {
    if (!EnsureStates()) return;
    if (const AnimationState* state = current()) WritePose(*state);
}

void Animation::Advance(float seconds) {
    if (!m_playing || !EnsureStates() || m_current < 0) return;
    AnimationState& state = m_states[static_cast<size_t>(m_current)];
    state.time += seconds * state.speed;
    if (state.loop) {
        state.time = std::fmod(state.time, state.length);
        // fmod keeps the sign, so reverse play needs the extra length: with length 2, time 0.1 and
        // a step of -0.3, -0.2 becomes 1.8. Forwards, 2.2 has already become 0.2.
        if (state.time < 0.0f) state.time += state.length;
    } else if (state.speed >= 0.0f && state.time >= state.length) {
        state.time = state.length;
        m_playing = false;
    } else if (state.speed < 0.0f && state.time <= 0.0f) {
        state.time = 0.0f;
        m_playing = false;
    }
    // Also reached in the step where a one-shot ends, so its final pose is written before
    // AdvanceAll starts skipping it.
    WritePose(state);
}

void Animation::WritePose(const AnimationState& state) {
    const AnimatorController* controller = m_clips.Get();
    if (!controller || controller->layers().empty()) return;
    const AnimatorLayer& layer = controller->layers().front();
    if (state.index < 0 || state.index >= static_cast<int>(layer.states.size())) return;
    const AnimationClip& clip = layer.states[static_cast<size_t>(state.index)].clip;
    // Callers can set any time through states(), and Sample passes it on unchecked.
    const float time = std::clamp(state.time, 0.0f, state.length);
    for (const ClipTrack& track : clip.tracks) {
        if (track.binding < 0 || track.binding >= static_cast<int>(controller->bindings().size())) continue;
        const ClipBinding& binding = controller->bindings()[static_cast<size_t>(track.binding)];
        Transform* target = binding.path.empty() ? transform() : transform()->Find(binding.path);
        if (!target) continue;
        switch (binding.property) {
        case TrackProperty::Position:
            if (!track.vectorKeys.empty()) target->SetLocalPosition(rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Rotation:
            if (!track.vectorKeys.empty()) target->SetLocalEulerAngles(rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Scale:
            if (!track.vectorKeys.empty()) target->SetLocalScale(rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Float:
            if (!track.floatKeys.empty()) {
                if (Component* c = FindComponentByTypeName(*target->gameObject(), binding.component)) {
                    const float value = rt::Sample(track.floatKeys, time);
                    AccessFloatField(*c, binding.field, &value);
                }
            }
            break;
        }
    }
}

void Animation::OnEnable() {
    AnimationList& list = List();
    if (!list.hookInstalled) {
        list.hookInstalled = true;
        App::AddHook(FrameKey::Animations, &Animation::AdvanceAll);
    }
    if (m_listIndex < 0) {
        m_listIndex = static_cast<int32_t>(list.animations.size());
        list.animations.push_back(this);
    }
}

void Animation::OnDisable() {
    if (m_listIndex < 0) return;
    AnimationList& list = List();
    // Emptying the slot instead of erasing it keeps the other components' indices valid and a
    // running walk in step.
    list.animations[static_cast<size_t>(m_listIndex)] = nullptr;
    list.hasHoles = true;
    m_listIndex = -1;
}

void Animation::Start() {
    if (m_playAutomatically) Play();
}

void Animation::AdvanceAll() {
    AnimationList& list = List();
    list.walking = true;
    // The count is fixed and access is by index because an advance that enables another Animation
    // may grow the vector; the newcomer waits for the next frame.
    const size_t count = list.animations.size();
    for (size_t i = 0; i < count; ++i) {
        Animation* a = list.animations[i];
        if (!a || !a->m_playing) continue;
        a->Advance(a->m_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    list.walking = false;
    if (list.hasHoles) {
        // Closes the holes in order and renumbers: A, null, B becomes A at 0 and B at 1. Writing
        // in place works because out never passes the read position.
        size_t out = 0;
        for (Animation* a : list.animations) {
            if (!a) continue;
            a->m_listIndex = static_cast<int32_t>(out);
            list.animations[out++] = a;
        }
        list.animations.resize(out);
        list.hasHoles = false;
    }
}

} // namespace rt
