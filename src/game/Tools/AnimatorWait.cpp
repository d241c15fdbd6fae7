/*
 * Looks up states on an animator's first layer and lets a routine wait for one until a deadline,
 * which callers can size from the state's own length.
 */
#include "game/Tools/AnimatorWait.h"

#include "rt/core/Time.h"

#include <utility>

namespace Quarr::Tools {
namespace {

const rt::AnimatorState* FindState(const rt::Animator& anim, std::string_view state) {
    const rt::AnimatorController* controller = anim.controller();
    // front() needs at least one layer, so an empty controller reads as having no such state.
    if (!controller || controller->layers().empty()) return nullptr;
    const rt::AnimatorLayer& layer = controller->layers().front();
    const int index = layer.FindState(state);
    return index < 0 ? nullptr : &layer.states[static_cast<size_t>(index)];
}

} // namespace

bool HasAnimatorState(const rt::Animator& anim, std::string_view state) { return FindState(anim, state) != nullptr; }

float AnimatorStateSeconds(const rt::Animator& anim, std::string_view state) {
    const rt::AnimatorState* s = FindState(anim, state);
    if (!s) return 0.0f;
    const float rate = s->speed * anim.speed();
    // A 2 second state at speed 1 on an animator at speed 2 takes 1 second; a zero or negative
    // rate gives 0 instead of a useless quotient.
    return rate > 0.0f ? s->duration / rate : 0.0f;
}

AnimatorStateWait::AnimatorStateWait(rt::Ref<rt::Animator> anim, std::string state, float limitSeconds)
    : m_anim(std::move(anim)), m_state(std::move(state)), m_deadline(rt::Time::time() + static_cast<double>(limitSeconds)) {}

bool AnimatorStateWait::Done() {
    const rt::Animator* anim = m_anim.Get();
    // Tested before the deadline, so a state reached in a late frame is not reported as a timeout.
    if (!anim || anim->IsInState(m_state)) return true;
    if (rt::Time::time() > m_deadline) {
        m_timedOut = true;
        return true;
    }
    return false;
}

} // namespace Quarr::Tools
