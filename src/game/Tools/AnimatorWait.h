#pragma once
// Bounded waits for an animator's state, shared by the gun's and the arms' reloads, so that a
// reload always ends: at once when the animator lacks the state it would wait for, else when the
// state is reached or, at the latest, when a time limit (the clip's length and a margin) is over.

#include "rt/anim/Animator.h"
#include "rt/core/Object.h"

#include <string>
#include <string_view>

namespace Quarr::Tools {

// True when `anim`'s controller has a state named `state` on layer 0.
bool HasAnimatorState(const rt::Animator& anim, std::string_view state);

// Seconds of scaled time one run of `state` on layer 0 takes at its own speed and the animator's
// (0 when the state is absent).
float AnimatorStateSeconds(const rt::Animator& anim, std::string_view state);

// Polled once a frame by a routine: Done() is true once the animator is in `state` on layer 0, is
// gone, or more than `limitSeconds` of scaled time have passed since the wait was made (then
// timedOut() is true too).
class AnimatorStateWait {
public:
    AnimatorStateWait(rt::Ref<rt::Animator> anim, std::string state, float limitSeconds);
    bool Done();
    bool timedOut() const { return m_timedOut; }

private:
    rt::Ref<rt::Animator> m_anim;
    std::string m_state;
    double m_deadline;
    bool m_timedOut = false;
};

} // namespace Quarr::Tools
