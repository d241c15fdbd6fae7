/*
 * Bridges two schedulers through one shared bool: a runtime routine, started by the constructor,
 * yields the wait once and then sets the bool, and MoveNext reads it on each step and completes
 * the routine once it is true.
 */
#include "M/Routine/MCoroutineYieldInstruction.h"

#include "M/Routine/MCoroutineManager.h"

namespace M {

MCoroutineYieldInstruction::MCoroutineYieldInstruction(MWaitObject instruction)
    : _coroutine(instruction), _isDone(std::make_shared<bool>(false)) {
    _internalEnumerator = rt::Routines::Start(MCoroutineManager::instance(), Wait(instruction, _isDone));
}

rt::Routine MCoroutineYieldInstruction::Wait(MWaitObject wait, std::shared_ptr<bool> isDone) {
    if (const auto* w = std::get_if<rt::WaitForEndOfFrame>(&wait)) {
        co_yield *w;
    } else if (const auto* s = std::get_if<rt::WaitForSeconds>(&wait)) {
        co_yield *s;
    } else if (const auto* r = std::get_if<rt::WaitForSecondsRealtime>(&wait)) {
        co_yield *r;
    } else {
        // WaitForNextFrame is the one alternative of MWaitObject left here.
        co_yield rt::WaitForNextFrame{};
    }
    *isDone = true;
}

bool MCoroutineYieldInstruction::MoveNext() {
    // Outside PROCESSING the flag is not read: DONE returns false, while NONE and STOP return
    // true.
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (!isDone()) return true;
    return Complete();
}

void MCoroutineYieldInstruction::Dispose() {
    Stop();
    _doneHandler = nullptr;
    _coroutine.reset();
    _internalEnumerator = 0;
}

} // namespace M
