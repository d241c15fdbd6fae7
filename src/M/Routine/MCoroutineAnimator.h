#pragma once
// MCoroutineAnimator: waits until the current state of an animator layer has played once
// (normalized time >= 1). Every step writes the debug line "now : " and that time. An animator
// destroyed meanwhile ends the wait (with a warning). The runtime's transitions are instant, so a
// non-looping state that moves on at its end is never seen at 1: wait on looping or holding states.

#include "M/Routine/MCoroutine.h"
#include "rt/core/Object.h"

#include <memory>

namespace rt {
class Animator;
}

namespace M {

class MCoroutineAnimator : public MCoroutine {
public:
    MCoroutineAnimator(rt::Animator* animator, int index = 0);

    // A new wait on layer `index`, started; null (and the warning "animator is null") without an
    // animator.
    static std::shared_ptr<MCoroutineAnimator> StartCoroutine(rt::Animator* animator, int index = 0,
                                                              MCoroutineDoneHandler completeHandler = nullptr,
                                                              bool isRegist = true);

    bool MoveNext() override;
    std::string ToString() const override { return "[MCoroutineAnimator]"; }

private:
    rt::Ref<rt::Animator> _animator;
    int _index = 0; // animator layer
};

} // namespace M
