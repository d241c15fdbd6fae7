/*
 * Polls the tween's IsPlaying at each step and completes once it is false, without telling the
 * causes apart. A tween that is not playing when the routine starts therefore completes inside
 * Start.
 */
#include "M/Routine/MCoroutineTween.h"

#include "M/Core/MUtils.h"

namespace M {

bool MCoroutineTween::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (_tweener.IsPlaying()) return true;
    return Complete();
}

// The values are read from the tween at the time of the call, so the text changes as the tween
// goes on.
std::string MCoroutineTween::ToString() const {
    // The tween as "Tween{id=…,active=…,playing=…,duration=…}".
    const std::string tween = "Tween{id=" + std::to_string(_tweener.Id()) + ",active=" + MUtils::FormatBool(_tweener.IsActive()) +
                              ",playing=" + MUtils::FormatBool(_tweener.IsPlaying()) +
                              ",duration=" + MUtils::FormatFloat(_tweener.Duration()) + "}";
    return "[MCoroutineTween: tweener=" + tween + "]";
}

} // namespace M
