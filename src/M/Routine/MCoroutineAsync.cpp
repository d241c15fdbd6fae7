/*
 * Polls the held operation's isDone at each step and completes on the first step that finds it
 * set.
 */
#include "M/Routine/MCoroutineAsync.h"

namespace M {

bool MCoroutineAsync::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (_asyncOperation && !_asyncOperation->isDone) return true;
    return Complete();
}

void MCoroutineAsync::Dispose() {
    Stop();
    _doneHandler = nullptr;
    _asyncOperation.reset();
}

} // namespace M
