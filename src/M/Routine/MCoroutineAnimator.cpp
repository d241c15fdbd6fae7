/*
 * Polls an animator layer once per step and completes when its normalized time reaches 1 or the
 * animator is gone. The animator is held through an rt::Ref and looked up anew at every step, so
 * the wait does not rely on the pointer it was given.
 */
#include "M/Routine/MCoroutineAnimator.h"

#include "M/Core/MAssert.h"
#include "M/Core/MUtils.h"
#include "rt/anim/Animator.h"
#include "rt/core/Log.h"

namespace M {

MCoroutineAnimator::MCoroutineAnimator(rt::Animator* animator, int index) : _animator(animator), _index(index) {}

std::shared_ptr<MCoroutineAnimator> MCoroutineAnimator::StartCoroutine(rt::Animator* animator, int index,
                                                                       MCoroutineDoneHandler completeHandler, bool isRegist) {
    if (!MAssert::AssertNotNull(animator, "animator is null")) return nullptr;
    auto routine = std::make_shared<MCoroutineAnimator>(animator, index);
    // The callback is set before Start because the first step runs inside Start and may already
    // complete, for example when the layer is at 1.0.
    routine->SetDoneHandler(std::move(completeHandler));
    routine->Start(isRegist);
    return routine;
}

bool MCoroutineAnimator::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    rt::Animator* animator = _animator.Get();
    if (!animator) {
        rt::Log::Warning("[MCoroutineAnimator] the animator was destroyed; the wait ends");
        return Complete();
    }
    const float normalizedTime = animator->GetNormalizedTime(_index);
    rt::Log::Debug("now : " + MUtils::FormatFloat(normalizedTime));
    // A time of 0.4 keeps waiting; 1.0 completes, and so does 1.3, as a step may land past the
    // end.
    if (normalizedTime < 1.0f) return true;
    return Complete();
}

} // namespace M
