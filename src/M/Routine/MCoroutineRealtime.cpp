/*
 * Turns the delay into a deadline in system clock ticks at each Start and completes on the first
 * step at or past it.
 */
#include "M/Routine/MCoroutineRealtime.h"

#include <chrono>

namespace M {

int64_t MCoroutineRealtime::NowTicks() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A delay of 1.5 gives 15,000,000 ticks, added to the clock's present value. Setting it here and
// not in the constructor lets a restarted routine wait its full time again.
void MCoroutineRealtime::StartAdditional() {
    // Multiplied in single precision and truncated toward zero.
    _targetTime = NowTicks() + static_cast<int64_t>(_delayTime * 10'000'000.0f);
}

bool MCoroutineRealtime::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (NowTicks() < _targetTime) return true;
    return Complete();
}

} // namespace M
