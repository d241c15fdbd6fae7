/*
 * Holds the state changes the routines share. Start marks the routine running, queues it with the
 * manager if asked, arms the subclass and takes the first step; a subclass's MoveNext ends its
 * wait by returning what Complete returns. Callbacks run synchronously inside these calls, so the
 * state may have changed by the time one of them returns.
 */
#include "M/Routine/MCoroutine.h"

#include "M/Routine/MCoroutineManager.h"
#include "rt/core/Assert.h"

#include <stdexcept>

namespace M {

std::shared_ptr<IMCoroutine> MCoroutine::OnComplete(MCoroutineDoneHandler handler) {
    _doneHandler = std::move(handler);
    return Self();
}

std::shared_ptr<IMCoroutine> MCoroutine::Start(bool isRegist) {
    std::shared_ptr<MCoroutine> self = Self();
    if (_state == COROUTINE_STATE::PROCESSING) return self;
    // Set before the hook and the first step: the waits' MoveNext does nothing unless the state is
    // PROCESSING, and a nested Start must find the routine already running.
    _state = COROUTINE_STATE::PROCESSING;
    if (isRegist) {
        WRK_ASSERT(self, "A registered routine must be owned by a std::shared_ptr: create it with std::make_shared.");
        if (self) {
            MCoroutineManager::AddCoroutiner(self);
            _isRegisted = true;
        }
    } else {
        // A routine its parent steps: the manager must not (it drops it at its next pass).
        _isRegisted = false;
    }
    StartAdditional();
    // The result is not needed: a routine that finishes here is DONE while still queued, and the
    // manager's next pass drops it.
    MoveNext();
    return self;
}

std::shared_ptr<IMCoroutine> MCoroutine::ReStart() {
    Stop();
    return Start(true);
}

void MCoroutine::Stop() {
    if (_state == COROUTINE_STATE::PROCESSING) {
        if (_isRegisted) {
            // This only queues the removal; clearing the flag below is what keeps a pass from
            // stepping the routine.
            MCoroutineManager::RemoveCoroutine(Self());
            _isRegisted = false;
        }
        StopAdditional();
    }
    _state = COROUTINE_STATE::STOP;
}

void MCoroutine::Dispose() {
    Stop();
    _doneHandler = nullptr;
}

bool MCoroutine::MoveNext() { throw std::logic_error("MCoroutine::MoveNext is not implemented: " + ToString()); }

std::string MCoroutine::ToString() const { return "[MCoroutine]"; }

bool MCoroutine::Complete() {
    _state = COROUTINE_STATE::DONE;
    if (!_doneHandler) return false;
    InvokeDoneHandler();
    // The state is read again because the callback may have changed it: a restart that is still
    // running gives true, and so does a Stop.
    return _state != COROUTINE_STATE::DONE;
}

void MCoroutine::InvokeDoneHandler() {
    if (!_doneHandler) return;
    // The callback may drop the last owner of this routine or replace the callback itself.
    std::shared_ptr<MCoroutine> keepAlive = Self();
    MCoroutineDoneHandler handler = _doneHandler;
    handler(this);
}

} // namespace M
