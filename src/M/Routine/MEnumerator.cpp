/*
 * Sorts yielded values into kinds and resumes the coroutine behind an enumerator. A co_yield
 * stores an MYield in the promise, MoveNext empties that slot before each resume, and Current
 * returns a reference into it, which must not be used after the coroutine frame is destroyed.
 */
#include "M/Routine/MEnumerator.h"

#include "M/Routine/MCoroutine.h"
#include "rt/anim/Animator.h"

namespace M {

// MEnumerator can only be moved, while MYield is copyable; copies share the one enumerator through
// this pointer.
MYield::MYield(MEnumerator&& enumerator) : _kind(Kind::ENUMERATOR), _enumerator(std::make_shared<MEnumerator>(std::move(enumerator))) {}

MYield::MYield(MAsyncOperation operation) : _kind(Kind::ASYNC_OPERATION), _asyncOperation(std::move(operation)) {}

MYield::MYield(rt::Animator* animator) {
    if (!animator) return;
    _kind = Kind::ANIMATOR;
    _animator = animator->Id();
}

MYield MYield::FromCoroutine(std::shared_ptr<IMCoroutine> coroutine) {
    MYield y;
    if (!coroutine) return y;
    y._coroutine = std::dynamic_pointer_cast<MCoroutine>(coroutine);
    y._kind = y._coroutine ? Kind::COROUTINE : Kind::OTHER;
    return y;
}

rt::Animator* MYield::animator() const { return dynamic_cast<rt::Animator*>(rt::ObjectStore::Resolve(_animator)); }

bool MEnumerator::MoveNext() {
    // Only locals after the resume: the body may have moved this enumerator elsewhere meanwhile
    // (a routine that disposes itself retires its enumerator while it runs).
    const Handle handle = _handle;
    if (!handle || handle.done()) return false;
    promise_type& promise = handle.promise();
    promise.current = MYield();
    handle.resume();
    if (promise.error) {
        // Taken out of the promise so that it is thrown once; a later MoveNext just returns false.
        std::exception_ptr error = std::exchange(promise.error, nullptr);
        std::rethrow_exception(error);
    }
    return !handle.done();
}

const MYield& MEnumerator::Current() const {
    static const MYield none;
    return _handle ? _handle.promise().current : none;
}

MYield& MEnumerator::Current() {
    static MYield none;
    if (!_handle) {
        // The fallback is shared and writable, so whatever an earlier caller left in it is
        // cleared.
        none = MYield();
        return none;
    }
    return _handle.promise().current;
}

MEnumerator MEnumerator::YieldOnce(MYield value) { co_yield std::move(value); }

} // namespace M
