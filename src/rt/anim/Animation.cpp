#include "rt/anim/Animation.h"

#include "rt/app/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/MathUtil.h"
#include "rt/core/RectTransform.h"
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

// Writes one top-level float field of a component through its Reflect visitor.
class FloatFieldWriter final : public FieldVisitor {
public:
    FloatFieldWriter(std::string_view field, float value) : m_field(field), m_value(value) {}
    void Visit(std::string_view name, float& v) override {
        if (!m_done && name == m_field) {
            v = m_value;
            m_done = true;
        }
    }
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, int32_t&) override {}
    void Visit(std::string_view, int64_t&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, glm::vec2&) override {}
    void Visit(std::string_view, glm::vec3&) override {}
    void Visit(std::string_view, glm::vec4&) override {}
    void Visit(std::string_view, glm::quat&) override {}
    void Visit(std::string_view, RefField) override {}
    void Visit(std::string_view, AssetField) override {}
    bool BeginStruct(std::string_view) override { return false; }
    void EndStruct() override {}
    bool BeginArray(std::string_view, size_t&) override { return false; }
    void EndArray() override {}

private:
    std::string_view m_field;
    float m_value;
    bool m_done = false;
};

Component* FindComponent(GameObject* go, std::string_view typeName) {
    for (const auto& c : go->Components()) {
        if (c->IsDestroyRequested()) continue;
        const Component& component = *c;
        const ComponentType* type = TypeRegistry::Find(typeid(component));
        if (type && (type->fullName == typeName || type->shortName == typeName)) return c.get();
    }
    return nullptr;
}

void SetLayoutPosition(Transform* transform, const glm::vec3& position) {
    auto* rect = dynamic_cast<RectTransform*>(transform);
    if (rect && dynamic_cast<RectTransform*>(rect->parent())) {
        const glm::vec3 local = rect->localPosition();
        const glm::vec2 reference = glm::vec2(local) - rect->anchoredPosition();
        rect->SetLocalPosition({local.x, local.y, position.z});
        rect->SetAnchoredPosition(glm::vec2(position) - reference);
        return;
    }
    transform->SetLocalPosition(position);
}

} // namespace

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
    m_statesFor = nullptr;
    m_playing = false;
    m_current = -1;
}

bool Animation::EnsureStates() {
    const AnimatorController* controller = m_clips.Get();
    if (controller == m_statesFor) return !m_states.empty();
    m_statesFor = controller;
    m_states.clear();
    m_current = -1;
    if (!controller || controller->layers().empty()) return false;
    const AnimatorLayer& layer = controller->layers().front();
    for (size_t i = 0; i < layer.states.size(); ++i) {
        const AnimatorState& s = layer.states[i];
        AnimationState state;
        state.name = s.name;
        state.length = std::max(s.duration, 1e-4f);
        state.speed = s.speed;
        state.loop = s.loop;
        state.index = static_cast<int>(i);
        m_states.push_back(std::move(state));
    }
    if (!m_states.empty()) m_current = std::clamp(layer.defaultState, 0, static_cast<int>(m_states.size()) - 1);
    return !m_states.empty();
}

std::vector<AnimationState>& Animation::states() {
    EnsureStates();
    return m_states;
}

const AnimationState* Animation::current() const {
    return m_current >= 0 && m_current < static_cast<int>(m_states.size()) ? &m_states[static_cast<size_t>(m_current)] : nullptr;
}

bool Animation::Play() {
    if (!EnsureStates()) return false;
    const AnimatorLayer& layer = m_clips->layers().front();
    m_current = std::clamp(layer.defaultState, 0, static_cast<int>(m_states.size()) - 1);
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
        if (state.time < 0.0f) state.time += state.length;
    } else if (state.speed >= 0.0f && state.time >= state.length) {
        state.time = state.length;
        m_playing = false;
    } else if (state.speed < 0.0f && state.time <= 0.0f) {
        state.time = 0.0f;
        m_playing = false;
    }
    WritePose(state);
}

void Animation::WritePose(const AnimationState& state) {
    const AnimatorController* controller = m_clips.Get();
    if (!controller || controller->layers().empty()) return;
    const AnimatorLayer& layer = controller->layers().front();
    if (state.index < 0 || state.index >= static_cast<int>(layer.states.size())) return;
    const AnimationClip& clip = layer.states[static_cast<size_t>(state.index)].clip;
    const float time = std::clamp(state.time, 0.0f, state.length);
    for (const ClipTrack& track : clip.tracks) {
        if (track.binding < 0 || track.binding >= static_cast<int>(controller->bindings().size())) continue;
        const ClipBinding& binding = controller->bindings()[static_cast<size_t>(track.binding)];
        Transform* target = binding.path.empty() ? transform() : transform()->Find(binding.path);
        if (!target) continue;
        switch (binding.property) {
        case TrackProperty::Position:
            if (!track.vectorKeys.empty()) SetLayoutPosition(target, rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Rotation:
            if (!track.vectorKeys.empty()) target->SetLocalEulerAngles(rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Scale:
            if (!track.vectorKeys.empty()) target->SetLocalScale(rt::Sample(track.vectorKeys, time));
            break;
        case TrackProperty::Float:
            if (!track.floatKeys.empty()) {
                if (Component* c = FindComponent(target->gameObject(), binding.component)) {
                    FloatFieldWriter writer(binding.field, rt::Sample(track.floatKeys, time));
                    c->Reflect(writer);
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
        App::AddHook(FrameHook::Tweens, &Animation::AdvanceAll);
    }
    if (m_listIndex < 0) {
        m_listIndex = static_cast<int32_t>(list.animations.size());
        list.animations.push_back(this);
    }
}

void Animation::OnDisable() {
    if (m_listIndex < 0) return;
    AnimationList& list = List();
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
    const size_t count = list.animations.size();
    for (size_t i = 0; i < count; ++i) {
        Animation* a = list.animations[i];
        if (!a || !a->m_playing) continue;
        a->Advance(a->m_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    list.walking = false;
    if (list.hasHoles) {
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
