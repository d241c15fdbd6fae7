/*
 * Runs an enumerator body in steps and waits on what it yields. MoveNext calls Advance to resume
 * the body, TakeChild to turn the yielded value into a child routine, and ApplyChildRule to step
 * or drop that child. The body, a child's step and the completion callback can all call back into
 * this routine, so state, enumerator and child are looked at again after such calls. Stop ends the
 * child before Dispose lets go of the enumerator.
 */
#include "M/Routine/MCoroutiner.h"

#include "M/Routine/MCoroutineAnimator.h"
#include "M/Routine/MCoroutineAsync.h"
#include "M/Routine/MCoroutineManager.h"
#include "M/Routine/MCoroutineTween.h"
#include "M/Routine/MCoroutineYieldInstruction.h"
#include "rt/core/Assert.h"


namespace M {

MCoroutiner::MCoroutiner(MEnumerator enumerator, MCoroutineDoneHandler completeHandler) {
    _enumerator.emplace(std::move(enumerator));
    _doneHandler = std::move(completeHandler);
}

std::shared_ptr<MCoroutiner> MCoroutiner::CreateCoroutine(MEnumerator enumerator, MCoroutineDoneHandler completeHandler) {
    return std::make_shared<MCoroutiner>(std::move(enumerator), std::move(completeHandler));
}

std::shared_ptr<MCoroutiner> MCoroutiner::StartCoroutine(MEnumerator enumerator, MCoroutineDoneHandler completeHandler,
                                                         bool isRegist) {
    auto routine = CreateCoroutine(std::move(enumerator), std::move(completeHandler));
    routine->Start(isRegist);
    return routine;
}

std::shared_ptr<MCoroutiner> MCoroutiner::StartCoroutine(const rt::Object* owner, MEnumerator enumerator,
                                                         MCoroutineDoneHandler completeHandler, bool isRegist) {
    auto routine = CreateCoroutine(std::move(enumerator), std::move(completeHandler));
    // Set before Start, so that whichever step comes first already checks the owner.
    routine->SetOwner(owner);
    routine->Start(isRegist);
    return routine;
}

std::shared_ptr<MCoroutiner> MCoroutiner::SetOwner(const rt::Object* owner) {
    // Keeps the id and not the pointer: MoveNext resolves it on each step, and a destroyed owner
    // then shows up as null instead of a dangling pointer.
    _owner = owner ? owner->Id() : rt::ObjectId{};
    return std::static_pointer_cast<MCoroutiner>(Self());
}

std::shared_ptr<MCoroutiner> MCoroutiner::StartCoroutine(MAsyncOperation asyncOperation, MCoroutineDoneHandler completeHandler,
                                                         bool isRegist) {
    // Wraps the operation in an enumerator that yields it once, so the wait takes the
    // ASYNC_OPERATION path of TakeChild like any other yield.
    auto routine = std::make_shared<MCoroutiner>(internalEnumerator(asyncOperation), std::move(completeHandler));
    routine->_internalEnumerator = asyncOperation;
    routine->Start(isRegist);
    return routine;
}

MEnumerator MCoroutiner::internalEnumerator(MAsyncOperation operation) { co_yield operation; }

void MCoroutiner::SetEnumerator(MEnumerator enumerator) {
    // Calling emplace on a filled optional destroys the old enumerator, even one whose body is
    // making this call. Clearing first moves a running one aside.
    ClearEnumerator();
    _enumerator.emplace(std::move(enumerator));
}

void MCoroutiner::ClearEnumerator() {
    if (!_enumerator) return;
    // The first clear during an advance retires the enumerator whose body is running. One
    // installed later in the same advance has not been resumed yet, so a second clear can destroy
    // it directly.
    if (_advancing && !_retiredEnumerator) {
        // The running body cannot be freed under its own feet: free it once it has suspended.
        _retiredEnumerator.emplace(std::move(*_enumerator));
    }
    _enumerator.reset();
}

bool MCoroutiner::Advance() {
    WRK_ASSERT(!_advancing, "An enumerator advanced its own routine: a routine must not step itself.");
    // A guard, because MEnumerator::MoveNext rethrows what leaves the body: _advancing must fall
    // back to false then too, or the next step would hit the assertion.
    struct Guard {
        MCoroutiner& self;
        ~Guard() {
            self._advancing = false;
            self._retiredEnumerator.reset();
        }
    } guard{*this};
    _advancing = true;
    return _enumerator->MoveNext();
}

bool MCoroutiner::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    // The body or the callback may drop the last outside reference to this routine; this one keeps
    // the members valid until the step returns.
    std::shared_ptr<MCoroutine> keepAlive = Self();
    if (_owner) {
        const rt::Object* owner = rt::ObjectStore::Resolve(_owner);
        if (!owner || owner->IsDestroyRequested()) {
            Stop();
            return false;
        }
    }
    if (!_enumerator) {
        Stop();
        return false;
    }
    if (!_childCoroutine) {
        if (!Advance()) {
            // The enumerator is freed and the state set before the callback runs, so a callback
            // that starts this routine again does not have its new state overwritten.
            ClearEnumerator();
            _state = COROUTINE_STATE::DONE;
            InvokeDoneHandler();
            return false;
        }
        if (!_enumerator) return false; // the enumerator disposed its own routine
        if (!TakeChild(_enumerator->Current())) return true;
    }
    ApplyChildRule();
    return true;
}

