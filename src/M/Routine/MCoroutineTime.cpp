/*
 * Turns the delay into a deadline on the game clock at each Start and compares the clock with it
 * at every step.
 */
#include "M/Routine/MCoroutineTime.h"

#include "M/Core/MUtils.h"
#include "rt/core/Time.h"

namespace M {

std::shared_ptr<MCoroutine> MCoroutineTime::StartCoroutine(float delay, MCoroutineDoneHandler completeHandler, bool isRegist) {
    auto routine = std::make_shared<MCoroutineTime>(delay);
    // Set before Start, since a delay of 0 completes inside it and the callback would be missed.
    routine->SetDoneHandler(std::move(completeHandler));
    routine->Start(isRegist);
    return routine;
}

void MCoroutineTime::StartAdditional() { targetTime = rt::Time::time() + static_cast<double>(delayTime); }

bool MCoroutineTime::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    // Started at 10.0 with a delay of 0.5, the target is 10.5: a step at 10.4 waits, one at
    // exactly 10.5 completes.
    if (rt::Time::time() < targetTime) return true;
    return Complete();
}

std::string MCoroutineTime::ToString() const { return "[MCoroutineTime: delayTime=" + MUtils::FormatFloat(delayTime) + "]"; }

} // namespace M
