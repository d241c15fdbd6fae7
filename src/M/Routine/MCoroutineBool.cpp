/*
 * Polls the public flag; nothing here clears it, so a restart with the flag still true finishes
 * inside Start.
 */
#include "M/Routine/MCoroutineBool.h"

namespace M {

bool MCoroutineBool::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (!value) return true;
    return Complete();
}

} // namespace M