bool MCoroutiner::TakeChild(MYield& yielded) {
    std::shared_ptr<MCoroutine> child;
    switch (yielded.kind()) {
    case MYield::Kind::COROUTINE:
        child = yielded.coroutine();
        if (child.get() == this) return false; // waiting on itself would never end
        if (child->IsAutoStart()) child->Start(false);
        break;
    case MYield::Kind::ENUMERATOR:
        // Moves the enumerator out of the yielded value, which is left holding an ended one.
        child = StartCoroutine(std::move(*yielded.enumerator()), nullptr, false);
        break;
    case MYield::Kind::ASYNC_OPERATION:
        child = std::make_shared<MCoroutineAsync>(yielded.asyncOperation());
        child->Start(false);
        break;
    case MYield::Kind::WAIT_OBJECT:
        child = std::make_shared<MCoroutineYieldInstruction>(yielded.waitObject());
        child->Start(false);
        break;
    case MYield::Kind::TWEEN:
        child = std::make_shared<MCoroutineTween>(yielded.tween());
        child->Start(false);
        break;
    case MYield::Kind::ANIMATOR:
        child = MCoroutineAnimator::StartCoroutine(yielded.animator(), 0, nullptr, false);
        break;
    case MYield::Kind::NONE:
    case MYield::Kind::OTHER:
        return false;
    }
    // A child's first step may have stopped or disposed this routine.
    if (_state != COROUTINE_STATE::PROCESSING) {
        // A running child that is not registered would have nobody left to step it, so it is
        // disposed. A registered one stays with the manager.
        if (child && child->state() == COROUTINE_STATE::PROCESSING && !child->IsRegisted()) child->Dispose();
        return false;
    }
    _childCoroutine = std::move(child);
    return true;
}

void MCoroutiner::ApplyChildRule() {
    if (!_childCoroutine) return;
    // The child's step may stop this routine or change _childCoroutine. The local copy keeps the
    // child alive meanwhile, and the comparison below keeps a different child from being dropped
    // in its place.
    std::shared_ptr<MCoroutine> child = _childCoroutine;
    if (child->state() != COROUTINE_STATE::PROCESSING) {
        _childCoroutine.reset();
        return;
    }
    if (child->IsRegisted()) return; // the manager steps it
    if (!child->MoveNext() && _childCoroutine == child) _childCoroutine.reset();
}

std::shared_ptr<IMCoroutine> MCoroutiner::ReStart() { return Self(); }

void MCoroutiner::Stop() {
    if (_state == COROUTINE_STATE::PROCESSING) {
        if (_isRegisted) {
            MCoroutineManager::RemoveCoroutine(Self());
            _isRegisted = false;
        }
        if (_childCoroutine) {
            // Moved out before Dispose, so a nested Stop finds no child and does not dispose it
            // twice.
            std::shared_ptr<MCoroutine> child = std::move(_childCoroutine);
            child->Dispose();
        }
        StopAdditional();
    }
    // Set from every state: a DONE or never started routine also becomes STOP, but without the
    // StopAdditional call.
    _state = COROUTINE_STATE::STOP;
}

void MCoroutiner::Dispose() {
    Stop();
    // Called from inside the body, this only retires the enumerator; Advance frees it after the
    // body has suspended.
    ClearEnumerator();
    _doneHandler = nullptr;
}

} // namespace M
